// copybench run end to end: the progress dots and the report on standard
// output, the exit status, and the allocation assertions (through a build of
// the program whose block allocations fail on request).

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "tests/test_support.h"

namespace {

using test_support::RunProgram;
using Outcome = test_support::ProcessResult;

const std::string kProgram = std::string(MAZEWALK_BIN_DIR) + "/copybench";

TEST(CopybenchRun, SixDotsThenTheReport) {
    const Outcome run = RunProgram({kProgram});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.out.rfind("......Frames: 256\n\n", 0), 0u) << run.out;

    // A measured rate: finite, digits only (inf belongs to a run shorter
    // than the clock, which only the report test can give).
    const std::string rate = "( {0,6}[0-9]+\\.[0-9]{4})";
    const std::regex report("\\.{6}Frames: 256\n\n"
                            "System to System blits\n"
                            " byte Frame rate: " + rate + " f/s\n"
                            " word Frame rate: " + rate + " f/s\n"
                            "dword Frame rate: " + rate + " f/s\n"
                            "\nSystem to Video blits\n"
                            " byte Frame rate: " + rate + " f/s\n"
                            " word Frame rate: " + rate + " f/s\n"
                            "dword Frame rate: " + rate + " f/s\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, report)) << run.out;
    for (size_t i = 1; i < match.size(); ++i) {
        // At least seven characters, and a measured run is never 0 f/s.
        EXPECT_GE(match[i].length(), 7) << match[i];
        EXPECT_GT(std::strtod(match[i].str().c_str(), nullptr), 0.0) << match[i];
    }
}

TEST(CopybenchRun, BadMachineSettingStopsBeforeAnyRun) {
    const Outcome run = RunProgram({kProgram}, {{{"MAZEWALK_FPS", "fast"}}, {}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("MAZEWALK_FPS"), std::string::npos) << run.err;
}

TEST(CopybenchRun, AllocationFailuresAssert) {
    struct Case {
        const char* block;
        const char* out;   // what was written before the failure
        const char* err;
    };
    const Case cases[] = {
        {"1", "", "Assertion failed: buf1!=NULL, file copybench, line 32\n"
                  "Abnormal program termination\r\n"},
        {"2", "...", "Assertion failed: buf2!=NULL, file copybench, line 55\n"
                     "Abnormal program termination\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const Outcome run = RunProgram({COPYBENCH_FAILALLOC}, {{{"COPYBENCH_FAIL_BLOCK", c.block}}, {}});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
