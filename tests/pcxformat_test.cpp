// The PCX header layout and the run-length code in both directions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "pcxformat/pcxformat.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The code of `data` through the run callback; the byte form must give the
// same bytes.
Bytes Encode(const Bytes& data) {
    Bytes out;
    pcx::EncodeRuns(data.data(), data.size(), [&out](uint8_t value, int count) {
        EXPECT_GE(count, 1);
        EXPECT_LE(count, pcx::kMaxRun);
        uint8_t run[2];
        const int n = pcx::RunBytes(value, count, run);
        out.insert(out.end(), run, run + n);
    });
    Bytes direct(2 * data.size());
    direct.resize(pcx::EncodeRunBytes(data.data(), data.size(), direct.data()));
    EXPECT_EQ(direct, out) << "byte form of " << data.size() << " bytes";
    return out;
}

// Decodes `size` pixels from `encoded`; past its end the source gives 255.
Bytes Decode(const Bytes& encoded, size_t size) {
    Bytes out(size, 0xAA);
    size_t at = 0;
    pcx::DecodeRuns(out.data(), out.size(),
                    [&] { return at < encoded.size() ? encoded[at++] : uint8_t{255}; });
    return out;
}

Bytes Repeat(uint8_t value, size_t n) { return Bytes(n, value); }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PcxRunLength, EncoderCases) {
    struct Case {
        const char* what;
        Bytes input;
        Bytes expected;
    };
    const Case cases[] = {
        {"row of 320 zeros", Repeat(0, 320), {255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 197, 0}},
        {"64 zeros: full run, then a lone zero", Repeat(0, 64), {255, 0, 0}},
        {"a pair", {5, 5}, {194, 5}},
        {"a single low value", {5}, {5}},
        {"a single 200 between others", {1, 200, 2}, {1, 193, 200, 2}},
        {"191 is still a literal", {191}, {191}},
        {"192 needs a count byte", {192}, {193, 192}},
        {"run of 63 is emitted at once", Concat({Repeat(7, 63), {8}}), {255, 7, 8}},
        // A row's planes are encoded as one sequence: a run crosses from the
        // end of plane 0 into the start of plane 1.
        {"run across planes",
         Concat({Repeat(3, 70), Repeat(0, 10), Repeat(0, 10), Repeat(3, 70)}),
         {255, 3, 199, 3, 212, 0, 255, 3, 199, 3}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.input), c.expected) << c.what;
    }
}

TEST(PcxRunLength, DecoderCases) {
    struct Case {
        const char* what;
        Bytes encoded;
        size_t size;
        Bytes expected;
    };
    const Case cases[] = {
        {"195 7: three of 7", {195, 7}, 3, {7, 7, 7}},
        {"193 200: one of 200", {193, 200}, 1, {200}},
        {"192 9: a count of 0 gives one", {192, 9, 1}, 2, {9, 1}},
        {"literals", {0, 191, 5}, 3, {0, 191, 5}},
        {"run cut off at the last pixel", {255, 4, 9, 9}, 3, {4, 4, 4}},
        {"end of data reads as 255: runs of 255", {1}, 5, {1, 255, 255, 255, 255}},
        {"count byte at the very end: value 255", {1, 195}, 4, {1, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.encoded, c.size), c.expected) << c.what;
    }
}

TEST(PcxRunLength, DecodeUndoesEncodeOnMixedData) {
    std::mt19937 random(12345);
    Bytes data;
    // Runs of every length up to 130, of low and high values, and noise.
    for (int n = 1; n <= 130; ++n) {
        const uint8_t value = static_cast<uint8_t>(random() & 0xFF);
        data.insert(data.end(), static_cast<size_t>(n), value);
        for (int k = 0; k < n % 5; ++k) data.push_back(static_cast<uint8_t>(random() & 0xFF));
    }
    const Bytes encoded = Encode(data);
    EXPECT_EQ(Decode(encoded, data.size()), data);
    // The decoder consumes exactly the encoded bytes for exactly the pixels.
    size_t at = 0;
    Bytes out(data.size());
    pcx::DecodeRuns(out.data(), out.size(), [&] { return encoded.at(at++); });
    EXPECT_EQ(at, encoded.size());
}

// Stretches are found 64 bytes at a time, sixteen at a time inside a block:
// every length from 0 to 200, over runs of 1 to 20 bytes with a new value at
// each lane edge, ends the data at every place in a block, and one long
// stretch crosses edges where nothing changes.  Each run must be as
// long as it can be: cut only at 63 or where the value changes.
TEST(PcxRunLength, RunsAreLongestAtEveryBoundary) {
    std::mt19937 random(777);
    Bytes pool;
    while (pool.size() < 200) {
        const uint8_t value = static_cast<uint8_t>(random() & 0xFF);
        pool.insert(pool.end(), 1 + random() % 20, value);
    }
    pool.resize(200);
    for (size_t k = 16; k < pool.size(); k += 16) {   // a new value at every lane edge
        if (pool[k] == pool[k - 1]) pool[k] = static_cast<uint8_t>(pool[k] ^ 0x55);
    }
    std::fill(pool.begin() + 100, pool.begin() + 170, uint8_t{9});   // one stretch over edges, past 63
    for (size_t length = 0; length <= 200; ++length) {
        const Bytes data(pool.begin(), pool.begin() + static_cast<long>(length));
        std::vector<std::pair<uint8_t, int>> runs;
        pcx::EncodeRuns(data.data(), data.size(), [&runs](uint8_t v, int n) { runs.emplace_back(v, n); });
        size_t at = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            for (int k = 0; k < runs[r].second; ++k) {
                ASSERT_EQ(data.at(at++), runs[r].first) << length;
            }
            if (r + 1 < runs.size() && runs[r].second < pcx::kMaxRun) {
                ASSERT_NE(runs[r + 1].first, runs[r].first) << "run cut short, length " << length << " at " << at;
            }
        }
        ASSERT_EQ(at, length);
        Encode(data);   // the byte form agrees
    }
}

TEST(PcxHeader, FieldsAtTheirOffsetsLittleEndian) {
    pcx::Header h;
    h.version = 5;
    h.bitsPerPixel = 1;
    h.xmin = 0x0102;
    h.ymin = 0x0304;
    h.xmax = 0x1234;
    h.ymax = 0xABCD;
    h.hres = 640;
    h.vres = 480;
    h.palette16[0] = 0x11;
    h.palette16[47] = 0x22;
    h.planes = 4;
    h.bytesPerLine = 80;
    h.paletteInfo = 0x0201;
    h.filler[57] = 0x33;
    uint8_t bytes[pcx::kHeaderBytes];
    pcx::PackHeader(h, bytes);

    const std::pair<int, uint8_t> expected[] = {
        {0, 10},    {1, 5},     {2, 1},     {3, 1},     {4, 0x02},   {5, 0x01}, {6, 0x04},
        {7, 0x03},  {8, 0x34},  {9, 0x12},  {10, 0xCD}, {11, 0xAB},  {12, 0x80}, {13, 0x02},
        {14, 0xE0}, {15, 0x01}, {16, 0x11}, {63, 0x22}, {64, 0},     {65, 4},   {66, 80},
        {67, 0},    {68, 0x01}, {69, 0x02}, {127, 0x33},
    };
    for (const auto& [offset, value] : expected) {
        EXPECT_EQ(bytes[offset], value) << "offset " << offset;
    }

    const pcx::Header back = pcx::UnpackHeader(bytes);
    uint8_t again[pcx::kHeaderBytes];
    pcx::PackHeader(back, again);
    EXPECT_EQ(Bytes(bytes, bytes + 128), Bytes(again, again + 128));
    EXPECT_EQ(back.ymax, 0xABCD);
    EXPECT_EQ(back.paletteInfo, 0x0201);
}

TEST(PcxHeader, WindowSizeAsSigned16Bit) {
    struct Case {
        uint16_t min, max;
        int16_t expected;
    };
    const Case cases[] = {
        {0, 63, 64},
        {100, 163, 64},
        {0, 319, 320},
        {5, 4, 0},          // empty
        {10, 8, -1},        // reversed
        {0, 32767, -32768}, // wraps
        {0xFFFF, 0, 2},     // xmin of -1
    };
    for (const Case& c : cases) {
        pcx::Header h;
        h.xmin = c.min;
        h.xmax = c.max;
        h.ymin = c.min;
        h.ymax = c.max;
        EXPECT_EQ(pcx::WindowWidth(h), c.expected) << c.min << ".." << c.max;
        EXPECT_EQ(pcx::WindowHeight(h), c.expected) << c.min << ".." << c.max;
    }
}

TEST(PcxPalette, TrailerComponentsReduceToDacRange) {
    EXPECT_EQ(pcx::ReduceToDac(0), 0);
    EXPECT_EQ(pcx::ReduceToDac(4), 1);
    EXPECT_EQ(pcx::ReduceToDac(7), 1);
    EXPECT_EQ(pcx::ReduceToDac(255), 63);
}

} // namespace
