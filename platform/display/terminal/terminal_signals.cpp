// The terminal display's signals; see terminal_signals.h.

#include "platform/display/terminal/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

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

} // namespace pc
