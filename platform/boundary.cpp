// The frame boundary: the moment the program hands control to the display
// (a retrace wait or a kbhit poll).  It delivers the key script's bytes of
// the frame and the real keyboard's, raises the timer ticks due, lets the
// display show the screen and the outputs take it (capture/): the clips'
// frames, the display's own pictures, the frame's line of the recording.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/private/machine_state.h"
#include "platform/private/video_state.h"

namespace pc {

using namespace core;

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
    for (int64_t i = 0; i < ticks; ++i) RaiseTick();
    m.capture.EndFrame(frame, ticks);
    m.frame = frame + 1;
}

} // namespace pc
