// Helpers of the geometry tests (tables, ray casting, world map): loading
// the build's tables.dat, wall grids with guard bytes around them, scratch
// files, and running a piece of code in a child process to see what it
// prints and how it ends.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "mazewalk/mazewalk.h"
#include "mazewalk/tables.h"

namespace geo_test {

// Releases the eight trigonometric tables, so that a test can load again.
inline void FreeTrigTables() {
    for (int32_t** table : {&sinTable, &fishEyeTable, &tanTable, &cotTable, &secTable, &cscTable,
                            &tanStepTable, &cotStepTable}) {
        std::free(*table);
        *table = nullptr;
    }
}

// Works in another directory for its lifetime, then returns.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) {
        char here[4096];
        if (getcwd(here, sizeof here) != nullptr) saved_ = here;
        entered_ = chdir(dir.c_str()) == 0;
    }
    ~ScopedCwd() {
        if (!saved_.empty() && chdir(saved_.c_str()) != 0) std::abort();
    }
    bool entered() const { return entered_; }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::string saved_;
    bool entered_ = false;
};

// The tables that the build wrote into its data directory.
inline void LoadBuildTables() {
    FreeTrigTables();
    ScopedCwd cwd(MAZEWALK_DATA_DIR);
    ASSERT_TRUE(cwd.entered()) << MAZEWALK_DATA_DIR;
    ASSERT_EQ(LoadTrigTables(), 1) << "tables.dat of " << MAZEWALK_DATA_DIR;
}

// A fresh scratch directory under the test temp directory.
inline std::string ScratchDir() {
    std::string pattern = ::testing::TempDir() + "geoXXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* dir = mkdtemp(buffer.data());
    return dir != nullptr ? std::string(dir) : std::string();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both wall grids, each inside a buffer whose bytes before and after the
// grid's 4225 hold kGuard: a read outside a grid comes back as a wall of
// value kGuard.  The grids are installed in xzWalls and yzWalls while the
// object lives.
class GuardedGrids {
public:
    static constexpr uint8_t kGuard = 0xEE;
    static constexpr int kGuardBytes = 8192;

    GuardedGrids()
        : xz_(2 * kGuardBytes + kWallGridBytes, kGuard), yz_(2 * kGuardBytes + kWallGridBytes, kGuard) {
        for (int i = 0; i < kWallGridBytes; ++i) xz_[kGuardBytes + i] = yz_[kGuardBytes + i] = 0;
        xzWalls = xz_.data() + kGuardBytes;
        yzWalls = yz_.data() + kGuardBytes;
    }
    ~GuardedGrids() {
        xzWalls = nullptr;
        yzWalls = nullptr;
    }
    GuardedGrids(const GuardedGrids&) = delete;
    GuardedGrids& operator=(const GuardedGrids&) = delete;

    // A wall cell (column c, row r): its four sides, as the map loader marks
    // them.
    GuardedGrids& Wall(int c, int r, uint8_t v) {
        const int i = 64 * r + c;
        xzWalls[i] = v;
        xzWalls[i + 1] = v;
        yzWalls[i] = v;
        yzWalls[i + 64] = v;
        return *this;
    }
    // Every border cell a wall of value v, in the loader's row order.
    GuardedGrids& Border(uint8_t v) {
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c)
                if (r == 0 || r == 63 || c == 0 || c == 63) Wall(c, r, v);
        return *this;
    }

private:
    std::vector<uint8_t> xz_;
    std::vector<uint8_t> yz_;
};

struct ChildResult {
    int exitCode = -1;      // -1 when the child did not exit normally
    std::string out;        // what it wrote to standard output
    std::string err;        // and to standard error
};

// Runs body in a child process with standard output and standard error
// captured.  A body that returns ends the child with status 99.
inline ChildResult RunInChild(const std::function<void()>& body) {
    ChildResult result;
    const std::string dir = ScratchDir();
    const std::string outPath = dir + "/stdout";
    const std::string errPath = dir + "/stderr";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(98);
        body();
        std::fflush(nullptr);
        _exit(99);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    rmdir(dir.c_str());
    return result;
}

} // namespace geo_test
