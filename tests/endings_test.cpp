// How runs end when an output cannot be written: the screenshot and the
// recording (a folder gone, a directory in the file's place, a disk that
// fills: a file that cannot grow past the size limit, whose signal the
// machine ignores) are each reported in one line naming the file and
// the reason, the status 0 the program ended with becomes 4, and nothing
// truncated is left under the real name; standard output that cannot be
// written makes it 1, for each of the three programs.  Any other status is
// kept.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::ScratchDir;
using test_support::WriteFile;

// The folder of the built programs. The standard output test puts it inside single quotes in a
// shell command, so the path must hold no single quote.
const std::string kBin = MAZEWALK_BIN_DIR;

// Puts dir in place of each '@' in text. The search resumes after the inserted text, so an '@'
// inside dir itself is not expanded again: with dir "/tmp/x", "@/gone/shot.png" becomes
// "/tmp/x/gone/shot.png". Commands take the plain folder, expected messages the escaped one.
std::string Replace(std::string text, const std::string& dir) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
        text.replace(at, 1, dir);
    return text;
}

// Makes text match only itself inside a std::regex, by a backslash before each character special
// to the ECMAScript grammar: "/tmp/a.b" becomes "/tmp/a\.b".
std::string RegexEscaped(const std::string& text) {
    static const std::string kSpecial = R"(\^$.|?*+()[]{})";
    std::string out;
    for (char ch : text) {
        if (kSpecial.find(ch) != std::string::npos) out += '\\';
        out += ch;
    }
    return out;
}

// No temporary file of an output is left in the folder.
bool NoTemporaries(const std::string& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // The length test comes first because size() - 4 would wrap round for a shorter name and
        // substr would throw.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") return false;
    }
    return true;
}

// A recording's lines less its ticks lines.
std::string WithoutTicks(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a newline ends at the last character: for "0 1E", at is 0 and end 3,
        // the line is all 4 characters, and at becomes 4, which ends the loop.
        if (end == std::string::npos) end = text.size() - 1;
        const std::string line = text.substr(at, end - at + 1);
        if (line.find(" ticks ") == std::string::npos) out += line;
        at = end + 1;
    }
    return out;
}

// A key script whose recording must outgrow a small file limit. Each of the 200 lines has 25
// characters after its frame number, and the numbers take 10 + 180 + 300 = 490, so the text is
// 5490 bytes, over the 4 blocks (2048 bytes) its case allows.
std::string ManyKeys() {
    std::string text;
    for (int frame = 0; frame < 200; ++frame) text += std::to_string(frame) + " 1E 9E 1E 9E 1E 9E 1E 9E\n";
    return text;
}

TEST(OutputFailures, EachIsReportedInOneLineAndEndsWithStatus4) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;                 // of the probe; '@' is the scratch folder
        std::vector<std::pair<std::string, std::string>> env;
        int64_t limit;                                  // bytes a file may hold (a full disk), -1: none
        int status;
        std::string err;                                // a regular expression; '@' the folder
        std::function<void(const std::string&)> left;   // what is on disk afterwards
    };
    const Case cases[] = {
        {"screenshot, its folder gone at the end",
         {"rmdir:@/gone", "mode13", "pattern"},
         {{"MAZEWALK_SCREENSHOT", "@/gone/shot.png"}}, -1, 4,
         "platform_probe: MAZEWALK_SCREENSHOT=@/gone/shot\\.png: cannot create the file: No such file or directory\n",
         [](const std::string& d) { EXPECT_FALSE(fs::exists(d + "/gone")); }},
        {"screenshot, a directory in its place",
         {"mkdir:@/shot.png", "mode13", "pattern"},
         {{"MAZEWALK_SCREENSHOT", "@/shot.png"}}, -1, 4,
         "platform_probe: MAZEWALK_SCREENSHOT=@/shot\\.png: cannot create the file: Is a directory\n",
         [](const std::string& d) { EXPECT_TRUE(fs::is_empty(d + "/shot.png")); }},
        {"screenshot, a disk with no room at all",
         {"mode13", "pattern"},
         {{"MAZEWALK_SCREENSHOT", "@/shot.png"}}, 0, 4,
         "platform_probe: MAZEWALK_SCREENSHOT=@/shot\\.png: cannot write the file: File too large\n",
         [](const std::string& d) { EXPECT_FALSE(fs::exists(d + "/shot.png")); }},
        {"screenshot, a file that cannot grow",
         {"mode13", "dac", "pattern"},
         {{"MAZEWALK_SCREENSHOT", "@/shot.png"}}, 512, 4,
         "platform_probe: MAZEWALK_SCREENSHOT=@/shot\\.png: cannot write the file: File too large\n",
         [](const std::string& d) { EXPECT_FALSE(fs::exists(d + "/shot.png")); }},
        {"recording, a disk with no room at all",
         {"frames:3"},
         {{"MAZEWALK_KEYS", "@/keys.txt"}, {"MAZEWALK_RECORD", "@/rec.keys"}}, 0, 4,
         "platform_probe: MAZEWALK_RECORD=@/rec\\.keys: cannot write the file: File too large\n",
         [](const std::string& d) { EXPECT_EQ(ReadFile(d + "/rec.keys"), "0 ticks 1 # before\n"); }},
        {"recording, a disk with no room, its last write larger than the buffer",
         {"frames:2"},
         {{"MAZEWALK_KEYS", "@/big.keys"}, {"MAZEWALK_RECORD", "@/rec.keys"}}, 0, 4,
         "platform_probe: MAZEWALK_RECORD=@/rec\\.keys: cannot write the file: File too large\n",
         [](const std::string& d) { EXPECT_EQ(ReadFile(d + "/rec.keys"), "0 ticks 1 # before\n"); }},
        {"recording, a directory in its place at the end",
         {"frames:3", "rm:@/rec.keys", "mkdir:@/rec.keys"},
         {{"MAZEWALK_KEYS", "@/keys.txt"}, {"MAZEWALK_RECORD", "@/rec.keys"}}, -1, 4,
         "platform_probe: MAZEWALK_RECORD=@/rec\\.keys: cannot rename @/rec\\.keys\\.[A-Za-z0-9]{6}\\.tmp over the "
         "file: Is a directory\n",
         [](const std::string& d) { EXPECT_TRUE(fs::is_empty(d + "/rec.keys")); }},
        {"recording, a file that cannot grow",
         {"frames:200"},
         {{"MAZEWALK_KEYS", "@/many.txt"}, {"MAZEWALK_RECORD", "@/rec.keys"}}, 2048, 4,
         "platform_probe: MAZEWALK_RECORD=@/rec\\.keys: cannot write the file: File too large\n",
         [](const std::string& d) { EXPECT_EQ(ReadFile(d + "/rec.keys"), "0 ticks 1 # before\n"); }},
        {"a clip past the file-size limit, the recording kept",
         {"mode13", "dac", "pattern", "slowmoving:4"},
         {{"MAZEWALK_KEYS", "@/keys.txt"}, {"MAZEWALK_RECORD", "@/rec.keys"}, {"MAZEWALK_MOVIE", "@/clip.gif"}}, 4096, 4,
         "platform_probe: MAZEWALK_MOVIE=@/clip\\.gif: cannot write the file: File too large\n",
         [](const std::string& d) {
             EXPECT_FALSE(fs::exists(d + "/clip.gif"));
             EXPECT_EQ(WithoutTicks(ReadFile(d + "/rec.keys")), "0 1E 9E\n");
         }},
        {"both, in the order they are written",
         {"frames:3", "mode13"},
         {{"MAZEWALK_KEYS", "@/keys.txt"}, {"MAZEWALK_RECORD", "@/rec.keys"}, {"MAZEWALK_SCREENSHOT", "@/shot.png"}},
         0, 4,
         "platform_probe: MAZEWALK_SCREENSHOT=@/shot\\.png: cannot write the file: File too large\n"
         "platform_probe: MAZEWALK_RECORD=@/rec\\.keys: cannot write the file: File too large\n",
         [](const std::string& d) { EXPECT_FALSE(fs::exists(d + "/shot.png")); }},
        {"a status other than 0 is kept",
         {"mode13", "assert"},
         {{"MAZEWALK_SCREENSHOT", "@/shot.png"}}, 0, 3,
         "Assertion failed: buf1!=NULL, file COPYBENCH, line 32\nAbnormal program termination\r\n"
         "platform_probe: MAZEWALK_SCREENSHOT=@/shot\\.png: cannot write the file: File too large\n",
         [](const std::string& d) { EXPECT_FALSE(fs::exists(d + "/shot.png")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        ASSERT_TRUE(scratch.ok());
        const std::string dir = scratch.path();
        fs::create_directory(dir + "/gone");
        // One frame whose lines are more than a stream's buffer: one write.
        std::string big;
        for (int line = 0; line < 100; ++line) {
            big += "0";
            for (int k = 0; k < 32; ++k) big += " 1E";
            big += "\n";
        }
        WriteFile(dir + "/big.keys", big);
        WriteFile(dir + "/keys.txt", "0 1E 9E\n1 ticks 2\n");
        WriteFile(dir + "/many.txt", ManyKeys());
        WriteFile(dir + "/rec.keys", "0 ticks 1 # before\n");
        std::string command = "exec env MAZEWALK_VIDEO=headless";
        for (const auto& [name, value] : c.env) command += " " + name + "='" + Replace(value, dir) + "'";
        command += " '" PLATFORM_PROBE "'";
        for (const std::string& step : c.steps) command += " '" + Replace(step, dir) + "'";
        test_support::Env limited;
        limited.fileSizeLimit = c.limit;
        const test_support::ProcessResult run = test_support::Shell(command, dir, limited);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(std::regex_match(run.err, std::regex(Replace(c.err, RegexEscaped(dir)))))
            << run.err;
        EXPECT_TRUE(NoTemporaries(dir));
        c.left(dir);
    }
}

// Standard output that cannot be written, for each program: one line on
// standard error, and status 1 where it would have been 0.
// Standard output is a file on a disk with no room (a file-size limit of
// nothing).
TEST(OutputFailures, StandardOutputThatCannotBeWrittenEndsWithStatus1) {
    ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(MAZEWALK_DATA_DIR, error))
        fs::create_symlink(entry.path(), scratch.File(entry.path().filename().string()), error);
    ASSERT_TRUE(fs::exists(scratch.File("world.map"))) << "no data set in " MAZEWALK_DATA_DIR;
    struct Case {
        std::string command;
        int status;
        std::string err;
    };
    const std::string headless = "exec env MAZEWALK_VIDEO=headless ";
    const std::string noSpace = ": cannot write standard output: File too large\n";
    const Case cases[] = {
        {headless + "'" + kBin + "/mazewalk' >full", 1, "mazewalk" + noSpace},
        {headless + "'" + kBin + "/patterngen' >full", 1, "patterngen" + noSpace},
        {headless + "'" + kBin + "/copybench' >full", 1, "copybench" + noSpace},
        {headless + "'" PLATFORM_PROBE "' say:hello >&-", 1,
         "platform_probe: cannot write standard output: Bad file descriptor\n"},
        {headless + "'" PLATFORM_PROBE "' say:hello exit:5 >full", 5, "platform_probe" + noSpace},
        {headless + "'" PLATFORM_PROBE "' exit:0 >full", 0, ""},   // nothing to write
        // The write failed at a flush during the run; nothing is left to
        // flush at the end, and the end still knows.
        {headless + "'" PLATFORM_PROBE "' say:hello flush exit:0 >full", 1,
         "platform_probe: cannot write standard output: a write failed\n"},
    };
    test_support::Env full;
    full.fileSizeLimit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const test_support::ProcessResult run = test_support::Shell(c.command, scratch.path(), full);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.err);
    }
}

// Runs argv in `cwd` with standard output a pipe whose reader has gone (its
// reading end closed before the program starts, as `| true` leaves it once
// true has ended), SIGPIPE at its default as a shell starts a program, and
// standard error into the file `err`; the environment this process's less
// every MAZEWALK_ variable, with `set`.  The exit status, or 128 + the
// signal that ended it.
int RunIntoClosedPipe(const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& set, const std::string& cwd,
                      const std::string& err) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("MAZEWALK_", 0) != 0) env.push_back(*e);
    for (const auto& [name, value] : set) env.push_back(name + "=" + value);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errFd < 0 || ::dup2(ends[1], 1) < 0 || ::dup2(errFd, 2) < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(120);
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(121);
    }
    ::close(ends[0]);
    ::close(ends[1]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Standard output closed by its reader (`mazewalk ... | true`): the report
// cannot be written, which is one line on standard error and status 1, not
// an end by SIGPIPE; and every output the run was asked for is complete
// under its name (the run went to its end).
TEST(OutputFailures, StandardOutputClosedByItsReaderEndsWithStatus1AndEveryOutput) {
    ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const int status = RunIntoClosedPipe(
        {kBin + "/mazewalk", MAZEWALK_DATA_DIR},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_RECORD", scratch.File("walk.keys")},
         {"MAZEWALK_SCREENSHOT", scratch.File("walk.png")}, {"MAZEWALK_MOVIE", scratch.File("walk.gif")}},
        scratch.path(), scratch.File("err.txt"));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadFile(scratch.File("err.txt")), "mazewalk: cannot write standard output: Broken pipe\n");
    const std::string recorded = WithoutTicks(ReadFile(scratch.File("walk.keys")));
    EXPECT_NE(recorded.find(" 01 81\n"), std::string::npos) << "the recording lacks the walk's Esc: " << recorded;
    test_support::IndexedPng png;
    EXPECT_TRUE(test_support::ReadIndexedPng(scratch.File("walk.png"), &png));
    test_support::GifMovie movie;
    std::string why;
    EXPECT_TRUE(test_support::ReadGif(scratch.File("walk.gif"), &movie, &why)) << why;
    EXPECT_GT(movie.frames.size(), 1u);
    EXPECT_TRUE(NoTemporaries(scratch.path()));
}

// --help and --version into a closed pipe are a failed write too, for each
// program: one line and status 1, not an end by SIGPIPE.
TEST(OutputFailures, HelpAndVersionIntoAClosedPipeEndWithStatus1) {
    ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    for (const char* program : {"mazewalk", "patterngen", "copybench"}) {
        for (const char* option : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(program) + " " + option);
            const int status = RunIntoClosedPipe({kBin + "/" + program, option}, {}, scratch.path(),
                                                 scratch.File("err.txt"));
            EXPECT_EQ(status, 1);
            EXPECT_EQ(ReadFile(scratch.File("err.txt")),
                      std::string(program) + ": cannot write to standard output\n");
        }
    }
}

// The recording is complete on every ending the process sees, renamed over
// its target; when it names the key script's own file, only a normal end
// (status 0) replaces the script, any other leaves the script whole.
TEST(RecordingEndings, CompleteOnEveryEndingAndNeverWipingTheScript) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        int status;
    };
    const Case cases[] = {
        {"return from main", {"frames:3"}, 0},
        {"exit(0)", {"frames:3", "exit:0"}, 0},
        {"a fatal exit(1)", {"frames:3", "exit:1"}, 1},
        {"the assertion report", {"frames:3", "assert"}, 3},
        {"before the first frame", {"exit:1"}, 1},
    };
    // frames:3 covers frames 0 to 2, so each key line is played. The closing comment line is not
    // in the expected recording, which is how a script that was kept can be told from one that was
    // replaced.
    const std::string script = "0 1E\n1 9E\n2 1F 9F\n# the end\n";
    for (const Case& c : cases) {
        for (const bool sameFile : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (sameFile ? ", recording over the script" : ""));
            ScratchDir scratch;
            ASSERT_TRUE(scratch.ok());
            const std::string keys = scratch.File("run.keys");
            const std::string record = sameFile ? keys : scratch.File("rec.keys");
            WriteFile(keys, script);
            // Old content that must be gone after every ending, even the one before the first
            // frame, which leaves an empty recording.
            if (!sameFile) WriteFile(record, "before\n");
            std::vector<std::string> argv{PLATFORM_PROBE};
            argv.insert(argv.end(), c.steps.begin(), c.steps.end());
            const test_support::ProcessResult run = test_support::RunProgram(
                argv, {{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", keys}, {"MAZEWALK_RECORD", record}}, {}},
                scratch.path());
            EXPECT_EQ(run.status, c.status) << run.err;
            EXPECT_TRUE(NoTemporaries(scratch.path()));
            // False only for the case whose single step is exit:1: no frame ran, so nothing is
            // expected in the recording.
            const bool played = c.steps.size() > 1 || c.steps[0] == "frames:3";
            const std::string expected = played ? "0 1E\n1 9E\n2 1F 9F\n" : "";
            // Only this pairing keeps the old file. With the same file and status 0, the script is
            // now the recording and has lost its "# the end" line.
            if (sameFile && c.status != 0) {
                EXPECT_EQ(ReadFile(keys), script) << "the key script was not kept";
            } else {
                // Ticks lines only where a tick fell (a slow machine).
                EXPECT_EQ(WithoutTicks(ReadFile(record)), expected);
            }
        }
    }
}

} // namespace

namespace {

// An output that replaces a file keeps that file's permission bits; a new
// one gets those of any new file under the umask (0666 less it), for each
// kind of output.
TEST(OutputModes, ReplacedFilesKeepTheirModeNewOnesFollowTheUmask) {
    struct Case {
        const char* umask;
        int existing[3];   // of rec.keys, shot.png, clip.gif before the run; -1: none
        int after[3];
    };
    // New files get 0666 less the umask: 0644 under 022, 0600 under 077, 0664 under 002. In the
    // second row 0664 and 0604 have bits that 077 would clear, so keeping them shows that the
    // umask is not applied to a replaced file.
    const Case cases[] = {
        {"022", {0600, -1, 0640}, {0600, 0644, 0640}},
        {"077", {0664, 0604, -1}, {0664, 0604, 0600}},
        {"002", {-1, -1, -1}, {0664, 0664, 0664}},
    };
    // The order matters: existing and after are indexed by the same i.
    const char* const names[3] = {"rec.keys", "shot.png", "clip.gif"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("umask ") + c.umask);
        ScratchDir scratch;
        ASSERT_TRUE(scratch.ok());
        const std::string dir = scratch.path();
        WriteFile(dir + "/keys.txt", "0 1E 9E\n");
        for (int i = 0; i < 3; ++i) {
            if (c.existing[i] < 0) continue;
            WriteFile(dir + "/" + names[i], "before\n");
            // Set explicitly, because the mode WriteFile leaves depends on the umask of the test
            // process, while this call sets exactly the given bits.
            fs::permissions(dir + "/" + names[i], static_cast<fs::perms>(c.existing[i]));
        }
        // The umask is changed in the child shell alone and passes to the probe through exec. The
        // relative names mean the scratch folder, where the shell runs.
        const std::string command = std::string("umask ") + c.umask +
                                    " && exec env MAZEWALK_VIDEO=headless MAZEWALK_KEYS=keys.txt "
                                    "MAZEWALK_RECORD=rec.keys MAZEWALK_SCREENSHOT=shot.png "
                                    "MAZEWALK_MOVIE=clip.gif '" PLATFORM_PROBE "' mode13 pattern slowmoving:3";
        const test_support::ProcessResult run = test_support::Shell(command, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        for (int i = 0; i < 3; ++i) {
            // The mask keeps the set-user-ID, set-group-ID and sticky bits as well, so one of
            // those appearing would also fail the comparison.
            const fs::perms mode = fs::status(dir + "/" + names[i]).permissions() & fs::perms::mask;
            EXPECT_EQ(static_cast<int>(mode), c.after[i]) << names[i];
            // Without this check, a run that never touched the old file would pass, since its mode
            // would be unchanged too.
            EXPECT_NE(ReadFile(dir + "/" + names[i]), "before\n") << names[i] << " was not replaced";
        }
    }
}

// An output named through a symbolic link keeps the link and fills the
// file it points to, in another folder, for each kind of output; a link
// that points nowhere is replaced by the output itself.
TEST(OutputLinks, AnOutputThroughALinkFillsItsTarget) {
    ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string dir = scratch.path();
    fs::create_directory(dir + "/real");
    WriteFile(dir + "/keys.txt", "0 1E 9E\n");
    const char* const names[3] = {"rec.keys", "shot.png", "clip.gif"};
    for (const char* name : names) {
        WriteFile(dir + "/real/" + std::string(name), "before\n");
        fs::create_symlink(dir + "/real/" + std::string(name), dir + "/" + name);
    }
    fs::create_symlink(dir + "/real/gone.png", dir + "/dangling.png");
    const std::string command = "exec env MAZEWALK_VIDEO=headless MAZEWALK_KEYS=keys.txt "
                                "MAZEWALK_RECORD=rec.keys MAZEWALK_SCREENSHOT=shot.png "
                                "MAZEWALK_MOVIE=clip.gif '" PLATFORM_PROBE "' mode13 pattern slowmoving:3";
    const test_support::ProcessResult run = test_support::Shell(command, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_symlink(dir + "/" + name)) << "the link was replaced";
        EXPECT_EQ(fs::read_symlink(dir + "/" + name), dir + "/real/" + name);
        EXPECT_NE(ReadFile(dir + "/real/" + name), "before\n") << "the link's target was not filled";
        EXPECT_TRUE(NoTemporaries(dir + "/real"));
    }
    EXPECT_NE(ReadFile(dir + "/real/rec.keys").find("0 1E 9E"), std::string::npos);
    EXPECT_TRUE(NoTemporaries(dir));

    const test_support::ProcessResult dangling = test_support::Shell(
        "exec env MAZEWALK_VIDEO=headless MAZEWALK_SCREENSHOT=dangling.png '" PLATFORM_PROBE "' mode13 pattern",
        dir);
    ASSERT_EQ(dangling.status, 0) << dangling.err;
    EXPECT_FALSE(fs::is_symlink(dir + "/dangling.png"));
    test_support::IndexedPng png;
    EXPECT_TRUE(test_support::ReadIndexedPng(dir + "/dangling.png", &png));
    EXPECT_FALSE(fs::exists(dir + "/real/gone.png"));
}

} // namespace
