// From a tap to the picture, in tmux, for bench_terminal_tmux.cpp: once the
// program's first picture is up, Left and Right are tapped in turn twenty
// times at irregular intervals (a quarter to half a second apart, so that
// taps fall anywhere in a frame; each key another than the last, so that
// none is taken for the terminal's repeat of the one before) through a tmux
// control client that stays attached (no process started per key); each
// tap's delay is from just before its key
// goes to tmux to the arrival (at the pane's pipe) of the last byte of the
// first frame after it that changed the view.  The same for the floor,
// which reads its keys at each of its frames and draws the next screen at
// once.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "bench/terminal_tmux_run.h"
#include "tools/terminal_capture.h"

namespace {

constexpr int kTaps = 20;

// The cells wholly inside the 240x120 view at (20, 40) of the 320x200 screen.
bool InView(const pc::CellPlace& place, int x, int y) {
    return x * 320 >= 20 * place.cols && (x + 1) * 320 <= 260 * place.cols && y * 200 >= 40 * place.rows &&
           (y + 1) * 200 <= 160 * place.rows;
}

struct FrameEnd {
    int64_t ns;          // its last byte's arrival
    bool viewChanged;
};

// The frames in the pane's output (each begins by hiding the cursor; the
// one that enters the alternate screen is the display's own), with whether
// each changed the view.
std::vector<FrameEnd> FramesOf(const PaneOutput& o, int cols, int rows) {
    std::vector<size_t> starts;
    for (size_t at = 0; (at = o.bytes.find("\x1b[?25l", at)) != std::string::npos; at += 6)
        if (!(at >= 8 && o.bytes.compare(at - 8, 8, "\x1b[?1049h") == 0)) starts.push_back(at);
    const size_t end = o.bytes.rfind("\x1b[?1049l");
    starts.push_back(end == std::string::npos ? o.bytes.size() : end);
    const pc::CellPlace place = pc::PlaceInCells(cols, rows, 0, 0);
    capture::Stream stream(cols, rows);
    stream.Feed(std::string_view(o.bytes).substr(0, starts[0]));
    auto view = [&] {
        std::string v;
        for (int y = 0; y < place.rows; ++y)
            for (int x = 0; x < place.cols; ++x) {
                if (!InView(place, x, y)) continue;
                const capture::Cell& c = stream.screen().At(place.x + x, place.y + y);
                const pc::TerminalCell look = pc::Canonical({c.ch, static_cast<int32_t>(c.fg.value), static_cast<int32_t>(c.bg.value)});
                v.append(reinterpret_cast<const char*>(&look), sizeof look);
            }
        return v;
    };
    std::string last = view();
    std::vector<FrameEnd> frames;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        stream.Feed(std::string_view(o.bytes).substr(starts[k], starts[k + 1] - starts[k]));
        std::string now = view();
        frames.push_back({o.ArrivalOf(starts[k + 1] - 1), now != last});
        last = std::move(now);
    }
    return frames;
}

// One run of `command` in a cols x rows pane; the delays of its taps, in
// milliseconds.  `quit` is the key that ends the program.
std::vector<double> TapsInTmux(const std::string& dir, int cols, int rows, const std::string& command,
                               const char* quit) {
    TmuxPane pane(dir, cols, rows);
    if (!pane.Start(command)) return {};
    // The first picture, then a second's rest.
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && ReadAll(dir + "/out.bin").find("\x1b[?25l", 16) == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::FILE* control = ::popen((pane.Tmux() + "-C attach-session -t b >/dev/null 2>&1").c_str(), "w");
    if (control == nullptr) return {};
    std::vector<int64_t> taps;
    uint32_t random = 12345;
    for (int i = 0; i < kTaps; ++i) {
        random = random * 1103515245 + 12345;
        std::this_thread::sleep_for(std::chrono::milliseconds(250 + (random >> 16) % 200));
        taps.push_back(NowNs());
        std::fputs(i % 2 == 0 ? "send-keys -t b Left\n" : "send-keys -t b Right\n", control);
        std::fflush(control);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::fprintf(control, "send-keys -t b %s\n", quit);
    std::fflush(control);
    ::pclose(control);
    if (!pane.WaitForEnd(20)) return {};
    const std::vector<FrameEnd> frames = FramesOf(pane.Output(), cols, rows);
    std::vector<double> delays;
    for (const int64_t t : taps) {
        for (const FrameEnd& f : frames) {
            if (f.viewChanged && f.ns > t) {
                if (f.ns - t < 400'000'000) delays.push_back(static_cast<double>(f.ns - t) / 1e6);
                break;
            }
        }
    }
    return delays;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

} // namespace
