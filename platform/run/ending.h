// Inside the machine: the end of the process and its exit status.
//
// PowerOn registers one exit handler (glibc's on_exit, which is given the
// status the program ended with, by exit or by returning from main).  It
// powers the machine off (screenshot, recording, display) and checks that
// standard output could be written.  Where the program would have ended
// with status 0, a failed output changes the status:
//   1  standard output could not be written (reported on standard error);
//   4  the program ran, but an output the platform was asked for (the
//      screenshot, the recording) could not be written.
// The new status is given with _exit after flushing every stream, as exit
// cannot be called twice; the exit handlers registered before PowerOn (the
// C++ runtime's, a sanitizer's leak check) are skipped then.  Any other
// status is kept as it is.
#pragma once

namespace pc {

constexpr int kOutputFailedStatus = 4;

// What the machine does at the end of the process, given the status it ends
// with: powers off; false when an output could not be written.
using PowerOffHandler = bool (*)(int status);

// Registers the exit handler (once), which calls `powerOff` first.
void RegisterEnding(const char* programName, PowerOffHandler powerOff);

// The host's way of calling `handler` with the process's exit status at its
// end: glibc's on_exit (exit_hook.cpp), or the page's runtime (web/).
void OnProcessExit(void (*handler)(int status));

} // namespace pc
