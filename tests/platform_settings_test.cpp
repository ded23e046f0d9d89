// The stand-in PC's settings and key scripts: a bad setting or script line
// ends the program at power-on with one line on standard error naming it and
// status 2; good ones run; a key script from a pipe is read with a bound;
// outputs are one file however their folder is reached, and take any name
// their folder does; scripts parse with comments and blank lines and write
// back in the same form.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/run/keyscript.h"
#include "platform/testing.h"
#include "tests/platform_support.h"

namespace {

// Checks settings and key scripts at two levels. The PlatformSettings tests start the probe
// program as a child process in a fresh scratch folder, with settings passed through its
// environment, and judge it by exit status, output, error text and the files it leaves. Table
// entries can mark a value with '@', which the test replaces by a path in that folder, since the
// folder is known only once it has been made. The PlatformKeyScript tests call the parser and
// formatter directly and compare event lists through Pairs. Lines counts newline characters, so
// text after the last newline is not counted.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(PlatformSettings, BadValueEndsThePowerOnWithOneLine) {
    struct Case {
        plat::Env env;
        const char* script;                 // written to a file named by MAZEWALK_KEYS
        std::vector<std::string> mentions;  // in the message
    };
    const std::string dirKeys = "@dir";     // MAZEWALK_KEYS names a directory
    const Case cases[] = {
        {{{"MAZEWALK_VIDEO", "foo"}}, nullptr, {"MAZEWALK_VIDEO", "foo"}},
        {{{"MAZEWALK_FPS", "-1"}}, nullptr, {"MAZEWALK_FPS", "-1"}},
        {{{"MAZEWALK_FPS", "abc"}}, nullptr, {"MAZEWALK_FPS", "abc"}},
        {{{"MAZEWALK_FPS", "100000"}}, nullptr, {"MAZEWALK_FPS", "100000"}},
        {{{"MAZEWALK_SCREENSHOT", "x.jpg"}}, nullptr, {"MAZEWALK_SCREENSHOT", "x.jpg"}},
        {{{"MAZEWALK_SCREENSHOT", "/nonexistent/shot.png"}}, nullptr,
         {"MAZEWALK_SCREENSHOT", "/nonexistent/shot.png", "No such file or directory"}},
        {{{"MAZEWALK_SCREENSHOT", "/proc/shot.png"}}, nullptr, {"MAZEWALK_SCREENSHOT", "/proc/shot.png"}},
        {{{"MAZEWALK_SCREENSHOT", "@dir.png"}}, nullptr, {"MAZEWALK_SCREENSHOT", "Is a directory"}},
        // A device (a link to the machine's empty one: only read).
        {{{"MAZEWALK_KEYS", "@zero"}}, nullptr, {"MAZEWALK_KEYS", "zero", "a character device, not a regular file or a pipe"}},
        // An output that is a FIFO no one reads: refused at once, never
        // waiting for a reader.
        {{{"MAZEWALK_RECORD", "@fifo"}}, nullptr, {"MAZEWALK_RECORD", "fifo", "No such device or address"}},
        {{{"MAZEWALK_MOVIE", "@fifo.gif"}}, nullptr, {"MAZEWALK_MOVIE", "fifo.gif", "No such device or address"}},
        {{{"MAZEWALK_FPS", "00001001"}}, nullptr, {"MAZEWALK_FPS", "00001001"}},
        {{{"MAZEWALK_KEYS", "/nonexistent"}}, nullptr, {"MAZEWALK_KEYS", "/nonexistent"}},
        {{{"MAZEWALK_KEYS", dirKeys}}, nullptr, {"MAZEWALK_KEYS"}},
        {{{"MAZEWALK_RECORD", "/nonexistent/rec.txt"}}, nullptr, {"MAZEWALK_RECORD", "/nonexistent/rec.txt"}},
        {{{"MAZEWALK_MOVIE", "walk.png"}}, nullptr, {"MAZEWALK_MOVIE", "walk.png", ".gif"}},
        {{{"MAZEWALK_SCREENSHOT", "@dir.png/.png"}}, nullptr, {"MAZEWALK_SCREENSHOT", "expected the path of a .png"}},
        {{{"MAZEWALK_MOVIE", "@dir.png/.gif"}}, nullptr, {"MAZEWALK_MOVIE", "dir.png/.gif", "expected the path of a .gif"}},
        {{{"MAZEWALK_MOVIE", "/nonexistent/walk.gif"}}, nullptr, {"MAZEWALK_MOVIE", "/nonexistent"}},
        {{{"MAZEWALK_MOVIE", "@plain/walk.gif"}}, nullptr, {"MAZEWALK_MOVIE", "Not a directory"}},
        {{{"MAZEWALK_MOVIE", "@dir.png"}}, nullptr, {"MAZEWALK_MOVIE", "dir.png", "expected the path of a .gif"}},
        {{}, "x 48\n", {"MAZEWALK_KEYS", "line 1", "'x'"}},
        {{}, "0 4\n", {"MAZEWALK_KEYS", "line 1", "'4'"}},
        {{}, "0 1G\n", {"MAZEWALK_KEYS", "line 1", "'1G'"}},
        {{}, "5 48\n3 48\n", {"MAZEWALK_KEYS", "line 2"}},
        {{}, "7\n", {"MAZEWALK_KEYS", "line 1", "frame 7"}},
        {{}, "# comment\n\n0 48\n3 C8 zz\n", {"MAZEWALK_KEYS", "line 4", "'zz'"}},
        {{}, "4294967296 01\n", {"MAZEWALK_KEYS", "line 1"}},
        // The machine plays frames up to 2^31; its text form allows more.
        {{}, "0 48\n2147483649 01\n", {"MAZEWALK_KEYS", "line 2", "2147483648"}},
        {{}, "4294967295 01\n", {"MAZEWALK_KEYS", "line 1", "2147483648"}},
        {{}, "3 ticks\n", {"MAZEWALK_KEYS", "line 1", "count"}},
        {{}, "3 ticks -1\n", {"MAZEWALK_KEYS", "line 1", "'-1'"}},
        {{}, "3 ticks 2 48\n", {"MAZEWALK_KEYS", "line 1", "'48'"}},
        {{}, "3 ticks 2147483647\n4 ticks 1\n", {"MAZEWALK_KEYS", "line 2", "2147483647"}},
        {{}, "3 48 ticks 2\n", {"MAZEWALK_KEYS", "line 1", "'ticks'"}},
        {{}, "5 ticks 1\n4 48\n", {"MAZEWALK_KEYS", "line 2", "before frame 5"}},
        // Quoted text is made printable: an escape sequence cannot reach
        // the terminal, a NUL cannot cut the line short.
        {{}, "0 \x1b]0;title\x07\n", {"MAZEWALK_KEYS", "line 1", "'\\x1B]0;title\\x07'"}},
    };
    for (const Case& c : cases) {
        plat::ScratchDir scratch;
        ASSERT_TRUE(scratch.ok());
        plat::Env env;
        if (c.env.empty() || c.env[0].first != "MAZEWALK_VIDEO") env.emplace_back("MAZEWALK_VIDEO", "headless");
        std::filesystem::create_directory(scratch.File("dir.png"));
        plat::WriteFile(scratch.File("plain"), "a file, not a folder\n");
        ASSERT_TRUE(test_support::MakeFifo(scratch.File("fifo")));
        ASSERT_TRUE(test_support::MakeFifo(scratch.File("fifo.gif")));
        std::filesystem::create_symlink("/dev/null", scratch.File("zero"));
        for (const auto& [name, value] : c.env)
            env.emplace_back(name, value == dirKeys ? scratch.File("")
                                   : value[0] == '@' ? scratch.File(value.substr(1))
                                                     : value);
        const std::string keys = scratch.File("keys.txt");
        if (c.script != nullptr) {
            plat::WriteFile(keys, c.script);
            env.emplace_back("MAZEWALK_KEYS", keys);
        }
        SCOPED_TRACE(env.back().first + "=" + env.back().second +
                     (c.script ? " holding \"" + std::string(c.script) + "\"" : ""));
        const plat::ChildResult run = plat::RunChild(PLATFORM_PROBE, {"mode13", "say:ran"}, env, scratch);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "") << "the program ran on";
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_TRUE(!run.err.empty() && run.err.back() == '\n') << run.err;
        for (const std::string& m : c.mentions) EXPECT_NE(run.err.find(m), std::string::npos) << run.err;
        if (c.script != nullptr) {
            EXPECT_NE(run.err.find(keys), std::string::npos) << run.err;
        }
    }
}

// Every setting is checked before any output is opened: a bad one beside
// good outputs leaves the folder as it was (no recording started, no
// temporary file), and so do two outputs that would write one file, however
// the two paths name it.
TEST(PlatformSettings, NothingHappensBeforeABadSettingIsReported) {
    struct Case {
        const char* what;
        plat::Env env;                      // '@' starts a name in the scratch folder
        std::vector<std::string> mentions;
    };
    // Where two outputs collide, the expected message blames one and names the other: the clip is
    // blamed against the recording or the screenshot, and the recording against the screenshot. In
    // the rows that use one.gif the file does not exist yet, so the clash can only be found from
    // where the paths lead, not by comparing existing files.
    const Case cases[] = {
        {"a missing key script", {{"MAZEWALK_RECORD", "@rec.keys"}, {"MAZEWALK_KEYS", "/nonexistent"}},
         {"MAZEWALK_KEYS"}},
        {"a clip that is not a .gif", {{"MAZEWALK_RECORD", "@rec.keys"}, {"MAZEWALK_MOVIE", "@walk.png"}},
         {"MAZEWALK_MOVIE", ".gif"}},
        {"a clip's folder missing", {{"MAZEWALK_RECORD", "@rec.keys"}, {"MAZEWALK_MOVIE", "@gone/walk.gif"}},
         {"MAZEWALK_MOVIE", "No such file"}},
        {"a screenshot's folder missing, with a recording and a clip",
         {{"MAZEWALK_RECORD", "@rec.keys"}, {"MAZEWALK_MOVIE", "@walk.gif"}, {"MAZEWALK_SCREENSHOT", "@gone/s.png"}},
         {"MAZEWALK_SCREENSHOT", "No such file"}},
        {"a recording and a clip in one new file", {{"MAZEWALK_RECORD", "@one.gif"}, {"MAZEWALK_MOVIE", "@one.gif"}},
         {"MAZEWALK_MOVIE", "the same file as MAZEWALK_RECORD"}},
        {"the same new file by two paths", {{"MAZEWALK_RECORD", "@sub/../one.gif"}, {"MAZEWALK_MOVIE", "@./one.gif"}},
         {"MAZEWALK_MOVIE", "the same file as MAZEWALK_RECORD"}},
        {"a screenshot and a recording in one file",
         {{"MAZEWALK_SCREENSHOT", "@old.png"}, {"MAZEWALK_RECORD", "@old.png"}},
         {"MAZEWALK_RECORD", "the same file as MAZEWALK_SCREENSHOT"}},
        {"an existing file and a link to it", {{"MAZEWALK_SCREENSHOT", "@old.png"}, {"MAZEWALK_RECORD", "@alias"}},
         {"MAZEWALK_RECORD", "the same file as MAZEWALK_SCREENSHOT"}},
        {"a clip over the screenshot through a hard link",
         {{"MAZEWALK_SCREENSHOT", "@old.png"}, {"MAZEWALK_MOVIE", "@hard.gif"}},
         {"MAZEWALK_MOVIE", "the same file as MAZEWALK_SCREENSHOT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::ScratchDir scratch;
        ASSERT_TRUE(scratch.ok());
        // Must exist for "sub/../one.gif" to resolve to one.gif in the scratch folder.
        std::filesystem::create_directory(scratch.File("sub"));
        plat::WriteFile(scratch.File("old.png"), "the picture before\n");
        std::filesystem::create_symlink(scratch.File("old.png"), scratch.File("alias"));
        // A hard link has a path of its own that resolves to nothing else, so comparing resolved
        // paths would miss it; only the identity of the file shows the clash. The .gif ending lets
        // the name pass the clip's extension check and reach that comparison.
        std::filesystem::create_hard_link(scratch.File("old.png"), scratch.File("hard.gif"));
        const auto listing = [&] {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path()))
                names.push_back(entry.path().string());
            // Directory iteration has no specified order, so two listings can be compared only
            // after sorting.
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> before = listing();
        plat::Env env{{"MAZEWALK_VIDEO", "headless"}};
        for (const auto& [name, value] : c.env)
            env.emplace_back(name, value[0] == '@' ? scratch.File(value.substr(1)) : value);
        const plat::ChildResult run = plat::RunChild(PLATFORM_PROBE, {"say:ran"}, env, scratch);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        for (const std::string& m : c.mentions) EXPECT_NE(run.err.find(m), std::string::npos) << run.err;
        EXPECT_EQ(listing(), before) << "the folder changed";
        // The listing compares names alone; this catches a file that was truncated or rewritten in
        // place, also through either of its links.
        EXPECT_EQ(plat::ReadFile(scratch.File("old.png")), "the picture before\n");
    }
}

// Outputs that differ run, and so do two that go to one FIFO (a recording
// and a clip both read by one reader): written in place, the FIFO kept.
TEST(PlatformSettings, DistinctOutputsRun) {
    plat::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    test_support::FifoReader reader(scratch.File("both.gif"));
    ASSERT_TRUE(reader.ok());
    plat::WriteFile(scratch.File("keys.txt"), "1 1E 9E\n");
    const plat::Env env{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", scratch.File("keys.txt")},
                        {"MAZEWALK_RECORD", scratch.File("both.gif")},
                        {"MAZEWALK_MOVIE", scratch.File("both.gif")},
                        {"MAZEWALK_SCREENSHOT", scratch.File("shot.png")}};
    const plat::ChildResult run = plat::RunChild(PLATFORM_PROBE, {"mode13", "pattern", "frames:3"}, env, scratch);
    const std::string through = reader.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(scratch.File("shot.png")));
    EXPECT_TRUE(std::filesystem::is_fifo(scratch.File("both.gif")));
    EXPECT_NE(through.find("GIF89a"), std::string::npos) << "no clip came through";
    EXPECT_NE(through.find("1 1E 9E\n"), std::string::npos) << "no recording came through";
}

// A key script from a pipe is copied as it is checked, up to 64 MB: an
// endless one (yes '0 48') is refused with status 2 before anything runs,
// and its copy, an unnamed file in TMPDIR, leaves nothing there; a short
// one plays.  A FIFO that nobody writes opens at once, as an empty script.
TEST(PlatformSettings, KeyScriptsFromPipesAreBoundedAndNeverWaitedFor) {
    plat::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    std::filesystem::create_directory(scratch.File("tmp"));
    const plat::Env env{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", "/dev/stdin"},
                        {"TMPDIR", scratch.File("tmp")}};
    const std::string probe = std::string("'") + PLATFORM_PROBE + "'";

    // 64 MB checked line by line: a while under a sanitizer, so the run is
    // given all the time the test itself has.
    const plat::ChildResult endless = test_support::RunProgram(
        {"/bin/sh", "-c", "yes '0 48' | exec " + probe + " say:ran"}, {env, {}}, scratch.path(), 280);
    ASSERT_TRUE(endless.exited) << "the script was read without end";
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.out, "");
    EXPECT_EQ(endless.err, "platform_probe: MAZEWALK_KEYS=/dev/stdin: a key script from a pipe is read up to "
                           "64 MB (67108864 bytes), and this one goes on past that\n");
    EXPECT_TRUE(std::filesystem::is_empty(scratch.File("tmp")));

    const plat::ChildResult piped = plat::RunChild(
        "/bin/sh", {"-c", "printf '0 48\\n3 C8\\n' | exec " + probe + " --esc kbdlog frames:6"}, env, scratch);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, "0 48\n3 C8\n4 01\n4 81\n");

    ASSERT_EQ(::mkfifo(scratch.File("nobody.keys").c_str(), 0600), 0);
    const plat::ChildResult fifo = plat::RunChild(
        PLATFORM_PROBE, {"--esc", "kbdlog", "frames:2", "say:ran"},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", scratch.File("nobody.keys")}}, scratch);
    ASSERT_TRUE(fifo.exited) << "the run waited for a writer";
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_EQ(fifo.out, "0 01\n0 81\nran\n");
}

// Two outputs through a bind mount of one folder are one file (the folder
// is the same by its device and inode, whatever its path): the later is
// refused, nothing written.  The mount is made in a namespace of the test's
// own (unshare), which needs user namespaces or root.
TEST(PlatformSettings, TwoOutputsThroughABindMountAreOneFile_NeedsMountRights) {
    plat::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    std::filesystem::create_directory(scratch.File("real"));
    std::filesystem::create_directory(scratch.File("bound"));
    const plat::ChildResult may = plat::RunChild(
        "unshare", {"-rm", "sh", "-c", "mount --bind real bound && test -d bound/."}, {}, scratch);
    if (may.status != 0) GTEST_SKIP() << "cannot bind-mount in a namespace of the test's own: " << may.err;
    const plat::ChildResult run = plat::RunChild(
        "unshare",
        {"-rm", "sh", "-c", std::string("mount --bind real bound && exec '") + PLATFORM_PROBE + "' mode13 frames:2"},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_SCREENSHOT", scratch.File("real/n.png")},
         {"MAZEWALK_RECORD", scratch.File("bound/n.png")}},
        scratch);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "platform_probe: MAZEWALK_RECORD=" + scratch.File("bound/n.png") +
                           ": the same file as MAZEWALK_SCREENSHOT=" + scratch.File("real/n.png") + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(scratch.File("real")));
}

// An output may have any name its folder takes, up to the longest (255
// bytes here): its temporary name is cut to fit.  Each of the three is
// written whole under its name, and nothing else is left.
TEST(PlatformSettings, OutputsWithTheLongestNamesAreWritten) {
    plat::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const long most = ::pathconf(scratch.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(most, 20);
    const std::string shot = std::string(static_cast<size_t>(most) - 4, 's') + ".png";
    const std::string clip = std::string(static_cast<size_t>(most) - 10, 'c') + ".gif";
    const std::string record = std::string(static_cast<size_t>(most), 'r');
    plat::WriteFile(scratch.File("run.keys"), "0 1E\n1 9E\n");
    const plat::ChildResult run = plat::RunChild(
        PLATFORM_PROBE, {"mode13", "pattern", "frames:3"},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", scratch.File("run.keys")},
         {"MAZEWALK_SCREENSHOT", scratch.File(shot)}, {"MAZEWALK_MOVIE", scratch.File(clip)},
         {"MAZEWALK_RECORD", scratch.File(record)}},
        scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    test_support::IndexedPng png;
    EXPECT_TRUE(test_support::ReadIndexedPng(scratch.File(shot), &png));
    test_support::GifMovie movie;
    EXPECT_TRUE(test_support::ReadGif(scratch.File(clip), &movie));
    EXPECT_EQ(plat::ReadFile(scratch.File(record)).rfind("0 1E\n1 9E\n", 0), 0u);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 4u) << "a temporary file was left";
}

TEST(PlatformSettings, GoodValuesRun) {
    // The rate's limits are 0 and 1000, both accepted. Leading zeros do not matter, only the
    // value: "00035" runs here, while "00001001" is refused in the table of bad values. The .PNG
    // row shows that the extension may be in upper case.
    const plat::Env cases[] = {
        {{"MAZEWALK_VIDEO", "headless"}},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_FPS", "0"}},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_FPS", "1000"}},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_FPS", "00035"}},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_SCREENSHOT", "@/shot.PNG"}},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", "@/keys.txt"}},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", ""}},   // empty counts as unset
    };
    for (const plat::Env& c : cases) {
        plat::ScratchDir scratch;
        ASSERT_TRUE(scratch.ok());
        // Mixes the forms a script may take: indentation by spaces or a tab, a comment after the
        // bytes, lower-case hex, a carriage return before the newline, and frame 3 on two lines in
        // a row.
        plat::WriteFile(scratch.File("keys.txt"), "# comments and blank lines\n\n  0 48 # Up\n\t3 c8 E0\r\n3 01\n\n");
        plat::Env env;
        for (const auto& [name, value] : c)
            env.emplace_back(name, value.rfind("@/", 0) == 0 ? scratch.File(value.substr(2)) : value);
        SCOPED_TRACE(env.back().first + "=" + env.back().second);
        const plat::ChildResult run = plat::RunChild(PLATFORM_PROBE, {"frames:5", "say:ran"}, env, scratch);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "ran\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(PlatformSettings, BuiltinScriptPlaysOnlyWithoutMazewalkKeys) {
    plat::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    plat::WriteFile(scratch.File("keys.txt"), "2 50\n");
    // Both scripts end at frame 2, and the Esc press and release (01 and 81) that neither contains
    // are expected at frame 3, after the script's last event. In the second run the frame 1 event
    // is gone, so the file replaces the built-in script rather than being merged with it.
    const std::vector<std::string> steps{"--esc", "--builtin=1 4B\n2 CB\n", "kbdlog", "frames:8"};
    const plat::ChildResult builtin =
        plat::RunChild(PLATFORM_PROBE, steps, {{"MAZEWALK_VIDEO", "headless"}}, scratch);
    EXPECT_EQ(builtin.status, 0) << builtin.err;
    EXPECT_EQ(builtin.out, "1 4B\n2 CB\n3 01\n3 81\n");
    const plat::ChildResult keys = plat::RunChild(
        PLATFORM_PROBE, steps, {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", scratch.File("keys.txt")}},
        scratch);
    EXPECT_EQ(keys.status, 0) << keys.err;
    EXPECT_EQ(keys.out, "2 50\n3 01\n3 81\n");
}

using Events = std::vector<std::pair<uint32_t, int>>;

// Keeps the order of events, so comparisons also check the sequence within a frame. The byte is
// widened to int so that a failure prints numbers rather than characters.
Events Pairs(const std::vector<pc::KeyEvent>& events) {
    Events out;
    for (const pc::KeyEvent& e : events) out.emplace_back(e.frame, e.byte);
    return out;
}

TEST(PlatformKeyScript, ParsesFramesAndBytes) {
    std::vector<pc::KeyEvent> events;
    std::string error;
    ASSERT_TRUE(pc::ParseKeyScript("# walk\n\n  0 48 # Up\n\t3 c8 E0\r\n3 01\n4294967295 ff\n", &events,
                                   &error))
        << error;
    // Several bytes on a line become separate events of that frame, in written order. The parser
    // takes the largest 32-bit frame number, although a run refuses it at power-on.
    const Events expected{{0, 0x48}, {3, 0xC8}, {3, 0xE0}, {3, 0x01}, {0xFFFFFFFFu, 0xFF}};
    EXPECT_EQ(Pairs(events), expected);
    // The list still holds the five events from above, so this shows that parsing replaces the
    // contents instead of appending.
    ASSERT_TRUE(pc::ParseKeyScript("", &events, &error));
    EXPECT_TRUE(events.empty());
}

TEST(PlatformKeyScript, TicksLinesAndAByteOrderMark) {
    std::vector<pc::KeyEvent> events;
    std::vector<pc::TickEvent> ticks;
    std::string error;
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows; joined, the "0" of frame 0 would become part of \xBF.
    ASSERT_TRUE(pc::ParseKeyScript("\xEF\xBB\xBF" "0 48\n0 ticks 3\n  7 ticks 0 # none\n7 C8\n9 ticks 12\n",
                                   &events, &ticks, &error))
        << error;
    // Ticks lines go to their own list, so frame 7 appears in both, and a count of 0 is kept as an
    // event.
    EXPECT_EQ(Pairs(events), (Events{{0, 0x48}, {7, 0xC8}}));
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const pc::TickEvent& t : ticks) got.emplace_back(t.frame, t.ticks);
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}, {7, 0}, {9, 12}}));
    // The bytes-only form checks the ticks lines and leaves them out.
    ASSERT_TRUE(pc::ParseKeyScript("0 ticks 1\n1 48\n", &events, &error)) << error;
    EXPECT_EQ(Pairs(events), (Events{{1, 0x48}}));
    // A mark anywhere else is text like any other.
    EXPECT_FALSE(pc::ParseKeyScript("0 48\n\xEF\xBB\xBF" "1 48\n", &events, &error));
    // The mark sticks to the digit after it, so the whole word fails as a frame number; its bytes
    // are quoted as \x escapes.
    EXPECT_EQ(error, "line 2: frame '\\xEF\\xBB\\xBF1' is not a decimal number");
}

TEST(PlatformKeyScript, LinesHaveALengthLimit) {
    std::vector<pc::KeyEvent> events;
    std::string error;
    std::string longest = "0";
    while (longest.size() + 3 <= pc::kKeyScriptLineLimit) longest += " 1E";
    // With a limit of 4096 the loop stops at 1 + 3 * 1365 = 4096 characters and nothing is padded;
    // under another limit, spaces fill the remainder.
    longest.resize(pc::kKeyScriptLineLimit, ' ');
    // Two full lines, the second without a newline: the limit applies to each line, not to the
    // text, and does not count the newline. That gives 2 * 1365 = 2730 events.
    ASSERT_TRUE(pc::ParseKeyScript(longest + "\n" + longest, &events, &error)) << error;
    EXPECT_EQ(events.size(), 2 * (pc::kKeyScriptLineLimit / 3));
    // One trailing space makes 4097 bytes, so blanks count towards the limit too.
    EXPECT_FALSE(pc::ParseKeyScript("0 48\n" + longest + " \n", &events, &error));
    EXPECT_EQ(error, "line 2: longer than 4096 bytes");
}

TEST(PlatformKeyScript, FormatRoundTrips) {
    const std::vector<pc::KeyEvent> events{{0, 0x48}, {10, 0xC8}, {10, 0x01}, {10, 0x81}, {4294967295u, 0x0A}};
    const std::string text = pc::FormatKeyScript(events);
    EXPECT_EQ(text, "0 48\n10 C8 01 81\n4294967295 0A\n");
    std::vector<pc::KeyEvent> back;
    std::string error;
    ASSERT_TRUE(pc::ParseKeyScript(text, &back, &error)) << error;
    EXPECT_EQ(Pairs(back), Pairs(events));
    EXPECT_EQ(pc::FormatKeyScript({}), "");

    // One frame with more bytes than a line takes (a key held in a long
    // stall): lines of at most 32 bytes, each one the reader takes.
    std::vector<pc::KeyEvent> many;
    // On a single line this would take 10 + 3 * 1464 = 4402 characters, more than the reader
    // accepts. The cast wraps i at 256, so every byte value occurs, and the frame number is the
    // longest possible at ten digits.
    for (int i = 0; i < 1464; ++i) many.push_back({4294967295u, static_cast<uint8_t>(i)});
    const std::string held = pc::FormatKeyScript(many);
    size_t lines = 0;
    // Steps from newline to newline; the assertion inside also proves that the last line is
    // terminated.
    for (size_t at = 0; at < held.size(); ++lines) {
        const size_t end = held.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - at, std::string("4294967295").size() + 3 * pc::kKeyScriptBytesPerLine);
        at = end + 1;
    }
    // Rounds up: 45 full lines hold 1440 bytes and a 46th holds the other 24, so no line is broken
    // early.
    EXPECT_EQ(lines, (1464 + 31) / 32);
    ASSERT_TRUE(pc::ParseKeyScript(held, &back, &error)) << error;
    EXPECT_EQ(Pairs(back), Pairs(many));
}

} // namespace
