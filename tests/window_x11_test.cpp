// The window display, end to end with the probe program on an X server
// (run under xvfb-run with a 1280x1024 screen, no window manager): what the
// window shows, the keys it delivers, its pacing, its screenshots, and that
// its runs agree with headless ones (and window_open_test.cpp: the window
// that cannot open).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>
#include <tuple>

#include "tests/window_support.h"

namespace {

using namespace wintest;

const std::string kProbe = WINDOW_PROBE;

// Moves the marker with grey and keypad arrows and rotates the colour band;
// every key is released by frame 20.
const char kMoves[] =
    "0 E0 48\n"
    "5 E0 C8 4E CE\n"
    "6 E0 4D\n"
    "12 E0 CD 4B\n"
    "16 4E CE 4E CE\n"
    "20 CB 50\n"
    "23 D0\n";

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no X display (these tests run under xvfb-run)";
        ASSERT_EQ(MissingXTool(), "") << "is not installed (scripts/bootstrap.sh installs it)";
        ASSERT_FALSE(dir.path().empty());
    }

    // F12 screenshots go to the test's own pictures folder.
    Env Window(std::vector<std::pair<std::string, std::string>> settings) const {
        settings.emplace_back("XDG_PICTURES_DIR", dir.File("pictures"));
        return VideoEnv("window", std::move(settings));
    }
    std::string Shot(const std::string& name) const { return dir.File("pictures/mazewalk/" + name); }
    Env Headless(std::vector<std::pair<std::string, std::string>> settings) const {
        return VideoEnv("headless", std::move(settings));
    }

    // Waits until the window says it has saved a screenshot as `path`
    // (the file exists from the moment its name is claimed, before it is
    // written).
    static bool SavedSoon(Child& child, const std::string& path) {
        const std::string said = "screenshot saved as " + path + "\n";
        for (int i = 0; i < 200 && child.Err().find(said) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return child.Err().find(said) != std::string::npos;
    }

    ScratchDir dir;
};

TEST_F(WindowRun, ScreenshotOfAWindowRunEqualsTheHeadlessOne) {
    WriteFile(dir.File("run.keys"), std::string(kMoves) + "25 01 81\n");
    const Result window = RunProgram({kProbe}, Window({{"MAZEWALK_FPS", "0"},
                                                {"MAZEWALK_KEYS", dir.File("run.keys")},
                                                {"MAZEWALK_SCREENSHOT", dir.File("window.png")}}),
                              dir.path());
    const Result headless = RunProgram({kProbe}, Headless({{"MAZEWALK_KEYS", dir.File("run.keys")},
                                                    {"MAZEWALK_SCREENSHOT", dir.File("headless.png")}}),
                                dir.path());
    ASSERT_EQ(window.status, 0) << window.err;
    ASSERT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(window.err, "");              // a window that opens says nothing
    EXPECT_EQ(OutputLine(window.out, "frames"), "26");
    EXPECT_EQ(OutputLine(window.out, "bytes"), OutputLine(headless.out, "bytes"));
    const std::string picture = ReadFile(dir.File("window.png"));
    EXPECT_FALSE(picture.empty());
    EXPECT_TRUE(picture == ReadFile(dir.File("headless.png"))) << "the screenshots differ";
}

// Mode 13h fills a 4:3 picture: the largest whole multiple of 320x240 that
// fits the window, centred on black; smaller windows get it shrunk to fit.
// The reference is the window's own F12 screenshot, which must be what the
// window shows.  Closing the window ends the program as Esc does.
TEST_F(WindowRun, Mode13hIsShownAt4x3ScaledToTheWindow) {
    WriteFile(dir.File("moves.keys"), kMoves);
    Child probe({kProbe}, Window({{"MAZEWALK_FPS", "0"},
                                  {"MAZEWALK_KEYS", dir.File("moves.keys")},
                                  {"MAZEWALK_SCREENSHOT", dir.File("end.png")}}),
                dir.path());
    const unsigned long window = FindWindow(probe);
    ASSERT_NE(window, 0u) << probe.Err();

    // At 1280x1024 the window opens at 960x720, the picture filling it.
    Image capture;
    ASSERT_TRUE(CaptureSettled(window, dir.File("capture.png"), 960, 720, &capture));
    ASSERT_TRUE(SendKeys(window, "key F12"));
    ASSERT_TRUE(SavedSoon(probe, Shot("window_probe0001.png"))) << probe.Err();
    const Image screen = Png(Shot("window_probe0001.png"));
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 200);
    EXPECT_EQ(LitBounds(capture, 0), (Rect{0, 0, 960, 720}));
    EXPECT_GE(Agreement(capture, {0, 0, 960, 720}, screen, 4), 0.998);

    // At a factor of one each row is 1.2 rows of the picture, so that
    // rows of single pixels blend there: only where the picture lies is
    // checked for it.
    struct Case {
        int width, height;
        Rect place;
        bool sharp;
    };
    const Case cases[] = {
        {1000, 800, {20, 40, 960, 720}, true},
        {700, 600, {30, 60, 640, 480}, true},
        {1280, 960, {0, 0, 1280, 960}, true},
        {330, 250, {5, 5, 320, 240}, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ResizeWindow(window, c.width, c.height));
        ASSERT_TRUE(CaptureSettled(window, dir.File("capture.png"), c.width, c.height, &capture))
            << c.width << "x" << c.height;
        EXPECT_TRUE(BlackOutside(capture, c.place)) << c.width << "x" << c.height;
        EXPECT_EQ(LitBounds(capture, 0), c.place) << c.width << "x" << c.height;
        if (c.sharp) {
            EXPECT_GE(Agreement(capture, c.place, screen, 4), 0.998) << c.width << "x" << c.height;
        }
    }
    // Too small for a whole 320x240: shrunk, still 4:3 (266x200 in 300x200).
    ASSERT_TRUE(ResizeWindow(window, 300, 200));
    ASSERT_TRUE(CaptureSettled(window, dir.File("capture.png"), 300, 200, &capture));
    const Rect lit = LitBounds(capture, 24);
    EXPECT_NEAR(lit.x, 17, 1);
    EXPECT_NEAR(lit.w, 266, 2);
    EXPECT_EQ(lit.y, 0);
    EXPECT_EQ(lit.h, 200);

    ASSERT_TRUE(RequestClose(window));
    ASSERT_EQ(probe.Wait(20), 0) << probe.Err();
    EXPECT_EQ(OutputLine(probe.Out(), "bytes").substr(0, 5), "E0 48");
    const std::string bytes = OutputLine(probe.Out(), "bytes");
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "01 81");
    EXPECT_TRUE(ReadFile(dir.File("end.png")) == ReadFile(Shot("window_probe0001.png")))
        << "the screenshot at the end differs from the F12 one";
}

// The 640x480 mode's first picture gives the window, opened at 960x720 for
// mode 13h, a whole multiple of 640x480 that leaves a tenth of the display
// free (640x480 of 1280x1024), which the picture fills; a window the user
// sizes then shows it by the largest whole factor that fits, centred.
TEST_F(WindowRun, Mode12hTakesAWindowOfWholeFactors) {
    Child probe({kProbe, "12h"}, Window({{"MAZEWALK_FPS", "0"}}), dir.path());
    const unsigned long window = FindWindow(probe);
    ASSERT_NE(window, 0u) << probe.Err();
    Image capture;
    ASSERT_TRUE(CaptureSettled(window, dir.File("capture.png"), 640, 480, &capture));
    ASSERT_TRUE(SendKeys(window, "key F12"));
    ASSERT_TRUE(SavedSoon(probe, Shot("window_probe0001.png"))) << probe.Err();
    const Image screen = Png(Shot("window_probe0001.png"));
    ASSERT_EQ(screen.width, 640);
    ASSERT_EQ(screen.height, 480);
    EXPECT_EQ(LitBounds(capture, 0), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(Agreement(capture, {0, 0, 640, 480}, screen, 0), 1.0);

    for (const auto& [width, height, place] : {std::tuple{1000, 800, Rect{180, 160, 640, 480}},
                                               std::tuple{1280, 1000, Rect{0, 20, 1280, 960}}}) {
        ASSERT_TRUE(ResizeWindow(window, width, height));
        ASSERT_TRUE(CaptureSettled(window, dir.File("capture.png"), width, height, &capture));
        EXPECT_TRUE(BlackOutside(capture, place)) << width << "x" << height;
        EXPECT_EQ(Agreement(capture, place, screen, 0), 1.0) << width << "x" << height;
    }
    ASSERT_TRUE(RequestClose(window));
    ASSERT_EQ(probe.Wait(20), 0) << probe.Err();
    EXPECT_EQ(OutputLine(probe.Out(), "rows"), "480");
}

// Real key events (XTEST, through xdotool) become the bytes a PC keyboard
// sends, main-row minus and equals with keypad minus and plus after them;
// Alt+Enter and F12 stay with the window; F12 writes into the pictures
// folder, says where, and never overwrites.
TEST_F(WindowRun, HostKeysArriveAsPcKeyboardBytes) {
    std::filesystem::create_directories(dir.File("pictures/mazewalk"));
    WriteFile(Shot("window_probe0001.png"), "keep");
    Child probe({kProbe}, Window({{"MAZEWALK_FPS", "0"}}), dir.path());
    const unsigned long window = FindWindow(probe);
    ASSERT_NE(window, 0u) << probe.Err();
    ASSERT_TRUE(SendKeys(window,
                         "key --delay 20 Up Down Left Right KP_Up KP_Add KP_Subtract a Insert "
                         "Delete Home End Prior Next KP_Enter KP_Divide minus equal alt+Return sleep 0.5 "
                         "key --delay 20 F12 F12 "
                         "keydown Up sleep 1.5 keyup Up key Escape"));
    ASSERT_EQ(probe.Wait(20), 0) << probe.Err();
    const std::string bytes = OutputLine(probe.Out(), "bytes");
    const std::string keys =
        "E0 48 E0 C8 E0 50 E0 D0 E0 4B E0 CB E0 4D E0 CD 48 C8 4E CE 4A CA 1E 9E "
        "E0 52 E0 D2 E0 53 E0 D3 E0 47 E0 C7 E0 4F E0 CF E0 49 E0 C9 E0 51 E0 D1 "
        "E0 1C E0 9C E0 35 E0 B5 0C 4A 8C CA 0D 4E 8D CE 38 B8";
    // A held key repeats as make codes only, then one release.
    EXPECT_TRUE(std::regex_match(bytes, std::regex(keys + "( E0 48){3,} E0 C8 01 81"))) << bytes;

    EXPECT_EQ(ReadFile(Shot("window_probe0001.png")), "keep");
    EXPECT_EQ(probe.Err(), "window_probe: screenshot saved as " + Shot("window_probe0002.png") +
                               "\nwindow_probe: screenshot saved as " + Shot("window_probe0003.png") +
                               "\n");
    EXPECT_EQ(Png(Shot("window_probe0002.png")).width, 320);
    EXPECT_TRUE(ReadFile(Shot("window_probe0002.png")) ==
                ReadFile(Shot("window_probe0003.png")))
        << "two F12 screenshots of one screen differ";
}

// Shift+F12 starts a numbered clip in the screenshot folder (the test's
// pictures folder, which the probe also runs in) and ends it, next to F12's
// still.  The clip's screens are the probe's:
// above the bytes drawn along the bottom (Shift's own bytes reach the
// program) its last frame is the still's picture, index for index and
// colour for colour.
TEST_F(WindowRun, ShiftF12RecordsANumberedClip) {
    const std::string folder = Shot("");
    ASSERT_EQ(test_support::Shell("mkdir -p '" + folder + "'").status, 0);
    const std::string first = Shot("window_probe0001.gif");
    const std::string clipPath = Shot("window_probe0002.gif");
    const std::string stillPath = Shot("window_probe0001.png");
    WriteFile(first, "keep");
    Child probe({kProbe}, Window({}), folder);
    const unsigned long window = FindWindow(probe);
    ASSERT_NE(window, 0u) << probe.Err();
    ASSERT_TRUE(SendKeys(window, "keydown Right sleep 0.3 key shift+F12 sleep 0.4 keyup Right sleep 0.3 key shift+F12"));
    for (int i = 0; i < 200 && probe.Err().find("clip saved") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(SendKeys(window, "key F12"));
    ASSERT_TRUE(SavedSoon(probe, stillPath));
    ASSERT_TRUE(RequestClose(window));
    ASSERT_EQ(probe.Wait(20), 0) << probe.Err();
    const std::string err = probe.Err();
    EXPECT_NE(err.find("window_probe: recording a clip into " + clipPath + "\n"
                       "window_probe: clip saved as " + clipPath + "\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(ReadFile(first), "keep");

    test_support::GifMovie clip;
    std::string error;
    ASSERT_TRUE(test_support::ReadGif(clipPath, &clip, &error)) << error;
    EXPECT_EQ(clip.width, 320);
    EXPECT_EQ(clip.height, 200);
    EXPECT_TRUE(clip.loops);
    ASSERT_GE(clip.frames.size(), 2u) << "the marker moved while the clip ran";
    for (const test_support::GifFrame& f : clip.frames) EXPECT_GE(f.delay, 2);
    test_support::IndexedPng still;
    ASSERT_TRUE(test_support::ReadIndexedPng(stillPath, &still, &error)) << error;
    const test_support::GifFrame& last = clip.frames.back();
    const size_t above = 180 * 320;   // the rows above the bytes
    EXPECT_TRUE(std::equal(still.pixels.begin(), still.pixels.begin() + above, last.indices.begin()));
    for (size_t i = 0; i < above; ++i) {
        const auto& c = still.palette.at(still.pixels[i]);
        if (last.rgb[3 * i] != c.red || last.rgb[3 * i + 1] != c.green || last.rgb[3 * i + 2] != c.blue) {
            ADD_FAILURE() << "colour of pixel " << i;
            break;
        }
    }
}

TEST_F(WindowRun, RecordedWindowRunReplaysHeadless) {
    Child probe({kProbe}, Window({{"MAZEWALK_RECORD", dir.File("run.keys")},
                                  {"MAZEWALK_SCREENSHOT", dir.File("window.png")}}),
                dir.path());
    const unsigned long window = FindWindow(probe);
    ASSERT_NE(window, 0u) << probe.Err();
    ASSERT_TRUE(SendKeys(window,
                         "keydown Up sleep 0.3 keyup Up key KP_Add keydown Right sleep 0.25 "
                         "keyup Right key KP_Subtract KP_Subtract keydown Left keydown KP_Down "
                         "sleep 0.2 keyup Left keyup KP_Down key Escape"));
    ASSERT_EQ(probe.Wait(20), 0) << probe.Err();
    const std::string recording = ReadFile(dir.File("run.keys"));
    EXPECT_NE(recording.find("E0 48"), std::string::npos) << recording;

    const Result replay = RunProgram({kProbe}, Headless({{"MAZEWALK_KEYS", dir.File("run.keys")},
                                                  {"MAZEWALK_SCREENSHOT", dir.File("replay.png")}}),
                              dir.path());
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(OutputLine(replay.out, "frames"), OutputLine(probe.Out(), "frames"));
    EXPECT_EQ(OutputLine(replay.out, "bytes"), OutputLine(probe.Out(), "bytes"));
    const std::string picture = ReadFile(dir.File("window.png"));
    EXPECT_FALSE(picture.empty());
    EXPECT_TRUE(picture == ReadFile(dir.File("replay.png"))) << "the screenshots differ";
}

// 40 frames at 20 a second take two seconds at least; a keyboard-poll
// program's 480 rows about three.  (The lower bounds are what pacing
// guarantees; how much longer a busy machine takes is no fault.  The pace
// itself, interval by interval, is the pacer's own test on a stepped clock.)
TEST_F(WindowRun, FramesAndPollsArePaced) {
    WriteFile(dir.File("esc40.keys"), "40 01 81\n");
    const Result frames = RunProgram({kProbe}, Window({{"MAZEWALK_FPS", "20"},
                                                {"MAZEWALK_KEYS", dir.File("esc40.keys")}}),
                              dir.path());
    ASSERT_EQ(frames.status, 0) << frames.err;
    EXPECT_EQ(OutputLine(frames.out, "frames"), "41");
    const double frameSeconds = std::stod(OutputLine(frames.out, "seconds"));
    EXPECT_GE(frameSeconds, 1.9);

    WriteFile(dir.File("esc600.keys"), "600 01 81\n");
    const Result polls = RunProgram({kProbe, "12h"}, Window({{"MAZEWALK_KEYS", dir.File("esc600.keys")}}),
                             dir.path());
    ASSERT_EQ(polls.status, 0) << polls.err;
    EXPECT_EQ(OutputLine(polls.out, "rows"), "480");
    const double pollSeconds = std::stod(OutputLine(polls.out, "seconds"));
    EXPECT_GE(pollSeconds, 2.8);
}

// "X Y WIDTH HEIGHT" of a window, as the X server has it.
std::string Geometry(unsigned long window) {
    const auto r = test_support::Shell("xdotool getwindowgeometry --shell " + std::to_string(window));
    std::string geometry;
    for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
        const size_t at = r.out.find(std::string("\n") + key);
        if (at == std::string::npos) return "";
        geometry += r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1) + " ";
    }
    return geometry;
}

// Alt+Enter covers the display with the picture scaled up whole, and the
// second one puts back the same window showing the same picture: on a bare
// X server (the window_x11 test), where nobody acts on SDL's request for
// full screen and the window does it by itself, and under a window manager
// (window_x11_wm, which sets WINDOW_TEST_WM and runs only this test).  The
// keyboard-poll probe's screen (640x480, in a window of its size) does not
// change with Alt.
TEST_F(WindowRun, AltEnterTwiceGivesTheSameWindowBack) {
    const bool underManager = std::getenv("WINDOW_TEST_WM") != nullptr;
    for (int i = 0; i < 600 && underManager && !WindowManagerRuns(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(WindowManagerRuns(), underManager)
        << (underManager ? "no window manager came up" : "a window manager runs on this server");
    Child probe({kProbe, "12h"}, Window({{"MAZEWALK_FPS", "0"}}), dir.path());
    const unsigned long window = FindWindow(probe);
    ASSERT_NE(window, 0u) << probe.Err();
    Image before;
    ASSERT_TRUE(CaptureSettled(window, dir.File("before.png"), 640, 480, &before));
    const std::string placed = Geometry(window);
    ASSERT_NE(placed, "");

    ASSERT_TRUE(SendKeys(window, "key alt+Return"));
    Image full;
    ASSERT_TRUE(CaptureSettled(window, dir.File("full.png"), 1280, 1024, &full));
    EXPECT_EQ(Geometry(window), "X=0 Y=0 WIDTH=1280 HEIGHT=1024 ");
    EXPECT_EQ(LitBounds(full, 0), (Rect{0, 32, 1280, 960}));
    EXPECT_EQ(Agreement(full, {0, 32, 1280, 960}, before, 0), 1.0);

    ASSERT_TRUE(SendKeys(window, "key alt+Return"));
    Image after;
    ASSERT_TRUE(CaptureSettled(window, dir.File("after.png"), 640, 480, &after));
    EXPECT_EQ(Geometry(window), placed);
    EXPECT_TRUE(after.rgb == before.rgb) << "the window shows another picture than before";

    ASSERT_TRUE(SendKeys(window, "key a"));
    ASSERT_EQ(probe.Wait(20), 0) << probe.Err();
    EXPECT_EQ(OutputLine(probe.Out(), "rows"), "480");
}

// mazewalk --fullscreen opens its window over the whole display (here by
// hand, as no window manager runs), and Alt+Enter then makes it a window.
TEST_F(WindowRun, FullscreenOptionStartsTheWindowFullScreen) {
    if (WindowManagerRuns()) GTEST_SKIP() << "the bare server's case";
    Child run({MAZEWALK_BIN_DIR "/mazewalk", "--fullscreen", "--fps=20", MAZEWALK_DATA_DIR},
              Window({}), dir.path());
    const unsigned long window = FindWindow(run);
    ASSERT_NE(window, 0u) << run.Err();
    const std::string full = "X=0 Y=0 WIDTH=1280 HEIGHT=1024 ";
    std::string geometry;
    for (int i = 0; i < 200 && (geometry = Geometry(window)) != full; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(geometry, full);
    ASSERT_TRUE(SendKeys(window, "key alt+Return"));
    for (int i = 0; i < 200 && (geometry = Geometry(window)) == full; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(geometry, full);
    ASSERT_TRUE(SendKeys(window, "key Escape"));
    ASSERT_EQ(run.Wait(20), 0) << run.Err();
    EXPECT_NE(run.Out().find("Frames: "), std::string::npos) << run.Out();
}

// patterngen's finished picture stays in its window, the title asking for a
// key, until a key is pressed (or the window is closed); its message and
// file are out by then.  The window is a whole multiple of the picture,
// which fills it.
TEST_F(WindowRun, PatterngenHoldsItsPictureUntilAKeyOrAClose) {
    const std::string patterngen = MAZEWALK_BIN_DIR "/patterngen";
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "a key" : "a close");
        const std::string shot = dir.File(byKey ? "key.png" : "close.png");
        Child run({patterngen}, Window({{"MAZEWALK_FPS", "0"}, {"MAZEWALK_SCREENSHOT", shot}}),
                  dir.path());
        const unsigned long window = FindWindow(run);
        ASSERT_NE(window, 0u) << run.Err();
        std::string title;
        for (int i = 0; i < 400 && run.Running(); ++i) {
            title = test_support::Shell("xdotool getwindowname " + std::to_string(window)).out;
            if (title == "patterngen: press a key or close\n") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(title, "patterngen: press a key or close\n");
        EXPECT_EQ(run.Out(), "Output in 'eggcartn.pcx'.\n");
        EXPECT_TRUE(FileExists(dir.File("eggcartn.pcx")));
        Image capture;
        ASSERT_TRUE(CaptureSettled(window, dir.File("held.png"), 640, 480, &capture));
        EXPECT_EQ(LitBounds(capture, 0), (Rect{0, 0, 640, 480}));
        EXPECT_EQ(Agreement(capture, {0, 0, 640, 480}, Png(shot), 0), 1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(run.Running()) << "the window closed by itself";
        if (byKey) {
            ASSERT_TRUE(SendKeys(window, "key space"));
        } else {
            ASSERT_TRUE(RequestClose(window));
        }
        EXPECT_EQ(run.Wait(20), 0) << run.Err();
        EXPECT_EQ(run.Err(), "");
    }
}

} // namespace
