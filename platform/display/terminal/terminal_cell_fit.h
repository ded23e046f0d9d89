// One character cell of the picture fitted with a block symbol: the cell's
// pixels, sampled 8x8 as the screen's palette indices, drawn as the symbol
// whose shape splits them best (the least squared difference of each part's
// samples from that part's mean colour), in the two of the cell's own
// colours that come nearest to each part's samples (by the sum of the
// colour difference to the eye, CIE76 delta E).  Colours are taken from the cell, not mixed: neighbouring cells of a
// texture then share colours, and a colour written for one cell serves the
// next.  A cell that is nearly one colour is a space, which costs one colour
// and one byte.  Also here: the few shapes the symbols make, and each
// symbol's counterpart with the colours swapped.
//
// Not emulated: shades and other symbols whose look depends on the font
// (only block elements, which tile without gaps); outside UTF-8 a cell is
// always a space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

// A cell's samples: 8 rows of 8 palette indices; bit y * 8 + x of a mask.
constexpr int kCellGrid = 8;
constexpr int kCellSamples = kCellGrid * kCellGrid;

struct CellFit {
    uint32_t ch = ' ';          // the symbol; its shape shows fg
    uint8_t fg = 0, bg = 0;     // palette indices
};

// The screen's colours as the fit needs them: their components, and the
// difference to the eye between each two (delta E times 64); made again
// when the palette changes.
class CellPalette {
public:
    void Set(const uint8_t (*palette)[3], int colours);
    // Red, green and blue in 16-bit lanes from the lowest.
    uint64_t Packed(uint8_t index) const { return packed_[index]; }
    uint16_t Distance(uint8_t a, uint8_t b) const { return distance_[static_cast<size_t>(a) << 8 | b]; }

private:
    uint64_t packed_[256] = {};
    std::vector<uint16_t> distance_ = std::vector<uint16_t>(256 * 256, 0);
};

// The symbol and colours for the cell's samples (kCellSamples indices).
// `blocks` false: a space only (outside UTF-8).
CellFit FitCell(const uint8_t* samples, const CellPalette& palette, bool blocks);

// The symbol with the same shape inverted (fg and bg swapped), or 0 when no
// block element has it.
uint32_t InvertedSymbol(uint32_t ch);

// True for a symbol that draws the inverse of another's shape (the lower
// half, the right half, three quadrants, ...): a look has the other form.
bool DrawnInverted(uint32_t ch);

// The symbol's shape as a mask of the 8x8 samples (0 for a character that
// is not one of the block elements drawn here).
uint64_t SymbolMask(uint32_t ch);

// The quadrant symbol of four quadrants (bit 0 upper left, 1 upper right,
// 2 lower left, 3 lower right).
uint32_t QuadrantSymbol(unsigned quadrants);

} // namespace pc
