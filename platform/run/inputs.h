// Opening what a run reads (the world's files, the key script) without
// waiting: a FIFO that nobody writes, or a terminal, would otherwise hold
// the program before it starts.  The file is opened with O_NONBLOCK, which
// is cleared again once it is open, so that it then reads as any file; its
// kind is for the caller to accept or refuse:
//
//   the programs' own files (fopen for reading, fopen_wrap.cpp): regular
//       files, and folders (they open, and fail as they are read, as the
//       C library has them do); anything else is as a file that cannot be
//       opened, so that the program says what it says of a missing one;
//   the key script (playback.cpp): a regular file, or a pipe read up to a
//       bound;
//   the world's list of pictures (world.cpp): a regular file.
//
// Not done: a limit on the time a read may take once open (a pipe whose
// writer holds it open and sends nothing is waited for).
#pragma once

#include <sys/stat.h>

#include <string>

namespace pc {

// Opens `path` read-only without waiting, close-on-exec.  The descriptor,
// with *st its status; -1 with errno set when it cannot be opened.
int OpenInput(const char* path, struct stat* st);

// What a file of `mode` is, for messages: "a FIFO", "a character device",
// "a folder", ...
std::string KindOfFile(mode_t mode);

} // namespace pc
