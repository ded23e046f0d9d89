// Helpers that the tests of every area share: scratch directories, whole
// files read and written, programs (and pieces of this process) run as child
// processes with their exit status and output streams captured, and indexed
// PNG screenshots read back.  Each area's own fixtures build on these.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

using Bytes = std::vector<uint8_t>;

// ---- files ------------------------------------------------------------------

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
Bytes ReadBytes(const std::string& path);

// Writes the file anew; throws std::runtime_error when it cannot.
void WriteFile(const std::string& path, std::string_view bytes);
void WriteFile(const std::string& path, const Bytes& bytes);

bool FileExists(const std::string& path);

// A FIFO at `path` (in a scratch folder): false when it cannot be made.
bool MakeFifo(const std::string& path);

// The FIFO at `path` (made when missing) held open for reading and drained
// on a thread of its own from the start, so that a writer may open it at
// any time and never blocks; Stop() stops reading and returns every byte
// that came.
class FifoReader {
public:
    explicit FifoReader(const std::string& path);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::string Stop();

private:
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::string bytes_;
    std::thread thread_;
};

// A fresh directory under the temporary directory (TMPDIR, else the
// system's), named after the test program and unique to this process,
// removed with everything in it when it goes, whether the test passed or
// failed.  With MAZEWALK_KEEP_TEST_FILES=1 in the environment a failed
// test's folder is kept, and its path said on standard error.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }   // "" when it could not be made
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Works in another directory for its lifetime, then returns.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

    bool entered() const { return entered_; }

private:
    std::string saved_;
    bool entered_ = false;
};

// ---- processes --------------------------------------------------------------

// The environment of a child: this process's, always without any MAZEWALK_
// variable (the machine's settings are each test's own choice), less
// `unset`, with `set` added.
// `fileSizeLimit` bytes, when not negative, is the child's limit on the
// size of any file it writes (RLIMIT_FSIZE: a disk that fills at that
// size, writes beyond it failing with EFBIG once the program ignores
// SIGXFSZ, as the machine does at power-on; what the test captures of
// standard output and error is not limited).
struct Env {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
    int64_t fileSizeLimit = -1;
};

struct ProcessResult {
    bool exited = false;   // ended by exit, not by a signal or a timeout
    int status = -1;       // its exit status; -1 when it did not exit
    std::string out;       // what it wrote to standard output
    std::string err;       // and to standard error
    double seconds = 0;    // wall time from start to end
};

// Time limit of a run: a child still running then is killed.
constexpr double kRunSeconds = 120;

// A program running in a process group of its own, standard input from
// /dev/null, standard output and error captured in files of its own.
class Child {
public:
    // Starts argv[0] (a path, or a name looked up in PATH) in directory cwd
    // ("": this process's).
    Child(const std::vector<std::string>& argv, const Env& env, const std::string& cwd = "");
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool Running();
    // Waits up to `seconds`; kills it when it has not ended by then.  Returns
    // the exit status, or -1 when it was killed or died of a signal.
    int Wait(double seconds);
    // What it wrote so far (everything, once it has ended).
    std::string Out();
    std::string Err();

private:
    void Drain(int fromOut, int fromErr, int toOut, int toErr);
    void Drained();   // the copies complete, once the child has ended

    pid_t pid_ = -1;
    int status_ = -2;      // -2: not reaped yet
    std::string outPath_, errPath_;
    // Under a file-size limit the child writes into pipes, which this
    // thread copies into the files.
    std::thread drain_;
    std::atomic<bool> reaped_{false};
};

// Runs a program to its end (see Child).
ProcessResult RunProgram(const std::vector<std::string>& argv, const Env& env = {},
                         const std::string& cwd = "", double timeoutSeconds = kRunSeconds);

// Runs a command line through /bin/sh (see RunProgram).
ProcessResult Shell(const std::string& command, const std::string& cwd = "", const Env& env = {});

// Runs body in a child process of this one, its standard output and error
// captured; a body that returns ends the child with status 0.
ProcessResult RunInChild(const std::function<void()>& body);

// ---- pictures -----------------------------------------------------------------

// A PNG of one byte a pixel, as libpng stores it: 8-bit indexed or grey.
struct IndexedPng {
    int width = 0, height = 0;
    int bitDepth = 0;
    int colourType = -1;   // libpng's PNG_COLOR_TYPE_*
    struct Colour {
        uint8_t red, green, blue;
    };
    std::vector<Colour> palette;   // empty without a PLTE chunk
    Bytes pixels;                  // rows of `width` bytes

    bool Indexed8() const;         // 8-bit palette indices
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False, with *error set when given, when the file cannot be read or its
// rows are not one byte a pixel.
bool ReadIndexedPng(const std::string& path, IndexedPng* png, std::string* error = nullptr);

// ---- clips --------------------------------------------------------------------

// An animated GIF decoded by giflib, each frame drawn over the ones before
// as a player draws it (disposal "leave in place"; transparent pixels kept).
struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;   // the rectangle it stores
    int delay = 0;                 // centiseconds
    int disposal = 0;              // giflib's DISPOSE_*
    int transparent = -1;          // its transparent index, or -1
    int colours = 0;               // entries of its local colour table, 0 for none
    Bytes indices;                 // the whole picture after it: palette indices
    Bytes rgb;                     // and their colours, 3 bytes a pixel
};

struct GifMovie {
    int width = 0, height = 0;
    int colours = 0;               // entries of the global colour table
    bool loops = false;            // asks to be played for ever
    std::string version;           // "GIF87a" or "GIF89a"
    std::vector<GifFrame> frames;
    int Duration() const;          // centiseconds, all delays
    // The frame shown at `centiseconds` from the start, or -1 past the end.
    int FrameAt(int centiseconds) const;
};

// False, with *error set when given, when the file is not a GIF that
// giflib reads whole, or uses a disposal other than "leave in place".
bool ReadGif(const std::string& path, GifMovie* movie, std::string* error = nullptr);

} // namespace test_support
