// The end of a program on a fatal error: what std::exit does, behind one
// replaceable step.  The loaders of the programs end through FatalExit after
// printing their own message; the assertion report ends the same way.
//
// A test or fuzz target that drives a loader in-process installs a hook that
// takes the place of the exit: it must not return (it throws or jumps), so
// that the caller regains control with the loader's message already printed.
// Without a hook nothing changes: the program ends with the status given.
#pragma once

#include <string>

namespace pc {

[[noreturn]] void FatalExit(int status);

using FatalExitHook = void (*)(int status);

// nullptr restores the plain exit.
void SetFatalExitHook(FatalExitHook hook);

// A line that every fatal end prints on standard error after the program's
// own message, saying where the run was reading (the viewer's world:
// start.h); "" for none.
void SetFatalNote(const std::string& line);

} // namespace pc
