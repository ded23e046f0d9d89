// Animated GIF clips of the screen: every frame boundary's screen in a
// graphics mode becomes a frame of the clip, and so does the screen as the
// program leaves graphics mode or ends in it (drawn after the last
// boundary: the screenshot's picture).  Written through giflib as the run
// goes, into a temporary file beside the clip that takes the clip's name
// when it is complete; a build without giflib makes none (movie_none.cpp).
//
// A frame's indices and colours are kept exactly: mode 13h's 256 indices
// with the DAC's colours (a local colour table on the frames whose colours
// differ from the first frame's), the 640x480 mode's 16 colours.  Identical
// consecutive screens are one longer frame; a frame that differs from the
// one before only in a rectangle stores that rectangle; a frame shown for
// less than kMinFrameCentiseconds is replaced by the next screen (players
// show shorter frames for a tenth of a second).  Times are rounded to the
// GIF's centiseconds from the start of the clip, so the rounding of one
// frame is made up by the next and the clip keeps time.  The clip loops.
//
// Not kept: screens in text mode (the clip holds its last picture while
// they last) and screens of another size than the clip's first frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/screen_view.h"

namespace pc {

constexpr int kMinFrameCentiseconds = 2;

// When frames fall, in nanoseconds.  A display that paces gives the real
// time between boundaries; headless, boundaries come as if paced: one
// 1/fps second apart (1/35 second when fps is 0, unpaced), and kbhit polls
// at the window's pace for them, 480 polls in three seconds.
class MoviePace {
public:
    MoviePace(bool realTime, int fps, bool keyboardPoll);
    int64_t At(uint32_t boundary) const;   // the time of this boundary
    int64_t Interval() const { return interval_; }
    bool RealTime() const { return realTime_; }

private:
    bool realTime_;
    int64_t numerator_;     // boundary b falls at b * numerator_ / denominator_ ns
    int64_t denominator_;
    int64_t interval_;
};

// One clip written to `path`; `label` starts its messages on standard error
// ("MAZEWALK_MOVIE=out.gif").  Nothing is created before the first frame.
class GifClip {
public:
    GifClip(std::string path, std::string label);
    ~GifClip();   // an unfinished clip is abandoned: its temporary file removed
    GifClip(const GifClip&) = delete;
    GifClip& operator=(const GifClip&) = delete;

    // The screen at time `ns`.
    void Frame(const ScreenView& screen, int64_t ns);

    enum class End { kWritten, kEmpty, kFailed };
    // Ends the last frame at `endNs`, completes the file and gives it the
    // clip's name.  kEmpty: no frame came, no file was made.  kFailed: a
    // write failed (reported on standard error once, when it happened; the
    // path keeps what it held before).
    End Finish(int64_t endNs);

    int64_t LastFrameNs() const;   // time of the latest screen taken
    uint32_t FramesWritten() const;
    uint64_t BytesWritten() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The clips of one run of the machine: the one MAZEWALK_MOVIE asks for, and
// the ones a display's capture key starts and stops (numbered files in the
// screenshot folder, like the display's stills).
class Movies {
public:
    Movies();
    ~Movies();

    // Before any output is opened: false with one line naming the variable
    // when `path` ("" for none) cannot be a clip, or no clip can be made.
    bool Check(const std::string& path, std::string* error) const;
    // Power-on, once Check has passed: a clip is asked for at `path` ("" for
    // none).  Nothing is made until its first frame.
    bool Start(const std::string& path, const std::string& programName, std::string* error);
    // Once the display is known: how its boundaries are timed.
    void SetPace(const MoviePace& pace);
    // A frame boundary's screen; `toggle` starts or ends a numbered clip.
    void Boundary(const ScreenView& screen, uint32_t boundary, bool toggle);
    // The screen as it stands when a graphics mode is left or the program
    // ends in one, before boundary `nextBoundary`.
    void LeavingGraphics(const ScreenView& screen, uint32_t nextBoundary);
    // Power-off: completes every clip.  False when MAZEWALK_MOVIE's could not
    // be written.
    bool Stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Checks the MAZEWALK_MOVIE path: a .gif file name that a file can be made
// for.
bool CheckMoviePath(const std::string& path, std::string* why);

} // namespace pc
