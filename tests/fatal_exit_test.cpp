// The fatal-exit seam: without a hook a fatal end is the plain exit with its
// status; with one (as the fuzz targets install) the caller regains control
// with the message printed and the loader's file closed.

#include <gtest/gtest.h>
#include <dirent.h>

#include <string>

#include "mazewalk/init.h"
#include "platform/assertion.h"
#include "platform/fatal.h"
#include "tests/test_support.h"

namespace {

struct Ended {
    int status;
};
[[noreturn]] void Throw(int status) { throw Ended{status}; }

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) ++n;
        closedir(d);
    }
    return n;
}

TEST(FatalExit, WithoutAHookTheProgramEndsWithItsStatus) {
    const auto plain = test_support::RunInChild([] { pc::FatalExit(7); });
    EXPECT_TRUE(plain.exited);
    EXPECT_EQ(plain.status, 7);
    const auto report = test_support::RunInChild([] { pc::AssertionFailed("p!=NULL", "INIT", 9); });
    EXPECT_EQ(report.status, 3);
    EXPECT_EQ(report.err, "Assertion failed: p!=NULL, file INIT, line 9\nAbnormal program termination\r\n");
}

TEST(FatalExit, AHookHandsControlBackAfterTheMessage) {
    test_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string map = dir.File("world.map");
    test_support::WriteFile(map, "0 0 11\n");
    const auto r = test_support::RunInChild([&] {
        pc::SetFatalExitHook(Throw);
        const int before = OpenDescriptors();
        int status = -1;
        try {
            LoadWorldMap(map.c_str());
        } catch (const Ended& e) {
            status = e.status;
        }
        std::fflush(stdout);
        // 40 + the status: caught, and the map file was closed.
        std::_Exit(40 + status + (OpenDescriptors() == before ? 0 : 10));
    });
    EXPECT_EQ(r.status, 41);
    EXPECT_EQ(r.out, "\nMap error: value 11 at column 2, row 0 file " + map + "\n");
}

} // namespace
