// The frame boundary: the moment the program hands control to the display
// (a retrace wait or a kbhit poll).  It delivers the key script's bytes of
// the frame and the real keyboard's, raises the timer ticks due, lets the
// display show the screen and the outputs take it (capture/): the clips'
// frames, the display's own pictures, the frame's line of the recording.
// It tells the display when it gave the program a key the program did not
// hold, so that the pass acting on it is shown a frame sooner.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/private/machine_state.h"
#include "platform/private/video_state.h"

namespace pc {

using namespace core;

namespace {

// Whether the keyboard bytes given to the program press a key it did not
// hold (a make code, not the repeat of one held); the keys held kept.
bool GivesNewKey(Machine& m, const uint8_t* bytes, size_t count) {
    bool fresh = false;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == 0xE0) {
            m.afterE0 = true;
            continue;
        }
        const size_t key = (bytes[i] & 0x7Fu) | (m.afterE0 ? 0x80u : 0u);
        m.afterE0 = false;
        if ((bytes[i] & 0x80) != 0) {
            m.keysHeld.reset(key);
        } else {
            fresh = fresh || !m.keysHeld.test(key);
            m.keysHeld.set(key);
        }
    }
    return fresh;
}

} // namespace

void FrameBoundary() {
    Machine& m = TheMachine();
    if (m.inInterrupt) return;
    NoticeSignal();
    const uint32_t frame = m.frame;
    // In a window the real-time clock takes over from the script's at the
    // first boundary after its last line (headless, nothing else comes).
    if (m.ticks.CurrentMode() == TickSource::Mode::kScripted && m.backend != nullptr &&
        frame > m.script.LastFrame())
        m.ticks.Switch(m.capture.Recording() ? TickSource::Mode::kAtBoundaries
                                             : TickSource::Mode::kRealTime);
    int64_t scriptTicks = 0;
    std::string why;
    if (!m.script.Play(frame, &m.pendingKeys, &scriptTicks, &why)) {
        std::fprintf(stderr, "%s: %s%s\n", m.program.name, m.settings.About(SettingId::kKeys).c_str(),
                     why.c_str());
        std::exit(2);
    }
    if (m.escScheduled && frame == m.escFrame) {
        m.pendingKeys.push_back(0x01);
        m.pendingKeys.push_back(0x81);
    }
    const ScreenView screen = CurrentScreenView();
    CaptureKeys captureKeys;
    if (m.backend != nullptr) {
        std::vector<uint8_t> keys;
        bool closing = false;
        m.backend->Frame(screen, &keys, &closing);
        const DisplayKeys own = m.backend->TakeDisplayKeys();
        captureKeys.still = own.still;
        captureKeys.clip = own.clip;
        NoticeSignal();
        m.pendingKeys.insert(m.pendingKeys.end(), keys.begin(), keys.end());
        if (closing && !m.closeSent) {
            m.closeSent = true;
            m.pendingKeys.insert(m.pendingKeys.end(), m.program.closeKeys.begin(),
                                 m.program.closeKeys.end());
        }
    }
    if (!m.pendingKeys.empty()) m.keyArrived = true;
    int64_t ticks = 0;
    m.capture.Boundary(screen, frame, captureKeys);
    const std::vector<uint8_t> offered(m.pendingKeys.begin(), m.pendingKeys.end());
    switch (m.ticks.CurrentMode()) {
    case TickSource::Mode::kRealTime:
        RaiseDueTicks();
        RaiseKeyboard();
        break;
    case TickSource::Mode::kAtBoundaries:
        RaiseKeyboard();
        ticks = m.ticks.Due() - m.ticks.raised;
        break;
    case TickSource::Mode::kScripted:
        RaiseKeyboard();
        ticks = scriptTicks;
        break;
    }
    const size_t given = offered.size() - m.pendingKeys.size();
    if (GivesNewKey(m, offered.data(), given) && m.backend != nullptr) m.backend->KeyGiven();
    for (int64_t i = 0; i < ticks; ++i) RaiseTick();
    m.capture.EndFrame(frame, ticks);
    m.frame = frame + 1;
}

} // namespace pc
