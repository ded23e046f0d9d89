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
// is block symbols (terminal_cells.h), only the cells that changed, in 24-bit colour
// where COLORTERM says truecolor or 24bit and in the 256-colour palette
// elsewhere; or pixels through the kitty or sixel graphics protocol where
// the terminal answers for one (the terminal setting chooses instead):
// sixel pictures of the cells that changed at the terminal's own pixels,
// the DAC's colours as its colour registers, within the largest picture it
// says it takes (terminal_sixel.h); kitty pictures of the screen at its own
// size for the terminal to scale (terminal_kitty.h).  F12 and Shift+F12
// are the display's own keys (a still, a clip), as in the window.
//
// The terminal is given back in one place (Leave): its modes first,
// without waiting; then the frame on its way finished, or cut where the
// terminal is between sequences (terminal_sequences.h), and the bytes that
// restore its screen; a terminal that takes nothing in time loses what it
// has not read, so that these come first when it reads again.  No wait
// there outlasts the signal path's grace, whose own restore
// (RestoreOnSignal) puts the modes back should the end be stuck all the
// same.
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
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/terminal/terminal_backend.h"

namespace pc {
namespace {

bool EnvIs(const char* name, const char* a, const char* b) {
    const char* v = std::getenv(name);
    return v != nullptr && (std::strcmp(v, a) == 0 || std::strcmp(v, b) == 0);
}

} // namespace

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
        // The frames hold no line ends: the kernel need not look at each
        // of their bytes on the way out.
        raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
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
    // Sixel pictures share the terminal's registers, defined once a palette.
    if (privateRegistersReset_) hello += "\x1b[?1070l";
    writer_.WriteNow(hello, kRestoreWait);
    if (termiosSaved_) TerminalSignals::Arm(out_, savedTermios_, Goodbye());
    TerminalSignals::MarkResized();
    ForgetShown();
}

void TerminalBackend::ForgetShown() {
    clear_ = true;
    shown_.clear();
    shownPixels_.clear();
    sixel_.Forget();
    kitty_.Forget();
}

void TerminalBackend::Query() {
    const bool detect = options_.terminalPicture.empty();
    std::string ask = "\x1b[?u"             // kitty keyboard protocol
                      "\x1b[?2026$p"        // synchronized update
                      "\x1b[16t";           // cell size in pixels
    if (detect) ask += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";   // kitty graphics
    if (detect || options_.terminalPicture == "sixel") {
        // Sixel's colour registers and largest picture (XTSMGRAPHICS), and
        // whether each picture has registers of its own (mode 1070).
        ask += "\x1b[?1;1;0S\x1b[?2;4;0S\x1b[?1070$p";
    }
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
    const bool sixel = protocol_ == PictureProtocol::kSixel;
    privateRegistersReset_ = sixel && r.privateRegisters == 1;
    registersShared_ = sixel && (r.privateRegisters == 1 || r.privateRegisters == 2 || r.privateRegisters == 4);
}

// The terminal as it was found, owned here alone: its modes first and
// without waiting (no longer raw, typed keys not yet echoed into what is
// still on its way); then the frame on its way finished, or stopped where
// the terminal is between sequences, and the bytes that give the screen
// and cursor back; then the modes as found, typed keys dropped.  The caller
// then shows the program's held lines.  A terminal that takes nothing in
// time loses what it has not read: the goodbye comes first when it reads
// again.
void TerminalBackend::Leave() {
    if (termiosSaved_) {
        termios quiet = savedTermios_;
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const std::string goodbye = Goodbye();
    if (!writer_.WriteNow(writer_.FinishOrAbandon(kFinishWait) + goodbye, kGoodbyeWait)) {
        ::tcflush(out_, TCOFLUSH);
        // CAN ends the sequence the terminal was reading, ST a control string.
        writer_.WriteNow("\x18\x1b\\" + goodbye, Clock::duration::zero());
    }
    TerminalSignals::Disarm();
    kittyPushed_ = false;
    keys_.SetReleasesReported(false);
    if (termiosSaved_) {
        ::tcflush(STDIN_FILENO, TCIFLUSH);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios_);
    }
    termiosSaved_ = false;
}

// What gives the terminal's screen back: the picture's own modes undone,
// the keyboard protocol popped, the cursor shown, the normal screen.
std::string TerminalBackend::Goodbye() const {
    std::string bye;
    if (protocol_ == PictureProtocol::kKitty) bye += KittyPicture::Delete();
    if (privateRegistersReset_) bye += "\x1b[?1070h";
    if (kittyPushed_) bye += "\x1b[<u";
    bye += "\x1b[0m\x1b>\x1b[?7h\x1b[?25h\x1b[?1049l";
    return bye;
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
            const std::string end = writer_.FinishOrAbandon(kFinishWait);
            if (!end.empty()) writer_.WriteNow(end, kGoodbyeWait);
            Enter();
        }
        // The boundary after a new key is neither shown nor waited at: the
        // next one shows the pass that acted on the key (Backend::KeyGiven).
        const Clock::time_point now = Clock::now();
        const bool paced = !options_.keyboardPoll && options_.fps > 0;
        if (!keyGiven_ && (paced || lastPresent_ == Clock::time_point{} || now - lastPresent_ >= kPresentInterval)) {
            Present(screen);
            lastPresent_ = now;
        }
    }
    if (!keyGiven_) pacer_.Wait();
    keyGiven_ = false;
    if (taken_) ReadInput(Clock::now(), keys);
}

} // namespace pc

// The module's one entry, which the machine finds with dlsym
// (terminal_load.cpp): a terminal display the caller owns, or
// nullptr.
extern "C" [[gnu::visibility("default")]] pc::Backend* MazewalkOpenTerminal(
    const pc::BackendOptions& options, std::string* error) {
    auto terminal = std::make_unique<pc::TerminalBackend>(options);
    if (!terminal->Open(error)) return nullptr;
    return terminal.release();
}
