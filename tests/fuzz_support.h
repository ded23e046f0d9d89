// Helpers of the libFuzzer targets: a check that stops the fuzzer, the
// input written to a file of this process's own, and the loaders' fatal
// ends turned into an exception that the target catches (through the
// platform's fatal-exit hook), so that one input ending the program does not
// end the run.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fatal.h"

namespace fuzz_support {

// A finding: the fuzzer stops and keeps the input.
inline void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// What a loader's fatal end would have ended the program with.
struct FatalEnd {
    int status;
};

[[noreturn]] inline void ThrowFatalEnd(int status) { throw FatalEnd{status}; }

// Installs the hook and sends the loaders' messages to /dev/null, once.
inline void CatchFatalEnds() {
    static const bool done = [] {
        pc::SetFatalExitHook(ThrowFatalEnd);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
        return true;
    }();
    (void)done;
}

// A scratch directory of this process's own under the temporary directory,
// made once and removed when the fuzzer ends.
inline const std::string& WorkDir(const char* target) {
    static const std::string dir = [target] {
        const std::filesystem::path d = std::filesystem::temp_directory_path() /
                                        (std::string(target) + "." + std::to_string(static_cast<long>(getpid())));
        std::error_code error;
        std::filesystem::create_directories(d, error);
        if (error) std::abort();
        return d.string();
    }();
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(WorkDir(""), ignored);
        });
        return true;
    }();
    (void)removedAtExit;
    return dir;
}

// Works in dir while it lives (the loaders open names in the current
// directory), then returns to where the fuzzer's paths are relative to.
class InDir {
public:
    explicit InDir(const std::string& dir) {
        if (getcwd(saved_, sizeof saved_) == nullptr || chdir(dir.c_str()) != 0) std::abort();
    }
    ~InDir() {
        if (chdir(saved_) != 0) std::abort();
    }
    InDir(const InDir&) = delete;
    InDir& operator=(const InDir&) = delete;

private:
    char saved_[4096];
};

// Writes bytes to path; false when it could not.
inline bool WriteInput(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const size_t written = size == 0 ? 0 : std::fwrite(data, 1, size, file);
    return std::fclose(file) == 0 && written == size;
}

} // namespace fuzz_support
