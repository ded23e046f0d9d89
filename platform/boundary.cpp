// The frame boundary: the moment the program hands control to the display
// (a retrace wait or a kbhit poll).  It delivers the key script's bytes of
// the frame and the real keyboard's, raises the timer ticks due, lets the
// display show the screen and the clips take it, and writes the frame into
// the recording.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/private/machine_state.h"
#include "platform/video_state.h"

namespace pc {

using namespace core;

void FrameBoundary() {
    Machine& m = M();
    if (m.inInterrupt) return;
    NoticeSignal();
    const uint32_t frame = m.frame;
    // In a window the real-time clock takes over from the script's at the
    // first boundary after its last line (headless, nothing else comes).
    if (m.ticks.CurrentMode() == TickSource::Mode::kScripted && m.backend != nullptr &&
        frame > m.script.LastFrame())
        m.ticks.Switch(m.recorder.IsOpen() ? TickSource::Mode::kAtBoundaries
                                           : TickSource::Mode::kRealTime);
    int64_t scriptTicks = 0;
    std::string why;
    if (!m.script.Play(frame, &m.pendingKeys, &scriptTicks, &why)) {
        std::fprintf(stderr, "%s%s\n", Shown("MAZEWALK_KEYS", m.settings.keysPath).c_str(),
                     why.c_str());
        std::exit(2);
    }
    if (m.escScheduled && frame == m.escFrame) {
        m.pendingKeys.push_back(0x01);
        m.pendingKeys.push_back(0x81);
    }
    const ScreenView screen = CurrentScreenView();
    bool clipToggle = false;
    if (m.backend != nullptr) {
        std::vector<uint8_t> keys;
        bool closing = false;
        m.backend->Frame(screen, &keys, &closing);
        clipToggle = m.backend->TakeClipToggle();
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
    m.movies.Boundary(screen, frame, clipToggle);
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
    m.recorder.EndFrame(frame, ticks);
    m.frame = frame + 1;
}

} // namespace pc
