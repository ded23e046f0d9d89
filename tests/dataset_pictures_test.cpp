// The data set's pictures and palette as the build wrote them: each PCX file
// holds exactly the pixels the artwork drew, in the layout the viewer reads
// (8 bits, one plane, rows encoded one by one, the 768-byte trailer after
// the byte 12), and two common image libraries decode the same indices.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "tests/dataset_support.h"
#include "tools/art.h"
#include "tools/palette.h"

namespace dataset_test {
namespace {

// One picture of the set: the name of its file in the data folder, and the same picture drawn
// again in this process, so files are compared with the drawing code rather than with a stored
// copy.
struct Expected {
    std::string file;
    dataset::Picture picture;
};

// The list is built on the first call and kept in a function-local static, so the tests that walk
// it share one drawing of each picture. Its order is fixed: backdrop, faces, walls. The Pillow
// test relies on that order when it matches output lines to pictures.
const std::vector<Expected>& ExpectedPictures() {
    static const std::vector<Expected> all = [] {
        std::vector<Expected> v;
        v.push_back({"backdrop.pcx", dataset::DrawBackdrop()});
        // Faces are numbered from 0 and walls from 1, so the first files are face0.pcx and the one
        // named by WallName(1).
        for (int i = 0; i < dataset::kFacePictures; ++i)
            v.push_back({"face" + std::to_string(i) + ".pcx", dataset::DrawFace(i)});
        for (int n = 1; n <= dataset::kWallPictures; ++n)
            v.push_back({std::string(dataset::WallName(n)) + ".pcx", dataset::DrawWall(n)});
        return v;
    }();
    return all;
}

// The palette file's 6-bit colours as 8-bit values, rounded to nearest.
std::vector<uint8_t> PaletteAs8Bit() {
    const std::vector<uint8_t> pal = ReadBytes(DataDir() + "/palette.pal");
    std::vector<uint8_t> out;
    // Full scale 63 becomes 255, and 32 becomes 129.52, rounded to 130. Bytes past the first 768
    // are left out. A shorter palette file gives a shorter result instead of a read past its end.
    for (size_t i = 0; i < 768 && i < pal.size(); ++i)
        out.push_back(static_cast<uint8_t>(std::lround(pal[i] * 255.0 / 63.0)));
    return out;
}

TEST(DataSetPictures, EachFileHoldsThePixelsDrawnInTheViewersLayout) {
    const std::vector<uint8_t> trailer = PaletteAs8Bit();
    ASSERT_EQ(trailer.size(), 768u);
    for (const Expected& e : ExpectedPictures()) {
        SCOPED_TRACE(e.file);
        const std::vector<uint8_t> file = ReadBytes(DataDir() + "/" + e.file);
        const PcxParts p = SplitPcx(file);
        EXPECT_EQ(p.header.manufacturer, 10);
        EXPECT_EQ(p.header.version, 5);
        EXPECT_EQ(p.header.encoding, 1);
        EXPECT_EQ(p.header.bitsPerPixel, 8);
        EXPECT_EQ(p.header.planes, 1);
        EXPECT_EQ(p.header.xmin, 0);
        EXPECT_EQ(p.header.ymin, 0);
        // SplitPcx leaves width and height at 0 when the file is shorter than a header, so these
        // two checks also stop the test for a truncated file.
        ASSERT_EQ(p.width, e.picture.width);
        ASSERT_EQ(p.height, e.picture.height);
        EXPECT_EQ(p.header.bytesPerLine, e.picture.width);
        EXPECT_EQ(p.pixels, e.picture.pixels);
        // Decoding row by row ends exactly at the trailer: no run crossed
        // a row end.
        ASSERT_EQ(p.tail.size(), 769u);
        // The 769 bytes are this marker and 256 colours of three bytes, so the palette compared
        // below starts at tail[1].
        EXPECT_EQ(p.tail[0], 12);
        EXPECT_EQ(std::vector<uint8_t>(p.tail.begin() + 1, p.tail.end()), trailer);
    }
}

TEST(DataSetPictures, PillowDecodesTheIndicesAndPaletteWritten) {
    Scratch scratch;
    // For each picture the script prints one line with name, format, mode and size, and leaves two
    // files in the scratch folder: the raw pixel bytes (.idx) and the first 768 palette bytes
    // (.pal).
    std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "src, dst = sys.argv[1], sys.argv[2]\n"
        "for name in sys.argv[3:]:\n"
        "    im = Image.open(src + '/' + name)\n"
        "    print(name, im.format, im.mode, im.size[0], im.size[1])\n"
        "    open(dst + '/' + name + '.idx', 'wb').write(im.tobytes())\n"
        "    open(dst + '/' + name + '.pal', 'wb').write(bytes(im.getpalette()[:768]))\n";
    WriteFile(scratch.File("dump.py"), script);
    std::string command = "/usr/bin/python3 '" + scratch.File("dump.py") + "' '" + DataDir() + "' '" + scratch.path() + "'";
    for (const Expected& e : ExpectedPictures()) command += " " + e.file;
    const Result r = Shell(command, scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> trailer = PaletteAs8Bit();
    std::istringstream lines(r.out);
    for (const Expected& e : ExpectedPictures()) {
        SCOPED_TRACE(e.file);
        // Declared inside the loop, so if the script printed too few lines these stay empty or
        // zero and the checks fail, instead of passing on values left from the picture before.
        std::string name, format, mode;
        int w = 0, h = 0;
        lines >> name >> format >> mode >> w >> h;
        EXPECT_EQ(name, e.file);
        EXPECT_EQ(format, "PCX");
        // "P" is Pillow's palette mode, in which tobytes() yields one index per pixel. That is
        // what makes the .idx file comparable with the drawn pixels.
        EXPECT_EQ(mode, "P");
        EXPECT_EQ(w, e.picture.width);
        EXPECT_EQ(h, e.picture.height);
        EXPECT_EQ(ReadBytes(scratch.File(e.file + ".idx")), e.picture.pixels);
        EXPECT_EQ(ReadBytes(scratch.File(e.file + ".pal")), trailer);
    }
}

TEST(DataSetPictures, ImageMagickDecodesEachPixelToTheColourOfItsIndex) {
    // The palette's colours are all different, so a pixel's colour names
    // its index.
    Scratch scratch;
    const std::vector<uint8_t> trailer = PaletteAs8Bit();
    for (const Expected& e : ExpectedPictures()) {
        SCOPED_TRACE(e.file);
        // Each picture overwrites the same raw file. The status check must come before the read,
        // or a failed conversion could leave the previous picture's bytes to be compared.
        const std::string raw = scratch.File("out.rgb");
        const Result r = Shell("convert '" + DataDir() + "/" + e.file + "' -depth 8 'rgb:" + raw + "'", scratch);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<uint8_t> rgb = ReadBytes(raw);
        // The raw file has three bytes per pixel and no header. The loop below indexes rgb by the
        // drawn picture's size, so a short file has to stop the test here.
        ASSERT_EQ(rgb.size(), e.picture.pixels.size() * 3);
        size_t wrong = 0;
        for (size_t i = 0; i < e.picture.pixels.size(); ++i) {
            // Index 20, for example, has its red, green and blue at trailer bytes 60, 61 and 62.
            const size_t c = 3u * e.picture.pixels[i];
            if (rgb[3 * i] != trailer[c] || rgb[3 * i + 1] != trailer[c + 1] || rgb[3 * i + 2] != trailer[c + 2])
                ++wrong;
        }
        EXPECT_EQ(wrong, 0u);
        // The byte count alone would not tell 50x45 from 45x50, so the dimensions are asked for
        // separately.
        const Result size = Shell("identify -format '%w %h' '" + DataDir() + "/" + e.file + "'", scratch);
        EXPECT_EQ(size.out, std::to_string(e.picture.width) + " " + std::to_string(e.picture.height));
    }
}

TEST(DataSetPalette, CeilingFloorAndShadedRamps) {
    const std::vector<uint8_t> pal = ReadBytes(DataDir() + "/palette.pal");
    ASSERT_EQ(pal.size(), 1024u);
    for (size_t i = 0; i < 768; ++i) ASSERT_LE(pal[i], 63) << "byte " << i;
    // Brightness as the plain sum of the three 6-bit parts, from 0 to 189.
    auto sum = [&](int i) { return pal[3 * i] + pal[3 * i + 1] + pal[3 * i + 2]; };
    // Ceiling (0): dark and blue-grey.  Floor (8): brown-grey, lighter than
    // the ceiling, red over blue.
    EXPECT_GT(pal[2], pal[0]);
    EXPECT_LT(sum(0), 75);
    EXPECT_GT(pal[3 * 8], pal[3 * 8 + 2]);
    EXPECT_GE(pal[3 * 8 + 1], pal[3 * 8 + 2]);
    EXPECT_GT(sum(8), sum(0));
    // No two indices share a colour.
    std::set<std::vector<uint8_t>> colours;
    // Equal colours collapse in the set, so 256 entries mean no duplicates. Scaling to 8 bits
    // spreads neighbouring values about four apart and keeps them distinct, which the ImageMagick
    // test needs.
    for (int i = 0; i < 256; ++i) colours.insert({pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]});
    EXPECT_EQ(colours.size(), 256u);
    // Ramps 16..255: sixteen steps that never darken and span a wide range.
    for (int r = 1; r < 16; ++r) {
        SCOPED_TRACE("ramp " + std::to_string(r));
        for (int s = 1; s < 16; ++s) EXPECT_GE(sum(16 * r + s), sum(16 * r + s - 1)) << "step " << s;
        // A ramp whose darkest step sums to 10 must end above 80.
        EXPECT_GT(sum(16 * r + 15), 4 * sum(16 * r) + 40);
    }
}

TEST(DataSetPictures, WallsAreShadedDistinctMaterials) {
    std::vector<dataset::Picture> walls;
    for (int n = 1; n <= dataset::kWallPictures; ++n) walls.push_back(dataset::DrawWall(n));
    for (size_t a = 0; a < walls.size(); ++a) {
        SCOPED_TRACE(dataset::WallName(static_cast<int>(a) + 1));
        const std::set<uint8_t> used(walls[a].pixels.begin(), walls[a].pixels.end());
        EXPECT_GE(used.size(), 10u);   // shaded, not flat
        // Columns differ from one another, so the texture's columns show.
        std::set<std::vector<uint8_t>> columns;
        // Identical columns collapse in the set, so the limit of 48 allows at most 16 of the 64 to
        // be repeats.
        for (int x = 0; x < 64; ++x) {
            std::vector<uint8_t> col;
            for (int y = 0; y < 64; ++y) col.push_back(walls[a].At(x, y));
            columns.insert(col);
        }
        EXPECT_GE(columns.size(), 48u);
        // Starting at a + 1 compares each pair of walls once. Pixels count as alike only when the
        // same position holds the same index; a 64x64 pair must share fewer than 2048 of its 4096.
        for (size_t b = a + 1; b < walls.size(); ++b) {
            size_t same = 0;
            for (size_t i = 0; i < walls[a].pixels.size(); ++i) same += walls[a].pixels[i] == walls[b].pixels[i];
            EXPECT_LT(same, walls[a].pixels.size() / 2) << "like " << dataset::WallName(static_cast<int>(b) + 1);
        }
    }
}

TEST(DataSetPictures, FacesAreOneHeadWithDifferentExpressions) {
    std::vector<dataset::Picture> faces;
    for (int i = 0; i < dataset::kFacePictures; ++i) faces.push_back(dataset::DrawFace(i));
    for (int i = 1; i < dataset::kFacePictures; ++i) {
        SCOPED_TRACE("face " + std::to_string(i));
        size_t changed = 0, outside = 0;
        for (int y = 0; y < dataset::kFaceH; ++y)
            for (int x = 0; x < dataset::kFaceW; ++x) {
                // Face 0 is the reference, and only pixels that differ from it are counted.
                if (faces[i].At(x, y) == faces[0].At(x, y)) continue;
                ++changed;
                // Brows, eyes, cheeks and mouth lie in rows 14..41; the hair's
                // crown, the chin and the background are the same head.
                if (y < 14 || y > 41) ++outside;
            }
        EXPECT_GE(changed, 25u);
        EXPECT_EQ(outside, 0u);
        // Differing from face 0 does not show that faces 2 and 3 differ from each other, so each
        // face is also compared with all those before it.
        for (int j = 0; j < i; ++j) EXPECT_NE(faces[i].pixels, faces[j].pixels) << "same as face " << j;
    }
}

TEST(DataSetPictures, BackdropFramesTheViewAndTheFace) {
    const dataset::Picture b = dataset::DrawBackdrop();
    struct Opening {
        int x, y, w, h;
    };
    // Both openings are half-open ranges: the first covers columns 20 to 259 and rows 40 to 159.
    // The second is 50 by 45, the size of a face picture.
    for (const Opening& o : {Opening{20, 40, 240, 120}, Opening{266, 133, 50, 45}}) {
        SCOPED_TRACE("opening at " + std::to_string(o.x) + "," + std::to_string(o.y));
        size_t notBlack = 0, ringBlack = 0, ring = 0;
        for (int y = o.y; y < o.y + o.h; ++y)
            for (int x = o.x; x < o.x + o.w; ++x) notBlack += b.At(x, y) != dataset::kBlack;
        EXPECT_EQ(notBlack, 0u);
        // The frame around it: two pixels out, all round, is never black.
        for (int x = o.x - 2; x < o.x + o.w + 2; ++x) {
            // For the first opening these are rows 38 and 161, over columns 18 to 261.
            ringBlack += (b.At(x, o.y - 2) == dataset::kBlack) + (b.At(x, o.y + o.h + 1) == dataset::kBlack);
            ring += 2;
        }
        // The sides start one row inside the top and bottom lines, so corners are not counted
        // twice. The first opening's ring has 2 * 244 + 2 * 122 = 732 pixels.
        for (int y = o.y - 1; y < o.y + o.h + 1; ++y) {
            ringBlack += (b.At(o.x - 2, y) == dataset::kBlack) + (b.At(o.x + o.w + 1, y) == dataset::kBlack);
            ring += 2;
        }
        EXPECT_EQ(ringBlack, 0u) << "of " << ring;
    }
    // The title is gold lettering in the band above the view.
    size_t gold = 0, goldElsewhere = 0;
    // Dividing an index by 16 gives its ramp, so kGold is compared as a ramp number and any of its
    // sixteen shades counts. The conditional picks which of the two counters is incremented.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (b.At(x, y) / 16 == dataset::kGold) (y < 36 && x < 262 ? gold : goldElsewhere)++;
    EXPECT_GT(gold, 400u);
    EXPECT_EQ(goldElsewhere, 0u);
}

TEST(DataSetDefinitions, NameThePaletteTheBackdropAndSixteenWallsOfTheRightSizes) {
    std::istringstream def(ReadFile(DataDir() + "/bitmaps.def"));
    std::vector<std::string> names;
    // Names are separated by white space, and their position gives their role: palette first,
    // backdrop second, then the sixteen walls.
    for (std::string n; def >> n;) names.push_back(n);
    ASSERT_EQ(names.size(), 18u);
    EXPECT_EQ(ReadBytes(DataDir() + "/" + names[0] + ".pal").size(), 1024u);
    std::set<std::string> distinct;
    // Starts past the palette, leaving 17 picture names that must all differ. SplitPcx reports
    // size 0 for a file too short to hold a header, so that fails the size checks too.
    for (size_t i = 1; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_LE(names[i].size(), 75u);
        distinct.insert(names[i]);
        const PcxParts p = SplitPcx(ReadBytes(DataDir() + "/" + names[i] + ".pcx"));
        EXPECT_EQ(p.width, i == 1 ? 320 : 64);
        EXPECT_EQ(p.height, i == 1 ? 200 : 64);
    }
    EXPECT_EQ(distinct.size(), 17u);
    // The definitions leave no place for the faces, so their files are checked by name here.
    for (int i = 0; i < 5; ++i) {
        const PcxParts p = SplitPcx(ReadBytes(DataDir() + "/face" + std::to_string(i) + ".pcx"));
        EXPECT_EQ(p.width, 50);
        EXPECT_EQ(p.height, 45);
    }
}

} // namespace
} // namespace dataset_test
