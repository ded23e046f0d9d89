// Clips of the screen (MAZEWALK_MOVIE) from whole runs: a walk through the
// default maze whose frames, decoded by giflib and by Pillow, are the
// screenshots of the same key script cut at those frames; patterngen's rows
// appearing; the README's clip made again; a clip that cannot be written; a
// run ended by a signal; a folder in the clip's place.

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

#include "tests/movie_support.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using movie_test::Others;
using movie_test::Read;
using test_support::Bytes;
using test_support::GifFrame;
using test_support::GifMovie;
using test_support::IndexedPng;
using test_support::ProcessResult;
using test_support::ReadFile;
using test_support::ScratchDir;
using test_support::WriteFile;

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
