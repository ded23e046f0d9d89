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
    if (replies_.cellWidth > 0 && replies_.cellHeight > 0) {
        cellWidth_ = replies_.cellWidth;
        cellHeight_ = replies_.cellHeight;
    } else if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
        cellWidth_ = ws.ws_xpixel / ws.ws_col;
        cellHeight_ = ws.ws_ypixel / ws.ws_row;
    } else {
        cellWidth_ = 0;
        cellHeight_ = 0;
    }
    if (protocol_ == PictureProtocol::kSixel) {
        // The terminal's own pixels, within its largest picture; a picture
        // that reached the last row would scroll the screen.
        const TerminalReplies& r = replies_;
        const PixelPlace pixels = PlacePixels(termCols_, std::max(termRows_ - 1, 1), cellWidth_, cellHeight_,
                                              r.pictureWidth, r.pictureHeight);
        place_ = {pixels.x, pixels.y, pixels.cols, pixels.rows};
        // A VT340 has 16 registers; a terminal that does not say, 256.
        sixel_.Configure(pixels, r.colourRegisters > 0 ? r.colourRegisters : 256, registersShared_);
    } else if (protocol_ == PictureProtocol::kKitty) {
        place_ = PlaceInCells(termCols_, termRows_, cellWidth_, cellHeight_);
        kitty_.Configure(place_);
    } else {
        place_ = PlaceInCells(termCols_, termRows_, cellWidth_, cellHeight_);
        canvas_.Configure(place_.cols, place_.rows, colours_, utf8_ ? CellSymbols::kBlocks : CellSymbols::kAscii);
    }
    ForgetShown();
}

// The screen copied as it stands at the boundary; the frame is made from
// the copy on the writer's thread.
void TerminalBackend::Present(const ScreenView& screen) {
    if (!writer_.Idle()) return;      // the terminal has not finished the last frame: not drawn
    replies_ = keys_.replies();     // the keys are this thread's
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
    if (protocol_ == PictureProtocol::kSixel) {
        sixel_.Draw(frameView_, &frame);        // only the cells whose pixels changed
    } else if (protocol_ == PictureProtocol::kKitty) {
        kitty_.Draw(frameView_, &frame);        // the screen, when it changed
    } else if (frameScreen_ != shownPixels_) {
        // A screen that has not changed since it was last drawn costs nothing.
        canvas_.Draw(frameView_);
        AppendCellChanges(&shown_, canvas_.cells(), place_, colours_,
                          utf8_ ? CellSymbols::kBlocks : CellSymbols::kAscii, &frame);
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
