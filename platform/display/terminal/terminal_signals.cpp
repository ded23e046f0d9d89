// The terminal display's signals; see terminal_signals.h.

#include "platform/display/terminal/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <csignal>
#include <cstring>

namespace pc {
namespace {

// Lock-free atomics: safe in a handler, and read on the display's threads.
std::atomic<int> resized{0};
std::atomic<int> stopAsked{0};
std::atomic<int> continued{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction savedWinch {}, savedTstp{}, savedCont{};

void OnWindowChange(int) { resized = 1; }
// A continue after a stop not yet acted on undoes it, as the kernel drops a
// pending stop when a continue comes: the last of them is what holds.
void OnStop(int) {
    continued = 0;
    stopAsked = 1;
}
void OnContinue(int) {
    stopAsked = 0;
    continued = 1;
}

void Handle(int signal, void (*handler)(int), struct sigaction* saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, saved);
}

bool Take(std::atomic<int>* flag) { return flag->exchange(0) != 0; }

// What the signal path restores: written by the display's thread while the
// flag is down, read by a handler once it is up.
struct Restore {
    volatile sig_atomic_t armed = 0;
    int out = -1;
    termios saved{};
    char goodbye[256] = {};
    size_t length = 0;
};
Restore restore;

bool WriteAll(int fd, const char* bytes, size_t size) {
    return ::write(fd, bytes, size) == static_cast<ssize_t>(size);
}

} // namespace

void TerminalSignals::Install() {
    if (installed_) return;
    installed_ = true;
    Handle(SIGWINCH, OnWindowChange, &savedWinch);
    Handle(SIGCONT, OnContinue, &savedCont);
    // A stop is not ours to handle when it was ignored (a shell without
    // job control): it stays ignored.
    struct sigaction current {};
    ::sigaction(SIGTSTP, nullptr, &current);
    if (current.sa_handler != SIG_IGN) Handle(SIGTSTP, OnStop, &savedTstp);
    else savedTstp = current;
}

void TerminalSignals::Restore() {
    if (!installed_) return;
    installed_ = false;
    ::sigaction(SIGWINCH, &savedWinch, nullptr);
    ::sigaction(SIGTSTP, &savedTstp, nullptr);
    ::sigaction(SIGCONT, &savedCont, nullptr);
}

bool TerminalSignals::TakeResized() { return Take(&resized); }
bool TerminalSignals::TakeStopAsked() { return Take(&stopAsked); }
bool TerminalSignals::TakeContinued() { return Take(&continued); }
void TerminalSignals::MarkResized() { resized = 1; }

void TerminalSignals::StopNow() {
    struct sigaction ours {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp, old;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &tstp, &old);
    // Stopped here until continued, unless a continue came while the
    // terminal was being given back.
    if (continued == 0) ::kill(0, SIGTSTP);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    stopAsked = 0;
    continued = 0;
    resized = 1;           // the terminal may have changed meanwhile
}

void TerminalSignals::Arm(int out, const termios& saved, const std::string& goodbye) {
    restore.armed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    restore.out = out;
    restore.saved = saved;
    restore.length = std::min(goodbye.size(), sizeof restore.goodbye);
    std::memcpy(restore.goodbye, goodbye.data(), restore.length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    restore.armed = 1;
}

void TerminalSignals::Disarm() { restore.armed = 0; }

void TerminalSignals::RestoreOnSignal() {
    if (restore.armed == 0) return;
    restore.armed = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &restore.saved);
    if (restore.out < 0 || WriteAll(restore.out, restore.goodbye, restore.length)) return;
    ::tcflush(restore.out, TCOFLUSH);
    static const char kCut[] = "\x18\x1b\\";   // CAN ends a sequence, ST a control string
    if (WriteAll(restore.out, kCut, sizeof kCut - 1)) WriteAll(restore.out, restore.goodbye, restore.length);
}

} // namespace pc
