// What the signal path makes of each output it holds (platform/run/
// signal_path.h), called as a signal handler would call it: a file marked
// whole is cut back to its whole part, its tail written, and renamed over
// its target; one with nothing whole yet, or one its writer asked to
// discard, is removed and its target left as it was; one its writer has
// left is not the signal path's.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/run/signal_path.h"
#include "tests/test_support.h"

namespace {

using test_support::FileExists;
using test_support::ReadFile;
using test_support::WriteFile;

TEST(SignalPath, CompletesWhatIsWholeAndLeavesEveryOtherTargetAsItWas) {
    enum Step { kNone, kWhole, kWholeThenDiscard, kLeft };
    struct Case {
        const char* what;
        Step step;
        std::string target;      // the target after; "" when only the temporary file counts
        bool temporaryLeft;
    };
    const Case cases[] = {
        {"nothing whole yet", kNone, "before\n", false},
        {"whole up to six bytes, then the tail", kWhole, "stream;", false},
        {"asked to be discarded", kWholeThenDiscard, "before\n", false},
        {"left by its writer", kLeft, "before\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ScratchDir scratch;
        ASSERT_TRUE(scratch.ok());
        const std::string target = scratch.File("out.keys"), temporary = scratch.File("out.keys.XXXXXX.tmp");
        WriteFile(target, "before\n");
        WriteFile(temporary, "stream and a frame under way");
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const int entry = pc::SignalPathEnter(fd, temporary, target);
        ASSERT_GE(entry, 0);
        if (c.step == kWhole || c.step == kWholeThenDiscard) pc::SignalPathMarkComplete(entry, 6, ";", 1);
        if (c.step == kWholeThenDiscard) pc::SignalPathDiscard(entry);
        if (c.step == kLeft) pc::SignalPathLeave(entry);
        pc::CompleteOutputsOnSignal();
        ::close(fd);
        EXPECT_EQ(ReadFile(target), c.target);
        EXPECT_EQ(FileExists(temporary), c.temporaryLeft);
        // Once only: the entry is free again, and a second call changes nothing.
        WriteFile(target, "after\n");
        pc::CompleteOutputsOnSignal();
        EXPECT_EQ(ReadFile(target), "after\n");
    }
}

// A name too long for the signal path's table is not entered: the file is
// then left as a killed run leaves it.
TEST(SignalPath, ANameTooLongIsNotEntered) {
    EXPECT_EQ(pc::SignalPathEnter(0, std::string(5000, 'a'), "target"), -1);
    EXPECT_EQ(pc::SignalPathEnter(0, "temporary", std::string(5000, 'a')), -1);
}

} // namespace
