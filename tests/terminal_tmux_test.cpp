// mazewalk in a 160x50 tmux window: walked with keys sent through tmux, the
// picture it leaves on the terminal is, cell for cell, what the same
// picture turned into cells gives, the picture being the headless replay of
// the run's own recording (so tmux's timing cannot make the two differ);
// after Esc the report is on the normal screen with the cursor shown.
// SIGTERM, SIGINT (also from Ctrl+C) and SIGHUP in the middle of a run
// restore the terminal too, and leave the recording complete.
//
// The face beside the view changes every two seconds of real time: its
// cells are left out of the comparison.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>

#include "platform/display/backend.h"
#include "platform/media/gif_clip.h"
#include "tests/terminal_tmux.h"

namespace {

using namespace tmux_run;

// Cells of the picture outside the face's area (with a cell's margin).
bool InFace(const pc::CellPlace& place, int x, int y) {
    const double fx0 = 266.0 / 320 * place.cols - 1, fx1 = 316.0 / 320 * place.cols + 1;
    const double fy0 = 133.0 / 200 * place.rows - 1, fy1 = 178.0 / 200 * place.rows + 1;
    return x >= fx0 && x <= fx1 && y >= fy0 && y <= fy1;
}

// Cells wholly inside the 240x120 view at (20, 40).
bool InView(const pc::CellPlace& place, int x, int y) {
    return x > 20.0 / 320 * place.cols && x + 1 < 260.0 / 320 * place.cols &&
           y > 40.0 / 200 * place.rows && y + 1 < 160.0 / 200 * place.rows;
}

// The terminal's cell looks as the canvas's does (in whichever of its forms
// it was written), its colours written as the colour mode writes them.
bool SameLook(const capture::Cell& got, const pc::TerminalCell& want, bool trueColour) {
    const auto kind = trueColour ? capture::Colour::kRgb : capture::Colour::kIndex;
    if (got.ch != ' ' && got.fg.kind != kind) return false;
    if (got.ch != 0x2588 && got.bg.kind != kind) return false;
    return pc::Canonical({got.ch, static_cast<int32_t>(got.fg.value), static_cast<int32_t>(got.bg.value)}) == want;
}

// The fraction of the picture's cells (face left out) that show what the
// screenshot turned into cells shows.
double Agreement(const capture::Screen& s, const pc::CellPlace& place, const std::string& png,
                 bool trueColour, bool viewOnly = false) {
    IndexedPng shot;
    std::string why;
    EXPECT_TRUE(ReadIndexedPng(png, &shot, &why)) << why;
    uint8_t palette[256][3] = {};
    for (size_t i = 0; i < shot.palette.size() && i < 256; ++i) {
        palette[i][0] = shot.palette[i].red;
        palette[i][1] = shot.palette[i].green;
        palette[i][2] = shot.palette[i].blue;
    }
    const pc::ScreenView view{0x13, shot.width, shot.height, shot.pixels.data(), palette, 256};
    pc::CellCanvas canvas;
    canvas.Configure(place.cols, place.rows,
                     trueColour ? pc::CellColours::kTrueColour : pc::CellColours::kIndexed240);
    canvas.Draw(view);
    size_t counted = 0, same = 0;
    for (int y = 0; y < place.rows; ++y) {
        for (int x = 0; x < place.cols; ++x) {
            if (InFace(place, x, y)) continue;
            if (viewOnly && !InView(place, x, y)) continue;
            ++counted;
            if (SameLook(s.At(place.x + x, place.y + y),
                         canvas.cells()[static_cast<size_t>(y) * place.cols + x], trueColour))
                ++same;
        }
    }
    return counted == 0 ? 0 : static_cast<double>(same) / static_cast<double>(counted);
}

// Captures until two captures in a row agree outside the face.
capture::Screen SettledCapture(const std::function<std::string()>& take) {
    capture::Screen last;
    for (int i = 0; i < 40; ++i) {
        capture::Screen now = capture::Parse(take(), kCols, kRows);
        const pc::CellPlace place = PictureBounds(now);
        bool same = !last.cells.empty() && place.cols > 0;
        for (int y = 0; same && y < place.rows; ++y)
            for (int x = 0; same && x < place.cols; ++x) {
                if (InFace(place, x, y)) continue;
                const capture::Cell& a = now.At(place.x + x, place.y + y);
                const capture::Cell& b = last.At(place.x + x, place.y + y);
                same = a.ch == b.ch && a.fg == b.fg && a.bg == b.bg;
            }
        if (same) return now;
        last = std::move(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return last;
}

class WalkInTmux : public MazewalkInTmux, public ::testing::WithParamInterface<bool> {};

Env Settings(std::vector<std::pair<std::string, std::string>> set) {
    Env env;
    env.set = std::move(set);
    return env;
}

TEST_P(WalkInTmux, PictureIsTheReplayedScreenAndTheReportFollowsOnTheNormalScreen) {
    const bool trueColour = GetParam();
    Start(std::string(trueColour ? "COLORTERM=truecolor" : "COLORTERM=") +
          " MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols MAZEWALK_RECORD=run.keys");
    ASSERT_TRUE(WaitForPicture(20)) << Capture(false);
    const capture::Screen first = capture::Parse(Capture(true), kCols, kRows);

    // Up held (resent as a terminal repeats it), then a turn.
    for (int i = 0; i < 25; ++i) {
        Keys("Up");
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    Keys("Left");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));   // the releases come by time
    const capture::Screen still = SettledCapture([this] { return Capture(true); });
    Keys("Escape");
    ASSERT_TRUE(WaitForExit(20)) << Capture(false);

    // The terminal is given back: normal screen, cursor shown, the report
    // printed there.
    EXPECT_EQ(Display("#{alternate_on}"), "0");
    EXPECT_EQ(Display("#{cursor_flag}"), "1");
    const std::string text = Capture(false);
    EXPECT_NE(text.find("Frames:"), std::string::npos) << text;
    EXPECT_NE(text.find("EXIT=0"), std::string::npos) << text;

    // The picture: 4:3 on cells twice as tall as wide, filling the height.
    const pc::CellPlace place = PictureBounds(still);
    EXPECT_EQ(place, pc::PlaceInCells(kCols, kRows, 0, 0));

    const std::string recording = ReadFile(dir.File("run.keys"));
    ASSERT_NE(recording.find("E0 48"), std::string::npos) << recording;
    ASSERT_NE(recording.find("E0 4B"), std::string::npos) << recording;
    ASSERT_NE(recording.find("E0 CB"), std::string::npos) << recording;
    const ProcessResult replay = RunProgram(
        {kMazewalk}, Settings({{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", dir.File("run.keys")},
                  {"MAZEWALK_SCREENSHOT", dir.File("replay.png")}}),
        dir.path());
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(Agreement(still, place, dir.File("replay.png"), trueColour), 1.0);
    // The walk changed the view.
    EXPECT_LT(Agreement(first, place, dir.File("replay.png"), trueColour, true), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Colours, WalkInTmux, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "TrueColour" : "Colours256"; });

// A clip of a run in the terminal: its frames are screens of the headless
// replay of the run's recording, in order, ending on the replay's last
// screen (a screen shown for less than the clip's shortest frame gives its
// place to the next), and its delays follow real time: a pause of the
// process shows as a frame that long, which pacing by frame boundaries
// would not give.
TEST_F(MazewalkInTmux, MovieFramesAreTheReplayedScreensTimedByRealTime) {
    // The run's span starts before the pane does: the program may be running
    // before tmux's new-session returns.
    const auto started = Clock::now();
    Start("COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols "
          "MAZEWALK_RECORD=run.keys MAZEWALK_MOVIE=clip.gif");
    ASSERT_TRUE(WaitForPicture(20)) << Capture(false);
    for (int i = 0; i < 15; ++i) {
        Keys("Up");
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    const pid_t pid = static_cast<pid_t>(std::atol(ReadFile(dir.File("pid")).c_str()));
    ASSERT_GT(pid, 0);
    constexpr int kPauseCs = 200;
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseCs * 10));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    Keys("Left");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keys("Escape");
    ASSERT_TRUE(WaitForExit(20)) << Capture(false);
    const auto wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    ASSERT_NE(Capture(false).find("EXIT=0"), std::string::npos) << Capture(false);

    const ProcessResult replay = RunProgram(
        {kMazewalk}, Settings({{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", dir.File("run.keys")},
                  {"MAZEWALK_MOVIE", dir.File("replay.gif")}}),
        dir.path());
    ASSERT_EQ(replay.status, 0) << replay.err;
    GifMovie shown, replayed;
    std::string why;
    ASSERT_TRUE(ReadGif(dir.File("clip.gif"), &shown, &why)) << why;
    ASSERT_TRUE(ReadGif(dir.File("replay.gif"), &replayed, &why)) << why;
    ASSERT_GT(shown.frames.size(), 3u);
    size_t next = 0;
    for (size_t i = 0; i < shown.frames.size(); ++i) {
        while (next < replayed.frames.size() &&
               (replayed.frames[next].indices != shown.frames[i].indices ||
                replayed.frames[next].rgb != shown.frames[i].rgb))
            ++next;
        ASSERT_LT(next, replayed.frames.size()) << "frame " << i << " is no later screen of the replay";
        ++next;
    }
    EXPECT_EQ(shown.frames.back().rgb, replayed.frames.back().rgb);

    // The pause is one frame at least that long; the whole clip is no longer
    // than the run (its times rounded to centiseconds, and its last screen
    // given its shortest frame at the end), and longer than its boundaries
    // paced would make it.
    int longest = 0;
    for (const GifFrame& f : shown.frames) longest = std::max(longest, f.delay);
    EXPECT_GE(longest, kPauseCs - 5);
    EXPECT_LE(shown.Duration(), static_cast<int>((wallMs + 9) / 10) + pc::kMinFrameCentiseconds);
    EXPECT_GE(shown.Duration(), replayed.Duration() + kPauseCs / 2);
}

class SignalInTmux : public MazewalkInTmux, public ::testing::WithParamInterface<int> {};

TEST_P(SignalInTmux, RestoresTheTerminalAndCompletesTheRecording) {
    // 0: Ctrl+C typed, which the terminal turns into SIGINT.
    const int signal = GetParam() == 0 ? SIGINT : GetParam();
    Start("COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols MAZEWALK_RECORD=run.keys");
    ASSERT_TRUE(WaitForPicture(20)) << Capture(false);
    for (int i = 0; i < 10; ++i) {
        Keys("Up");
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    // A size change: the picture is laid out again, 4:3 in the new size.
    ASSERT_EQ(Tmux("resize-window -t walk -x 100 -y 60").status, 0);
    pc::CellPlace place;
    for (int i = 0; i < 50 && !(place == pc::PlaceInCells(100, 60, 0, 0)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        place = PictureBounds(capture::Parse(Capture(true), 100, 60));
    }
    EXPECT_EQ(place, pc::PlaceInCells(100, 60, 0, 0));

    const pid_t pid = static_cast<pid_t>(std::atol(ReadFile(dir.File("pid")).c_str()));
    ASSERT_GT(pid, 0);
    if (GetParam() == 0)
        Keys("C-c");
    else
        ASSERT_EQ(::kill(pid, signal), 0);
    ASSERT_TRUE(WaitForExit(20)) << Capture(false);
    EXPECT_EQ(Display("#{alternate_on}"), "0");
    EXPECT_EQ(Display("#{cursor_flag}"), "1");
    const std::string text = Capture(false);
    EXPECT_NE(text.find("EXIT=" + std::to_string(128 + signal)), std::string::npos) << text;

    // The recording is all there: it replays, Up included.
    const std::string recording = ReadFile(dir.File("run.keys"));
    EXPECT_NE(recording.find("E0 48"), std::string::npos) << recording;
    const ProcessResult replay = RunProgram(
        {kMazewalk}, Settings({{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", dir.File("run.keys")}}),
        dir.path());
    EXPECT_EQ(replay.status, 0) << replay.err;
}

INSTANTIATE_TEST_SUITE_P(Ending, SignalInTmux, ::testing::Values(SIGTERM, SIGINT, SIGHUP, 0),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == SIGTERM ? "Sigterm"
                                    : p.param == SIGINT ? "Sigint"
                                    : p.param == SIGHUP ? "Sighup"
                                                        : "CtrlC";
                         });

// A loader that gives up does so before the first frame: the terminal was
// never taken, and the program's report stays on the screen.
TEST_F(MazewalkInTmux, StartUpFailureLeavesItsReportOnTheNormalScreen) {
    std::filesystem::remove(dir.File("world.map"));
    Start("COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols");
    ASSERT_TRUE(WaitForExit(20)) << Capture(false);
    EXPECT_EQ(Display("#{alternate_on}"), "0");
    EXPECT_EQ(Display("#{cursor_flag}"), "1");
    const std::string text = Capture(false);
    EXPECT_NE(text.find("Assertion failed: f!=NULL, file INIT"), std::string::npos) << text;
    EXPECT_NE(text.find("EXIT=3"), std::string::npos) << text;
}

// A program that fails while the terminal is taken: what it printed
// meanwhile, its assertion report included, shows on the normal screen
// after the terminal was restored.
TEST_F(MazewalkInTmux, AssertionWhileTakenRestoresTheTerminalAndShowsWhatWasPrinted) {
    Start("COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols",
          Quote(PLATFORM_PROBE) + " mode13 pattern frames:3 say:printed-in-graphics-mode frames:30 assert");
    ASSERT_TRUE(WaitForExit(20)) << Capture(false);
    EXPECT_EQ(Display("#{alternate_on}"), "0");
    EXPECT_EQ(Display("#{cursor_flag}"), "1");
    const std::string text = Capture(false);
    const size_t said = text.find("printed-in-graphics-mode");
    const size_t report = text.find("Assertion failed: buf1!=NULL, file COPYBENCH, line 32");
    EXPECT_NE(said, std::string::npos) << text;
    EXPECT_NE(report, std::string::npos) << text;
    EXPECT_LT(said, report) << text;
    EXPECT_NE(text.find("Abnormal program termination"), std::string::npos) << text;
    EXPECT_NE(text.find("EXIT=3"), std::string::npos) << text;
}

// patterngen's rows appear as they are drawn, and its message follows on
// the normal screen.
TEST_F(MazewalkInTmux, PatterngenRowsAppearAsDrawn) {
    Start("COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols", Quote(kPatterngen));
    const pc::CellPlace place = pc::PlaceInCells(kCols, kRows, 0, 0);
    auto lit = [&](const capture::Screen& s, int row) {
        for (int x = 0; x < place.cols; ++x) {
            const capture::Cell& c = s.At(place.x + x, place.y + row);
            if ((c.ch != 0x2588 && capture::Rgb(c.bg, true) != 0) ||
                (c.ch != ' ' && capture::Rgb(c.fg, false) != 0))
                return true;
        }
        return false;
    };
    bool partial = false;
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (!partial && Clock::now() < until && Capture(false).find("EXIT=") == std::string::npos) {
        const capture::Screen s = capture::Parse(Capture(true), kCols, kRows);
        partial = Display("#{alternate_on}") == "1" && lit(s, 0) && !lit(s, place.rows - 1);
        if (!partial) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(partial) << "no capture showed the top rows drawn and the bottom ones not yet";
    ASSERT_TRUE(WaitForExit(60)) << Capture(false);
    EXPECT_EQ(Display("#{alternate_on}"), "0");
    EXPECT_EQ(Display("#{cursor_flag}"), "1");
    const std::string text = Capture(false);
    EXPECT_NE(text.find("Output in 'eggcartn.pcx'."), std::string::npos) << text;
    EXPECT_NE(text.find("EXIT=0"), std::string::npos) << text;
    EXPECT_GT(ReadFile(dir.File("eggcartn.pcx")).size(), 128u);
}

} // namespace
