// Inside the machine: the signals that end a run (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT).  The handler only notes the signal; the machine acts on it at
// the next frame boundary, clock read or vector access, so that the
// program's own code is never cut off mid-statement.
//
// Two ways out keep a run from hanging on a signal: a second signal before
// the machine has acted ends the process at once, as it would have without
// the machine; and a program that reaches none of those points within
// kSignalGraceSeconds of the signal (one blocked outside the machine) is
// ended the same way, after one line on standard error.  Either way the
// display is not restored and the recording stays in its temporary file.
#pragma once

namespace pc {

constexpr unsigned kSignalGraceSeconds = 3;

// Installs the handlers (and the grace timer's SIGALRM handler), keeping
// the dispositions found to restore.  `name` names the program in the
// grace timer's line.
void CatchEndingSignals(const char* name);

// Puts back the dispositions found.
void ReleaseEndingSignals();

// The signal noted and not yet acted on, or 0.
int PendingEndingSignal();

// The machine acts on the signal: the grace timer is stopped.
void StopSignalGrace();

// Ends the process by `signal` with its default action.
[[noreturn]] void DieBySignal(int signal);

} // namespace pc
