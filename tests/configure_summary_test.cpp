// The summary that configure ends with, as the user sees it through
// scripts/configure.sh (what `make` runs): scratch build folders configured
// (not built) on this machine as it is and with pkg-config finding nothing,
// so that SDL2 and libtermkey are missing.  The summary names each display built
// or left out with its reason, on standard error alone, and only when
// configure runs; and a folder started by plain CMake gets the same
// defaults as one started by the script.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::Env;
using test_support::ProcessResult;
using test_support::RunProgram;
using test_support::ScratchDir;

constexpr double kConfigureSeconds = 280;
const std::string kConfigure = std::string(MAZEWALK_SOURCE_DIR) + "/scripts/configure.sh";

// HOME and the XDG folders in the scratch folder, so that CMake and
// pkg-config read and write none of the real ones.
std::vector<std::pair<std::string, std::string>> ScratchHome(const ScratchDir& dir) {
    fs::create_directories(dir.File("home"));
    return {{"HOME", dir.File("home")},
            {"XDG_CONFIG_HOME", dir.File("home/.config")},
            {"XDG_DATA_HOME", dir.File("home/.local/share")},
            {"XDG_CACHE_HOME", dir.File("home/.cache")}};
}

// The summary's items ("window" -> "built (SDL2 2.26.5)"), each the text of
// its first line, from the lines "  ITEM:  TEXT"; the lines under an item
// (no label) are left out.
std::map<std::string, std::string> Items(const std::string& text) {
    std::map<std::string, std::string> items;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string item = line.substr(2, colon - 2);
        const size_t text_at = line.find_first_not_of(' ', colon + 1);
        EXPECT_EQ(items.count(item), 0u) << "twice: " << item << "\n" << text;
        items[item] = text_at == std::string::npos ? "" : line.substr(text_at);
    }
    return items;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

struct Machine {
    const char* name;
    bool pkgConfigFindsNothing;
    bool window, terminal;   // what the summary must say is built
};

TEST(ConfigureSummary, NamesEachDisplayBuiltOrLeftOutWithItsReason) {
    const Machine machines[] = {
        {"without SDL2 and libtermkey", true, false, false},
        {"this machine", false, MAZEWALK_HAS_WINDOW_DISPLAY, MAZEWALK_HAS_TERMINAL_DISPLAY},
    };
    for (const Machine& machine : machines) {
        SCOPED_TRACE(machine.name);
        ScratchDir scratch;
        ASSERT_TRUE(scratch.ok());
        Env env{ScratchHome(scratch), {}};
        if (machine.pkgConfigFindsNothing) {
            env.set.push_back({"PKG_CONFIG_LIBDIR", "/nonexistent"});
            env.unset.push_back("PKG_CONFIG_PATH");
        }
        const std::string build = scratch.File("build");

        const ProcessResult first = RunProgram({kConfigure, build}, env, "", kConfigureSeconds);
        ASSERT_EQ(first.status, 0) << first.out << first.err;
        EXPECT_EQ(first.out, "") << "the build's own lines go to standard error";
        EXPECT_TRUE(StartsWith(first.err, "configure: " + build + "\n")) << first.err;
        // CMake's own lines are kept in the log, not shown.
        EXPECT_NE(test_support::ReadFile(build + "/configure.log").find("Generating done"), std::string::npos);
        EXPECT_EQ(first.err.find("-- "), std::string::npos) << first.err;

        auto items = Items(first.err);
        if (machine.window) {
            EXPECT_TRUE(StartsWith(items["window"], "built (SDL2 ")) << first.err;
        } else {
            EXPECT_EQ(items["window"], "left out: SDL2 not found (install libsdl2-dev)") << first.err;
        }
        if (machine.terminal) {
            EXPECT_TRUE(StartsWith(items["terminal"], "built (libtermkey ")) << first.err;
        } else {
            EXPECT_TRUE(StartsWith(items["terminal"], "left out: libtermkey ")) << first.err;
            EXPECT_NE(items["terminal"].find("(install libtermkey-dev"), std::string::npos) << first.err;
        }
        EXPECT_TRUE(StartsWith(items["pictures"], "PNG module (libpng ")) << first.err;
        EXPECT_TRUE(StartsWith(items["tests"], "off (")) << first.err;
        EXPECT_TRUE(StartsWith(items["benchmarks"], "off (")) << first.err;
        EXPECT_TRUE(StartsWith(items["page"], "make web ")) << first.err;
        EXPECT_LE(std::count(first.err.begin(), first.err.end(), '\n'), 12) << first.err;

        // Nothing to configure: nothing said.
        const ProcessResult again = RunProgram({kConfigure, build}, env, "", kConfigureSeconds);
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out + again.err, "");
    }
}

// A folder that plain CMake starts (the README's "any other build folder")
// makes what one started by scripts/configure.sh makes: the same summary,
// and so the same defaults for tests and benchmarks.
TEST(ConfigureSummary, PlainCMakeStartsAFolderAsTheScriptDoes) {
    ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const Env env{ScratchHome(scratch), {}};
    const ProcessResult script = RunProgram({kConfigure, scratch.File("script")}, env, "", kConfigureSeconds);
    ASSERT_EQ(script.status, 0) << script.err;
    const ProcessResult plain = RunProgram(
        {MAZEWALK_CMAKE, "-S", MAZEWALK_SOURCE_DIR, "-B", scratch.File("plain")}, env, "", kConfigureSeconds);
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    const std::string summary = test_support::ReadFile(scratch.File("script/summary.txt"));
    EXPECT_NE(summary.find("  tests:"), std::string::npos) << summary;
    EXPECT_EQ(test_support::ReadFile(scratch.File("plain/summary.txt")), summary);
}

} // namespace
