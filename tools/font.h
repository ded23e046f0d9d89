// A small bitmap font for the backdrop's lettering: 5x8 cells (capitals and
// digits on rows 0..6, descenders on row 7), one column of space between
// characters.  Covers A-Z, a-z, 0-9, space and + - / : . , ! ? ( ).
#pragma once

#include <string>

namespace dataset {

constexpr int kGlyphW = 5;
constexpr int kGlyphH = 8;
constexpr int kAdvance = 6;    // glyph width plus the gap

// True when the font has a glyph for c.
bool HasGlyph(char c);

// Whether pixel (col, row) of c's 5x8 cell is set; false outside the cell
// and for characters without a glyph.
bool GlyphPixel(char c, int col, int row);

// Width in pixels of `text` drawn at `scale` (each font pixel a scale x
// scale block), without the trailing gap.
int TextWidth(const std::string& text, int scale);

// Whether the pixel (x, y), relative to the top left corner of `text` drawn
// at `scale`, is part of a letter.
bool TextPixel(const std::string& text, int scale, int x, int y);

} // namespace dataset
