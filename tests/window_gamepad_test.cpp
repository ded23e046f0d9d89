// The window's gamepad, with SDL's virtual controller played from a script
// (MAZEWALK_WINDOW_TEST_GAMEPAD, window_gamepad.h) under xvfb-run: the
// probe receives exactly the PC keys that the d-pad, the left stick across
// its dead zone, the shoulder buttons and Start stand for, the controller
// plugged in and pulled out while the window runs; and mazewalk walked with
// the d-pad records the arrow keys at the frames they were pressed and
// shows the same screen as a headless run of those keys.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/window_support.h"

namespace {

using namespace wintest;

// The face beside mazewalk's view changes with real time (see
// window_mazewalk_test.cpp).
const Rect kFace{266, 133, 50, 45};

class WindowGamepad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no X display (these tests run under xvfb-run)";
        ASSERT_TRUE(dir.ok());
    }

    // A window run with the virtual controller's script `pad`.  Under a bare
    // X server the window may never get the focus, without which SDL drops
    // a controller's events; SDL's HID drivers stay off, so that no device
    // of the machine's is opened.
    Env PadWindow(const std::string& pad, std::vector<std::pair<std::string, std::string>> settings) {
        WriteFile(dir.File("pad.script"), pad);
        settings.insert(settings.end(), {{"MAZEWALK_WINDOW_TEST_GAMEPAD", dir.File("pad.script")},
                                         {"MAZEWALK_FPS", "0"},
                                         {"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"},
                                         {"SDL_JOYSTICK_HIDAPI", "0"},
                                         {"XDG_PICTURES_DIR", dir.File("pictures")}});
        return VideoEnv("window", std::move(settings));
    }

    ScratchDir dir;
};

// Each line changes one thing, so that the bytes of a line are in no doubt;
// the comment is what the probe must receive at that line.
TEST_F(WindowGamepad, ProbeReceivesTheKeysOfDpadStickShouldersAndStart) {
    const std::string pad =
        "0 attach\n"                                   // plugged in while running
        "2 dpup\n"                                     // E0 48
        "3 dpup lefty=-32768\n"                        // the stick holds up too: nothing
        "4 lefty=-32768\n"                             // the d-pad lets go: nothing
        "5 lefty=-10000\n"                             // between the edges: still held
        "6 lefty=-5000\n"                              // within the dead zone: E0 C8
        "7 lefty=-10000\n"                             // between, from let go: nothing
        "8 leftx=20000 lefty=-10000\n"                 // E0 4D
        "9 leftx=20000 lefty=-10000 dpleft\n"          // E0 4B
        "10 leftx=20000 lefty=-10000 dpleft rightshoulder\n"                 // 4E
        "11 lefty=-10000 dpleft rightshoulder\n"                             // E0 CD
        "12 lefty=-10000 dpleft rightshoulder leftshoulder\n"                // 4A
        "13 a b x y back guide rightstick rightx=30000 righty=-30000 lefttrigger=32767 "
        "dpleft rightshoulder leftshoulder lefty=-10000\n"                   // nothing
        "14 dpleft leftshoulder\n"                     // CE
        "15 dpleft\n"                                  // CA
        "16 detach\n"                                  // pulled out holding left: E0 CB
        "18 attach\n"
        "20 dpdown\n"                                  // E0 50
        "21\n"                                         // E0 D0
        "22 leftx=12000\n"                             // on the press edge, not past it: nothing
        "23 leftx=-12000\n"                            // nothing
        "24 leftx=-20000\n"                            // E0 4B
        "25 leftx=-8000\n"                             // on the release edge, not within it: nothing
        "26 leftx=-20000\n"                            // still held: nothing
        "27 leftx=20000\n"                             // across in one move: E0 CB, then E0 4D
        "28 leftx=8000\n"                              // nothing
        "29 leftx=20000\n"                             // nothing
        "30 leftx=0\n"                                 // E0 CD
        "31 start\n"                                   // 01
        "32\n";                                        // 81, and the probe ends
    const Result probe = RunProgram({WINDOW_PROBE}, PadWindow(pad, {}), dir.path(), 60);
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(OutputLine(probe.out, "bytes"),
              "E0 48 E0 C8 E0 4D E0 4B 4E E0 CD 4A CE CA E0 CB E0 50 E0 D0 E0 4B E0 CB E0 4D E0 CD 01 81");
    EXPECT_EQ(probe.err, "");
}

// A script that cannot be played: a line that names no input, a FIFO that
// nobody writes (never waited on), one longer than a test script may be (1
// MB: /dev/zero is never read without end).
TEST_F(WindowGamepad, ABrokenScriptIsSaidOnceAndPlaysNothing) {
    struct Case {
        const char* what;
        std::string script;
        bool fifo;              // a FIFO in the script's place
        std::string says;       // after "window: gamepad script PATH"
    };
    std::string longest;
    while (longest.size() <= (1u << 20)) longest += "0 attach\n";
    const Case cases[] = {
        {"a line that names no input", "0 attach\n2 dpup\n3 turbo\n", false, ":3: no input \"turbo\""},
        {"a FIFO", "", true, ": not a regular file"},
        {"past the bound", longest, false, ": longer than a test script may be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(dir.File("pad.script").c_str());   // the last case's FIFO
        const Env env = PadWindow(c.script, {});
        if (c.fifo) {
            ASSERT_EQ(std::remove(dir.File("pad.script").c_str()), 0);
            ASSERT_EQ(::mkfifo(dir.File("pad.script").c_str(), 0600), 0);
        }
        // No pad plays, so the probe never ends by itself: its window is
        // closed (which the probe receives as Esc).
        Child probe({WINDOW_PROBE}, env, dir.path());
        const unsigned long window = FindWindow(probe);
        ASSERT_NE(window, 0u) << probe.Err();
        ASSERT_TRUE(RequestClose(window));
        ASSERT_EQ(probe.Wait(20), 0) << probe.Err();
        EXPECT_EQ(probe.Err(), "window: gamepad script " + dir.File("pad.script") + c.says + "\n");
        EXPECT_EQ(OutputLine(probe.Out(), "bytes"), "01 81") << "the close, as Esc, and nothing of the pad's";
    }
}

// Forward for ten frames, a turn right for six, keypad plus, then Start.
TEST_F(WindowGamepad, MazewalkWalkedWithTheDpadShowsTheScreenOfTheSameKeys) {
    if (!FileExists(MAZEWALK_BIN_DIR "/mazewalk")) GTEST_SKIP() << "mazewalk is not built";
    // The data set, linked into the test's own folder.
    const std::string world = dir.File("world");
    std::filesystem::create_directories(world);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(MAZEWALK_DATA_DIR, error))
        std::filesystem::create_symlink(entry.path(), world + "/" + entry.path().filename().string(), error);
    ASSERT_TRUE(FileExists(world + "/world.map")) << "no data set in " MAZEWALK_DATA_DIR;
    const std::string pad = "0 attach\n1 dpup\n11 dpright\n17\n18 rightshoulder\n19\n20 start\n21\n";
    const std::string keys = "1 E0 48\n11 E0 C8 E0 4D\n17 E0 CD\n18 4E\n19 CE\n20 01\n21 81\n";
    const Result window = RunProgram({MAZEWALK_BIN_DIR "/mazewalk"},
                                     PadWindow(pad, {{"MAZEWALK_RECORD", dir.File("pad.keys")},
                                                     {"MAZEWALK_SCREENSHOT", dir.File("pad.png")}}),
                                     world, 60);
    ASSERT_EQ(window.status, 0) << window.err;
    // The recording without its ticks lines: the keys, at their frames.
    std::istringstream recording(ReadFile(dir.File("pad.keys")));
    std::string recorded;
    for (std::string line; std::getline(recording, line);)
        if (line.find("ticks") == std::string::npos) recorded += line + "\n";
    EXPECT_EQ(recorded, keys);

    // Its replay, the recording's ticks included: the same screen, face and
    // all, however long the window took.
    const Result headless = RunProgram(
        {MAZEWALK_BIN_DIR "/mazewalk"},
        VideoEnv("headless", {{"MAZEWALK_KEYS", dir.File("pad.keys")},
                              {"MAZEWALK_SCREENSHOT", dir.File("keys.png")}}),
        world, 60);
    ASSERT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(OutputLine(window.out, "Frames:"), OutputLine(headless.out, "Frames:"));
    const Image a = Png(dir.File("pad.png"));
    const Image b = Png(dir.File("keys.png"));
    ASSERT_EQ(a.width, 320);
    EXPECT_EQ(Agreement(a, {0, 0, a.width, a.height}, b, 0, kFace), 1.0) << "not the same screen";
    EXPECT_TRUE(ReadFile(dir.File("pad.png")) == ReadFile(dir.File("keys.png")));
}

} // namespace
