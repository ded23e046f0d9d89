// The build's own lines, on small CMake projects of the test's own: the
// build (scripts/build.sh, as make runs it) says on standard error alone one
// line when it made something and none when there was nothing to do, a
// failure with what the tool said; make test's lines (scripts/ctest_lines.sh)
// each fit an 80-column terminal, a long name keeping its start and end and
// a parameterised test's "# GetParam() = ..." left out, a failed test's
// output and the summary still come, and the status is CTest's.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using test_support::ScratchDir;

// Three runs of the script share one configured folder, so their order matters: the first makes
// made.txt, the second finds it in place, and the third names a target that fails.
TEST(BuildLines, OneLineOnStandardErrorWhenTheBuildMadeSomethingNoneOtherwise) {
    if (test_support::Shell("command -v ninja").status != 0) GTEST_SKIP() << "ninja is not installed";
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // The project enables no language, so configuring needs no compiler. The target broken is not
    // part of ALL, so the first two builds never run it and it fails only when named.
    test_support::WriteFile(dir.File("CMakeLists.txt"),
                            "cmake_minimum_required(VERSION 3.25)\n"
                            "project(lines NONE)\n"
                            "add_custom_command(OUTPUT made.txt COMMAND ${CMAKE_COMMAND} -E touch made.txt)\n"
                            "add_custom_target(made ALL DEPENDS made.txt)\n"
                            "add_custom_target(broken COMMAND sh -c \"echo the tool said why >&2; exit 1\")\n");
    // HOME and the config folder point into the scratch folder, so settings in the user's own home
    // cannot change what the tools print.
    const test_support::Env home{{{"HOME", dir.path()}, {"XDG_CONFIG_HOME", dir.File(".config")}}, {}};
    const auto configured =
        test_support::RunProgram({MAZEWALK_CMAKE, "-G", "Ninja", "-S", dir.path(), "-B", dir.File("build")}, home);
    ASSERT_EQ(configured.status, 0) << configured.err;
    const std::string build = MAZEWALK_SOURCE_DIR "/scripts/build.sh";
    const auto first = test_support::RunProgram({build, dir.File("build"), "2"}, home);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "");
    // The whole of standard error is compared, so a single extra progress line from the tool fails
    // the test too.
    EXPECT_EQ(first.err, "build: everything in " + dir.File("build") + "\n");
    EXPECT_TRUE(test_support::FileExists(dir.File("build/made.txt")));
    // made.txt now exists and its rule depends on no other file, so the same command has nothing
    // left to run.
    const auto again = test_support::RunProgram({build, dir.File("build"), "2"}, home);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "") << "a build with nothing to do said something";
    const auto broken = test_support::RunProgram({build, dir.File("build"), "2", "broken"}, home);
    EXPECT_NE(broken.status, 0);
    EXPECT_EQ(broken.out, "");
    EXPECT_NE(broken.err.find("the tool said why\n"), std::string::npos) << broken.err;
    // With a target given, the line names it in place of "everything". A search is used here
    // because the tool's own output shares the stream.
    EXPECT_NE(broken.err.find("build: broken in " + dir.File("build") + " failed\n"), std::string::npos) << broken.err;
}

TEST(CtestLines, EachResultFitsEightyColumnsAndTheStatusIsCtests) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // This name is 85 characters, too long for the line even before a number, result or time is
    // added.
    const std::string longName =
        "AVeryLongSuiteNameThatGoesOnAndOn.AndACaseNameThatIsLongerStillThanTheSuiteNameBefore";
    // The tests run only true and sh, so they can run straight after configuring, with no build
    // between.
    test_support::WriteFile(dir.File("CMakeLists.txt"),
                            "cmake_minimum_required(VERSION 3.25)\n"
                            "project(lines NONE)\n"
                            "enable_testing()\n"
                            "add_test(NAME Short.Passes COMMAND true)\n"
                            "add_test(NAME " + longName + " COMMAND true)\n"
                            "add_test(NAME \"Update/Slow.Case/Plain  # GetParam() = 4-byte object <00-00 00-00>\" "
                            "COMMAND true)\n"
                            "add_test(NAME Failing.OneThatSaysWhy COMMAND sh -c \"echo the reason it failed; exit 3\")\n");
    const auto configured = test_support::RunProgram(
        {MAZEWALK_CMAKE, "-S", dir.path(), "-B", dir.File("build")},
        test_support::Env{{{"HOME", dir.path()}, {"XDG_CONFIG_HOME", dir.File(".config")}}, {}});
    ASSERT_EQ(configured.status, 0) << configured.err;

    // The pattern ^$ excludes only an empty name, so all four tests run. The other pattern picks
    // three and matches no part of Failing.OneThatSaysWhy.
    for (const bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "with a failure" : "all passing");
        const auto run = test_support::RunProgram(
            {MAZEWALK_SOURCE_DIR "/scripts/ctest_lines.sh", dir.File("build"), "2",
             failing ? "-E" : "-R", failing ? "^$" : "Pass|Plain|Long"},
            test_support::Env{{{"HOME", dir.path()}}, {}});
        // CTest exits with 8 when tests fail; the failing test's own status, 3, must not appear
        // here.
        EXPECT_EQ(run.status, failing ? 8 : 0) << run.out << run.err;
        std::istringstream lines(run.out);
        std::vector<std::string> results;
        // A result line ends in " s" (CTest's own, in " sec").
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.find("Start "), std::string::npos) << line;
            // The length check comes first because size() - 2 would wrap round on a shorter line
            // and compare would throw.
            if (line.size() < 2 || line.compare(line.size() - 2, 2, " s") != 0) continue;
            results.push_back(line);
            EXPECT_LE(line.size(), 79u) << line;
        }
        // Without this count, output with no recognised result line would pass the width check
        // unexamined.
        ASSERT_EQ(results.size(), failing ? 4u : 3u) << run.out;
        const std::string all = run.out;
        EXPECT_NE(all.find(" Short.Passes "), std::string::npos) << all;
        // The 85 characters become 50: the first 23, three dots and the last 24.
        EXPECT_NE(all.find(" AVeryLongSuiteNameThatG...llThanTheSuiteNameBefore "), std::string::npos) << all;
        // The space after Plain shows that the name ends there, with its parameter text dropped.
        EXPECT_NE(all.find(" Update/Slow.Case/Plain "), std::string::npos) << all;
        EXPECT_EQ(all.find("GetParam"), std::string::npos) << all;
        if (failing) {
            EXPECT_NE(all.find(" Failing.OneThatSaysWhy "), std::string::npos) << all;
            EXPECT_NE(all.find("***Failed"), std::string::npos) << all;
            EXPECT_NE(all.find("the reason it failed\n"), std::string::npos) << all;
            EXPECT_NE(all.find("1 tests failed out of 4"), std::string::npos) << all;
        }
    }
}

} // namespace
