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
// Every frame goes out whole and in order through a writer thread
// (terminal_output.h), inside synchronized-update mode (2026) where the
// terminal knows it; a frame that finds the one before still on its way is
// not drawn, so that no stale frames queue up.  In a locale that is not
// UTF-8 the cells are drawn with ASCII characters only.
//
// Ctrl+Z (or SIGTSTP) gives the terminal back before the process stops;
// once it is continued the terminal is taken again and the whole picture
// drawn afresh, the run going on as before.
//
// Not emulated: text mode (the programs print their text to the terminal
// itself), the tube, and a keyboard's own typematic timing.

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/display/frame_pacer.h"
#include "platform/display/terminal/terminal_cells.h"
#include "platform/display/terminal/terminal_keys.h"
#include "platform/display/terminal/terminal_output.h"
#include "platform/display/terminal/terminal_signals.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

// Unpaced frames and keyboard polls are shown at most this often.
constexpr auto kPresentInterval = std::chrono::microseconds(1'000'000 / 30);
// How long the terminal may take to answer the queries (a remote link).
constexpr auto kQueryWait = std::chrono::milliseconds(1000);
// How long giving the terminal back may wait for it to take the bytes.
constexpr auto kRestoreWait = std::chrono::milliseconds(2000);

bool EnvIs(const char* name, const char* a, const char* b) {
    const char* v = std::getenv(name);
    return v != nullptr && (std::strcmp(v, a) == 0 || std::strcmp(v, b) == 0);
}

// True when the environment's character type locale (LC_ALL, LC_CTYPE,
// LANG) is UTF-8; the program's own locale is left as it is.
bool Utf8Locale() {
    locale_t here = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (here == static_cast<locale_t>(nullptr)) return false;
    const char* set = ::nl_langinfo_l(CODESET, here);
    const bool utf8 = set != nullptr && (::strcasecmp(set, "UTF-8") == 0 || ::strcasecmp(set, "utf8") == 0);
    ::freelocale(here);
    return utf8;
}

class TerminalBackend final : public Backend {
public:
    explicit TerminalBackend(const BackendOptions& options)
        : options_(options), utf8_(Utf8Locale()), keys_(utf8_), pacer_(options.fps, options.keyboardPoll) {}
    ~TerminalBackend() override;

    bool Open(std::string* error);
    void Frame(const ScreenView& screen, std::vector<uint8_t>* keys, bool* closing) override;
    void LastScreen(const ScreenView& /*screen*/) override { GiveBack(); }

private:
    void Take();
    void Enter();
    void Leave();
    void GiveBack();
    void Suspend(std::vector<uint8_t>* keys);
    void Query();
    void ReadInput(Clock::time_point now, std::vector<uint8_t>* keys);
    void Measure();
    void Present(const ScreenView& screen);
    std::string MakeFrame();
    void ForgetShown();

    BackendOptions options_;
    bool utf8_;
    int out_ = -1;                 // the terminal, opened anew: non-blocking
    bool taken_ = false;
    termios savedTermios_{};
    bool termiosSaved_ = false;
    bool kittyPushed_ = false;
    bool synchronized_ = false;
    PictureProtocol protocol_ = PictureProtocol::kSymbols;
    CellColours colours_ = CellColours::kIndexed240;

    TerminalKeys keys_;
    std::vector<uint8_t> queryKeys_;   // keys typed while the queries were answered
    TerminalSignals signals_;
    FrameWriter writer_;
    HeldOutput held_;

    int termCols_ = 0, termRows_ = 0, cellWidth_ = 0, cellHeight_ = 0;
    CellPlace place_;
    CellCanvas canvas_;
    std::vector<TerminalCell> shown_;
    std::vector<uint8_t> shownPixels_;   // the screen and palette last drawn
    std::vector<uint8_t> frameScreen_;   // this frame's, copied for the writer
    ScreenView frameView_{};
    uint8_t framePalette_[256][3] = {};
    int frameColours_ = 0;
    bool clear_ = true;

    FramePacer pacer_;
    Clock::time_point lastPresent_{};
};

TerminalBackend::~TerminalBackend() {
    GiveBack();
    if (writer_.WaitIdle(kRestoreWait) && out_ >= 0) ::close(out_);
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
    writer_.Start(out_);
    signals_.Install();
    held_.Hold();
    Enter();
    Query();
    Enter();       // the keyboard protocol, now that it is known
}

// Raw mode, the alternate screen, and everything drawn afresh.
void TerminalBackend::Enter() {
    if (!termiosSaved_ && ::tcgetattr(STDIN_FILENO, &savedTermios_) == 0) {
        termiosSaved_ = true;
        termios raw = savedTermios_;
        raw.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                               ICRNL | IXON));
        // Ctrl+C still interrupts (the program ends as by SIGINT) and Ctrl+Z
        // stops (the terminal given back first); Ctrl+\ would leave the
        // terminal taken, so it is a key.
        raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | IEXTEN));
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    // Alternate screen, cursor hidden, no wrap at the right margin, the
    // keypad in application mode (plus and minus tell themselves apart).
    std::string hello = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b=";
    if (keys_.replies().kittyKeyboard && !kittyPushed_) {
        hello += "\x1b[>3u";   // disambiguate, report event types
        kittyPushed_ = true;
        keys_.SetReleasesReported(true);
    }
    writer_.WriteNow(hello, kRestoreWait);
    TerminalSignals::MarkResized();
    ForgetShown();
}

void TerminalBackend::ForgetShown() {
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
    writer_.WriteNow(ask, kRestoreWait);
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

// The terminal as it was found: the frame on its way finished first (never
// half a sequence), then the modes undone and cooked mode back.
void TerminalBackend::Leave() {
    const bool finished = writer_.WaitIdle(kRestoreWait);
    std::string bye;
    if (synchronized_ && !finished) bye += "\x1b[?2026l";   // a frame given up on
    if (protocol_ == PictureProtocol::kKitty) bye += "\x1b_Ga=d,d=A\x1b\\";
    if (kittyPushed_) bye += "\x1b[<u";
    bye += "\x1b[0m\x1b>\x1b[?7h\x1b[?25h\x1b[?1049l";
    writer_.WriteNow(bye, kRestoreWait);
    kittyPushed_ = false;
    keys_.SetReleasesReported(false);
    // Keys typed during the run do not reach the shell.
    if (termiosSaved_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios_);
    termiosSaved_ = false;
}

void TerminalBackend::GiveBack() {
    if (!taken_) return;
    taken_ = false;
    Leave();
    std::vector<uint8_t> dropped;
    keys_.ReleaseAll(&dropped);
    signals_.Restore();
    held_.Show();
}

// Ctrl+Z: the terminal given back, the process stopped; once continued,
// the terminal taken again.  The keys held are released meanwhile.
void TerminalBackend::Suspend(std::vector<uint8_t>* keys) {
    keys_.ReleaseAll(keys);
    Leave();
    signals_.StopNow();
    Enter();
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
    canvas_.Configure(place_.cols, place_.rows, colours_, protocol_, cellWidth_, cellHeight_,
                      utf8_ ? CellSymbols::kBlocks : CellSymbols::kAscii);
    ForgetShown();
}

// The screen copied as it stands at the boundary; the frame is made from
// the copy on the writer's thread.
void TerminalBackend::Present(const ScreenView& screen) {
    if (!writer_.Idle()) return;      // the terminal has not finished the last frame: not drawn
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
            AppendCellChanges(&shown_, canvas_.cells(), place_, colours_, &frame);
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

void TerminalBackend::Frame(const ScreenView& screen, std::vector<uint8_t>* keys, bool*) {
    const bool graphics = screen.width > 0 && screen.height > 0 && screen.pixels != nullptr;
    if (graphics) {
        Take();
        keys->insert(keys->end(), queryKeys_.begin(), queryKeys_.end());
        queryKeys_.clear();
        if (TerminalSignals::TakeStopAsked()) Suspend(keys);
        // Continued after a stop that was not ours (SIGSTOP): the terminal
        // may have been used meanwhile.
        if (TerminalSignals::TakeContinued()) {
            writer_.WaitIdle(kRestoreWait);
            Enter();
        }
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
