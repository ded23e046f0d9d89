// The Debian package, end to end: scripts/deb.sh (what `make deb` runs)
// builds it from a copy of the tree into a scratch folder and checks it
// (lintian without errors, desktop-file-validate, appstreamcli validate);
// its Depends name the runtime libraries of the modules, which the programs
// only open with dlopen, and no development package; it holds what the
// install puts under /usr and not the manifest that `make uninstall` reads;
// and its mazewalk, extracted with dpkg-deb -x and typed in an unrelated
// folder, shows the default maze's start screen byte for byte as the
// build's own viewer does in build/data; its data tool writes a world that
// its mazewalk walks, as the build's own viewer walks it.
//
// One test, as the package is built once (about a minute on two cores);
// skipped, saying which, when Debian's package tools are not installed
// (scripts/bootstrap.sh test or deb installs them).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::Env;
using test_support::FileExists;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDir;
using test_support::Shell;
using test_support::WriteFile;

const std::string kSource = MAZEWALK_SOURCE_DIR;
const std::string kBuild = MAZEWALK_BUILD_DIR;

// The first of the package tools that is not on PATH, or "".
std::string MissingTool() {
    for (const char* tool : {"dpkg-buildpackage", "dh", "lintian", "desktop-file-validate",
                             "appstreamcli", "dpkg-deb"})
        if (Shell(std::string("command -v ") + tool + " >/dev/null").status != 0) return tool;
    return "";
}

// HOME, the XDG folders and the temporary folder in the scratch folder, so
// that no tool and no run reads or writes the real ones (lintian leaves
// files of its own in the temporary folder).
std::vector<std::pair<std::string, std::string>> ScratchHome(const ScratchDir& dir) {
    fs::create_directories(dir.File("home"));
    fs::create_directories(dir.File("tmp"));
    return {{"HOME", dir.File("home")},
            {"TMPDIR", dir.File("tmp")},
            {"XDG_CONFIG_HOME", dir.File("home/.config")},
            {"XDG_DATA_HOME", dir.File("home/.local/share")},
            {"XDG_CACHE_HOME", dir.File("home/.cache")},
            {"XDG_PICTURES_DIR", dir.File("home/Pictures")}};
}

std::string ReportLine(const std::string& out, const std::string& start) {
    const size_t at = out.find(start);
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

TEST(DebianPackage, BuildsCleanDependsOnTheModulesLibrariesAndWalksTheDefaultMazeExtracted) {
    if (const std::string missing = MissingTool(); !missing.empty())
        GTEST_SKIP() << missing << " is not installed (scripts/bootstrap.sh deb installs the package tools)";
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const auto home = ScratchHome(dir);

    // Built and checked: status 0 only when lintian found no error and
    // both validators passed.
    const auto build = RunProgram({kSource + "/scripts/deb.sh", dir.File("out"), "2"}, Env{home, {}},
                                  dir.path(), 1200);
    ASSERT_TRUE(build.exited) << "the package build took over 20 minutes";
    ASSERT_EQ(build.status, 0) << build.out << build.err << ReadFile(dir.File("out/build.log"));
    EXPECT_NE(build.err.find("(lintian: no errors; desktop-file-validate and appstreamcli validate passed)"),
              std::string::npos)
        << build.err;
    std::string deb;
    for (const auto& entry : fs::directory_iterator(dir.File("out"))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("mazewalk_" MAZEWALK_VERSION "_", 0) == 0 && entry.path().extension() == ".deb")
            deb = entry.path().string();
    }
    ASSERT_FALSE(deb.empty()) << "no mazewalk_" MAZEWALK_VERSION "_ARCH.deb in " << dir.File("out");
    EXPECT_FALSE(fs::exists(dir.File("out/src"))) << "the copy of the tree was left behind";

    // Depends: the libraries the modules link (the window's SDL2 and X11,
    // the terminal's libtermkey and zlib, libpng, giflib), found although
    // no program links them, and nothing for building.
    const auto depends = RunProgram({"dpkg-deb", "-f", deb, "Depends"});
    ASSERT_EQ(depends.status, 0) << depends.err;
    for (const char* library : {"libsdl2-2.0-0", "libx11-6", "libtermkey1", "zlib1g",
                                "libpng16-16", "libgif7", "libc6"})
        EXPECT_NE((", " + depends.out).find(std::string(", ") + library), std::string::npos)
            << library << " missing from Depends: " << depends.out;
    EXPECT_EQ(depends.out.find("-dev"), std::string::npos) << depends.out;

    // The files: everything under /usr, the icons as the data tool drew them.
    const std::string root = dir.File("root");
    ASSERT_EQ(RunProgram({"dpkg-deb", "-x", deb, root}).status, 0);
    std::set<std::string> top;
    for (const auto& entry : fs::directory_iterator(root)) top.insert(entry.path().filename().string());
    EXPECT_EQ(top, std::set<std::string>{"usr"});
    for (const char* path :
         {"usr/bin/mazewalk", "usr/bin/patterngen", "usr/bin/copybench", "usr/libexec/mazewalk",
          "usr/lib/mazewalk/mazewalk-window.so", "usr/lib/mazewalk/mazewalk-terminal.so",
          "usr/lib/mazewalk/mazewalk-png.so", "usr/lib/mazewalk/mazewalk-gif.so",
          "usr/share/mazewalk/data/tables.dat", "usr/share/mazewalk/data/world.map",
          "usr/share/mazewalk/data/bitmaps.def", "usr/share/mazewalk/data/palette.pal",
          "usr/share/man/man6/mazewalk.6.gz", "usr/share/man/man1/patterngen.1.gz",
          "usr/share/man/man1/copybench.1.gz", "usr/share/applications/mazewalk.desktop",
          "usr/bin/mazewalk-mkdata", "usr/share/man/man1/mazewalk-mkdata.1.gz",
          "usr/share/bash-completion/completions/mazewalk-mkdata",
          "usr/share/metainfo/org.mazewalk.mazewalk.metainfo.xml",
          "usr/share/bash-completion/completions/mazewalk", "usr/share/doc/mazewalk/copyright"})
        EXPECT_TRUE(FileExists(root + "/" + path)) << path;
    for (const char* size : {"48", "64", "128", "256"}) {
        const std::string icon =
            root + "/usr/share/icons/hicolor/" + size + "x" + size + "/apps/mazewalk.png";
        const std::string built = std::string(size) == "128"
                                      ? kBuild + "/desktop/mazewalk.png"
                                      : kBuild + "/desktop/mazewalk-" + size + ".png";
        EXPECT_TRUE(!ReadFile(icon).empty() && ReadFile(icon) == ReadFile(built)) << icon;
    }
    EXPECT_FALSE(fs::exists(root + "/usr/share/mazewalk/install_manifest.txt"));

    // The extracted mazewalk, typed in a folder with no data set: the
    // default maze's start screen (a key script of no lines ends the run at
    // frame 0), the relative screenshot path meaning the folder typed in.
    const std::string elsewhere = dir.File("elsewhere");
    fs::create_directories(elsewhere);
    WriteFile(dir.File("start.keys"), "");
    auto settings = home;
    settings.insert(settings.end(), {{"MAZEWALK_VIDEO", "headless"},
                                     {"MAZEWALK_KEYS", dir.File("start.keys")},
                                     {"MAZEWALK_SCREENSHOT", "start.png"}});
    const auto packaged = RunProgram({root + "/usr/bin/mazewalk"}, Env{settings, {}}, elsewhere, 60);
    ASSERT_EQ(packaged.status, 0) << packaged.out << packaged.err;
    settings.back().second = dir.File("build.png");
    const auto built = RunProgram({MAZEWALK_BIN_DIR "/mazewalk"}, Env{settings, {}}, MAZEWALK_DATA_DIR, 60);
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    EXPECT_EQ(ReportLine(packaged.out, "Frames:"), ReportLine(built.out, "Frames:"));
    EXPECT_NE(ReportLine(packaged.out, "Frames:"), "") << packaged.out;
    const std::string shot = ReadFile(elsewhere + "/start.png");
    ASSERT_FALSE(shot.empty()) << "no screenshot in the folder the command was typed in";
    EXPECT_TRUE(shot == ReadFile(dir.File("build.png"))) << "not the default maze's start screen";

    // The extracted data tool writes a world of seed 11, tables and all,
    // which the extracted mazewalk walks: the screen the build's own viewer
    // shows there, and not the default maze's.
    const std::string world = dir.File("maze11");
    const auto made = RunProgram({root + "/usr/bin/mazewalk-mkdata", "--out", world, "--seed", "11"},
                                 Env{home, {}}, elsewhere, 60);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    WriteFile(dir.File("walk.keys"), "0 ticks 0\n0 48\n12 C8 4D\n20 CD\n");
    settings[settings.size() - 2].second = dir.File("walk.keys");
    settings.back().second = dir.File("packaged-world.png");
    const auto walked = RunProgram({root + "/usr/bin/mazewalk", world}, Env{settings, {}}, elsewhere, 60);
    ASSERT_EQ(walked.status, 0) << walked.out << walked.err;
    settings.back().second = dir.File("built-world.png");
    const auto builtWorld = RunProgram({MAZEWALK_BIN_DIR "/mazewalk", world}, Env{settings, {}}, elsewhere, 60);
    ASSERT_EQ(builtWorld.status, 0) << builtWorld.out << builtWorld.err;
    settings.back().second = dir.File("default-walk.png");
    const auto defaultWalk = RunProgram({MAZEWALK_BIN_DIR "/mazewalk"}, Env{settings, {}}, MAZEWALK_DATA_DIR, 60);
    ASSERT_EQ(defaultWalk.status, 0) << defaultWalk.out << defaultWalk.err;
    const std::string worldShot = ReadFile(dir.File("packaged-world.png"));
    ASSERT_FALSE(worldShot.empty());
    EXPECT_TRUE(worldShot == ReadFile(dir.File("built-world.png")));
    EXPECT_FALSE(worldShot == ReadFile(dir.File("default-walk.png"))) << "the default maze was walked";
}

} // namespace
