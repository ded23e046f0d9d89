// The terminal display of the stand-in PC: the screen drawn in the terminal
// on standard input and output, the terminal's keys turned into PC keyboard
// bytes (terminal_keys.h).
//
// The terminal is taken at the first frame boundary in a graphics mode and
// given back when the program leaves graphics mode, or ends: then raw mode
// is off, the cursor shown, the alternate screen left and the keyboard
// protocol popped, and whatever the program wrote to standard output and
// error meanwhile (a loader's message, an assertion report) is shown on the
// normal screen.  While it is taken the picture has the terminal to itself:
// standard output and error (when they are the terminal) are held aside.
//
// The picture keeps 4:3 and fills the terminal as far as it can, following
// size changes (SIGWINCH); the cells' shape comes from the terminal's reply
// to CSI 16 t or TIOCGWINSZ, or is taken as twice as tall as wide.  Drawing
// is Chafa's block symbols, only the cells that changed, in 24-bit colour
// where COLORTERM says truecolor or 24bit and in the 256-colour palette
// elsewhere; or whole pictures through the kitty or sixel graphics protocol
// where the terminal answers for one (MAZEWALK_TERMINAL chooses instead),
// sent again only when the screen changed: kitty pictures near the screen's
// own size for the terminal to scale, sixel pictures at the cells' pixels.
// Every frame is one write, inside synchronized-update mode (2026) where the
// terminal knows it; a frame the terminal cannot take yet is skipped, so
// that no stale frames queue up.
//
// Not emulated: text mode (the programs print their text to the terminal
// itself), the tube, and a keyboard's own typematic timing.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/backend.h"
#include "platform/display/frame_pacer.h"
#include "platform/display/terminal/terminal_cells.h"
#include "platform/display/terminal/terminal_keys.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

// Unpaced frames and keyboard polls are shown at most this often.
constexpr auto kPresentInterval = std::chrono::microseconds(1'000'000 / 30);
// How long the terminal may take to answer the queries (a remote link).
constexpr auto kQueryWait = std::chrono::milliseconds(1000);
// How long giving the terminal back may wait for it to take the bytes.
constexpr auto kRestoreWait = std::chrono::milliseconds(2000);

volatile std::sig_atomic_t resized = 0;

void OnWindowChange(int) { resized = 1; }

bool EnvIs(const char* name, const char* a, const char* b) {
    const char* v = std::getenv(name);
    return v != nullptr && (std::strcmp(v, a) == 0 || std::strcmp(v, b) == 0);
}

class TerminalBackend final : public Backend {
public:
    explicit TerminalBackend(const BackendOptions& options) : options_(options), pacer_(options.fps, options.keyboardPoll) {}
    ~TerminalBackend() override;

    bool Open(std::string* error);
    void Frame(const ScreenView& screen, std::vector<uint8_t>* keys, bool* closing) override;
    void LastScreen(const ScreenView& /*screen*/) override { GiveBack(); }

private:
    void Take();
    void GiveBack();
    void Query();
    void ReadInput(Clock::time_point now, std::vector<uint8_t>* keys);
    void Measure();
    void Present(const ScreenView& screen);
    bool FlushPending();
    bool WriteAll(const std::string& bytes, Clock::duration limit);
    void HoldOutputAside();
    void ShowHeldOutput();

    BackendOptions options_;
    int out_ = -1;                 // the terminal, opened anew: non-blocking
    bool taken_ = false;
    termios savedTermios_{};
    bool termiosSaved_ = false;
    struct sigaction savedWinch_{};
    bool kittyPushed_ = false;
    bool synchronized_ = false;
    PictureProtocol protocol_ = PictureProtocol::kSymbols;
    CellColours colours_ = CellColours::kIndexed240;

    TerminalKeys keys_;
    std::vector<uint8_t> queryKeys_;   // keys typed while the queries were answered

    int termCols_ = 0, termRows_ = 0, cellWidth_ = 0, cellHeight_ = 0;
    CellPlace place_;
    CellCanvas canvas_;
    std::vector<TerminalCell> shown_;
    std::vector<uint8_t> shownPixels_;   // the screen and palette last drawn
    std::vector<uint8_t> frameScreen_;   // this frame's
    bool clear_ = true;
    std::string pending_;                // the rest of a frame the terminal has not taken

    FramePacer pacer_;
    Clock::time_point lastPresent_{};

    // Standard output and error held aside while the terminal is taken.
    int held_ = -1, savedStdout_ = -1, savedStderr_ = -1;
};

TerminalBackend::~TerminalBackend() {
    GiveBack();
    if (out_ >= 0) ::close(out_);
}

bool TerminalBackend::Open(std::string* error) {
    if (::isatty(STDIN_FILENO) == 0) {
        *error = "standard input is not a terminal";
        return false;
    }
    if (::isatty(STDOUT_FILENO) == 0) {
        *error = "standard output is not a terminal";
        return false;
    }
    const char* term = std::getenv("TERM");
    if (term == nullptr || term[0] == '\0' || std::strcmp(term, "dumb") == 0) {
        *error = "the terminal cannot move its cursor (TERM is unset or dumb)";
        return false;
    }
    // A description of our own, so that non-blocking writes do not change
    // the terminal for the shell that shares it.
    const char* name = ::ttyname(STDOUT_FILENO);
    if (name != nullptr) out_ = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (out_ < 0) out_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (out_ < 0) {
        *error = std::string("cannot write to the terminal: ") + std::strerror(errno);
        return false;
    }
    colours_ = EnvIs("COLORTERM", "truecolor", "24bit") ? CellColours::kTrueColour
                                                        : CellColours::kIndexed240;
    return true;
}

// ---- taking the terminal and giving it back ------------------------------------------

void TerminalBackend::Take() {
    if (taken_) return;
    taken_ = true;
    if (::tcgetattr(STDIN_FILENO, &savedTermios_) == 0) {
        termiosSaved_ = true;
        termios raw = savedTermios_;
        raw.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                               ICRNL | IXON));
        // Ctrl+C still interrupts (the program ends as by SIGINT); Ctrl+Z
        // and Ctrl+\ would leave the terminal taken, so they are keys.
        raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | IEXTEN));
        raw.c_cc[VSUSP] = _POSIX_VDISABLE;
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    struct sigaction winch {};
    winch.sa_handler = OnWindowChange;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &winch, &savedWinch_);
    resized = 1;
    HoldOutputAside();
    // Alternate screen, cursor hidden, no wrap at the right margin, the
    // keypad in application mode (plus and minus tell themselves apart).
    WriteAll("\x1b[?1049h\x1b[?25l\x1b[?7l\x1b=", kRestoreWait);
    Query();
    clear_ = true;
    shown_.clear();
    shownPixels_.clear();
}

void TerminalBackend::Query() {
    const bool detect = options_.terminalPicture.empty();
    std::string ask = "\x1b[?u"             // kitty keyboard protocol
                      "\x1b[?2026$p"        // synchronized update
                      "\x1b[16t";           // cell size in pixels
    if (detect) ask += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";   // kitty graphics
    ask += "\x1b[c";                        // primary attributes: answered last, by all
    WriteAll(ask, kRestoreWait);
    const Clock::time_point until = Clock::now() + kQueryWait;
    while (!keys_.replies().primaryAttributes) {
        const Clock::time_point now = Clock::now();
        if (now >= until) break;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        if (::poll(&in, 1, static_cast<int>(ms) + 1) < 0 && errno != EINTR) break;
        ReadInput(Clock::now(), &queryKeys_);
    }
    const TerminalReplies& r = keys_.replies();
    if (r.kittyKeyboard) {
        WriteAll("\x1b[>3u", kRestoreWait);   // disambiguate, report event types
        kittyPushed_ = true;
        keys_.SetReleasesReported(true);
    }
    synchronized_ = r.synchronizedUpdate == 1;
    if (options_.terminalPicture == "sixel") {
        protocol_ = PictureProtocol::kSixel;
    } else if (options_.terminalPicture == "kitty") {
        protocol_ = PictureProtocol::kKitty;
    } else if (options_.terminalPicture == "symbols") {
        protocol_ = PictureProtocol::kSymbols;
    } else {
        protocol_ = r.kittyGraphics ? PictureProtocol::kKitty
                    : r.sixel       ? PictureProtocol::kSixel
                                    : PictureProtocol::kSymbols;
    }
}

void TerminalBackend::GiveBack() {
    if (!taken_) return;
    taken_ = false;
    std::string bye;
    if (!FlushPending()) WriteAll(pending_, kRestoreWait);   // never half a sequence
    pending_.clear();
    if (synchronized_) bye += "\x1b[?2026l";
    if (protocol_ == PictureProtocol::kKitty) bye += "\x1b_Ga=d,d=A\x1b\\";
    if (kittyPushed_) bye += "\x1b[<u";
    bye += "\x1b[0m\x1b>\x1b[?7h\x1b[?25h\x1b[?1049l";
    WriteAll(bye, kRestoreWait);
    kittyPushed_ = false;
    keys_.SetReleasesReported(false);
    std::vector<uint8_t> dropped;
    keys_.ReleaseAll(&dropped);
    // Keys typed during the run do not reach the shell.
    if (termiosSaved_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios_);
    termiosSaved_ = false;
    ::sigaction(SIGWINCH, &savedWinch_, nullptr);
    ShowHeldOutput();
}

void TerminalBackend::HoldOutputAside() {
    std::fflush(stdout);
    std::fflush(stderr);
    held_ = ::memfd_create("terminal-held-output", MFD_CLOEXEC);
    if (held_ < 0) return;
    savedStdout_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedStdout_ >= 0) ::dup2(held_, STDOUT_FILENO);
    if (::isatty(STDERR_FILENO) != 0) {
        savedStderr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (savedStderr_ >= 0) ::dup2(held_, STDERR_FILENO);
    }
}

void TerminalBackend::ShowHeldOutput() {
    if (held_ < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (savedStdout_ >= 0) ::dup2(savedStdout_, STDOUT_FILENO);
    if (savedStderr_ >= 0) ::dup2(savedStderr_, STDERR_FILENO);
    const off_t size = ::lseek(held_, 0, SEEK_END);
    std::vector<char> text(size > 0 ? static_cast<size_t>(size) : 0);
    if (!text.empty() && ::pread(held_, text.data(), text.size(), 0) == size) {
        const int to = savedStdout_ >= 0 ? STDOUT_FILENO : STDERR_FILENO;
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(to, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    for (int* fd : {&held_, &savedStdout_, &savedStderr_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// ---- output --------------------------------------------------------------------

// Writes what the terminal takes now; the rest stays in pending_.
bool TerminalBackend::FlushPending() {
    while (!pending_.empty()) {
        const ssize_t n = ::write(out_, pending_.data(), pending_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        pending_.erase(0, static_cast<size_t>(n));
    }
    return true;
}

// Writes everything, waiting for the terminal at most `limit` in all.
bool TerminalBackend::WriteAll(const std::string& bytes, Clock::duration limit) {
    const Clock::time_point until = Clock::now() + limit;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(out_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        const Clock::time_point now = Clock::now();
        if (now >= until) return false;
        pollfd p{out_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1);
    }
    return true;
}

void TerminalBackend::Measure() {
    resized = 0;
    winsize ws{};
    if (::ioctl(out_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
        ws.ws_col = 80;
        ws.ws_row = 24;
    }
    termCols_ = ws.ws_col;
    termRows_ = ws.ws_row;
    const TerminalReplies& r = keys_.replies();
    if (r.cellWidth > 0 && r.cellHeight > 0) {
        cellWidth_ = r.cellWidth;
        cellHeight_ = r.cellHeight;
    } else if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
        cellWidth_ = ws.ws_xpixel / ws.ws_col;
        cellHeight_ = ws.ws_ypixel / ws.ws_row;
    } else {
        cellWidth_ = 0;
        cellHeight_ = 0;
    }
    // A sixel picture that reached the last row would scroll the screen.
    const int rows = protocol_ == PictureProtocol::kSixel ? std::max(termRows_ - 1, 1) : termRows_;
    place_ = PlacePicture(termCols_, rows, cellWidth_, cellHeight_);
    canvas_.Configure(place_.cols, place_.rows, colours_, protocol_, cellWidth_, cellHeight_);
    clear_ = true;
    shown_.clear();
    shownPixels_.clear();
}

void TerminalBackend::Present(const ScreenView& screen) {
    if (!FlushPending()) return;      // the terminal has not taken the last frame: skip
    if (resized != 0) Measure();
    std::string frame;
    if (clear_) frame += "\x1b[0m\x1b[2J";
    // The screen and its colours as they stand: a screen that has not
    // changed since it was last drawn costs nothing.
    const size_t count = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
    frameScreen_.assign(screen.pixels, screen.pixels + count);
    for (int i = 0; i < screen.colours; ++i)
        frameScreen_.insert(frameScreen_.end(), screen.palette[i], screen.palette[i] + 3);
    if (frameScreen_ != shownPixels_) {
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
            AppendCellChanges(&shown_, canvas_.cells(), place_, colours_, &frame);
        } else {
            // Whole pictures.
            if (protocol_ == PictureProtocol::kKitty) frame += "\x1b_Ga=d,d=A\x1b\\";
            frame += "\x1b[" + std::to_string(place_.y + 1) + ";" + std::to_string(place_.x + 1) + "H";
            frame += canvas_.PrintPixels();
        }
        shownPixels_.swap(frameScreen_);
    }
    clear_ = false;
    if (frame.empty()) return;
    // Each frame hides the cursor again (a terminal reset may have shown it).
    frame.insert(0, "\x1b[?25l");
    if (synchronized_) frame = "\x1b[?2026h" + frame + "\x1b[?2026l";
    pending_ = std::move(frame);
    FlushPending();                   // one write; the terminal takes the rest later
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
}

void TerminalBackend::Frame(const ScreenView& screen, std::vector<uint8_t>* keys, bool*) {
    const bool graphics = screen.width > 0 && screen.height > 0 && screen.pixels != nullptr;
    if (graphics) {
        Take();
        keys->insert(keys->end(), queryKeys_.begin(), queryKeys_.end());
        queryKeys_.clear();
        const Clock::time_point now = Clock::now();
        const bool paced = !options_.keyboardPoll && options_.fps > 0;
        if (paced || lastPresent_ == Clock::time_point{} || now - lastPresent_ >= kPresentInterval) {
            Present(screen);
            lastPresent_ = now;
        }
    }
    pacer_.Wait();
    if (taken_) ReadInput(Clock::now(), keys);
}

} // namespace

std::unique_ptr<Backend> OpenTerminalBackend(const BackendOptions& options, std::string* error) {
    auto terminal = std::make_unique<TerminalBackend>(options);
    if (!terminal->Open(error)) return nullptr;
    return terminal;
}

} // namespace pc

// The module's one entry, which the machine finds with dlsym
// (terminal_load.cpp): a terminal display the caller owns, or
// nullptr.
extern "C" [[gnu::visibility("default")]] pc::Backend* MazewalkOpenTerminal(
    const pc::BackendOptions& options, std::string* error) {
    return pc::OpenTerminalBackend(options, error).release();
}
