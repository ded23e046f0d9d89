// An output file that appears under its real name only when it is complete.
//
// The bytes go to a temporary file in the target's own folder (so that the
// final rename stays within one file system), named TARGET.XXXXXX.tmp
// (TARGET's own name cut short when the whole would be too long a name);
// Commit flushes and closes it and renames it over the target in one step.
// Until then the target keeps whatever it held before, and a run killed
// outright (SIGKILL) leaves the target untouched and the temporary file
// holding everything flushed so far.  A writer that marks what is whole
// (MarkComplete) lets a signal path that cannot wait complete the file as
// it stood then (signal_path.h).
//
// A target that exists and is not a regular file (/dev/null, /dev/full, a
// FIFO) is written directly instead: a device is never replaced by a file.
// A target that is a symbolic link is replaced through the link (the file it
// names is renamed over, not the link itself).  The new file gets the
// target's permission bits when the target exists, else those of a new file
// under the umask.
//
// Errors are phrases about "the file", for the caller to put after its own
// prefix naming it ("--record=x.keys: " + error):
//   cannot create the file: REASON          (missing folder, no permission,
//                                             a directory in its place)
//   cannot write the file: REASON           (full disk, /dev/full, I/O error)
//   cannot rename TEMPORARY over the file: REASON
// The first error sticks: once a write has failed, later writes do nothing
// and Commit reports that first error (and removes the temporary file).
//
// Not done: fsync (a completed file survives any ending of the process, not
// a power cut), locking against other writers of the same target.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace pc {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();                       // abandons a file not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts the file for `path`.  False with *error set when no file can be
    // created for it.
    bool Open(const std::string& path, std::string* error);

    bool IsOpen() const { return stream_ != nullptr; }
    bool Failed() const { return !error_.empty(); }

    // The open stream, for writers that need one (libpng); check Flush or
    // Commit afterwards.  nullptr when not open.
    std::FILE* Stream() const { return stream_; }

    // Appends bytes; false once any write has failed.
    bool Write(const void* bytes, size_t count);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }

    // Pushes what is buffered to the file (the end of a frame).  False once
    // any write has failed.
    bool Flush();

    // Marks the file failed with `reason` (a writer that found an error of
    // its own, such as libpng's), unless it has failed already.
    void Fail(const std::string& reason);

    // Flushes, closes and renames the file over the target.  False with
    // *error set (the first failure) when any of it, or an earlier write,
    // failed; the temporary file is removed then and the target untouched.
    bool Commit(std::string* error);

    // Closes and removes the temporary file; the target is left as it was.
    void Abandon();

    // What the file holds now is whole once `tail` follows it: a signal
    // path that cannot wait for Commit completes it so (signal_path.h).  Flushes
    // first; false once any write has failed.  Nothing for a target written
    // directly.
    bool MarkComplete(const void* tail = nullptr, size_t tailLength = 0);
    // A signal path removes the temporary file instead.
    void DiscardOnSignal();

    const std::string& Target() const { return target_; }
    // The temporary file's name ("" when the target is written directly).
    const std::string& Temporary() const { return temporary_; }

private:
    void NoteWriteError(int error);

    std::FILE* stream_ = nullptr;
    std::string target_;                 // where the file goes when complete
    std::string temporary_;              // "" when writing the target directly
    std::string error_;
    int signalEntry_ = -1;                    // its entry for the signal path
};

// Whether outputs given as `a` and `b` would write one file (or an output
// `a` would write over the input `b`): an existing file by its device and
// inode, a new one by its folder's device and inode and its name, so that
// links, "..", hard links and bind mounts cannot hide one file behind two
// paths.  A device or FIFO is never one file in this sense: two outputs may
// both go to /dev/null.
bool SameOutputFile(const std::string& a, const std::string& b);

// A whole file at once: Open, Write, Commit.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);

} // namespace pc
