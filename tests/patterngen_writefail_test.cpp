// patterngen when its picture cannot be written whole: the file size limit
// (RLIMIT_FSIZE, SIGXFSZ ignored) stands for a disk that fills up at a
// chosen byte, so what is left on disk shows.  Every write failure is
// reported with status 1 and leaves eggcartn.pcx empty, never a part of the
// picture; the key abort leaves it empty and prints nothing.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(MAZEWALK_BIN_DIR) + "/patterngen";
constexpr uintmax_t kPictureBytes = 79650;   // the default picture

// Runs patterngen headless in dir with writes limited to `limit` bytes a
// file (0: no limit), with the key script `keys` when not empty.
test_support::ProcessResult RunLimited(const std::string& dir, rlim_t limit, const std::string& keys) {
    if (!keys.empty()) test_support::WriteFile(dir + "/../keys.txt", keys);
    return test_support::RunInChild([&] {
        if (limit != 0) {
            const rlimit r{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(97);
            std::signal(SIGXFSZ, SIG_IGN);
        }
        if (chdir(dir.c_str()) != 0) _exit(96);
        std::string video = "MAZEWALK_VIDEO=headless";
        std::string keyFile = "MAZEWALK_KEYS=" + dir + "/../keys.txt";
        char* env[] = {video.data(), keys.empty() ? nullptr : keyFile.data(), nullptr};
        char* argv[] = {const_cast<char*>(kProgram.c_str()), nullptr};
        execve(argv[0], argv, env);
        _exit(95);
    });
}

TEST(PatterngenWriteFailures, WhatIsLeftOnDisk) {
    struct Case {
        const char* what;
        rlim_t limit;
        const char* keys;
        int status;
        const char* out;
        uintmax_t size;   // of eggcartn.pcx afterwards
    };
    const std::string tooLarge = "Can't write output PCX file 'eggcartn.pcx': File too large.\n";
    const Case cases[] = {
        {"the header cut short", 100, "", 1, tooLarge.c_str(), 0},
        {"the disk full after a buffer", 4096, "", 1, tooLarge.c_str(), 0},
        {"the disk full half way", 40000, "", 1, tooLarge.c_str(), 0},
        {"the last byte does not fit (final flush)", kPictureBytes - 1, "", 1, tooLarge.c_str(), 0},
        {"room for the whole picture", kPictureBytes, "", 0, "Output in 'eggcartn.pcx'.\n",
         kPictureBytes},
        {"a key abort", 0, "0 1E 9E\n", 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ScratchDir scratch;
        ASSERT_TRUE(scratch.ok());
        const std::string work = scratch.File("work");
        fs::create_directory(work);
        test_support::WriteFile(work + "/eggcartn.pcx", "an older picture");
        const auto r = RunLimited(work, c.limit, c.keys);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        ASSERT_TRUE(fs::exists(work + "/eggcartn.pcx"));
        EXPECT_EQ(fs::file_size(work + "/eggcartn.pcx"), c.size);
    }
}

} // namespace
