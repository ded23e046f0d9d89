// The install, end to end: `cmake --install` into a scratch prefix (and
// staged under DESTDIR), the installed mazewalk typed in an unrelated folder
// walking the default maze, a world the installed data tool writes walked
// as it is, patterngen writing into the folder it runs in, a removed current
// folder refused, and the uninstall leaving the prefix as empty as it was
// (and, run again, saying there is nothing to remove).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::Env;
using test_support::FileExists;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDir;
using test_support::WriteFile;

const std::string kCmake = CMAKE_COMMAND;
const std::string kBuild = MAZEWALK_BUILD_DIR;
const std::string kSource = MAZEWALK_SOURCE_DIR;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Every path under a folder, relative to it (a link as the link).
std::set<std::string> Tree(const std::string& dir) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        paths.insert(entry.path().lexically_relative(dir).string());
    return paths;
}

// A headless run of `program` in `cwd` with a key script, its screenshot
// in `shot`.
test_support::ProcessResult Walk(const std::string& program, const std::string& cwd,
                                 const std::string& keys, const std::string& shot) {
    return RunProgram({program}, Env{{{"MAZEWALK_VIDEO", "headless"},
                                      {"MAZEWALK_KEYS", keys},
                                      {"MAZEWALK_SCREENSHOT", shot}},
                                     {}},
                      cwd, 60);
}

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        fs::create_directories(scratch.File("elsewhere"));
        // Forward, a turn and forward again: a picture of the maze's own.
        WriteFile(scratch.File("walk.keys"), "0 48\n12 C8 4D\n20 CD 48\n30 C8\n");
    }

    void InstallInto(const std::string& prefix, const std::string& destdir) {
        const auto r = test_support::Shell(
            (destdir.empty() ? "" : "DESTDIR=" + Quote(destdir) + " ") + Quote(kCmake) +
            " --install " + Quote(kBuild) + " --prefix " + Quote(prefix));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }

    // What `make uninstall` said (standard output and error).
    std::string Uninstall(const std::string& prefix, const std::string& destdir) {
        const auto r = test_support::Shell(
            "make -s -C " + Quote(kSource) + " uninstall PREFIX=" + Quote(prefix) +
            (destdir.empty() ? "" : " DESTDIR=" + Quote(destdir)));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return r.out + r.err;
    }

    ScratchDir scratch;
};

TEST_F(Install, InstalledMazewalkWalksTheDefaultMazeFromAnyFolderAndUninstallEmptiesThePrefix) {
    const std::string prefix = scratch.File("prefix");
    fs::create_directories(prefix);
    InstallInto(prefix, "");
    const std::set<std::string> installed = Tree(prefix);
    for (const char* path : {"bin/mazewalk", "bin/patterngen", "bin/copybench", "bin/mazewalk-mkdata",
                             "share/mazewalk/data/tables.dat", "share/mazewalk/data/world.map",
                             "share/man/man6/mazewalk.6", "share/man/man1/patterngen.1",
                             "share/man/man1/copybench.1", "share/man/man1/mazewalk-mkdata.1",
                             "share/applications/mazewalk.desktop",
                             "share/icons/hicolor/48x48/apps/mazewalk.png",
                             "share/icons/hicolor/64x64/apps/mazewalk.png",
                             "share/icons/hicolor/128x128/apps/mazewalk.png",
                             "share/icons/hicolor/256x256/apps/mazewalk.png",
                             "share/metainfo/org.mazewalk.mazewalk.metainfo.xml",
                             "share/bash-completion/completions/mazewalk",
                             "share/bash-completion/completions/mazewalk-mkdata",
                             "share/doc/mazewalk/README.md", "share/doc/mazewalk/LICENSE",
                             "share/doc/mazewalk/worlds.md", "share/doc/mazewalk/worlds/mywall-view.png"})
        EXPECT_EQ(installed.count(path), 1u) << path;
    EXPECT_EQ(ReadFile(prefix + "/share/icons/hicolor/128x128/apps/mazewalk.png"),
              ReadFile(kBuild + "/desktop/mazewalk.png"));

    // The default maze, typed in a folder that holds no data set: the same
    // screen as the build's viewer in the build's data folder, and the
    // relative screenshot path still means the folder it was typed in.
    const std::string elsewhere = scratch.File("elsewhere");
    const auto installedRun = Walk(prefix + "/bin/mazewalk", elsewhere, scratch.File("walk.keys"),
                                   "shot.png");
    ASSERT_EQ(installedRun.status, 0) << installedRun.err;
    EXPECT_NE(installedRun.out.find("Frames: 31\n"), std::string::npos) << installedRun.out;
    const auto buildRun = Walk(MAZEWALK_BIN_DIR "/mazewalk", MAZEWALK_DATA_DIR,
                               scratch.File("walk.keys"), scratch.File("build.png"));
    ASSERT_EQ(buildRun.status, 0) << buildRun.err;
    const std::string shot = ReadFile(elsewhere + "/shot.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(shot == ReadFile(scratch.File("build.png"))) << "not the default maze's screen";

    // The installed data tool writes a world of its own (another seed) that
    // the installed viewer walks as it is, the same screen as the build's
    // viewer there; its help and messages give the installed name, and it
    // finds the world sound.
    const std::string own = scratch.File("own");
    const std::string tool = prefix + "/bin/mazewalk-mkdata";
    const auto made = RunProgram({tool, "--out", own, "--seed", "7"}, {}, elsewhere);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(RunProgram({tool, "--check", own}, {}, elsewhere).out, own + ": sound\n");
    const auto help = RunProgram({tool, "--help"});
    EXPECT_EQ(help.out.rfind("usage: mazewalk-mkdata --out DIR", 0), 0u) << help.out;
    const auto kept = RunProgram({tool, "--out", own}, {}, elsewhere);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err.rfind("mazewalk-mkdata: " + own + " already holds a world", 0), 0u) << kept.err;
    const auto ownRun = Walk(prefix + "/bin/mazewalk", own, scratch.File("walk.keys"),
                             scratch.File("own.png"));
    const auto ownBuildRun = Walk(MAZEWALK_BIN_DIR "/mazewalk", own, scratch.File("walk.keys"),
                                  scratch.File("own_build.png"));
    ASSERT_EQ(ownRun.status, 0) << ownRun.err;
    ASSERT_EQ(ownBuildRun.status, 0) << ownBuildRun.err;
    EXPECT_TRUE(ReadFile(scratch.File("own.png")) == ReadFile(scratch.File("own_build.png")));
    EXPECT_FALSE(ReadFile(scratch.File("own.png")) == shot) << "the default maze was walked";

    // patterngen writes into the folder it runs in.
    const auto pattern = RunProgram({prefix + "/bin/patterngen", "4"},
                                    Env{{{"MAZEWALK_VIDEO", "headless"}}, {}}, elsewhere, 60);
    ASSERT_EQ(pattern.status, 0) << pattern.err;
    EXPECT_EQ(pattern.out, "Output in 'eggcartn.pcx'.\n");
    EXPECT_EQ(fs::file_size(elsewhere + "/eggcartn.pcx") > 128, true);
    const auto version = RunProgram({prefix + "/bin/mazewalk", "--version"}, {}, elsewhere);
    EXPECT_EQ(version.out, "mazewalk " MAZEWALK_VERSION "\n");

    // Typed in a folder that was removed, the installed command says so in
    // one line and runs nothing, no shell's complaint before it.  (No output
    // is asked for: a run that went ahead would resolve it against "/".)
    const std::string gone = scratch.File("gone");
    fs::create_directories(gone);
    const auto refused = test_support::Shell(
        "cd " + Quote(gone) + " && rmdir " + Quote(gone) + " && MAZEWALK_VIDEO=headless exec " +
        Quote(prefix + "/bin/mazewalk"));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.find("mazewalk: the current folder cannot be named"), 0u) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;

    // A second install over the first, then the uninstall: nothing left,
    // not even the folders the install made, and the prefix itself kept.
    InstallInto(prefix, "");
    EXPECT_EQ(Tree(prefix), installed);
    Uninstall(prefix, "");
    EXPECT_TRUE(fs::is_directory(prefix));
    EXPECT_EQ(Tree(prefix), std::set<std::string>{});
    // Uninstalling again, with nothing installed: said so, status 0.
    const std::string again = Uninstall(prefix, "");
    EXPECT_NE(again.find("nothing installed in " + prefix), std::string::npos) << again;
    EXPECT_EQ(Tree(prefix), std::set<std::string>{});
}

// Staged under DESTDIR for a prefix of /usr: everything lands under the
// stage, the staged launcher still finds its viewer and data set, and a
// folder that was there before the install (and what else it holds) stays.
TEST_F(Install, DestdirStagesTheInstallAndUninstallKeepsWhatWasThere) {
    const std::string stage = scratch.File("stage");
    fs::create_directories(stage + "/usr/share/applications");
    WriteFile(stage + "/usr/share/applications/other.desktop", "[Desktop Entry]\n");
    InstallInto("/usr", stage);
    EXPECT_TRUE(FileExists(stage + "/usr/share/applications/mazewalk.desktop"));
    EXPECT_TRUE(FileExists(stage + "/usr/share/mazewalk/install_manifest.txt"));
    const auto run = Walk(stage + "/usr/bin/mazewalk", scratch.File("elsewhere"),
                          scratch.File("walk.keys"), scratch.File("staged.png"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(FileExists(scratch.File("staged.png")));
    Uninstall("/usr", stage);
    EXPECT_EQ(Tree(stage), (std::set<std::string>{"usr", "usr/share", "usr/share/applications",
                                                  "usr/share/applications/other.desktop"}));
}

} // namespace

namespace {

// The manual pages format without a warning.
TEST(ManPages, FormatWithoutWarnings) {
    for (const char* page : {MAZEWALK_BUILD_DIR "/man/mazewalk.6", MAZEWALK_BUILD_DIR "/man/patterngen.1",
                             MAZEWALK_SOURCE_DIR "/man/copybench.1", MAZEWALK_SOURCE_DIR "/man/mazewalk-mkdata.1"}) {
        SCOPED_TRACE(page);
        const auto r = test_support::Shell("LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z '" + std::string(page) + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

} // namespace

namespace {

// The AppStream metadata as install/metainfo.cmake makes it: valid to
// appstreamcli without screenshots and with them, where the build is told
// where docs/ is served (each picture named there with its own size); an
// address that is not http or https refused, naming the setting.
TEST(AppStream, ValidWithAndWithoutTheDocsScreenshots) {
    if (test_support::Shell("command -v appstreamcli").status != 0)
        GTEST_SKIP() << "appstreamcli is not installed (scripts/bootstrap.sh deb installs it)";
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    struct Case {
        std::string url;
        int shots;
    };
    for (const Case& c : {Case{"", 0}, Case{"https://example.org/mazewalk/docs/", 3}}) {
        SCOPED_TRACE(c.url);
        const std::string out = dir.File("org.mazewalk.mazewalk.metainfo.xml");
        const auto made = RunProgram({kCmake, "-DURL=" + c.url, "-DOUT=" + out, "-P", kSource + "/install/metainfo.cmake"});
        ASSERT_EQ(made.status, 0) << made.err;
        const auto valid = test_support::Shell("appstreamcli validate --no-net --pedantic " + Quote(out));
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        const std::string xml = ReadFile(out);
        size_t shots = 0;
        for (size_t at = 0; (at = xml.find("<screenshot ", at)) != std::string::npos; ++at) ++shots;
        EXPECT_EQ(shots, static_cast<size_t>(c.shots)) << xml;
        EXPECT_EQ(xml.find('@'), std::string::npos) << xml;
        if (c.shots > 0) {
            EXPECT_NE(xml.find("<screenshot type=\"default\">"), std::string::npos);
            EXPECT_NE(xml.find("width=\"960\" height=\"720\">https://example.org/mazewalk/docs/window.png<"),
                      std::string::npos)
                << xml;
            for (const char* name : {"terminal.png", "web-desktop.png"}) {
                EXPECT_TRUE(FileExists(kSource + "/docs/" + name)) << name;
                EXPECT_NE(xml.find(std::string("https://example.org/mazewalk/docs/") + name + "<"), std::string::npos)
                    << name;
            }
        }
    }
    const auto refused = RunProgram({kCmake, "-DURL=javascript:alert(1)", "-DOUT=" + dir.File("x.xml"), "-P",
                                     kSource + "/install/metainfo.cmake"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("MAZEWALK_DOCS_URL=javascript:alert(1): expected an http"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(FileExists(dir.File("x.xml")));
}

} // namespace

namespace {

// True when the ELF file has a section of debugging information.
bool HasDebugInfo(const std::string& file) {
    const auto r = test_support::Shell("readelf -S -W " + Quote(file));
    EXPECT_EQ(r.status, 0) << file << ": " << r.err;
    return r.out.find(" .debug_info ") != std::string::npos;
}

// make install's own step (scripts/install.sh): the programs and modules
// stripped of the debugging information the build gave them, nothing on
// standard output, and in a pipe no line for each file installed.
TEST(MakeInstall, StripsTheProgramsAndModulesAndSaysLittle) {
    if (test_support::Shell("command -v readelf").status != 0) GTEST_SKIP() << "readelf is not installed";
    // A build without debugging information (Release) has nothing to strip.
    if (!HasDebugInfo(MAZEWALK_BIN_DIR "/patterngen")) GTEST_SKIP() << "this build has no debugging information";
    ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string prefix = scratch.File("prefix");
    const auto r = RunProgram({kSource + "/scripts/install.sh", kBuild, prefix}, Env{{}, {"DESTDIR"}}, "", 120);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find("-- Installing: "), std::string::npos) << r.err;
    std::vector<std::string> elves = {"libexec/mazewalk", "bin/patterngen", "bin/copybench"};
    for (const auto& entry : fs::directory_iterator(prefix + "/lib/mazewalk"))
        elves.push_back("lib/mazewalk/" + entry.path().filename().string());
    ASSERT_GE(elves.size(), 4u) << "no modules installed";
    for (const std::string& elf : elves) EXPECT_FALSE(HasDebugInfo(prefix + "/" + elf)) << elf;
}

} // namespace
