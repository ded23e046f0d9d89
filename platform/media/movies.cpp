// The clips of one run (movie.h): when its boundaries fall, the clip that
// MAZEWALK_MOVIE asks for and the numbered ones the display's capture key
// starts and stops.  The clips themselves are written by gif_clip.cpp.

#include "platform/media/movie.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/media/gif_api.h"
#include "platform/run/outfile.h"
#include "platform/run/picture_folder.h"
#include "platform/run/printable.h"

namespace pc {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int kDefaultClipFps = 35;
// A window shows a keyboard-poll program's 480 polls in three seconds.
constexpr int64_t kPollsPaced = 480;
constexpr int64_t kPollSeconds = 3;

// The steady clock does not jump when the system time is set, so a running clip's times never go
// backwards. Its zero point is arbitrary, and only differences between readings mean anything.
int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// ---- pace ----------------------------------------------------------------

MoviePace::MoviePace(bool realTime, int fps, bool keyboardPoll) : realTime_(realTime) {
    // Keyboard polls take precedence over fps, which is then ignored: 3,000,000,000 / 480 puts
    // them 6,250,000 ns apart.
    if (keyboardPoll) {
        numerator_ = kPollSeconds * kNsPerSecond;
        denominator_ = kPollsPaced;
    } else {
        numerator_ = kNsPerSecond;
        denominator_ = fps > 0 ? fps : kDefaultClipFps;
    }
    // Rounded down, 28,571,428 ns at 35 fps. Stop uses it as the length of a clip's last frame; At
    // works from the fraction instead.
    interval_ = numerator_ / denominator_;
}

// In real time the boundary number is ignored and each call reads the clock anew. Otherwise the
// product is formed before the division, so rounding does not add up: at 35 fps boundary 35 falls
// at exactly 1,000,000,000 ns, where 35 rounded intervals would give 999,999,980.
int64_t MoviePace::At(uint32_t boundary) const {
    if (realTime_) return SteadyNs();
    return static_cast<int64_t>(boundary) * numerator_ / denominator_;
}

// ---- the path ------------------------------------------------------------

bool CheckMoviePath(const std::string& path, std::string* why) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : "";
    for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Five characters is the least that leaves something before the extension: "a.GIF" passes,
    // while ".gif" alone and a path ending in a slash do not.
    if (name.size() < 5 || tail != ".gif") {
        *why = "expected the path of a .gif file";
        return false;
    }
    // The folder must take a new file: one is made and removed there now,
    // so that a run does not go to its end for nothing.
    OutputFile probe;
    if (!probe.Open(path, why)) return false;
    probe.Abandon();
    return true;
}

// ---- the clips of a run --------------------------------------------------

struct Movies::State {
    // True between Start and Stop; outside that span Boundary and LeavingGraphics do nothing.
    bool started = false;
    MoviePace pace{false, kDefaultClipFps, false};
    std::string programName;
    std::unique_ptr<GifClip> asked;        // MAZEWALK_MOVIE
    std::string askedLabel;
    // Started by the capture key; like the display's stills, reported on
    // standard error when it cannot be written, without changing the status.
    std::unique_ptr<GifClip> keyed;
    std::string keyedPath;
    bool failed = false;                   // the asked clip was not written

    void StartKeyed();
    void EndKeyed(int64_t endNs);
};

// Every failure is reported and returns with keyed still null, so the run goes on without the clip
// and the next toggle tries again.
void Movies::State::StartKeyed() {
    const std::string prefix = programName.empty() ? "screen" : programName;
    const std::string folder = ScreenshotFolder();
    std::string why;
    if (!MakeFolders(folder, &why)) {
        std::fprintf(stderr, "%s: clip: %s\n", prefix.c_str(), Printable(why).c_str());
        return;
    }
    // There are three outcomes: an error number, an empty path when no number is free, or the path
    // that now belongs to this clip.
    const NumberedFile file = ClaimNumberedFile(folder, prefix, ".gif");
    if (file.error != 0) {
        std::fprintf(stderr, "%s: clip %s: %s\n", prefix.c_str(), Printable(file.path).c_str(),
                     std::strerror(file.error));
        return;
    }
    if (file.path.empty()) {
        std::fprintf(stderr, "%s: clip: %s/%s0001.gif to %s9999.gif all exist\n", prefix.c_str(),
                     Printable(folder).c_str(), prefix.c_str(), prefix.c_str());
        return;
    }
    keyedPath = file.path;
    keyed = std::make_unique<GifClip>(file.path, prefix + ": " + Printable(file.path));
    std::fprintf(stderr, "%s: recording a clip into %s\n", prefix.c_str(), Printable(file.path).c_str());
}

// Needs keyed to be set, and leaves it null. Unless the clip was written, the claimed name is
// removed, so no useless file stays in the folder.
void Movies::State::EndKeyed(int64_t endNs) {
    const std::string prefix = programName.empty() ? "screen" : programName;
    const GifClip::End end = keyed->Finish(endNs);
    if (end == GifClip::End::kWritten) {
        std::fprintf(stderr, "%s: clip saved as %s\n", prefix.c_str(), Printable(keyedPath).c_str());
    } else {
        ::unlink(keyedPath.c_str());
        // Only the empty case needs a message here, since GifClip has already reported a failed
        // write.
        if (end == GifClip::End::kEmpty)
            std::fprintf(stderr, "%s: clip %s: no graphics screen to save\n", prefix.c_str(),
                         Printable(keyedPath).c_str());
    }
    keyed.reset();
}

Movies::Movies() : state_(std::make_unique<State>()) {}
Movies::~Movies() = default;

void Movies::SetPace(const MoviePace& pace) { state_->pace = pace; }

bool Movies::Check(const std::string& path, std::string* error) const {
    if (path.empty()) return true;
    std::string why;
    // The path is tested first, so giflib's table is asked for only when the path is usable;
    // whichever test fails leaves its reason in why.
    if (!CheckMoviePath(path, &why) || LoadGifApi(&why) == nullptr) {
        *error = "MAZEWALK_MOVIE=" + Printable(path) + ": " + why;
        return false;
    }
    return true;
}

bool Movies::Start(const std::string& path, const std::string& programName, std::string* /*error*/) {
    State& s = *state_;
    s.programName = programName;
    s.started = true;
    // The run counts as started even without a path, because the capture key may still ask for a
    // clip.
    if (path.empty()) return true;
    s.askedLabel = "MAZEWALK_MOVIE=" + Printable(path);
    s.asked = std::make_unique<GifClip>(path, s.askedLabel);
    return true;
}

void Movies::Boundary(const ScreenView& screen, uint32_t boundary, bool toggle) {
    State& s = *state_;
    if (!s.started || (s.asked == nullptr && s.keyed == nullptr && !toggle)) return;
    // Read once, so that in real time both clips get the same time for this screen.
    const int64_t at = s.pace.At(boundary);
    if (s.asked != nullptr) s.asked->Frame(screen, at);
    if (toggle) {
        // A clip being ended stops at this boundary without taking its screen, while one just
        // started takes it below as its first frame.
        if (s.keyed != nullptr) {
            s.EndKeyed(at);
        } else {
            s.StartKeyed();
        }
    }
    if (s.keyed != nullptr) s.keyed->Frame(screen, at);
}

void Movies::LeavingGraphics(const ScreenView& screen, uint32_t nextBoundary) {
    State& s = *state_;
    if (!s.started || (s.asked == nullptr && s.keyed == nullptr)) return;
    // The picture was drawn after the last boundary, so it gets the next one's time: leaving after
    // boundary 69 at 35 fps puts it at 2,000,000,000 ns.
    const int64_t at = s.pace.At(nextBoundary);
    if (s.asked != nullptr) s.asked->Frame(screen, at);
    if (s.keyed != nullptr) s.keyed->Frame(screen, at);
}

bool Movies::Stop() {
    State& s = *state_;
    // No later screen ends the last frame, so it is given one interval: at 35 fps, one taken at
    // 2,000,000,000 ns ends at 2,028,571,428.
    if (s.keyed != nullptr) s.EndKeyed(s.keyed->LastFrameNs() + s.pace.Interval());
    if (s.asked != nullptr) {
        const GifClip::End end = s.asked->Finish(s.asked->LastFrameNs() + s.pace.Interval());
        // Only a failed write of the asked clip makes Stop return false; an empty one is reported
        // but still counts as success, and a keyed clip's result is not looked at.
        if (end == GifClip::End::kFailed) s.failed = true;
        if (end == GifClip::End::kEmpty)
            std::fprintf(stderr, "%s: no screen in a graphics mode; no clip written\n",
                         s.askedLabel.c_str());
        s.asked.reset();
    }
    s.started = false;
    return !s.failed;
}

} // namespace pc
