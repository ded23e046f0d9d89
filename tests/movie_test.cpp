// Clips of the screen (MAZEWALK_MOVIE): the GIF encoder in-process (the
// rectangle each frame stores, merged repeats, colour tables, delays that
// keep time), and whole runs: a walk through the default maze whose frames,
// decoded by giflib and by Pillow, are the screenshots of the same key
// script cut at those frames; patterngen's rows appearing; the README's
// clip made again; a clip that cannot be written; a run ended by a signal.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/capture/clip_pace.h"
#include "platform/media/gif_clip.h"
#include "tests/stepped_clock.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::GifFrame;
using test_support::GifMovie;
using test_support::IndexedPng;
using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::ScratchDir;
using test_support::WriteFile;

GifMovie Read(const std::string& path) {
    GifMovie movie;
    std::string error;
    EXPECT_TRUE(test_support::ReadGif(path, &movie, &error)) << error;
    return movie;
}

// Files in the folder other than `keep` (temporary files left behind).
std::vector<std::string> Others(const std::string& folder, const std::vector<std::string>& keep) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) others.push_back(name);
    }
    return others;
}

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

// ---- whole runs ---------------------------------------------------------------

const std::string kMazewalk = std::string(MAZEWALK_BIN_DIR) + "/mazewalk";
const std::string kPatterngen = std::string(MAZEWALK_BIN_DIR) + "/patterngen";

IndexedPng Png(const std::string& path) {
    IndexedPng png;
    std::string error;
    EXPECT_TRUE(test_support::ReadIndexedPng(path, &png, &error)) << error;
    return png;
}

Bytes Rgb(const IndexedPng& png) {
    Bytes rgb;
    for (uint8_t v : png.pixels) {
        const auto& c = png.palette.at(v);
        rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    }
    return rgb;
}

// A binary PPM (P6, 255) as RGB bytes; empty when it is not one.
Bytes ReadPpm(const std::string& path, int width, int height) {
    const std::string text = ReadFile(path);
    std::istringstream in(text);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (magic != "P6" || w != width || h != height || max != 255) return {};
    const size_t at = static_cast<size_t>(in.tellg());
    return Bytes(text.begin() + static_cast<std::ptrdiff_t>(at), text.end());
}

struct PillowView {
    int frames = -1;
    std::string size;
    std::vector<int> delays;
};

// Decodes the clip with Pillow, writing frames `wanted` into `out`.
PillowView Pillow(const std::string& gif, const std::string& out, const std::vector<int>& wanted) {
    std::string command = "'" PYTHON3 "' '" GIF_FRAMES "' '" + gif + "' '" + out + "'";
    for (int n : wanted) command += " " + std::to_string(n);
    const ProcessResult run = test_support::Shell(command);
    EXPECT_EQ(run.status, 0) << command << "\n" << run.err
                             << "(Pillow comes with python3-pil, which scripts/bootstrap.sh installs)";
    PillowView view;
    std::istringstream lines(run.out);
    std::string word;
    while (lines >> word) {
        if (word == "frames") lines >> view.frames;
        else if (word == "size") lines >> view.size;
        else if (word == "delays") {
            int d;
            while (lines >> d) view.delays.push_back(d);
        }
    }
    return view;
}

int FramesReported(const std::string& out) {
    std::smatch m;
    static const std::regex frames("Frames: (\\d+)\n");
    return std::regex_search(out, m, frames) ? std::stoi(m[1].str()) : -1;
}

int TicksReported(const std::string& out) {
    std::smatch m;
    static const std::regex ticks(" Ticks: (\\d+)\n");
    return std::regex_search(out, m, ticks) ? std::stoi(m[1].str()) : -1;
}

// A walk from the start of the default maze: forward, a turn, a change of
// scale, the face's change (the script drives the clock, so that the face
// never depends on how fast the run goes), a pause, another turn.  Frame
// N's bytes decide the pass that draws frame N + 1.
const std::vector<std::string> kWalk = {
    "0 ticks 0\n", "0 48\n", "12 C8 4D\n", "20 CD 48\n", "25 ticks 37\n", "30 C8 4E\n",
    "33 CE\n", "40 4B\n", "46 CB\n", "55 50\n", "60 D0\n",
};

// The screen after the pass that follows boundary K is the screen at
// boundary K + 2: with the script cut after frame K, Esc comes at boundary
// K + 1 and the run ends after that pass, so its screenshot is the clip's
// frame at time (K + 2) / 35 s.
TEST(MovieRun, MazewalkFramesAreTheScreenshotsOfTheScriptCutThere) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    auto run = [&](const std::string& keys, const std::string& shot, const std::string& movie) {
        WriteFile(dir.File("keys.txt"), keys);
        test_support::Env env;
        env.set = {{"MAZEWALK_VIDEO", "headless"},
                   {"MAZEWALK_KEYS", dir.File("keys.txt")},
                   {"MAZEWALK_SCREENSHOT", dir.File(shot)}};
        if (!movie.empty()) env.set.emplace_back("MAZEWALK_MOVIE", dir.File(movie));
        return test_support::RunProgram({kMazewalk}, env, MAZEWALK_DATA_DIR);
    };
    std::string walk;
    for (const std::string& line : kWalk) walk += line;
    const ProcessResult whole = run(walk, "whole.png", "walk.gif");
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    ASSERT_EQ(TicksReported(whole.out), 37);
    const int frames = FramesReported(whole.out);
    ASSERT_EQ(frames, 61);

    const GifMovie movie = Read(dir.File("walk.gif"));
    ASSERT_FALSE(movie.frames.empty());
    EXPECT_EQ(movie.width, 320);
    EXPECT_EQ(movie.height, 200);
    // Boundaries 0 to 61, then the last screen, each 1/35 s.
    EXPECT_EQ(movie.Duration(), std::lround((frames + 2) * 100.0 / 35));
    EXPECT_LT(movie.frames.size(), static_cast<size_t>(frames + 2)) << "the pause was not merged";
    for (const GifFrame& f : movie.frames) {
        // After the first, frames store the view or the face, not the backdrop.
        if (&f == &movie.frames.front()) continue;
        EXPECT_GE(f.left, 20);
        EXPECT_GE(f.top, 40);
        EXPECT_LE(f.left + f.width, 316);
        EXPECT_LE(f.top + f.height, 178);
    }

    struct Cut {
        int frame;
        std::string keys;
    };
    std::vector<Cut> cuts;
    std::string keys;
    for (const std::string& line : kWalk) {
        keys += line;
        const int k = std::stoi(line);
        if (k == 12 || k == 20 || k == 33 || k == 46) cuts.push_back({k, keys});
    }
    std::vector<int> compared;   // GIF frames, for Pillow
    std::vector<std::string> shots;
    for (const Cut& cut : cuts) {
        SCOPED_TRACE("cut after frame " + std::to_string(cut.frame));
        const std::string shot = "cut" + std::to_string(cut.frame) + ".png";
        const ProcessResult part = run(cut.keys, shot, "");
        ASSERT_EQ(part.status, 0) << part.err;
        ASSERT_EQ(TicksReported(part.out), cut.frame > 25 ? 37 : 0);
        ASSERT_EQ(FramesReported(part.out), cut.frame + 1);
        const int at = static_cast<int>(std::lround((cut.frame + 2) * 100.0 / 35));
        const int n = movie.FrameAt(at);
        ASSERT_GE(n, 0);
        const IndexedPng png = Png(dir.File(shot));
        EXPECT_TRUE(movie.frames[n].indices == png.pixels) << "GIF frame " << n << " at " << at << " cs";
        EXPECT_TRUE(movie.frames[n].rgb == Rgb(png)) << "GIF frame " << n;
        compared.push_back(n);
        shots.push_back(shot);
    }
    const IndexedPng last = Png(dir.File("whole.png"));
    EXPECT_TRUE(movie.frames.back().indices == last.pixels) << "the last frame";
    EXPECT_TRUE(movie.frames.back().rgb == Rgb(last)) << "the last frame";
    compared.push_back(static_cast<int>(movie.frames.size()) - 1);
    shots.push_back("whole.png");

    const PillowView pillow = Pillow(dir.File("walk.gif"), dir.path(), compared);
    EXPECT_EQ(pillow.frames, static_cast<int>(movie.frames.size()));
    EXPECT_EQ(pillow.size, "320x200");
    std::vector<int> delays;
    for (const GifFrame& f : movie.frames) delays.push_back(f.delay);
    EXPECT_EQ(pillow.delays, delays);
    for (size_t i = 0; i < compared.size(); ++i) {
        const Bytes rgb = ReadPpm(dir.File("frame_" + std::to_string(compared[i]) + ".ppm"), 320, 200);
        EXPECT_TRUE(rgb == Rgb(Png(dir.File(shots[i])))) << "Pillow's frame " << compared[i] << " and " << shots[i];
    }
}

// patterngen's 480 kbhit polls, one row drawn after each, come 1/160 s
// apart: frames of at least 2 cs gather three or four rows each, and each
// stores the rows (or the parts of them that are not black) drawn since the
// frame before.
TEST(MovieRun, PatterngenRowsAppearInOrder) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    test_support::Env env;
    env.set = {{"MAZEWALK_VIDEO", "headless"},
               {"MAZEWALK_SCREENSHOT", dir.File("shot.png")},
               {"MAZEWALK_MOVIE", dir.File("rows.gif")}};
    const ProcessResult run = test_support::RunProgram({kPatterngen, "5"}, env, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const IndexedPng shot = Png(dir.File("shot.png"));
    const GifMovie movie = Read(dir.File("rows.gif"));
    EXPECT_EQ(movie.width, 640);
    EXPECT_EQ(movie.height, 480);
    EXPECT_EQ(movie.colours, 16);
    // 481 screens of 1/160 s end at 301 cs; the last one starts at 300 cs
    // and still gets its 2 cs, as the frames before have none to spare.
    EXPECT_EQ(movie.Duration(), 302);
    EXPECT_GE(movie.frames.size(), 100u);
    EXPECT_LE(movie.frames.size(), 160u);
    int rows = 0;
    for (const GifFrame& f : movie.frames) {
        SCOPED_TRACE("frame " + std::to_string(&f - movie.frames.data()));
        EXPECT_GE(f.delay, 2);
        if (f.width == 640 && f.height == 480) continue;   // the first, all black
        EXPECT_GE(f.top, rows);
        rows = f.top + f.height;
        // Rows 0 to `rows` are drawn as at the end, the rest still black.
        const size_t drawn = static_cast<size_t>(rows) * 640;
        EXPECT_TRUE(std::equal(f.indices.begin(), f.indices.begin() + drawn, shot.pixels.begin()));
        EXPECT_TRUE(std::all_of(f.indices.begin() + drawn, f.indices.end(), [](uint8_t v) { return v == 0; }));
    }
    EXPECT_EQ(rows, 480);
    EXPECT_TRUE(movie.frames.back().rgb == Rgb(shot));
}

// A clip that cannot be written (the file size limit here) is reported once,
// the run goes on to its end, which says with status 4 that an output was
// not written, and whatever stood at the path before is left as it was.
TEST(MovieRun, AWriteFailureIsReportedOnceAndTheRunGoesOn) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    WriteFile(dir.File("clip.gif"), "old");
    const std::string command =
        "ulimit -f 8; trap '' XFSZ; MAZEWALK_VIDEO=headless MAZEWALK_MOVIE=clip.gif exec '" PLATFORM_PROBE "'"
        " mode13 dac pattern frames:2 mode13 frames:2 pattern frames:2 text mode13 pattern say:ran";
    const ProcessResult run = test_support::Shell(command, dir.path());
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.out, "ran\n");
    EXPECT_EQ(run.err, "platform_probe: MAZEWALK_MOVIE=clip.gif: cannot write the file: File too large\n");
    EXPECT_EQ(ReadFile(dir.File("clip.gif")), "old");
    EXPECT_EQ(Others(dir.path(), {"clip.gif"}), std::vector<std::string>{});
}

// The README's clip is what its script makes from the key script beside it.
// When the data set or the drawing changes, scripts/walk_gif.sh makes it anew.
TEST(MovieRun, TheReadmeClipIsMadeAgainByteForByte) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string build = fs::path(MAZEWALK_BIN_DIR).parent_path().string();
    const ProcessResult run = test_support::Shell("'" MAZEWALK_SOURCE_DIR "/scripts/walk_gif.sh' '" +
                                                  build + "' '" + dir.File("walk.gif") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string made = ReadFile(dir.File("walk.gif"));
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(made == ReadFile(std::string(MAZEWALK_SOURCE_DIR) + "/docs/walk.gif"))
        << "docs/walk.gif is not what scripts/walk_gif.sh makes now: run it to make the clip again";
    EXPECT_LE(made.size(), 400u * 1024) << "the README's clip has grown";
    EXPECT_TRUE(ReadFile(dir.File("walk.png")) == ReadFile(std::string(MAZEWALK_SOURCE_DIR) + "/docs/walk.png"))
        << "docs/walk.png, the screen at the end of the walk, is not what scripts/walk_gif.sh makes now";
}

// A run ended by SIGINT, SIGTERM or SIGHUP ends as the machine's shut-down
// ends it: the clip complete, its last frame the screen as it stood.
TEST(MovieRun, ARunEndedByASignalCompletesItsClip) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        WriteFile(dir.File("clip.gif"), "old");
        test_support::Env env;
        env.set = {{"MAZEWALK_VIDEO", "headless"},
                   {"MAZEWALK_MOVIE", dir.File("clip.gif")},
                   {"MAZEWALK_SCREENSHOT", dir.File("shot.png")}};
        test_support::Child run({PLATFORM_PROBE, "mode13", "dac", "pattern", "slowmoving:20000"}, env,
                                dir.path());
        ASSERT_TRUE(run.started());
        // Under way: frames go to a temporary file beside the clip.
        bool underWay = false;
        for (int i = 0; i < 3000 && run.Running() && !underWay; ++i) {
            for (const std::string& name : Others(dir.path(), {"clip.gif"}))
                if (name.rfind("clip.gif.", 0) == 0 && fs::file_size(dir.File(name)) > 10000) underWay = true;
            if (!underWay) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(underWay) << run.Err();
        EXPECT_EQ(ReadFile(dir.File("clip.gif")), "old");
        ASSERT_EQ(::kill(run.pid(), signal), 0);
        EXPECT_EQ(run.Wait(30), 128 + signal) << run.Err();
        EXPECT_EQ(run.Err(), "");
        EXPECT_EQ(Others(dir.path(), {"clip.gif", "shot.png"}), std::vector<std::string>{});
        const GifMovie movie = Read(dir.File("clip.gif"));
        ASSERT_GE(movie.frames.size(), 2u);
        const IndexedPng shot = Png(dir.File("shot.png"));
        EXPECT_TRUE(movie.frames.back().indices == shot.pixels);
        EXPECT_TRUE(movie.frames.back().rgb == Rgb(shot));
    }
}

TEST(MovieRun, AFolderOfTheClipsNameIsRefusedAtPowerOn) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directory(dir.File("walk.gif"));
    test_support::Env env;
    env.set = {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_MOVIE", dir.File("walk.gif")}};
    const ProcessResult run = test_support::RunProgram({PLATFORM_PROBE, "mode13", "say:ran"}, env, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "platform_probe: MAZEWALK_MOVIE=" + dir.File("walk.gif") + ": cannot create the file: Is a directory\n");
}

} // namespace
