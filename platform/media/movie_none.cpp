// Clips in a build without giflib (a web build configured without its
// source): there are none, and MAZEWALK_MOVIE is refused at power-on.

#include "platform/media/movie.h"

namespace pc {

MoviePace::MoviePace(bool realTime, int fps, bool /*keyboardPoll*/)
    : realTime_(realTime), numerator_(1'000'000'000), denominator_(fps > 0 ? fps : 35),
      interval_(numerator_ / denominator_) {}

int64_t MoviePace::At(uint32_t boundary) const {
    return static_cast<int64_t>(boundary) * numerator_ / denominator_;
}

struct Movies::State {};

Movies::Movies() = default;
Movies::~Movies() = default;

bool Movies::Check(const std::string& path, std::string* error) const {
    if (path.empty()) return true;
    *error = "MAZEWALK_MOVIE: this build makes no clips (it has no giflib)";
    return false;
}

bool Movies::Start(const std::string& path, const std::string& /*programName*/, std::string* error) {
    return Check(path, error);
}

void Movies::SetPace(const MoviePace&) {}
void Movies::Boundary(const ScreenView&, uint32_t, bool) {}
void Movies::LeavingGraphics(const ScreenView&, uint32_t) {}
bool Movies::Stop() { return true; }

bool CheckMoviePath(const std::string&, std::string* why) {
    *why = "this build makes no clips (it has no giflib)";
    return false;
}

} // namespace pc
