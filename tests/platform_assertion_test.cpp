// The runtime's assertion report, in a process of its own: the exact text
// on standard error, what was already printed kept on standard output, and
// status 3.

#include <gtest/gtest.h>

#include "tests/platform_support.h"

namespace {

TEST(PlatformAssertion, ExactTextOnStandardErrorAndStatusThree) {
    plat::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const plat::ChildResult run = plat::RunChild(PLATFORM_PROBE, {"partial:half a line", "assert", "say:after"},
                                                 {{"MAZEWALK_VIDEO", "headless"}}, scratch);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err,
              "Assertion failed: buf1!=NULL, file COPYBENCH, line 32\n"
              "Abnormal program termination\r\n");
    EXPECT_EQ(run.out, "half a line");
}

} // namespace
