// Inside the machine: the outputs a signal path completes when the run
// cannot end in the ordinary way (a second, different ending signal, or the
// grace time gone with the program blocked outside the machine or its
// shut-down stuck on a terminal that does not drain).
//
// An output file under a temporary name (outfile.h) is entered here when it
// is opened.  Its writer marks, after each flush that leaves it whole, the
// length of what is complete and the bytes that then end the file (a GIF's
// trailer; nothing for a recording).  CompleteOutputsOnSignal, called from a signal
// handler, cuts each file back to that length, writes those bytes and
// renames it over its target; a file with nothing complete yet, or one
// whose writer asked for it, is removed instead.  Everything it calls is
// async-signal-safe (ftruncate, pwrite, rename, unlink), and an entry being
// changed by the program when the signal came is left alone.
//
// Not done: the screenshot (written whole at its moment, never streamed)
// and whatever a writer had not flushed yet (the frame under way).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

constexpr size_t kSignalPathTailLimit = 8;

// Enters the file open on `fd` under `temporary`, to take `target`'s name.
// -1 when it cannot be entered (every place taken, a name too long): the
// file is then left as it is by the signal path.
int SignalPathEnter(int fd, const std::string& temporary, const std::string& target);

// What is on disk up to `length` is a whole file once `tail` follows.
void SignalPathMarkComplete(int entry, uint64_t length, const void* tail, size_t tailLength);

// The signal path removes the file rather than complete it (a recording
// that must not replace the key script it records over).
void SignalPathDiscard(int entry);

// The file is no longer the signal path's to complete (committed or
// abandoned by its writer).
void SignalPathLeave(int entry);

// From a signal handler: completes or removes every entered file.
void CompleteOutputsOnSignal();

} // namespace pc
