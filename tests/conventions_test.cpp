// --help and --version of every program and tool: usage or version on
// standard output, status 0, and nothing else done.  They are answered
// before the machine is switched on, so that a bad setting, a screenshot
// due or a window asked for change nothing; and an argument list that is
// not exactly one of them stays the program's own.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"

namespace {

using test_support::Env;
using test_support::FileExists;
using test_support::RunProgram;
using test_support::ScratchDir;

// Settings that would each show if the machine were switched on: a bad
// value ends the program with status 2, a screenshot path gets a file.
Env Poisoned(const ScratchDir& dir) {
    return Env{{{"MAZEWALK_FPS", "fast"},
                {"MAZEWALK_VIDEO", "window"},
                {"MAZEWALK_SCREENSHOT", dir.File("shot.png")},
                {"MAZEWALK_RECORD", dir.File("run.keys")}},
               {}};
}

size_t FilesIn(const std::string& dir) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST(Conventions, HelpAndVersionPrintAndDoNothingElse) {
    struct Program {
        std::string path;
        std::string name;
    };
    const Program programs[] = {
        {MAZEWALK_BIN_DIR "/mazewalk", "mazewalk"},
        {MAZEWALK_BIN_DIR "/patterngen", "patterngen"},
        {MAZEWALK_BIN_DIR "/copybench", "copybench"},
        {MKDATA_PATH, "mkdata"},
        {MKTABLES_PATH, "mktables"},
    };
    for (const Program& p : programs) {
        for (const char* arg : {"--help", "--version"}) {
            SCOPED_TRACE(p.name + " " + arg);
            ScratchDir dir;
            ASSERT_TRUE(dir.ok());
            const auto r = RunProgram({p.path, arg}, Poisoned(dir), dir.path(), 30);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            if (std::string(arg) == "--help") {
                EXPECT_EQ(r.out.rfind("usage: " + p.name, 0), 0u) << r.out;
                EXPECT_EQ(r.out.back(), '\n');
            } else {
                EXPECT_EQ(r.out, p.name + " " MAZEWALK_VERSION "\n");
            }
            EXPECT_EQ(FilesIn(dir.path()), 0u) << "a file was written";
        }
    }
}

// Only a lone --help or --version is answered: patterngen ignores an
// argument list of two, mkdata's other arguments keep their meaning, and a
// bad option of mkdata gets the usage on standard error and status 2.
TEST(Conventions, OtherArgumentListsAreThePrograms) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const Env headless{{{"MAZEWALK_VIDEO", "headless"}}, {}};
    const auto drawn = RunProgram({MAZEWALK_BIN_DIR "/patterngen", "--help", "4"}, headless,
                                  dir.path(), 60);
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.out, "Output in 'eggcartn.pcx'.\n");
    EXPECT_TRUE(FileExists(dir.File("eggcartn.pcx")));

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--bogus"}, "mkdata: unknown argument \"--bogus\"\n"},
        {{"-h"}, "mkdata: unknown argument \"-h\"\n"},
        {{"--icon"}, "mkdata: --icon needs a value\n"},
        {{"--out", dir.path(), "extra"}, "mkdata: unknown argument \"extra\"\n"},
        {{"--icon", dir.File("a.png"), "--check", "x"}, "do not go together"},
        {{"--icon", dir.File("a.png"), "--size", "100"}, "mkdata: bad icon size \"100\" (48, 64, 128 or 256)\n"},
        {{"--size", "48"}, "mkdata: --size goes with --icon\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {MKDATA_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[0]);
        const auto r = RunProgram(argv, {}, dir.path(), 30);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: mkdata --out DIR"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(FileExists(dir.File("a.png")));
}

} // namespace
