// The ending signals: noted by the handler, acted on by the machine; see
// signals.h.

#include "platform/run/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

volatile sig_atomic_t pending = 0;
struct sigaction saved[kCount];
struct sigaction savedAlarm;
bool installed = false;
char graceLine[160];
size_t graceLength = 0;

void OnEndingSignal(int signal) {
    if (pending != 0) {
        // A second signal: the process ends now (the signal is blocked
        // while its handler runs and arrives, with its default action, as
        // soon as the handler returns).
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    pending = signal;
    ::alarm(kSignalGraceSeconds);
}

void OnGraceExpired(int) {
    const int signal = pending;
    if (signal == 0) return;
    if (::write(STDERR_FILENO, graceLine, graceLength) < 0) {
        // Nothing more can be said.
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void CatchEndingSignals(const char* name) {
    if (installed) return;
    pending = 0;
    std::snprintf(graceLine, sizeof graceLine,
                  "%s: no frame boundary within %u seconds of the signal; ending at once\n",
                  name != nullptr && name[0] != '\0' ? name : "machine", kSignalGraceSeconds);
    graceLength = std::strlen(graceLine);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kCount; ++i) {
        // A signal ignored by whoever started the program (nohup, a
        // background job) stays ignored.
        ::sigaction(kSignals[i], nullptr, &saved[i]);
        if (saved[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
    }
    action.sa_handler = OnGraceExpired;
    ::sigaction(SIGALRM, &action, &savedAlarm);
    installed = true;
}

void ReleaseEndingSignals() {
    if (!installed) return;
    ::alarm(0);
    for (int i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &saved[i], nullptr);
    ::sigaction(SIGALRM, &savedAlarm, nullptr);
    installed = false;
    pending = 0;
}

int PendingEndingSignal() { return pending; }

void StopSignalGrace() { ::alarm(0); }

void DieBySignal(int signal) {
    ::alarm(0);
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);   // not reached: the signal was not ignored
}

} // namespace pc
