// mazewalk in a window on an X server (run under xvfb-run, 1280x1024): its
// screenshot equals the headless one of the same key script, the window
// shows the screen on a 4:3 picture, closing the window still gives the
// report, and a recorded run with real key presses replays headless.
//
// The face beside the view changes every 37 timer ticks: the runs compared
// byte for byte take their ticks from the key script or the recording (the
// same face however long a run took), and captures of the window itself,
// taken in real time, leave the face's area out.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "tests/window_support.h"

namespace {

using namespace wintest;

const std::string kMazewalk = MAZEWALK_BIN_DIR "/mazewalk";
const Rect kFace{266, 133, 50, 45};

// Walks forward for ten frames, then turns right for six.
const char kWalk[] = "0 48\n10 C8 4D\n16 CD\n";

class MazewalkWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no X display (these tests run under xvfb-run)";
        ASSERT_EQ(MissingXTool(), "") << "is not installed (scripts/bootstrap.sh installs it)";
        if (!FileExists(kMazewalk)) GTEST_SKIP() << kMazewalk << " is not built";
        ASSERT_FALSE(dir.path().empty());
        // The data set, linked into a directory of the test's own.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(MAZEWALK_DATA_DIR, error))
            std::filesystem::create_symlink(entry.path(), dir.File(entry.path().filename()), error);
        ASSERT_TRUE(FileExists(dir.File("world.map"))) << "no data set in " MAZEWALK_DATA_DIR;
    }

    // The viewer run headless from the key script `keys` of the test's
    // folder, its screenshot to `screenshot` there.
    Result Headless(const std::string& keys, const std::string& screenshot) {
        return RunProgram({kMazewalk},
                          VideoEnv("headless", {{"MAZEWALK_KEYS", dir.File(keys)},
                                                {"MAZEWALK_SCREENSHOT", dir.File(screenshot)}}),
                          dir.path());
    }

    ScratchDir dir;
};

std::string ReportLine(const std::string& out, const std::string& start) {
    const size_t at = out.find(start);
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// The script's ticks drive the clock in both, so that the face is the same
// however long the window took.
TEST_F(MazewalkWindow, ScreenshotEqualsTheHeadlessOne) {
    WriteFile(dir.File("walk.keys"), std::string(kWalk) + "16 ticks 40\n17 01 81\n");
    const Result window =
        RunProgram({kMazewalk}, VideoEnv("window", {{"MAZEWALK_FPS", "0"},
                                                 {"MAZEWALK_KEYS", dir.File("walk.keys")},
                                                 {"MAZEWALK_SCREENSHOT", dir.File("window.png")}}),
                   dir.path());
    const Result headless = Headless("walk.keys", "headless.png");
    ASSERT_EQ(window.status, 0) << window.err;
    ASSERT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(window.err, "");
    EXPECT_EQ(ReportLine(window.out, "Frames:"), ReportLine(headless.out, "Frames:"));
    EXPECT_NE(ReportLine(window.out, "Frames:"), "");
    const std::string picture = ReadFile(dir.File("window.png"));
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(picture == ReadFile(dir.File("headless.png"))) << "the screenshots differ";
}

TEST_F(MazewalkWindow, WindowShowsTheScreenAt4x3AndClosingStillReports) {
    WriteFile(dir.File("walk.keys"), kWalk);
    Child mazewalk({kMazewalk}, VideoEnv("window", {{"MAZEWALK_FPS", "0"},
                                                 {"MAZEWALK_KEYS", dir.File("walk.keys")},
                                                 {"MAZEWALK_SCREENSHOT", dir.File("end.png")},
                                                 {"XDG_PICTURES_DIR", dir.File("pictures")}}),
                   dir.path());
    const unsigned long window = FindWindow(mazewalk);
    ASSERT_NE(window, 0u) << mazewalk.Err();
    Image capture;
    ASSERT_TRUE(CaptureSettled(window, dir.File("capture.png"), 960, 720, &capture));
    ASSERT_TRUE(SendKeys(window, "key F12"));
    const std::string shot = dir.File("pictures/mazewalk/mazewalk0001.png");
    // The file is there once its name is claimed; written once it is said.
    for (int i = 0; i < 200 && mazewalk.Err().find("saved as " + shot + "\n") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Image screen = Png(shot);
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 200);
    EXPECT_GE(Agreement(capture, {0, 0, 960, 720}, screen, 4, kFace), 0.998);

    ASSERT_TRUE(ResizeWindow(window, 1000, 800));
    ASSERT_TRUE(CaptureSettled(window, dir.File("capture.png"), 1000, 800, &capture));
    const Rect place{20, 40, 960, 720};
    EXPECT_TRUE(BlackOutside(capture, place));
    EXPECT_GE(Agreement(capture, place, screen, 4, kFace), 0.998);

    ASSERT_TRUE(RequestClose(window));
    ASSERT_EQ(mazewalk.Wait(20), 0) << mazewalk.Err();
    EXPECT_NE(ReportLine(mazewalk.Out(), "Frames:"), "") << mazewalk.Out();
    const Image end = Png(dir.File("end.png"));
    EXPECT_EQ(Agreement(end, {0, 0, 320, 200}, screen, 0, kFace), 1.0);
}

TEST_F(MazewalkWindow, RecordedRunWithRealKeysReplaysHeadless) {
    Child mazewalk({kMazewalk}, VideoEnv("window", {{"MAZEWALK_RECORD", dir.File("run.keys")},
                                                 {"MAZEWALK_SCREENSHOT", dir.File("window.png")}}),
                   dir.path());
    const unsigned long window = FindWindow(mazewalk);
    ASSERT_NE(window, 0u) << mazewalk.Err();
    ASSERT_TRUE(SendKeys(window, "keydown Up sleep 0.4 keyup Up key Left Left keydown KP_Add "
                                 "sleep 0.1 keyup KP_Add keydown KP_Right sleep 0.2 "
                                 "keyup KP_Right key Escape"));
    ASSERT_EQ(mazewalk.Wait(20), 0) << mazewalk.Err();
    const std::string recording = ReadFile(dir.File("run.keys"));
    EXPECT_NE(recording.find("E0 48"), std::string::npos) << recording;
    EXPECT_NE(recording.find("4E"), std::string::npos) << recording;

    const Result replay = Headless("run.keys", "replay.png");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(ReportLine(replay.out, "Frames:"), ReportLine(mazewalk.Out(), "Frames:"));
    const Image a = Png(dir.File("window.png"));
    const Image b = Png(dir.File("replay.png"));
    ASSERT_EQ(a.width, 320);
    EXPECT_EQ(Agreement(a, {0, 0, 320, 200}, b, 0, kFace), 1.0);
    // The recording's ticks: the face too, however long the run took.
    EXPECT_TRUE(ReadFile(dir.File("window.png")) == ReadFile(dir.File("replay.png")))
        << "the screenshots differ";
}

// A run taken by hand in a window lasting over 37 ticks (the face has
// changed), recorded with its ticks, replays headless exactly: the same
// screenshot byte for byte, face included, and the same Frames and Ticks.
// The same recording without its ticks lines shows another face.
TEST_F(MazewalkWindow, RecordedRunReplaysExactlyFaceAndReportIncluded) {
    Child mazewalk({kMazewalk}, VideoEnv("window", {{"MAZEWALK_RECORD", dir.File("run.keys")},
                                                 {"MAZEWALK_SCREENSHOT", dir.File("window.png")}}),
                   dir.path());
    const unsigned long window = FindWindow(mazewalk);
    ASSERT_NE(window, 0u) << mazewalk.Err();
    ASSERT_TRUE(SendKeys(window, "keydown Up sleep 0.5 keyup Up keydown Right sleep 0.3 keyup Right "
                                 "key KP_Add sleep 1.7 keydown Up sleep 0.3 keyup Up key Escape"));
    ASSERT_EQ(mazewalk.Wait(30), 0) << mazewalk.Err();
    const std::string ticks = ReportLine(mazewalk.Out(), " Ticks:");
    ASSERT_NE(ticks, "") << mazewalk.Out();
    ASSERT_GE(std::stoi(ticks.substr(7)), 37) << "the run was too short for the face to change";
    const std::string recording = ReadFile(dir.File("run.keys"));
    EXPECT_NE(recording.find(" ticks "), std::string::npos) << recording;

    const Result replay = Headless("run.keys", "replay.png");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(ReportLine(replay.out, "Frames:"), ReportLine(mazewalk.Out(), "Frames:"));
    EXPECT_EQ(ReportLine(replay.out, " Ticks:"), ticks);
    const std::string picture = ReadFile(dir.File("window.png"));
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(picture == ReadFile(dir.File("replay.png"))) << "the screenshots differ";

    std::string bytesOnly;
    for (size_t at = 0; at < recording.size();) {
        const size_t end = recording.find('\n', at);
        const std::string line = recording.substr(at, end - at + 1);
        if (line.find("ticks") == std::string::npos) bytesOnly += line;
        at = end + 1;
    }
    WriteFile(dir.File("bytes.keys"), bytesOnly);
    const Result untimed = Headless("bytes.keys", "untimed.png");
    ASSERT_EQ(untimed.status, 0) << untimed.err;
    const Image a = Png(dir.File("window.png"));
    const Image b = Png(dir.File("untimed.png"));
    EXPECT_EQ(Agreement(a, {0, 0, 320, 200}, b, 0, kFace), 1.0) << "the view itself differs";
    EXPECT_LT(Agreement(a, {0, 0, 320, 200}, b, 0), 1.0) << "the face did not change";
}

// In a window a script's ticks drive the clock until its last line; then
// the real-time clock goes on from them (the player keeps playing), where a
// headless run's clock stays with the script's.
TEST_F(MazewalkWindow, RealTimeTakesOverFromTheScriptsTicksAfterItsLastLine) {
    WriteFile(dir.File("ticks.keys"), "0 ticks 100\n2 ticks 5\n");
    Child mazewalk({kMazewalk}, VideoEnv("window", {{"MAZEWALK_KEYS", dir.File("ticks.keys")}}),
                   dir.path());
    const unsigned long window = FindWindow(mazewalk);
    ASSERT_NE(window, 0u) << mazewalk.Err();
    ASSERT_TRUE(SendKeys(window, "sleep 1.2 key Escape"));
    ASSERT_EQ(mazewalk.Wait(20), 0) << mazewalk.Err();
    // Ticks counts from the read after frame 0 (100 ticks): 5 more at frame
    // 2, then real time's, over a second of it.
    const std::string ticks = ReportLine(mazewalk.Out(), " Ticks:");
    ASSERT_NE(ticks, "") << mazewalk.Out();
    EXPECT_GE(std::stoi(ticks.substr(7)), 5 + 15) << ticks;

    const Result headless = RunProgram(
        {kMazewalk}, VideoEnv("headless", {{"MAZEWALK_KEYS", dir.File("ticks.keys")}}), dir.path());
    ASSERT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(ReportLine(headless.out, " Ticks:"), " Ticks: 5");
}

// The passes of a recorded run that acted on keypad minus: the viewer's
// keyboard handler keeps the last byte (a release of a scale or movement
// key as 0), and the pass after frame N acts on what it held after frame
// N's bytes.  Also the number of presses of keypad minus.
struct MinusPasses {
    int passes = 0;
    int presses = 0;
};
MinusPasses CountMinusPasses(const std::string& recording) {
    std::map<long, std::vector<uint8_t>> bytes;
    std::istringstream in(recording);
    long last = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        long frame = 0;
        if (!(words >> frame)) continue;
        last = frame;
        std::vector<std::string> rest;
        for (std::string word; words >> word;) rest.push_back(word);
        if (!rest.empty() && rest[0] == "ticks") continue;
        for (const std::string& word : rest)
            bytes[frame].push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    MinusPasses count;
    uint8_t key = 0;
    for (long frame = 0; frame <= last; ++frame) {
        for (const uint8_t b : bytes[frame]) {
            key = b;
            if (b == 0xC8 || b == 0xD0 || b == 0xCB || b == 0xCD || b == 0xCA || b == 0xCE) key = 0;
            if (b == 0x4A) ++count.presses;
        }
        if (key == 0x4A) ++count.passes;
    }
    return count;
}

// Five taps of main-row minus, each press and release sent at once, 20 ms
// apart, at five frames a second: several fall between two boundaries, yet
// they make five passes on keypad minus, five steps of the scale, as the
// recording shows and its replay draws; Esc, tapped just after, waits its
// turn behind them.  (Taps closer together than SDL's
// 2 ms would be taken for the host's key repeat.)
TEST_F(MazewalkWindow, EachInstantTapIsOnePass) {
    // The counting itself, on a recording as the window writes it.
    EXPECT_EQ(CountMinusPasses("0 0C 4A\n1 8C CA 0C 4A\n2 8C CA\n3 ticks 1\n5 0C 4A 8C CA\n").passes, 2);

    Child mazewalk({kMazewalk}, VideoEnv("window", {{"MAZEWALK_FPS", "5"},
                                                 {"MAZEWALK_RECORD", dir.File("taps.keys")},
                                                 {"MAZEWALK_SCREENSHOT", dir.File("window.png")}}),
                   dir.path());
    const unsigned long window = FindWindow(mazewalk);
    ASSERT_NE(window, 0u) << mazewalk.Err();
    ASSERT_TRUE(SendKeys(window, "key --delay 20 minus minus minus minus minus Escape"));
    ASSERT_EQ(mazewalk.Wait(20), 0) << mazewalk.Err();
    const std::string recording = ReadFile(dir.File("taps.keys"));
    const MinusPasses taps = CountMinusPasses(recording);
    EXPECT_EQ(taps.presses, 5) << recording;
    EXPECT_EQ(taps.passes, 5) << recording;

    // Five taps one after another, a frame each, draw the same view.
    WriteFile(dir.File("five.keys"), "0 4A\n1 CA 4A\n2 CA 4A\n3 CA 4A\n4 CA 4A\n5 CA\n");
    const Result five = Headless("five.keys", "five.png");
    const Result replay = Headless("taps.keys", "replay.png");
    ASSERT_EQ(five.status, 0) << five.err;
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(Agreement(Png(dir.File("replay.png")), {0, 0, 320, 200}, Png(dir.File("five.png")), 0, kFace),
              1.0);
    EXPECT_EQ(Agreement(Png(dir.File("window.png")), {0, 0, 320, 200}, Png(dir.File("replay.png")), 0, kFace),
              1.0);
}

} // namespace
