// Animated GIF clips of the screen: every frame boundary's screen in a
// graphics mode becomes a frame of the clip, and so does the screen as the
// program leaves graphics mode or ends in it (drawn after the last
// boundary: the screenshot's picture).  Written through giflib as the run
// goes, into a temporary file beside the clip that takes the clip's name
// when it is complete; a build without giflib makes none.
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

// One clip written to `path`; `label` starts its messages on standard error
// ("--movie=out.gif").  Nothing is created before the first frame.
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

// Whether clips can be made: false, with *why, when giflib cannot be loaded.
bool GifClipsAvailable(std::string* why);

} // namespace pc
