// The screen as a kitty graphics picture: one picture a frame whose screen
// changed, the screen at its own size (320x200 in mode 13h) in 24-bit RGB
// through the palette, zlib-compressed and sent in chunks of the protocol's
// 4096 bytes, placed over the picture's cells for the terminal to scale
// (nearest, as kitty scales).  Each picture replaces the last one: the same
// picture id and placement id every frame, so that nothing is left behind,
// and Delete() removes it, its data freed, when the terminal is given back.
// The terminal is asked for no replies.
//
// Not done: sending only the rectangles that changed (a frame of mazewalk's
// walk compresses to a fraction of its 192,000 bytes as it is).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/terminal/terminal_cells.h"
#include "platform/media/screen_view.h"

namespace pc {

class KittyPicture {
public:
    // The picture's id, placement id: the display's own.
    static constexpr int kPictureId = 5371;
    static constexpr int kPlacementId = 1;

    // Where the picture goes (cells); forgets what was shown when it moved.
    void Configure(const CellPlace& place);
    // The terminal shows nothing of the picture (the screen was cleared).
    void Forget() { shown_.clear(); }

    // Appends the screen as the picture over the cells when it changed
    // since it was last drawn (nothing otherwise).
    void Draw(const ScreenView& screen, std::string* out);

    // What removes the picture and frees its data in the terminal.
    static std::string Delete();

private:
    CellPlace place_;
    std::vector<uint8_t> shown_;   // the screen and palette last drawn
    std::vector<uint8_t> rgb_;
    std::vector<uint8_t> packed_;
};

} // namespace pc
