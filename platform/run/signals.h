// Inside the machine: the signals that end a run (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT).  The handler only notes the signal; the machine acts on it at
// the next frame boundary, clock read or vector access, so that the
// program's own code is never cut off mid-statement.
//
// A repeat of the signal noted (closing a terminal sends SIGHUP twice: the
// shell forwards one, the kernel sends one) changes nothing.  Two ways out
// keep a run from hanging on a signal, and each first completes the outputs
// streamed so far (the function given at installation): another ending signal ends the process at once,
// by that signal; and a run that has not ended kSignalGraceSeconds after the
// signal (the program blocked outside the machine before it acts, or its
// shut-down blocked after: a terminal that does not drain) is ended by the
// signal after one line on standard error, written only if that cannot
// block.  The display is restored then only as far as its own restore for
// a signal handler goes (the terminal's modes, and the bytes that give its
// screen back where the terminal has room for them), which comes first.
//
// Signals ignored by whoever started the program (nohup's SIGHUP, a
// background job's SIGINT) stay ignored.  SIGXFSZ and SIGPIPE are ignored
// from power-on for the rest of the process (IgnoreWriteSignals), so that
// a write past the file-size limit, or to a pipe whose reader has gone
// (`mazewalk | true`), fails as an error (EFBIG, EPIPE) that the run names
// and ends with, every output completed, instead of ending the run with
// nothing said.
#pragma once

namespace pc {

constexpr unsigned kSignalGraceSeconds = 3;

// SIGXFSZ and SIGPIPE ignored from now on: writes fail instead.
void IgnoreWriteSignals();

// Installs the handlers (and the grace timer's SIGALRM handler), keeping
// the dispositions found to restore.  `name` names the program in the
// grace timer's line; `completeOutputs` (async-signal-safe) completes the
// run's streamed outputs when the run cannot end in the ordinary way.
void CatchEndingSignals(const char* name, void (*completeOutputs)());

// The display's restore for a signal handler (async-signal-safe), called
// first on both ways out above; nullptr (as CatchEndingSignals leaves it)
// for none.
void SetDisplayRestoreOnSignal(void (*restore)());

// Puts back the dispositions found, except while a signal is being acted
// on: the handlers and the grace timer then stay to the end of the process.
void ReleaseEndingSignals();

// The signal noted and not yet acted on, or 0.
int PendingEndingSignal();

// The machine acts on the signal noted: returns it, no longer pending, and
// gives the shut-down a grace time of its own.
int ActingOnSignal();

// Ends the process by `signal` with its default action.
[[noreturn]] void DieBySignal(int signal);

} // namespace pc
