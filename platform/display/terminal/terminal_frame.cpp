// The terminal display's picture: laid out in the terminal, and each frame
// made from the screen copied at a boundary; see terminal_backend.cpp.

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/display/terminal/terminal_backend.h"

namespace pc {

bool Utf8Locale() {
    locale_t here = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (here == static_cast<locale_t>(nullptr)) return false;
    const char* set = ::nl_langinfo_l(CODESET, here);
    const bool utf8 = set != nullptr && (::strcasecmp(set, "UTF-8") == 0 || ::strcasecmp(set, "utf8") == 0);
    ::freelocale(here);
    return utf8;
}

// ---- drawing -------------------------------------------------------------------

void TerminalBackend::Measure() {
    winsize ws{};
    if (::ioctl(out_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
        ws.ws_col = 80;
        ws.ws_row = 24;
    }
    termCols_ = ws.ws_col;
    termRows_ = ws.ws_row;
    if (repliedCellWidth_ > 0 && repliedCellHeight_ > 0) {
        cellWidth_ = repliedCellWidth_;
        cellHeight_ = repliedCellHeight_;
    } else if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
        cellWidth_ = ws.ws_xpixel / ws.ws_col;
        cellHeight_ = ws.ws_ypixel / ws.ws_row;
    } else {
        cellWidth_ = 0;
        cellHeight_ = 0;
    }
    // A sixel picture that reached the last row would scroll the screen.
    const int rows = protocol_ == PictureProtocol::kSixel ? std::max(termRows_ - 1, 1) : termRows_;
    place_ = PlaceInCells(termCols_, rows, cellWidth_, cellHeight_);
    canvas_.Configure(place_.cols, place_.rows, colours_, protocol_, cellWidth_, cellHeight_,
                      utf8_ ? CellSymbols::kBlocks : CellSymbols::kAscii);
    ForgetShown();
}

// The screen copied as it stands at the boundary; the frame is made from
// the copy on the writer's thread.
void TerminalBackend::Present(const ScreenView& screen) {
    if (!writer_.Idle()) return;      // the terminal has not finished the last frame: not drawn
    repliedCellWidth_ = keys_.replies().cellWidth;     // the keys are this thread's
    repliedCellHeight_ = keys_.replies().cellHeight;
    const size_t count = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
    frameScreen_.assign(screen.pixels, screen.pixels + count);
    for (int i = 0; i < screen.colours; ++i)
        frameScreen_.insert(frameScreen_.end(), screen.palette[i], screen.palette[i] + 3);
    frameView_ = screen;
    frameView_.pixels = frameScreen_.data();
    frameColours_ = std::min(screen.colours, 256);
    std::memcpy(framePalette_, frameScreen_.data() + count, static_cast<size_t>(frameColours_) * 3);
    frameView_.palette = framePalette_;
    frameView_.colours = frameColours_;
    writer_.Send([this] { return MakeFrame(); });
}

// On the writer's thread (the members it uses are the main thread's only
// while the writer is idle).
std::string TerminalBackend::MakeFrame() {
    if (TerminalSignals::TakeResized()) Measure();
    std::string frame;
    if (clear_) frame += "\x1b[0m\x1b[2J";
    // A screen that has not changed since it was last drawn costs nothing.
    if (frameScreen_ != shownPixels_) {
        const ScreenView& screen = frameView_;
        if (protocol_ == PictureProtocol::kKitty) {
            // The terminal scales the picture to the cells: sent near the
            // screen's own size (mode 13h on its 4:3 picture of 320x240).
            const int lh = screen.mode == 0x13 ? 240 : screen.height;
            canvas_.Configure(place_.cols, place_.rows, colours_, protocol_,
                              (screen.width + place_.cols - 1) / place_.cols,
                              (lh + place_.rows - 1) / place_.rows);
        }
        canvas_.Draw(screen);
        if (protocol_ == PictureProtocol::kSymbols) {
            AppendCellChanges(&shown_, canvas_.cells(), place_, colours_,
                              utf8_ ? CellSymbols::kBlocks : CellSymbols::kAscii, &frame);
        } else {
            // Whole pictures.
            if (protocol_ == PictureProtocol::kKitty) frame += "\x1b_Ga=d,d=A\x1b\\";
            frame += "\x1b[" + std::to_string(place_.y + 1) + ";" + std::to_string(place_.x + 1) + "H";
            frame += canvas_.PrintPixels();
        }
        shownPixels_ = frameScreen_;
    }
    clear_ = false;
    if (frame.empty()) return frame;
    // Each frame hides the cursor again (a terminal reset may have shown it).
    frame.insert(0, "\x1b[?25l");
    if (synchronized_) frame = "\x1b[?2026h" + frame + "\x1b[?2026l";
    return frame;
}

void TerminalBackend::ReadInput(Clock::time_point now, std::vector<uint8_t>* keys) {
    char buffer[4096];
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 0) <= 0 || (in.revents & POLLIN) == 0) break;
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        keys_.Feed(std::string_view(buffer, static_cast<size_t>(n)), now, keys);
    }
    keys_.Tick(now, keys);
    // Under the kitty protocol Ctrl+C and Ctrl+Z come as keys: they do what
    // the terminal's own would have done.
    if (const int signal = keys_.TakeSignal(); signal != 0) ::kill(::getpid(), signal);
}

} // namespace pc
