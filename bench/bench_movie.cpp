// What a clip (MAZEWALK_MOVIE) costs a run of the viewer: for each frame of
// a wander through the default maze with its own pictures, the frame itself
// (RenderView: 240 rays, the view drawn and copied, the face) and then its
// capture (GifClip::Frame with the screen: compared with the screen held
// back, which is then encoded as the rectangle that changed and written to
// a file), timed one after the other in the same loop.
//
// Counters:
//   frame_ns          time of the frame itself
//   capture_ns        time of its capture
//   capture_vs_frame  capture_ns / frame_ns: what the clip adds to each frame
//   bytes_per_frame   bytes of GIF written per frame
//   clip_1000_kb      size of a clip of 1000 such frames (the clips are
//                     completed, outside the timing, every 1000 frames)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "mazewalk/control.h"
#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/raycast.h"
#include "mazewalk/tables.h"
#include "mazewalk/vga.h"
#include "platform/capture/clip_pace.h"
#include "platform/media/gif_clip.h"
#include "platform/video.h"
#include "tests/viewer_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kClipFrames = 1000;

uint8_t palette[256][3];
std::string folder;

void SetUp() {
    static bool done = false;
    if (done) return;
    done = true;
    viewer_harness::StartOn(MAZEWALK_DATA_DIR, "bench_movie");
    for (int i = 0; i < 256; ++i) {
        const auto rgb = pc::DacRegister(i);
        for (int k = 0; k < 3; ++k) palette[i][k] = static_cast<uint8_t>((rgb[k] * 255 + 31) / 63);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_movie.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::exit(1);
    folder = pattern;
    playerX = 96;
    playerY = 96;
    playerAngle = 0;
    SetViewAngle(playerAngle);
}

// The wander: forward while the way is free, a quarter turn to the right
// (15 frames of 6 degrees) where it is not, and a look to the left now and
// then, so that frames walk, turn and stand in the open and near walls.
void NextPlace(uint32_t n) {
    static int turning = 0;
    static int direction = 1;
    if (turning == 0) {
        if (ProbeMove(playerX, playerY, playerAngle) == 0 && n % 97 != 0) {
            playerX = static_cast<WorldCoord>(playerX + (viewCos >> 12));
            playerY = static_cast<WorldCoord>(playerY + (viewSin >> 12));
            return;
        }
        turning = 15;
        direction = n % 97 == 0 ? -1 : 1;
    }
    --turning;
    playerAngle = static_cast<Angle>((playerAngle + direction * 24 + kAngles) % kAngles);
    SetViewAngle(playerAngle);
}

void BM_FrameAndItsCapture(benchmark::State& state) {
    SetUp();
    const pc::ClipPace pace(false, 35, false);
    const pc::ScreenView screen{pc::kMode13h, 320, 200, pc::VideoMemory(), palette, 256};
    const std::string path = folder + "/clip.gif";
    auto clip = std::make_unique<pc::GifClip>(path, "bench_movie");
    uint32_t n = 0;
    uint64_t bytesBefore = 0;   // of the clips completed
    uint64_t clips = 0;
    uint64_t clipBytes = 0;
    Clock::duration frame{}, capture{};
    for (auto _ : state) {
        NextPlace(n);
        const auto t0 = Clock::now();
        RenderView();
        const auto t1 = Clock::now();
        clip->Frame(screen, pace.At(n % kClipFrames));
        const auto t2 = Clock::now();
        frame += t1 - t0;
        capture += t2 - t1;
        if (++n % kClipFrames == 0) {
            state.PauseTiming();
            clip->Finish(pace.At(kClipFrames));
            bytesBefore += clip->BytesWritten();
            clipBytes += clip->BytesWritten();
            ++clips;
            clip = std::make_unique<pc::GifClip>(path, "bench_movie");
            std::remove(path.c_str());
            state.ResumeTiming();
        }
    }
    const double frames = static_cast<double>(state.iterations());
    const double frameNs = std::chrono::duration<double, std::nano>(frame).count() / frames;
    const double captureNs = std::chrono::duration<double, std::nano>(capture).count() / frames;
    state.counters["frame_ns"] = frameNs;
    state.counters["capture_ns"] = captureNs;
    state.counters["capture_vs_frame"] = captureNs / frameNs;
    state.counters["bytes_per_frame"] = static_cast<double>(bytesBefore + clip->BytesWritten()) / frames;
    if (clips > 0) state.counters["clip_1000_kb"] = static_cast<double>(clipBytes) / clips / 1024;
    clip.reset();
    std::remove(path.c_str());
}

// At least a few whole clips of 1000 frames.
BENCHMARK(BM_FrameAndItsCapture)->Iterations(5 * kClipFrames);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!folder.empty()) rmdir(folder.c_str());
    return 0;
}
