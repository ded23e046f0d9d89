// patterngen's last write: with the file size limited (RLIMIT_FSIZE) to one
// byte less than the picture, every buffer of eggcartn.pcx reaches the file
// but the last, which the final flush writes.  That failure must be
// reported like any other write error, without the success line; with the
// limit at exactly the picture's size the run succeeds.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProcessResult;

const std::string kProgram = std::string(MAZEWALK_BIN_DIR) + "/patterngen";
const std::string kDoneMessage = "Output in 'eggcartn.pcx'.\n";

// Runs patterngen headless in `dir`, its files limited to `limit` bytes
// (0: no limit), with SIGXFSZ ignored so that a write past the limit fails
// with EFBIG instead of ending the program.
ProcessResult RunLimited(const std::string& dir, rlim_t limit) {
    return test_support::RunInChild([&] {
        for (const char* name : {"MAZEWALK_KEYS", "MAZEWALK_SCREENSHOT", "MAZEWALK_RECORD", "MAZEWALK_MOVIE",
                                 "MAZEWALK_FPS"})
            ::unsetenv(name);
        ::setenv("MAZEWALK_VIDEO", "headless", 1);
        if (::chdir(dir.c_str()) != 0) ::_exit(120);
        std::signal(SIGXFSZ, SIG_IGN);
        if (limit != 0) {
            const rlimit size{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(121);
        }
        ::execl(kProgram.c_str(), kProgram.c_str(), static_cast<char*>(nullptr));
        ::_exit(122);
    });
}

TEST(PatterngenFlush, FailingFinalFlushIsReported) {
    test_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const fs::path picture = fs::path(scratch.path()) / "eggcartn.pcx";

    const ProcessResult unlimited = RunLimited(scratch.path(), 0);
    ASSERT_EQ(unlimited.status, 0) << unlimited.out << unlimited.err;
    ASSERT_EQ(unlimited.out, kDoneMessage);
    const auto size = static_cast<rlim_t>(fs::file_size(picture));
    ASSERT_EQ(size, 79650u);

    const ProcessResult exact = RunLimited(scratch.path(), size);
    EXPECT_EQ(exact.status, 0) << exact.out << exact.err;
    EXPECT_EQ(exact.out, kDoneMessage);

    const ProcessResult cut = RunLimited(scratch.path(), size - 1);
    EXPECT_EQ(cut.status, 1) << cut.err;
    EXPECT_EQ(cut.out, "Can't write output PCX file 'eggcartn.pcx': File too large.\n");
}

} // namespace
