// The sixel picture's colour registers; see terminal_registers.h.

#include "platform/display/terminal/terminal_registers.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

using Rgb = std::array<uint8_t, 3>;

// Fits a palette of up to 256 colours into a limited number of sixel colour registers. Set
// compares its input with the last one and does nothing when they are equal; otherwise it gives
// each colour its own register if there are enough, or has Choose pick registers and work out a
// dither for each palette index. Choose reads the palette from key_, which Set must have stored by
// then. AppendDefinition writes out one of the registers so chosen.
int Distance(const Rgb& a, const int (&b)[3]) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += (a[static_cast<size_t>(k)] - b[k]) * (a[static_cast<size_t>(k)] - b[k]);
    return d;
}

// The 4x4 ordered dither's thresholds, 0..15.
constexpr uint8_t kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

} // namespace

bool SixelRegisters::Set(const uint8_t (*palette)[3], int colours, int registers) {
    colours = std::clamp(colours, 0, 256);
    registers = std::clamp(registers, 2, 256);
    std::vector<uint8_t> key(static_cast<size_t>(colours) * 3 + 2);
    if (colours > 0) std::memcpy(key.data(), palette, static_cast<size_t>(colours) * 3);
    // Counts are stored less one so that 256 fits a byte. 0 and 256 colours both give 255 here,
    // but the keys differ in length (2 and 770 bytes), and Choose takes the count from that
    // length.
    key[key.size() - 2] = static_cast<uint8_t>(colours - 1);
    key[key.size() - 1] = static_cast<uint8_t>(registers - 1);
    if (key == key_) return false;
    key_ = std::move(key);
    rgb_.clear();
    direct_.fill(0);
    if (colours <= registers) {
        // A register for every colour: register n is index n.
        for (int i = 0; i < colours; ++i) {
            rgb_.push_back({palette[i][0], palette[i][1], palette[i][2]});
            direct_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        }
        // direct_ points every index without a colour at register 0, so that register must exist
        // even for an empty palette.
        if (rgb_.empty()) rgb_.push_back({0, 0, 0});
        // mix_ is not filled on this path; its contents belong to the last dithered palette.
        dithered_ = false;
        return true;
    }
    Choose(registers);
    return true;
}

// The registers chosen from the palette's distinct colours (split at the
// median of the widest component of the widest box), then each colour's
// nearest mix of two of them.
void SixelRegisters::Choose(int registers) {
    const int colours = static_cast<int>((key_.size() - 2) / 3);
    std::vector<Rgb> distinct;
    for (int i = 0; i < colours; ++i) {
        const Rgb c{key_[static_cast<size_t>(i) * 3], key_[static_cast<size_t>(i) * 3 + 1],
                    key_[static_cast<size_t>(i) * 3 + 2]};
        // Repeated colours count once, so that they pull neither the medians nor the averages
        // towards themselves.
        if (std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
    }
    std::vector<std::vector<Rgb>> boxes{distinct};
    while (static_cast<int>(boxes.size()) < registers) {
        // boxes.size() stands for no box found yet. The first box with two colours is taken
        // whatever its range; after that only a strictly wider one replaces it, so ties go to the
        // earlier.
        size_t widest = boxes.size();
        int widestRange = 0, widestComponent = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].size() < 2) continue;
            for (int k = 0; k < 3; ++k) {
                const auto [lo, hi] = std::minmax_element(boxes[b].begin(), boxes[b].end(), [k](const Rgb& x, const Rgb& y) {
                    return x[static_cast<size_t>(k)] < y[static_cast<size_t>(k)];
                });
                const int range = (*hi)[static_cast<size_t>(k)] - (*lo)[static_cast<size_t>(k)];
                if (widest == boxes.size() || range > widestRange) {
                    widest = b;
                    widestRange = range;
                    widestComponent = k;
                }
            }
        }
        if (widest == boxes.size()) break;   // every box a single colour
        std::vector<Rgb>& box = boxes[widest];
        const size_t k = static_cast<size_t>(widestComponent);
        std::sort(box.begin(), box.end(), [k](const Rgb& x, const Rgb& y) { return x[k] < y[k]; });
        std::vector<Rgb> upper(box.begin() + static_cast<long>(box.size() / 2), box.end());
        // Five colours split into two and three; neither half is empty, as the box has at least
        // two. The resize comes before push_back, which may move the boxes and leave the reference
        // dangling.
        box.resize(box.size() / 2);
        boxes.push_back(std::move(upper));
    }
    for (const std::vector<Rgb>& box : boxes) {
        int sum[3] = {};
        for (const Rgb& c : box)
            for (size_t k = 0; k < 3; ++k) sum[k] += c[k];
        const int n = static_cast<int>(box.size());
        // Adding n / 2 rounds the average to nearest: 10 and 13 give (23 + 1) / 2 = 12.
        rgb_.push_back({static_cast<uint8_t>((sum[0] + n / 2) / n), static_cast<uint8_t>((sum[1] + n / 2) / n),
                        static_cast<uint8_t>((sum[2] + n / 2) / n)});
    }
    // Each colour: its nearest register a, and the register b and the
    // share of it (in sixteenths) whose mix comes nearest, a mix of two
    // colours far apart counting as further (it shows as a pattern).
    dithered_ = true;
    const int count = static_cast<int>(rgb_.size());
    for (int i = 0; i < 256; ++i) {
        int want[3] = {0, 0, 0};
        if (i < colours)
            for (size_t k = 0; k < 3; ++k) want[k] = key_[static_cast<size_t>(i) * 3 + k];
        int a = 0;
        for (int r = 1; r < count; ++r)
            if (Distance(rgb_[static_cast<size_t>(r)], want) < Distance(rgb_[static_cast<size_t>(a)], want)) a = r;
        int bestB = a, bestShare = 0;
        // The register alone is the starting point, scaled by 16 squared to compare with mixes
        // measured in sixteenths. A mix has to be strictly better to replace it.
        long bestError = 16L * 16 * Distance(rgb_[static_cast<size_t>(a)], want);
        const Rgb& ca = rgb_[static_cast<size_t>(a)];
        for (int b = 0; b < count; ++b) {
            if (b == a) continue;
            const Rgb& cb = rgb_[static_cast<size_t>(b)];
            long spread = 0;
            for (size_t k = 0; k < 3; ++k) spread += (cb[k] - ca[k]) * (cb[k] - ca[k]);
            for (int share = 1; share < 16; ++share) {
                long error = 0;   // in sixteenths, squared
                for (size_t k = 0; k < 3; ++k) {
                    const long mix = ca[k] * (16 - share) + cb[k] * share;
                    error += (mix - 16L * want[k]) * (mix - 16L * want[k]);
                }
                // A tenth of the squared distance between the two registers, on the same scale.
                // With registers 0 and 100 in one component the penalty is 256000: a wanted 50
                // costs 640000 undithered, so the even mix wins; a wanted 10 costs 25600 and stays
                // plain.
                error += spread * 16 * 16 / 10;
                if (error < bestError) bestError = error, bestB = b, bestShare = share;
            }
        }
        direct_[static_cast<size_t>(i)] = static_cast<uint8_t>(a);
        // Each threshold 0 to 15 occurs once, so exactly bestShare of the 16 cells get bestB: a
        // share of 4 takes those with thresholds 0 to 3. A share of 0 leaves a everywhere.
        for (size_t t = 0; t < 16; ++t)
            mix_[static_cast<size_t>(i)][t] = static_cast<uint8_t>(kBayer[t] < bestShare ? bestB : a);
    }
}

// n must be below the number of registers; it is not checked.
void SixelRegisters::AppendDefinition(int n, std::string* out) const {
    const Rgb& c = rgb_[static_cast<size_t>(n)];
    out->push_back('#');
    out->append(std::to_string(n));
    // In sixel's colour definitions 2 selects RGB, with components given from 0 to 100.
    out->append(";2");
    for (size_t k = 0; k < 3; ++k) {
        out->push_back(';');
        // For example 127 gives 12827 / 255 = 50, where plain division would give 49.
        out->append(std::to_string((c[k] * 100 + 127) / 255));   // the nearest percentage
    }
}

} // namespace pc
