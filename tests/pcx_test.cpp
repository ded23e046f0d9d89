// ReadPcx: windows and the pixel limit, decoding across rows, truncated
// files, the palette trailer, its errors, and 8-bit pictures written by
// ImageMagick and Pillow.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "mazewalk/mazewalk.h"
#include "mazewalk/pcx.h"
#include "tests/pictures_support.h"

namespace {

using pictures_test::Bytes;
using pictures_test::DistinctTrailer;
using pictures_test::PcxFile;
using pictures_test::PcxHeader;
using pictures_test::ScratchDir;
using pictures_test::WriteFile;

// Writes PCX files, reads them back through ReadPcx and compares the result code, window size,
// pixels and palette with what went in. Most tests go through Load, which returns a Loaded whose
// pixels outlive the buffer ReadPcx allocated. Result 0 means a picture was read, 1 no memory for
// it, 2 a window that is refused and 3 a missing file. The hand-made files pin down single rules
// of the format, while the last two tests have Pillow and ImageMagick write the picture, so both
// must be installed.
struct Loaded {
    int16_t result;
    PcxImage image;
    Bytes pixels;   // copied out, the allocation freed
};

// On success the buffer belongs to the caller, so it is copied and freed here. After that
// l.image.pixels still holds the freed address, and tests must look at l.pixels instead.
Loaded Load(const std::string& name) {
    Loaded l{};
    // Starting from null lets the error tests see that a failed read leaves no buffer behind.
    l.image.pixels = nullptr;
    l.result = ReadPcx(name.c_str(), &l.image);
    if (l.result == 0) {
        l.pixels.assign(l.image.pixels, l.image.pixels + l.image.size);
        std::free(l.image.pixels);
    }
    return l;
}

// Takes a by value, so the caller's header bytes stay unchanged and can be compared later.
Bytes Append(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ReadPcxTest : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so each one gets its own ScratchDir.
    ScratchDir dir;
};

// A side is max - min + 1, so 100..163 gives 64 and 5..4 gives 0. The limit is 64000 pixels, not
// what 16 bits can hold: 64320 would still fit and is refused. The product must be taken wider
// than 16 bits, since 32767 x 32767 keeps only 1 in its low 16 bits and would pass as a tiny
// picture.
TEST_F(ReadPcxTest, WindowsAndThePixelLimit) {
    struct Case {
        const char* what;
        uint16_t xmin, ymin, xmax, ymax;
        int16_t result;
        int16_t width, height;
    };
    const Case cases[] = {
        {"64x64 wall", 0, 0, 63, 63, 0, 64, 64},
        {"window not at the origin", 100, 50, 163, 113, 0, 64, 64},
        {"320x200, exactly 64000", 0, 0, 319, 199, 0, 320, 200},
        {"320x201, 64320", 0, 0, 319, 200, 2, 0, 0},
        {"320x240, 76800", 0, 0, 319, 239, 2, 0, 0},
        {"32767x32767 would overflow 16 bits", 0, 0, 32766, 32766, 2, 0, 0},
        {"empty width", 5, 0, 4, 9, 2, 0, 0},
        {"empty height", 0, 5, 9, 4, 2, 0, 0},
        {"reversed width", 10, 0, 8, 9, 2, 0, 0},
        // Both reversed: the product is positive and small, yet there is no
        // picture to hold.
        {"both reversed, product 1", 10, 10, 8, 8, 2, 0, 0},
        {"both reversed, product 4", 10, 10, 7, 7, 2, 0, 0},
        {"width wraps to -32768", 0, 0, 32767, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        // Forty zeros are far fewer than most of these windows need; that is enough, because a
        // short file still reads with result 0 and only the sizes are checked here.
        WriteFile("p.pcx", Append(PcxHeader(c.xmin, c.ymin, c.xmax, c.ymax), Bytes(40, 0)));
        const Loaded l = Load("p.pcx");
        ASSERT_EQ(l.result, c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(l.image.width, c.width) << c.what;
            EXPECT_EQ(l.image.height, c.height) << c.what;
            // The largest accepted product, 64000, fits in uint16_t but not in int16_t, hence the
            // unsigned cast.
            EXPECT_EQ(l.image.size, static_cast<uint16_t>(c.width * c.height)) << c.what;
            EXPECT_EQ(l.pixels.size(), static_cast<size_t>(c.width * c.height)) << c.what;
        } else {
            EXPECT_EQ(l.image.pixels, nullptr) << c.what;
        }
    }
}

TEST_F(ReadPcxTest, HeaderKeptExactlyAsRead) {
    Bytes header = PcxHeader(0, 0, 3, 0);
    header[1] = 3;      // fields the reader does not look at
    header[65] = 4;
    header[127] = 0x5A;
    // The window 0..3 by 0..0 is one row of four pixels, and values below 192 stand for
    // themselves, so the four bytes are the four pixels.
    WriteFile("p.pcx", Append(header, {1, 2, 3, 4}));
    const Loaded l = Load("p.pcx");
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(Bytes(l.image.header, l.image.header + 128), header);
    EXPECT_EQ(l.pixels, (Bytes{1, 2, 3, 4}));
}

TEST_F(ReadPcxTest, CountBytesAndRunsAcrossRows) {
    // Row 0 of 4: 195 7 (three 7s) then 193 200; row 1: 192 9 (one 9), then a
    // run of 5 of 6 starting in the last two pixels of row 1 running into
    // row 2, then a literal.
    const Bytes data = {195, 7, 193, 200, 192, 9, 1, 197, 6, 3, 4};
    // The window is 4 x 3, so decoding stops after 12 pixels: 3 + 1 + 1 + 1 + 5 + 1. The final 4
    // in the data is left over and must not show up.
    WriteFile("p.pcx", Append(PcxHeader(0, 0, 3, 2), data));
    const Loaded l = Load("p.pcx");
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.pixels, (Bytes{7, 7, 7, 200, /**/ 9, 1, 6, 6, /**/ 6, 6, 6, 3}));
}

TEST_F(ReadPcxTest, TruncatedFileEndsIn255s) {
    // The four data bytes give five pixels: 1, 2 and three 3s at indices 2 to 4. The other 4091
    // must be 255.
    WriteFile("p.pcx", Append(PcxHeader(0, 0, 63, 63), {1, 2, 195, 3}));
    const Loaded l = Load("p.pcx");
    ASSERT_EQ(l.result, 0);
    ASSERT_EQ(l.pixels.size(), 4096u);
    EXPECT_EQ(l.pixels[0], 1);
    EXPECT_EQ(l.pixels[1], 2);
    EXPECT_EQ(l.pixels[4], 3);
    for (size_t i = 5; i < l.pixels.size(); ++i) ASSERT_EQ(l.pixels[i], 255) << "pixel " << i;
}

TEST_F(ReadPcxTest, TrailerReducedToDacRange) {
    Bytes trailer(768);
    // The multiplier spreads values over the whole byte range, so the low two bits that the
    // reduction drops are often set.
    for (int i = 0; i < 768; ++i) trailer[i] = static_cast<uint8_t>(i * 37);
    trailer[0] = 0;
    trailer[1] = 4;
    trailer[2] = 255;
    const Bytes pixels(64 * 64, 9);
    WriteFile("p.pcx", PcxFile(64, 64, pixels, trailer));
    const Loaded l = Load("p.pcx");
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.image.palette[0], 0);
    EXPECT_EQ(l.image.palette[1], 1);
    EXPECT_EQ(l.image.palette[2], 63);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(l.image.palette[i], trailer[i] >> 2) << "byte " << i;
    EXPECT_EQ(l.pixels, pixels);
}

// Load is not used here because it hands ReadPcx a zeroed struct, which would hide a palette that
// was never written.
TEST_F(ReadPcxTest, FileTooShortForATrailerGivesZeroPalette) {
    // 255 is a run of 63, cut off at the four pixels of this 2 x 2 window.
    WriteFile("p.pcx", Append(PcxHeader(0, 0, 1, 1), {255, 77}));   // 130 bytes
    PcxImage image;
    // Filling with 0xAB means that zeros found in the palette afterwards were put there by
    // ReadPcx.
    std::memset(&image, 0xAB, sizeof image);
    ASSERT_EQ(ReadPcx("p.pcx", &image), 0);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 4), (Bytes{77, 77, 77, 77}));
    std::free(image.pixels);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(image.palette[i], 0) << "byte " << i;
}

TEST_F(ReadPcxTest, MissingFileIsError3) {
    EXPECT_EQ(Load("absent.pcx").result, 3);
}

TEST_F(ReadPcxTest, NoMemoryIsError1) {
    WriteFile("p.pcx", PcxFile(50, 45, Bytes(50 * 45, 1), DistinctTrailer()));
    // The size is that of the pixel buffer, 2250 bytes. The failure must be cancelled before the
    // second Load, which has to succeed with the same size.
    pictures_test::FailAllocation(50 * 45);
    const Loaded l = Load("p.pcx");
    pictures_test::CancelAllocationFailure();
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.image.pixels, nullptr);
    EXPECT_EQ(Load("p.pcx").result, 0);   // the file was left closed and readable
}

// ---- pictures written by other tools ----------------------------------

// Indices with long runs (across rows too), lone values of 192 and more,
// and every value 0..255.
Bytes TestIndices(int width, int height) {
    Bytes p(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t v;
            // The ramp runs on from the pixel's position in the whole picture: at width 64, rows
            // 0, 3, 6 and 9 start at 0, 192, 128 and 64 and so cover all 256 values.
            if (y % 3 == 0) v = static_cast<uint8_t>((y * width + x) & 0xFF);
            else if (y % 3 == 1) v = static_cast<uint8_t>(x < width / 2 ? 17 : 230);
            else v = static_cast<uint8_t>(x % 7 == 0 ? 192 + x % 64 : 230);
            p[static_cast<size_t>(y) * width + x] = v;
        }
    }
    return p;
}

struct Size {
    int width, height;
};
// The last size is exactly the 64000 pixel limit; 50 x 45 has sides that are not multiples of 8.
const Size kToolSizes[] = {{64, 64}, {50, 45}, {320, 200}};

TEST_F(ReadPcxTest, PillowPicturesDecodeToTheirIndices) {
    const Bytes trailer = DistinctTrailer();
    WriteFile("palette.raw", trailer);
    for (const Size s : kToolSizes) {
        const Bytes indices = TestIndices(s.width, s.height);
        WriteFile("indices.raw", indices);
        const std::string command =
            "/usr/bin/python3 -c \"import sys; from PIL import Image; "
            "w, h = int(sys.argv[1]), int(sys.argv[2]); "
            "im = Image.frombytes('P', (w, h), open('indices.raw', 'rb').read()); "
            "im.putpalette(list(open('palette.raw', 'rb').read())); "
            "im.save('pillow.pcx')\" " +
            std::to_string(s.width) + " " + std::to_string(s.height);
        // The status is nonzero both when Python or Pillow is absent and when the script raises an
        // error.
        ASSERT_EQ(std::system(command.c_str()), 0) << "Pillow (python3-pil) must be installed: " << command;
        const Loaded l = Load("pillow.pcx");
        ASSERT_EQ(l.result, 0) << s.width << "x" << s.height;
        EXPECT_EQ(l.image.width, s.width);
        EXPECT_EQ(l.image.height, s.height);
        // The picture is handed over already in indexed form with its palette, so the indices must
        // come back unchanged, unlike with ImageMagick.
        EXPECT_EQ(l.pixels, indices) << s.width << "x" << s.height;
        for (int i = 0; i < 768; ++i) ASSERT_EQ(l.image.palette[i], trailer[i] >> 2) << i;
    }
}

TEST_F(ReadPcxTest, ImageMagickPicturesDecodeToTheirIndices) {
    // ImageMagick chooses its own palette order, so the source is a true-
    // colour picture whose colours are all different, and each decoded index
    // must name, in the file's own trailer, the colour of its pixel.
    const Bytes colours = DistinctTrailer();
    for (const Size s : kToolSizes) {
        const Bytes indices = TestIndices(s.width, s.height);
        std::string ppm = "P6\n" + std::to_string(s.width) + " " + std::to_string(s.height) +
                          "\n255\n";
        Bytes source(ppm.begin(), ppm.end());
        for (uint8_t i : indices) {
            // i is promoted to int before the multiplication, so 3 * i reaches 765 without
            // wrapping.
            source.insert(source.end(), colours.begin() + 3 * i, colours.begin() + 3 * i + 3);
        }
        WriteFile("source.ppm", source);
        // Without this, a picture left from the previous size could be read as if it were the new
        // one.
        std::remove("magick.pcx");
        const std::string command = "convert source.ppm -type Palette magick.pcx";
        ASSERT_EQ(std::system(command.c_str()), 0) << "ImageMagick must be installed: " << command;
        const Bytes file = pictures_test::ReadBytes("magick.pcx");
        // 128 header bytes, then at least one data byte, then 769 for the trailer: a marker byte
        // and 768 colour bytes. This also keeps the trailer pointer below inside the file.
        ASSERT_GT(file.size(), 128u + 769u);
        ASSERT_EQ(file[3], 8) << "8 bits per pixel";
        ASSERT_EQ(file[65], 1) << "one plane";
        const Loaded l = Load("magick.pcx");
        ASSERT_EQ(l.result, 0);
        EXPECT_EQ(l.image.width, s.width);
        EXPECT_EQ(l.image.height, s.height);
        ASSERT_EQ(l.pixels.size(), indices.size());
        // Colours are compared with the full 8-bit trailer, not l.image.palette, where dropping
        // two bits could make different colours equal.
        const uint8_t* trailer = file.data() + file.size() - 768;
        for (size_t p = 0; p < indices.size(); ++p) {
            const uint8_t got = l.pixels[p];
            const uint8_t want = indices[p];
            ASSERT_TRUE(trailer[3 * got] == colours[3 * want] &&
                        trailer[3 * got + 1] == colours[3 * want + 1] &&
                        trailer[3 * got + 2] == colours[3 * want + 2])
                << s.width << "x" << s.height << " pixel " << p << ": index " << int(got);
        }
    }
}

} // namespace
