// mazewalk's command line and where its world is, run end to end: each
// option doing what its variable does and winning over it, the refused
// command lines (usage on standard error, status 2, nothing written), the
// world rule from four kinds of folder, and a current folder that cannot be
// named.  Every run is typed in a folder of the test's own ("typed"), with
// relative paths that must land there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::Env;
using test_support::FileExists;
using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDir;
using test_support::WriteFile;

const std::string kMazewalk = MAZEWALK_BIN_DIR "/mazewalk";
const std::string kDefault = MAZEWALK_DATA_DIR;

// Forward, a turn and forward again: a picture of the maze's own.
constexpr const char* kWalk = "0 48\n12 C8 4D\n20 CD 48\n30 C8\n";

using Vars = std::vector<std::pair<std::string, std::string>>;

class MazewalkCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        fs::create_directories(Typed());
        WriteFile(Typed("walk.keys"), kWalk);
    }

    std::string Typed(const std::string& name = "") const {
        return scratch.File("typed") + (name.empty() ? "" : "/" + name);
    }

    // mazewalk with `args`, typed in `cwd` (the typed folder by default),
    // with the variables `vars` and no display.
    ProcessResult Run(const std::vector<std::string>& args, const Vars& vars = {},
                      std::string cwd = "") const {
        std::vector<std::string> argv = {kMazewalk};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, Env{vars, {"DISPLAY", "WAYLAND_DISPLAY"}},
                          cwd.empty() ? Typed() : cwd, 60);
    }

    // Everything in the typed folder but the key script.
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Typed()))
            if (entry.path().filename() != "walk.keys") names.push_back(entry.path().filename());
        return names;
    }

    // A world of another seed in `folder`, whose screens differ from the
    // default maze's.
    void MakeWorld(const std::string& folder) const {
        ASSERT_EQ(RunProgram({MKDATA_PATH, "--out", folder, "--seed", "7"}).status, 0);
    }

    ScratchDir scratch;
};

// Each option against its variable: the same outputs, in the folder the
// command was typed in, the run in the default maze (named as WORLD).
TEST_F(MazewalkCommandLine, EachOptionDoesWhatItsVariableDoes) {
    struct Case {
        const char* what;
        std::vector<std::string> args;   // the outputs' names end in .opt.EXT
        Vars vars;                       // and here in .var.EXT
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {"video, keys, screenshot",
         {"--video=headless", "--keys=walk.keys", "--screenshot=shot.opt.png"},
         {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", "walk.keys"},
          {"MAZEWALK_SCREENSHOT", "shot.var.png"}},
         {"shot"}},
        {"record", {"--video=headless", "--keys=walk.keys", "--record=rec.opt.keys"},
         {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", "walk.keys"},
          {"MAZEWALK_RECORD", "rec.var.keys"}},
         {"rec"}},
        // A headless clip is timed at the pace asked for: 20 frames a
        // second, not the default 35.
        {"movie, fps", {"--video=headless", "--keys=walk.keys", "--movie=clip.opt.gif", "--fps=20"},
         {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", "walk.keys"},
          {"MAZEWALK_MOVIE", "clip.var.gif"}, {"MAZEWALK_FPS", "20"}},
         {"clip"}},
        // What the terminal draws with, and full screen, change nothing
        // headless; they are taken.
        {"terminal, fullscreen",
         {"--video=headless", "--terminal=sixel", "--fullscreen", "--keys=walk.keys",
          "--screenshot=plain.opt.png"},
         {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_TERMINAL", "sixel"},
          {"MAZEWALK_KEYS", "walk.keys"}, {"MAZEWALK_SCREENSHOT", "plain.var.png"}},
         {"plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.push_back(kDefault);
        const ProcessResult byOption = Run(args);
        const ProcessResult byVariable = Run({kDefault}, c.vars);
        ASSERT_EQ(byOption.status, 0) << byOption.err;
        ASSERT_EQ(byVariable.status, 0) << byVariable.err;
        EXPECT_EQ(byOption.err, "");
        EXPECT_NE(byOption.out.find("Frames: 31\n"), std::string::npos) << byOption.out;
        for (const std::string& name : c.outputs) {
            const std::string ext = name == "rec" ? ".keys" : name == "clip" ? ".gif" : ".png";
            const std::string opt = ReadFile(Typed(name + ".opt" + ext));
            ASSERT_FALSE(opt.empty()) << name << ".opt" << ext << " not in the typed folder";
            EXPECT_TRUE(opt == ReadFile(Typed(name + ".var" + ext))) << name << ": not the same";
        }
    }
    // The pace reached the clip: at the default pace it is another file.
    ASSERT_EQ(Run({"--video=headless", "--keys=walk.keys", "--movie=clip35.gif", kDefault}).status, 0);
    EXPECT_FALSE(ReadFile(Typed("clip35.gif")) == ReadFile(Typed("clip.opt.gif")));
    // A window asked for where there is no display: refused, naming the
    // option as typed.
    const ProcessResult window = Run({"--video=window", kDefault});
    EXPECT_EQ(window.status, 2);
    EXPECT_EQ(window.err.rfind("mazewalk: --video=window: ", 0), 0u) << window.err;
}

// An option wins over its variable, which is then not read at all (a bad
// value there is no error).
TEST_F(MazewalkCommandLine, AnOptionTakesPrecedenceOverItsVariable) {
    const ProcessResult r = Run({"--video=headless", "--fps=20", "--keys=walk.keys",
                                 "--screenshot=option.png", kDefault},
                                {{"MAZEWALK_VIDEO", "window"},
                                 {"MAZEWALK_FPS", "fast"},
                                 {"MAZEWALK_KEYS", "missing.keys"},
                                 {"MAZEWALK_SCREENSHOT", "variable.png"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Frames: 31\n"), std::string::npos) << r.out;
    EXPECT_EQ(Written(), std::vector<std::string>{"option.png"});
    // A variable without its option still counts.
    const ProcessResult v = Run({"--video=headless", kDefault}, {{"MAZEWALK_FPS", "fast"}});
    EXPECT_EQ(v.status, 2);
    EXPECT_EQ(v.err, "mazewalk: MAZEWALK_FPS=fast: expected a whole number of frames per second from 0 to 1000\n");
}

// A message about a setting names it as the user gave it, after the
// program's name: the option as typed when it came from the command line
// (its path as typed, though the run uses it from another folder), the
// variable when it came from the environment; at power-on (status 2) and
// at the end of a run whose outputs could not be written (status 4); the
// same in patterngen's and copybench's messages.
TEST_F(MazewalkCommandLine, ASettingIsNamedInItsMessagesAsTheUserGaveIt) {
    fs::create_directories(Typed("taken.gif"));
    struct Case {
        std::vector<std::string> args;
        Vars vars;
        std::string cwd;   // "" for the typed folder
        std::string line;
        int status = 2;
        std::string program = "mazewalk";
        bool fullDisk = false;   // a file-size limit of nothing: every write fails
    };
    const std::string walked = "--keys=" + Typed("walk.keys");
    const Case cases[] = {
        {{"--keys=gone.keys"}, {}, "",
         "mazewalk: --keys=gone.keys: cannot open the key script: No such file or directory\n"},
        {{}, {{"MAZEWALK_KEYS", "gone.keys"}}, "",
         "mazewalk: MAZEWALK_KEYS=gone.keys: cannot open the key script: No such file or directory\n"},
        {{"--record=no/such/rec.keys"}, {}, "",
         "mazewalk: --record=no/such/rec.keys: cannot create the file: No such file or directory\n"},
        {{}, {{"MAZEWALK_RECORD", "no/such/rec.keys"}}, "",
         "mazewalk: MAZEWALK_RECORD=no/such/rec.keys: cannot create the file: No such file or directory\n"},
        {{"--movie=taken.gif"}, {}, "", "mazewalk: --movie=taken.gif: cannot create the file: Is a directory\n"},
        {{"--movie=clip.txt"}, {}, "", "mazewalk: --movie=clip.txt: expected the path of a .gif file\n"},
        {{"--screenshot=no/such/shot.png"}, {}, "",
         "mazewalk: --screenshot=no/such/shot.png: cannot create the file: No such file or directory\n"},
        {{"--video=terminal"}, {}, "", ""},   // standard input is no terminal: the line starts so
        {{"--video=window"}, {}, "", "mazewalk: --video=window: no display: DISPLAY is not set\n"},
        {{}, {{"MAZEWALK_VIDEO", "window"}}, "", "mazewalk: MAZEWALK_VIDEO=window: no display: DISPLAY is not set\n"},
        {{"--keys=gone.keys"}, {}, "/",
         "mazewalk: --keys=gone.keys: cannot open the key script: No such file or directory\n"},
        {{"--record=gone/r.keys"}, {}, "/",
         "mazewalk: --record=gone/r.keys: cannot create the file: No such file or directory\n"},
        {{"--keys=a\x1b[2Jb"}, {}, "",
         "mazewalk: --keys=a\\x1B[2Jb: cannot open the key script: No such file or directory\n"},
        // At the end of a run that went well, an output that could not be
        // written: status 4, named as it was given.
        {{"--video=headless", walked, "--screenshot=shot.png"}, {}, "",
         "mazewalk: --screenshot=shot.png: cannot write the file: File too large\n", 4, "mazewalk", true},
        {{"--video=headless", walked, "--record=rec.keys"}, {}, "",
         "mazewalk: --record=rec.keys: cannot write the file: File too large\n", 4, "mazewalk", true},
        {{"--video=headless", walked, "--movie=clip.gif"}, {}, "",
         "mazewalk: --movie=clip.gif: cannot write the file: File too large\n", 4, "mazewalk", true},
        {{"--video=headless", walked}, {{"MAZEWALK_MOVIE", "clip.gif"}}, "",
         "mazewalk: MAZEWALK_MOVIE=clip.gif: cannot write the file: File too large\n", 4, "mazewalk", true},
        // The other two programs take the variables alone.
        {{}, {{"MAZEWALK_KEYS", "gone.keys"}}, "",
         "patterngen: MAZEWALK_KEYS=gone.keys: cannot open the key script: No such file or directory\n", 2,
         "patterngen"},
        {{}, {{"MAZEWALK_FPS", "abc"}}, "",
         "patterngen: MAZEWALK_FPS=abc: expected a whole number of frames per second from 0 to 1000\n", 2,
         "patterngen"},
        {{}, {{"MAZEWALK_KEYS", "gone.keys"}}, "",
         "copybench: MAZEWALK_KEYS=gone.keys: cannot open the key script: No such file or directory\n", 2,
         "copybench"},
        {{}, {{"MAZEWALK_SCREENSHOT", "shot.gif"}}, "",
         "copybench: MAZEWALK_SCREENSHOT=shot.gif: expected the path of a .png file\n", 2, "copybench"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        SCOPED_TRACE(c.program + " " + testing::PrintToString(c.args.empty() ? c.vars[0].first : c.args.back()));
        ProcessResult r;
        if (c.program != "mazewalk") {
            std::vector<std::string> argv = {MAZEWALK_BIN_DIR "/" + c.program};
            r = RunProgram(argv, Env{c.vars, {"DISPLAY", "WAYLAND_DISPLAY"}}, Typed(), 60);
        } else if (c.fullDisk) {
            // The limit holds for every file the run writes, so its standard
            // error goes through a pipe, its status after it.
            std::string command = "{ (ulimit -f 0; trap '' XFSZ; exec env -u DISPLAY -u WAYLAND_DISPLAY";
            for (const auto& [name, value] : c.vars) command += " " + name + "=" + value;
            command += " '" + kMazewalk + "'";
            for (const std::string& a : args) command += " '" + a + "'";
            const ProcessResult piped = test_support::Shell(
                command + " '" + kDefault + "' >/dev/null) 2>&1; echo \"status $?\"; } | cat", Typed());
            const size_t last = piped.out.rfind("status ");
            ASSERT_NE(last, std::string::npos) << piped.out << piped.err;
            r.err = piped.out.substr(0, last);
            r.status = std::stoi(piped.out.substr(last + 7));
        } else {
            args.push_back(kDefault);   // a world entered: every path is made absolute for the run
            r = Run(args, c.vars, c.cwd);
        }
        EXPECT_EQ(r.status, c.status);
        if (c.line.empty()) {
            EXPECT_EQ(r.err.rfind("mazewalk: --video=terminal: ", 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.err, c.line);
        }
    }
    // Nothing left of the outputs that could not be written, not even a
    // temporary file.
    EXPECT_EQ(Written(), std::vector<std::string>{"taken.gif"});
}

// Refused before anything is done: the usage on standard error after one
// line for a command line that cannot be read, the line alone for a value
// of the wrong form; status 2, nothing on standard output, no file written.
// Of two faults the first is reported, and it alone.
TEST_F(MazewalkCommandLine, RefusedCommandLinesRunNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
        bool usage;
    };
    const Case cases[] = {
        {{"--bogus"}, "mazewalk: unknown option '--bogus'\n", true},
        {{"-x"}, "mazewalk: unknown option '-x'\n", true},
        {{"--fps"}, "mazewalk: --fps needs a value\n", true},
        {{"--fullscreen=yes"}, "mazewalk: --fullscreen takes no value\n", true},
        {{kDefault, "/"}, "mazewalk: one WORLD at most: '" MAZEWALK_DATA_DIR "', then '/'\n", true},
        {{""}, "mazewalk: WORLD is empty\n", true},
        {{"--fps=fast"}, "mazewalk: --fps=fast: expected a whole number of frames per second from 0 to 1000\n",
         false},
        {{"--video=tv"}, "mazewalk: --video=tv: expected window, terminal or headless\n", false},
        {{"--terminal=ascii"}, "mazewalk: --terminal=ascii: expected symbols, sixel or kitty\n", false},
        {{"--screenshot=shot.gif"}, "mazewalk: --screenshot=shot.gif: expected the path of a .png file\n",
         false},
        {{"--fps=abc", "--bogus"},
         "mazewalk: --fps=abc: expected a whole number of frames per second from 0 to 1000\n", false},
        {{"--bogus", "--fps=abc"}, "mazewalk: unknown option '--bogus'\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--screenshot=never.png");   // written if anything ran
        const ProcessResult r = Run(args, {{"MAZEWALK_VIDEO", "headless"}});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        if (c.usage) {
            EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.line);
            EXPECT_EQ(r.err.substr(std::string(c.line).size()).rfind("usage: mazewalk [OPTION]... [WORLD]\n", 0), 0u)
                << r.err;
        } else {
            EXPECT_EQ(r.err, c.line);
        }
        EXPECT_EQ(Written(), std::vector<std::string>{});
    }
}

// -h is --help: the usage on standard output, every option and every key
// in it, and the manual page lists the same.
TEST_F(MazewalkCommandLine, HelpListsEveryOptionAndKeyAsTheManualPageDoes) {
    const ProcessResult h = Run({"-h"}, {{"MAZEWALK_FPS", "fast"}});
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.err, "");
    EXPECT_EQ(h.out, help.out);
    EXPECT_EQ(h.out.rfind("usage: mazewalk [OPTION]... [WORLD]\n", 0), 0u) << h.out;
    const auto page = test_support::Shell("LC_ALL=C groff -man -Tascii -P-cbou '" MAZEWALK_BUILD_DIR
                                          "/man/mazewalk.6'");
    ASSERT_EQ(page.status, 0) << page.err;
    for (const char* word : {"--video=", "--terminal=", "--fps=", "--keys=", "--record=",
                             "--screenshot=", "--movie=", "--fullscreen", "-h", "--help",
                             "--version", "WORLD", "Up", "Down", "Left", "Right", "Esc",
                             "Alt+Enter", "F12", "Shift+F12"}) {
        EXPECT_NE(h.out.find(word), std::string::npos) << word << " not in --help";
        EXPECT_NE(page.out.find(word), std::string::npos) << word << " not in the manual page";
    }
    EXPECT_EQ(Written(), std::vector<std::string>{});
}

// The world rule, from five folders: one that holds a data set, an empty
// one, one that holds only a world.map, a WORLD given, and a WORLD that
// lacks a file.
TEST_F(MazewalkCommandLine, TheWorldIsWorldElseTheCurrentFolderElseTheDefaultMaze) {
    const std::string seven = scratch.File("maze7");
    MakeWorld(seven);
    const std::string keys = Typed("walk.keys");
    auto shot = [&](const std::vector<std::string>& args, const std::string& cwd,
                    const std::string& name) {
        std::vector<std::string> all = {"--video=headless", "--keys=" + keys, "--screenshot=" + name};
        all.insert(all.end(), args.begin(), args.end());
        const ProcessResult r = Run(all, {}, cwd);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return ReadFile(cwd + "/" + name);
    };
    // The default maze, walked where it is, as the reference.
    const std::string reference = shot({kDefault}, Typed(), "reference.png");
    ASSERT_FALSE(reference.empty());

    // 1. A folder with a data set of its own is walked as it is.
    const std::string own = shot({}, seven, "own.png");
    ASSERT_FALSE(own.empty());
    EXPECT_FALSE(own == reference) << "the default maze was walked";
    // 2. An empty folder: the default maze that came with the program.
    EXPECT_TRUE(shot({}, Typed(), "empty.png") == reference);
    //    One that holds a world.map but no tables.dat is no world either:
    //    the default maze, and one line that says so.
    const std::string half = scratch.File("half");
    fs::create_directories(half);
    fs::copy_file(seven + "/world.map", half + "/world.map");
    const ProcessResult halfway = Run({"--video=headless", "--keys=" + keys, "--screenshot=half.png"}, {}, half);
    EXPECT_EQ(halfway.status, 0);
    EXPECT_EQ(halfway.err, "mazewalk: " + half + " holds world.map but no tables.dat: walking the default world " +
                               fs::canonical(kDefault).string() + " instead\n");
    EXPECT_TRUE(ReadFile(half + "/half.png") == reference);
    // 3. WORLD given, from the empty folder, relative to it: that world, and
    //    the screenshot still lands where the command was typed.
    EXPECT_TRUE(shot({"../maze7"}, Typed(), "given.png") == own);
    EXPECT_FALSE(FileExists(seven + "/given.png"));

    // 4. A WORLD that lacks a file: the program's own message for it, then
    //    one line naming the folder.
    fs::remove(seven + "/bitmaps.def");
    const ProcessResult lacking = Run({"--video=headless", "../maze7"});
    EXPECT_EQ(lacking.status, 1);
    EXPECT_EQ(lacking.err, "\nCouldn't open bitmaps.def!\nmazewalk: in the world " + seven + "\n");
    // A WORLD that is not a folder is refused at once.
    const ProcessResult none = Run({"--video=headless", "nowhere"});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "mazewalk: nowhere: cannot enter it as the world: No such file or directory\n");
    EXPECT_EQ(none.out, "");
}

// Typed in a folder that was removed, the program cannot tell what a
// relative path means: one line, status 2, nothing run.
TEST_F(MazewalkCommandLine, ARemovedCurrentFolderIsRefused) {
    const std::string gone = scratch.File("gone");
    fs::create_directories(gone);
    const auto r = test_support::Shell("cd '" + gone + "' && rmdir '" + gone +
                                       "' && MAZEWALK_VIDEO=headless exec '" + kMazewalk + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "mazewalk: the current folder cannot be named (No such file or directory; was it "
              "removed?): change to another folder first\n");
}

} // namespace
