// scripts/bootstrap.sh in its two parts, for a user who cannot install:
// `run` names only the missing packages that building and running need,
// `test` those and the missing test and package tools, `deb` the first and
// the package tools, each in the one apt-get line to
// run; nothing missing, nothing said; as root, apt-get's own lines only when
// it fails.  dpkg-query, id, sudo and apt-get are stand-ins
// in a folder put first on PATH, so that nothing is ever installed.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "tests/test_support.h"

namespace {

using test_support::ScratchDir;
using test_support::Shell;
using test_support::WriteFile;

void Tool(const ScratchDir& dir, const std::string& name, const std::string& script) {
    WriteFile(dir.File("bin/" + name), "#!/bin/sh\n" + script);
    ::chmod(dir.File("bin/" + name).c_str(), 0755);
}

TEST(Bootstrap, EachPartNamesOnlyItsOwnMissingPackages) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    ::mkdir(dir.File("bin").c_str(), 0755);
    // Installed: everything but libsdl2-dev (run), xdotool (test) and
    // lintian (deb).
    Tool(dir, "dpkg-query",
         "for p; do :; done\n"
         "case $p in libsdl2-dev|xdotool|lintian) exit 1 ;; esac\n"
         "printf 'install ok installed'\n");
    Tool(dir, "id", "echo 1000\n");
    Tool(dir, "sudo", "exit 1\n");
    struct Case {
        const char* mode;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"run", 1, "  sudo apt-get install libsdl2-dev\n"},
        {"test", 1, "  sudo apt-get install libsdl2-dev xdotool lintian\n"},
        {"deb", 1, "  sudo apt-get install libsdl2-dev lintian\n"},
        {"", 1, "  sudo apt-get install libsdl2-dev xdotool lintian\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto r = Shell("PATH='" + dir.File("bin") + "':$PATH '" MAZEWALK_SOURCE_DIR
                             "/scripts/bootstrap.sh' " + c.mode);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "bootstrap: these packages are missing; install them with:\n");
    }
    Tool(dir, "dpkg-query", "printf 'install ok installed'\n");
    const auto none = Shell("PATH='" + dir.File("bin") + "':$PATH '" MAZEWALK_SOURCE_DIR
                            "/scripts/bootstrap.sh' run");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out + none.err, "");
}

// As root it installs what is missing with apt-get, whose own lines are
// kept back when it succeeds and shown on standard error when it fails.
// apt-get is a stand-in that says a line of its own and logs its calls.
TEST(Bootstrap, AptSaysNothingUnlessItFails) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    ::mkdir(dir.File("bin").c_str(), 0755);
    Tool(dir, "dpkg-query",
         "for p; do :; done\n"
         "case $p in libsdl2-dev) exit 1 ;; esac\n"
         "printf 'install ok installed'\n");
    Tool(dir, "id", "echo 0\n");
    const std::string calls = dir.File("calls");
    struct Case {
        const char* name;
        const char* failsOn;   // the apt-get command that fails, or ""
        int status;
        std::string calls;
    };
    const Case cases[] = {
        {"all goes well", "", 0, "update -qq\ninstall -y -qq --no-install-recommends libsdl2-dev\n"},
        {"the update fails", "update", 1, "update -qq\n"},
        {"the install fails", "install", 1, "update -qq\ninstall -y -qq --no-install-recommends libsdl2-dev\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(calls.c_str());
        Tool(dir, "apt-get",
             "echo \"$*\" >> '" + calls + "'\n"
             "echo \"apt-get says: $1\"\n"
             "[ \"$1\" = '" + c.failsOn + "' ] && { echo 'E: it went wrong' >&2; exit 100; }\n"
             "exit 0\n");
        const auto r = Shell("PATH='" + dir.File("bin") + "':$PATH '" MAZEWALK_SOURCE_DIR
                             "/scripts/bootstrap.sh' run");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(test_support::ReadFile(calls), c.calls);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("bootstrap: installing libsdl2-dev\n", 0), 0u) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "bootstrap: installing libsdl2-dev\n");
        } else {
            EXPECT_NE(r.err.find("apt-get says: " + std::string(c.failsOn) + "\n"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("E: it went wrong\n"), std::string::npos) << r.err;
        }
    }
}

} // namespace
