// Clips of the screen, the GIF encoder in-process: the rectangle each
// frame stores, merged repeats, colour tables, delays that keep time (by
// the run's clock), screens outside the clip left out.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/capture/clip_pace.h"
#include "platform/media/gif_clip.h"
#include "tests/movie_support.h"
#include "tests/stepped_clock.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using movie_test::Others;
using movie_test::Read;
using test_support::Bytes;
using test_support::GifFrame;
using test_support::GifMovie;
using test_support::ProcessResult;
using test_support::ScratchDir;

// ---- the encoder in-process ------------------------------------------------

struct Screen {
    int width, height, colours;
    Bytes pixels;
    uint8_t palette[256][3] = {};

    Screen(int w, int h, int n) : width(w), height(h), colours(n), pixels(static_cast<size_t>(w) * h, 0) {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) palette[i][k] = static_cast<uint8_t>((i * (k + 3) * 37 + k) & 0xFF);
    }
    uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    pc::ScreenView View() const {
        return {0x13, width, height, pixels.data(), palette, colours};
    }
};

// The decoded picture after a frame is the screen: indices and colours.
void ExpectShows(const GifMovie& movie, size_t frame, const Screen& screen) {
    ASSERT_LT(frame, movie.frames.size());
    const GifFrame& f = movie.frames[frame];
    ASSERT_EQ(f.indices.size(), screen.pixels.size());
    EXPECT_TRUE(f.indices == screen.pixels) << "frame " << frame << ": indices";
    Bytes rgb;
    for (uint8_t v : screen.pixels) rgb.insert(rgb.end(), screen.palette[v], screen.palette[v] + 3);
    EXPECT_TRUE(f.rgb == rgb) << "frame " << frame << ": colours";
}

struct Expected {
    int left, top, width, height, delay;
    bool localColours;
};

void ExpectFrames(const GifMovie& movie, const std::vector<Expected>& expected) {
    ASSERT_EQ(movie.frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const GifFrame& f = movie.frames[i];
        const Expected& e = expected[i];
        EXPECT_EQ((std::vector<int>{f.left, f.top, f.width, f.height, f.delay}),
                  (std::vector<int>{e.left, e.top, e.width, e.height, e.delay}))
            << "frame " << i << ": rectangle and delay";
        EXPECT_EQ(f.colours > 0, e.localColours) << "frame " << i << ": local colour table";
        EXPECT_EQ(f.disposal, 1) << "frame " << i;   // left in place
        EXPECT_EQ(f.transparent, -1) << "frame " << i;
    }
}

constexpr int64_t kMs = 1'000'000;

TEST(GifClip, StoresTheChangedRectangleMergesRepeatsAndKeepsColours) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.File("clip.gif");
    Screen s(40, 24, 256);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) s.At(x, y) = static_cast<uint8_t>(x * 5 + y * 11);
    std::vector<Screen> shown;   // the screen each frame of the clip should show
    {
        pc::GifClip clip(path, "clip");
        clip.Frame(s.View(), 1000 * kMs);          // the clip starts here: 0 cs
        shown.push_back(s);
        clip.Frame(s.View(), 1030 * kMs);          // the same: merged
        s.At(5, 3) = 1;
        s.At(9, 6) = 2;
        clip.Frame(s.View(), 1064 * kMs);          // 6 cs: two pixels changed
        shown.push_back(s);
        s.palette[7][1] ^= 0x40;                   // a colour changes, no index
        const uint8_t recoloured = s.At(30, 20) = 7;
        s.At(2, 1) = recoloured;
        clip.Frame(s.View(), 1091 * kMs);          // 9 cs
        Screen brief = s;
        brief.At(39, 23) = 99;
        clip.Frame(brief.View(), 1100 * kMs);      // 10 cs: the screen of 9 cs shown too
        s.At(20, 10) = 55;                         // briefly, replaced by this one, and
        clip.Frame(s.View(), 1104 * kMs);          // that one by this, from 9 cs
        shown.push_back(s);
        const uint8_t first[3] = {s.palette[7][0], static_cast<uint8_t>(s.palette[7][1] ^ 0x40),
                                  s.palette[7][2]};
        std::memcpy(s.palette[7], first, 3);       // the first colours again
        clip.Frame(s.View(), 1200 * kMs);          // 20 cs
        shown.push_back(s);
        EXPECT_EQ(clip.Finish(1254 * kMs), pc::GifClip::End::kWritten);   // 25 cs
        EXPECT_EQ(clip.FramesWritten(), 4u);
        EXPECT_EQ(clip.BytesWritten(), fs::file_size(path));
    }
    EXPECT_EQ(Others(dir.path(), {"clip.gif"}), std::vector<std::string>{});
    const GifMovie movie = Read(path);
    EXPECT_EQ(movie.version, "GIF89a");
    EXPECT_TRUE(movie.loops);
    EXPECT_EQ(movie.width, 40);
    EXPECT_EQ(movie.height, 24);
    EXPECT_EQ(movie.colours, 256);
    ExpectFrames(movie, {{0, 0, 40, 24, 6, false},
                         {5, 3, 5, 4, 3, false},
                         // colour 7 recoloured: its pixels, old and new, and (20, 10)
                         {2, 1, 34, 23, 11, true},
                         {2, 1, 34, 23, 5, false}});
    for (size_t i = 0; i < shown.size(); ++i) ExpectShows(movie, i, shown[i]);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "a clip has a new file's permissions";
}

TEST(GifClip, SixteenColourScreenKeepsItsTable) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    Screen s(640, 480, 16);
    pc::GifClip clip(dir.File("hi.gif"), "clip");
    std::vector<Screen> shown;
    for (int row = 0; row < 3; ++row) {
        for (int x = 0; x < 640; ++x) s.At(x, 100 + row) = static_cast<uint8_t>((x / 7 + row) & 15);
        clip.Frame(s.View(), row * 50 * kMs);
        shown.push_back(s);
    }
    ASSERT_EQ(clip.Finish(150 * kMs), pc::GifClip::End::kWritten);
    const GifMovie movie = Read(dir.File("hi.gif"));
    EXPECT_EQ(movie.colours, 16);
    ExpectFrames(movie, {{0, 0, 640, 480, 5, false}, {0, 101, 640, 1, 5, false}, {0, 102, 640, 1, 5, false}});
    for (size_t i = 0; i < shown.size(); ++i) ExpectShows(movie, i, shown[i]);
}

TEST(GifClip, ScreensOutsideTheClipAreLeftOut) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    {   // no graphics screen at all: no file
        pc::GifClip clip(dir.File("none.gif"), "clip");
        clip.Frame({0x03, 0, 0, nullptr, nullptr, 256}, 0);
        EXPECT_EQ(clip.Finish(100 * kMs), pc::GifClip::End::kEmpty);
    }
    EXPECT_EQ(Others(dir.path(), {}), std::vector<std::string>{});
    // Text mode and another size between two screens: the first is shown on.
    const std::string path = dir.File("clip.gif");
    Screen a(32, 20, 256), other(64, 40, 256);
    Screen b = a;
    b.At(3, 4) = 9;
    const ProcessResult run = test_support::RunInChild([&] {
        pc::GifClip clip(path, "clip");
        clip.Frame(a.View(), 0);
        clip.Frame({0x03, 0, 0, nullptr, nullptr, 256}, 30 * kMs);
        clip.Frame(other.View(), 60 * kMs);
        clip.Frame(other.View(), 70 * kMs);
        clip.Frame(b.View(), 100 * kMs);
        std::exit(clip.Finish(130 * kMs) == pc::GifClip::End::kWritten ? 0 : 1);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "clip: the screen is now 64x40; the clip keeps to its 32x20 frames\n");
    const GifMovie movie = Read(path);
    ExpectFrames(movie, {{0, 0, 32, 20, 10, false}, {3, 4, 1, 1, 3, false}});
    ExpectShows(movie, 1, b);
}

// Times of boundaries with no display: 1/fps apart, kbhit polls at the
// window's pace.  The GIF's centiseconds are rounded from the start of the
// clip, never per frame, so the clip's length is the run's.
TEST(GifClip, DelaysCarryTheRoundingFromFrameToFrame) {
    struct Case {
        int fps;
        bool polls;
        int boundaries;
        std::vector<int> delays;   // {} : only checked for the total and the minimum
    };
    const Case cases[] = {
        {35, false, 10, {3, 3, 3, 2, 3, 3, 3, 3, 3, 3}},
        {0, false, 10, {3, 3, 3, 2, 3, 3, 3, 3, 3, 3}},   // unpaced: timed as 35
        {50, false, 4, {2, 2, 2, 2}},
        {60, false, 30, {}},                          // 1.67 cs: some screens replaced
        {35, true, 480, {}},                          // 480 polls in three seconds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fps " + std::to_string(c.fps) + (c.polls ? " polls" : ""));
        ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        const pc::ClipPace pace(false, c.fps, c.polls);
        Screen s(8, 8, 256);
        {
            pc::GifClip clip(dir.File("t.gif"), "clip");
            for (int b = 0; b < c.boundaries; ++b) {
                s.At(b % 8, b / 8 % 8) = static_cast<uint8_t>(b + 1);
                clip.Frame(s.View(), pace.At(static_cast<uint32_t>(b)));
            }
            ASSERT_EQ(clip.Finish(pace.At(static_cast<uint32_t>(c.boundaries))), pc::GifClip::End::kWritten);
        }
        const double seconds = c.polls ? 3.0 * c.boundaries / 480 : c.boundaries / double(c.fps ? c.fps : 35);
        const GifMovie movie = Read(dir.File("t.gif"));
        EXPECT_EQ(movie.Duration(), std::lround(seconds * 100));
        std::vector<int> delays;
        for (const GifFrame& f : movie.frames) {
            delays.push_back(f.delay);
            EXPECT_GE(f.delay, pc::kMinFrameCentiseconds);
        }
        if (!c.delays.empty()) {
            EXPECT_EQ(delays, c.delays);
        }
        ExpectShows(movie, movie.frames.size() - 1, s);
    }
}

// A display's clip is timed by the run's clock, not by its boundaries: a
// pause of the program is one frame that long.  (The clock is the test's,
// stepped.)
TEST(GifClip, ADisplaysClipIsTimedByTheRunsClock) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    test_support::SteppedClock clock;
    const pc::ClipPace pace(true, 35, false, &clock);
    EXPECT_TRUE(pace.RealTime());
    const std::chrono::milliseconds steps[] = {std::chrono::milliseconds(30), std::chrono::milliseconds(2000),
                                               std::chrono::milliseconds(40), std::chrono::milliseconds(30)};
    Screen s(8, 8, 256);
    {
        pc::GifClip clip(dir.File("t.gif"), "clip");
        for (uint32_t b = 0; b < 4; ++b) {
            s.At(static_cast<int>(b), 0) = static_cast<uint8_t>(b + 1);
            clip.Frame(s.View(), pace.At(b * 1000));   // the boundary's number plays no part
            clock.Advance(steps[b]);
        }
        ASSERT_EQ(clip.Finish(pace.At(4000)), pc::GifClip::End::kWritten);
    }
    const GifMovie movie = Read(dir.File("t.gif"));
    std::vector<int> delays;
    for (const GifFrame& f : movie.frames) delays.push_back(f.delay);
    EXPECT_EQ(delays, (std::vector<int>{3, 200, 4, 3}));
    ExpectShows(movie, 3, s);
}

// The last screen needs its 2 cs too: it comes earlier when the frame before
// can spare the time, and only otherwise does the clip end late.
TEST(GifClip, TheLastScreenComesEarlierRatherThanTheClipEndsLate) {
    struct Case {
        int second, end;            // milliseconds
        std::vector<int> delays;
    };
    const Case cases[] = {
        {50, 61, {4, 2}},
        {50, 74, {5, 2}},
        {20, 31, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.second) + " " + std::to_string(c.end));
        ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        Screen s(8, 8, 256);
        pc::GifClip clip(dir.File("t.gif"), "clip");
        clip.Frame(s.View(), 0);
        s.At(1, 1) = 1;
        clip.Frame(s.View(), c.second * kMs);
        ASSERT_EQ(clip.Finish(c.end * kMs), pc::GifClip::End::kWritten);
        const GifMovie movie = Read(dir.File("t.gif"));
        std::vector<int> delays;
        for (const GifFrame& f : movie.frames) delays.push_back(f.delay);
        EXPECT_EQ(delays, c.delays);
        ExpectShows(movie, 1, s);
    }
}

} // namespace
