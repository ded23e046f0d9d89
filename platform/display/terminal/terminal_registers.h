// The sixel picture's colour registers, from the screen's palette (the
// DAC's colours): where the terminal has a register for every colour, the
// registers are the palette itself, register n the colour of index n, each
// component the percentage nearest it; the picture's pixels are then the
// screen's own indices, nothing quantised, nothing dithered.  Where it has
// fewer (a VT340's 16), the registers are chosen from the palette (its
// colours split, largest spread first, into as many boxes as there are
// registers, each register its box's mean) and each colour is drawn as the
// mix of two registers that comes nearest it, in a 4x4 ordered dither: a
// colour that is a register stays solid.  The choice depends on the
// palette alone, so the registers change only when the palette does.
//
// Not done: weighting the colours by how much of the screen they cover.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class SixelRegisters {
public:
    // The palette's `colours` entries (8-bit components), for a terminal
    // with `registers` colour registers (at least 2).  False when nothing
    // changed since the last call.
    bool Set(const uint8_t (*palette)[3], int colours, int registers);

    // The register of palette index `index` at picture pixel (x, y).
    uint8_t At(uint8_t index, int x, int y) const {
        return dithered_ ? mix_[index][static_cast<size_t>((y & 3) * 4 + (x & 3))] : direct_[index];
    }
    bool dithered() const { return dithered_; }
    int count() const { return static_cast<int>(rgb_.size()); }

    // Appends the sixel definition of register n ("#n;2;R;G;B", in
    // percent).
    void AppendDefinition(int n, std::string* out) const;

private:
    void Choose(int registers);

    std::vector<uint8_t> key_;                        // the palette and count last set
    std::vector<std::array<uint8_t, 3>> rgb_;         // each register's colour
    std::array<uint8_t, 256> direct_{};               // index -> register
    std::array<std::array<uint8_t, 16>, 256> mix_{};  // index, threshold -> register
    bool dithered_ = false;
};

} // namespace pc
