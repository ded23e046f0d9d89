// The ending signals: noted by the handler, acted on by the machine; see
// signals.h.

#include "platform/run/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace pc {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

volatile sig_atomic_t pending = 0;   // noted, not yet acted on
volatile sig_atomic_t ending = 0;    // the signal the run ends by, once noted
volatile sig_atomic_t acting = 0;    // the machine is shutting down for it
struct sigaction saved[kCount];
struct sigaction savedAlarm;
bool installed = false;
void (*completeOutputs)() = nullptr;   // async-signal-safe, or nullptr
void (*volatile restoreDisplay)() = nullptr;   // async-signal-safe, or nullptr
char graceLine[160];                 // the program blocked before acting
size_t graceLength = 0;
char lateLine[160];                  // its shut-down blocked
size_t lateLength = 0;

[[noreturn]] void EndNow(int signal) {
    ::alarm(0);
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);   // not reached: the signal was not ignored
}

// Writes the line to standard error unless that could block: a terminal
// or pipe is written through a non-blocking open file of its own (the
// descriptor's own flags are shared with whoever else holds it).
void SayWithoutBlocking(const char* line, size_t length) {
    struct stat st;
    if (::fstat(STDERR_FILENO, &st) != 0) return;
    if (S_ISREG(st.st_mode)) {
        if (::write(STDERR_FILENO, line, length) < 0) return;
        return;
    }
    const int fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;   // a socket, or no /proc: nothing is said
    if (::write(fd, line, length) < 0) {
        // Nothing more can be said.
    }
    ::close(fd);
}

void OnEndingSignal(int signal) {
    if (ending == 0) {
        pending = signal;
        ending = signal;
        ::alarm(kSignalGraceSeconds);
        return;
    }
    if (signal == ending) return;   // a repeat: the end is under way
    if (void (*restore)() = restoreDisplay; restore != nullptr) restore();
    if (completeOutputs != nullptr) completeOutputs();
    EndNow(signal);
}

void OnGraceExpired(int) {
    const int signal = ending;
    if (signal == 0) return;
    if (void (*restore)() = restoreDisplay; restore != nullptr) restore();
    if (completeOutputs != nullptr) completeOutputs();
    if (acting != 0) {
        SayWithoutBlocking(lateLine, lateLength);
    } else {
        SayWithoutBlocking(graceLine, graceLength);
    }
    EndNow(signal);
}

} // namespace

void IgnoreWriteSignals() {
    ::signal(SIGXFSZ, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
}

void CatchEndingSignals(const char* name, void (*outputs)()) {
    if (installed) return;
    completeOutputs = outputs;
    restoreDisplay = nullptr;
    pending = 0;
    ending = 0;
    acting = 0;
    const char* shown = name != nullptr && name[0] != '\0' ? name : "machine";
    std::snprintf(graceLine, sizeof graceLine,
                  "%s: no frame boundary within %u seconds of the signal; ending at once\n", shown,
                  kSignalGraceSeconds);
    graceLength = std::strlen(graceLine);
    std::snprintf(lateLine, sizeof lateLine,
                  "%s: not shut down within %u seconds of the signal; ending at once\n", shown,
                  kSignalGraceSeconds);
    lateLength = std::strlen(lateLine);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnEndingSignal;
    // One handler at a time: the outputs are completed once.
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    sigaddset(&action.sa_mask, SIGALRM);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kCount; ++i) {
        // A signal ignored by whoever started the program (nohup, a
        // background job) stays ignored.
        ::sigaction(kSignals[i], nullptr, &saved[i]);
        if (saved[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
    }
    action.sa_handler = OnGraceExpired;
    ::sigaction(SIGALRM, &action, &savedAlarm);
    IgnoreWriteSignals();
    installed = true;
}

void ReleaseEndingSignals() {
    // While a signal is acted on, the handlers and the grace timer stay to
    // the end of the process: a repeat changes nothing, a stuck end still ends.
    if (!installed || acting != 0) return;
    for (int i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &saved[i], nullptr);
    installed = false;
    pending = 0;
    ::alarm(0);
    ::sigaction(SIGALRM, &savedAlarm, nullptr);
    ending = 0;
}

void SetDisplayRestoreOnSignal(void (*restore)()) { restoreDisplay = restore; }

int PendingEndingSignal() { return pending; }

int ActingOnSignal() {
    const int signal = pending;
    pending = 0;
    acting = 1;
    ::alarm(kSignalGraceSeconds);
    return signal;
}

void DieBySignal(int signal) { EndNow(signal); }

} // namespace pc
