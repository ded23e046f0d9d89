// Animated GIFs read back for the tests through giflib; see test_support.h.

#include <gif_lib.h>

#include <cstdio>
#include <cstring>

#include "tests/test_support.h"

namespace test_support {

// Decodes a GIF into full pictures, one for each frame, and answers questions about its timing.
// ReadGif notes the signature, opens the file and hands it to Decode, which reads it whole and
// draws the frames in order on one running canvas, storing a copy after each. Duration and FrameAt
// then work only from the stored delays, so they need a movie that has been read.
int GifMovie::Duration() const {
    int total = 0;
    for (const GifFrame& f : frames) total += f.delay;
    return total;
}

int GifMovie::FrameAt(int centiseconds) const {
    int start = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Each frame owns a half-open span. With delays 10 and 5, times 0 to 9 give frame 0, 10 to
        // 14 give frame 1, and 15 gives -1. A frame with delay 0 has an empty span and is passed
        // over.
        if (centiseconds < start + frames[i].delay) return static_cast<int>(i);
        start += frames[i].delay;
    }
    return -1;
}

namespace {

bool IsLoop(const ExtensionBlock* blocks, int count) {
    // The mark is a pair of neighbouring blocks, so the loop stops one short of the end to keep
    // blocks[i + 1] in range; fewer than two blocks give false.
    for (int i = 0; i + 1 < count; ++i) {
        if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
            std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0 &&
            blocks[i + 1].Function == CONTINUE_EXT_FUNC_CODE && blocks[i + 1].ByteCount == 3 &&
            blocks[i + 1].Bytes[0] == 1)
            return true;
    }
    return false;
}

const char* Decode(GifFileType* gif, GifMovie* movie) {
    if (DGifSlurp(gif) != GIF_OK) return GifErrorString(gif->Error);
    movie->width = gif->SWidth;
    movie->height = gif->SHeight;
    const ColorMapObject* global = gif->SColorMap;
    movie->colours = global != nullptr ? global->ColorCount : 0;
    const size_t pixels = static_cast<size_t>(gif->SWidth) * static_cast<size_t>(gif->SHeight);
    // Both canvases live across the frames. Pixels no frame has drawn keep the background index,
    // while their rgb stays 0 and is not looked up in a table.
    Bytes indices(pixels, static_cast<uint8_t>(gif->SBackGroundColor));
    Bytes rgb(pixels * 3, 0);
    for (int n = 0; n < gif->ImageCount; ++n) {
        const SavedImage& image = gif->SavedImages[n];
        if (IsLoop(image.ExtensionBlocks, image.ExtensionBlockCount)) movie->loops = true;
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        if (DGifSavedExtensionToGCB(gif, n, &control) != GIF_OK) return "bad graphics control block";
        // Both accepted modes leave the picture standing, which is what lets the next frame be
        // drawn straight onto the same canvas.
        if (control.DisposalMode != DISPOSAL_UNSPECIFIED && control.DisposalMode != DISPOSE_DO_NOT)
            return "a frame is disposed of otherwise than left in place";
        GifFrame frame;
        const GifImageDesc& d = image.ImageDesc;
        frame.left = d.Left;
        frame.top = d.Top;
        frame.width = d.Width;
        frame.height = d.Height;
        frame.delay = control.DelayTime;
        frame.disposal = control.DisposalMode;
        frame.transparent = control.TransparentColor;
        frame.colours = d.ColorMap != nullptr ? d.ColorMap->ColorCount : 0;
        // A frame's own colour table takes precedence over the global one.
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : global;
        if (map == nullptr) return "a frame has no colour table";
        // Checked before any pixel is drawn, since it keeps `at` inside the canvas: on a screen
        // 320 wide, left 300 with width 20 fits and width 21 does not.
        if (d.Left + d.Width > gif->SWidth || d.Top + d.Height > gif->SHeight)
            return "a frame lies outside the screen";
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const uint8_t v = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
                // Tested before the table bound, so a transparent index may lie beyond the table.
                // With no transparent colour the value is -1, which no byte equals.
                if (v == frame.transparent) continue;
                if (v >= map->ColorCount) return "an index beyond the colour table";
                // On a screen 320 wide, a frame at left 10, top 2 puts its pixel x 3, y 1 at 3 *
                // 320 + 13 = 973, and its colour at rgb bytes 2919 to 2921.
                const size_t at = static_cast<size_t>(d.Top + y) * gif->SWidth + (d.Left + x);
                indices[at] = v;
                rgb[3 * at] = map->Colors[v].Red;
                rgb[3 * at + 1] = map->Colors[v].Green;
                rgb[3 * at + 2] = map->Colors[v].Blue;
            }
        }
        frame.indices = indices;
        frame.rgb = rgb;
        movie->frames.push_back(std::move(frame));
    }
    // giflib keeps blocks that follow the last image on the file itself, not on a frame, so they
    // are searched separately.
    if (IsLoop(gif->ExtensionBlocks, gif->ExtensionBlockCount)) movie->loops = true;
    return nullptr;
}

} // namespace

bool ReadGif(const std::string& path, GifMovie* movie, std::string* error) {
    *movie = GifMovie();
    // A missing file gives an empty string here and is reported by the open below.
    const std::string head = ReadFile(path).substr(0, 6);
    movie->version = head;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        // No GifFileType exists after a failed open, so the reason comes from code.
        if (error != nullptr) *error = path + ": " + GifErrorString(code);
        return false;
    }
    const char* fault = Decode(gif, movie);
    DGifCloseFile(gif, &code);
    // On a fault the movie keeps the frames decoded before it, so callers must go by the return
    // value.
    if (fault != nullptr && error != nullptr) *error = path + ": " + fault;
    return fault == nullptr;
}

} // namespace test_support
