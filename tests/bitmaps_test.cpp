// The bitmap set: bitmaps.def and its names, the palette, the backdrop, the
// faces and the walls in column order, the loader's fatal messages, and
// TransposeBitmap.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/vga.h"
#include "platform/video.h"
#include "tests/pictures_support.h"

namespace {

using pictures_test::Bytes;
using pictures_test::DistinctTrailer;
using pictures_test::PcxFile;
using pictures_test::RunInChild;
using pictures_test::ScratchDir;
using pictures_test::WriteFile;

// ---- TransposeBitmap --------------------------------------------------

TEST(TransposeBitmap, RowsBecomeColumns) {
    // Both byte lists describe one picture. At width 2 and height 3 the rows ab, cd, ef become the
    // columns ace, bdf; a picture one pixel wide reads the same either way.
    struct Case {
        int16_t width, height;
        Bytes rows, columns;
    };
    const Case cases[] = {
        {2, 3, {'a', 'b', 'c', 'd', 'e', 'f'}, {'a', 'c', 'e', 'b', 'd', 'f'}},
        {3, 2, {'a', 'b', 'c', 'd', 'e', 'f'}, {'a', 'd', 'b', 'e', 'c', 'f'}},
        {1, 4, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The transpose works in place, so each case hands it a copy and keeps its own rows for
        // comparison.
        Bytes bitmap = c.rows;
        ASSERT_EQ(TransposeBitmap(bitmap.data(), c.width, c.height), 1);
        EXPECT_EQ(bitmap, c.columns) << c.width << "x" << c.height;
    }
}

TEST(TransposeBitmap, WallColumnsAt64xPlusY) {
    Bytes rows(4096);
    // Without the i / 64 term the bytes would repeat every 256, making row 4 equal to row 0, and a
    // mix-up of those rows would pass unseen.
    for (int i = 0; i < 4096; ++i) rows[i] = static_cast<uint8_t>(i * 31 + i / 64);
    Bytes bitmap = rows;
    ASSERT_EQ(TransposeBitmap(bitmap.data(), 64, 64), 1);
    // The pixel at x 1, y 0 moves from offset 1 to offset 64.
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            ASSERT_EQ(bitmap[64 * x + y], rows[64 * y + x]) << "x " << x << " y " << y;
}

TEST(TransposeBitmap, NoTemporaryMemoryLeavesTheBitmapUnchanged) {
    Bytes bitmap(4096);
    for (int i = 0; i < 4096; ++i) bitmap[i] = static_cast<uint8_t>(i);
    const Bytes before = bitmap;
    // Armed only after the copy in before is made, since that copy needs 4096 bytes of its own,
    // and cancelled before the checks so that they run with normal allocation.
    pictures_test::FailAllocation(4096);
    const int16_t result = TransposeBitmap(bitmap.data(), 64, 64);
    pictures_test::CancelAllocationFailure();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bitmap, before);
}

// ---- LoadBitmaps ------------------------------------------------------

constexpr int kScreenBytes = 64000;

// A made-up picture whose value rises by one every 7 pixels, modulo 256. Seed 1 starts at 29 and
// reaches 30 at pixel 7. As 29 is odd, seeds less than 256 apart start with different bytes, so
// pictures of the same size can be told apart.
Bytes Picture(int width, int height, int seed) {
    Bytes p(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < p.size(); ++i) {
        p[i] = static_cast<uint8_t>((i / 7 + static_cast<size_t>(seed) * 29) & 0xFF);
    }
    return p;
}

// The seeds keep the kinds apart: walls 1 to 16 use 101 to 116, faces count up from 10 and the
// backdrop has 1. A picture loaded into the wrong entry therefore fails its comparison.
Bytes Wall(int n) { return Picture(64, 64, 100 + n); }
Bytes Face(int i) { return Picture(50, 45, 10 + i); }
Bytes Backdrop() { return Picture(320, 200, 1); }

// The expected wall layout, worked out here without TransposeBitmap so that the loader is not
// checked against itself. The input must hold 64x64 bytes, as the loops read that many whatever
// its size.
Bytes Columns(const Bytes& rows) {
    Bytes c(rows.size());
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y) c[64 * x + y] = rows[64 * y + x];
    return c;
}

// The name includes the extension here, while the definition file lists pictures without it.
void WritePicture(const std::string& name, int width, int height, const Bytes& pixels) {
    WriteFile(name, PcxFile(width, height, pixels, DistinctTrailer()));
}

// The first 768 bytes are 256 colours of three components, all below 64, so they fit the DAC's six
// bits and read back unchanged. The remaining 256 bytes stay zero.
Bytes PaletteColours() {
    Bytes c(1024, 0);
    for (int i = 0; i < 768; ++i) c[i] = static_cast<uint8_t>((i * 5 + 1) % 64);
    return c;
}

// Every test starts in mode 13h with a complete, loadable set on disk, and spoils only what it is
// about. The table tests also call SetUp and TearDown by hand for each case, inside the
// framework's own pair, so both must bear being run repeatedly.
class LoadBitmapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Setting the mode clears the window and loads the default colours, so nothing drawn by an
        // earlier case can pass for a fresh load.
        pc::SetVideoMode(pc::kMode13h);
        videoMemory = pc::VideoMemory();
        // The screen checks expect face 0, so the index must not carry over from elsewhere.
        faceIndex = 0;
        WriteFile("colours.pal", PaletteColours());
        WritePicture("back.pcx", 320, 200, Backdrop());
        for (int i = 0; i < kFaces; ++i) {
            WritePicture("face" + std::to_string(i) + ".pcx", 50, 45, Face(i));
        }
        for (int n = 1; n <= 16; ++n) {
            WritePicture("wall" + std::to_string(n) + ".pcx", 64, 64, Wall(n));
        }
    }
    void TearDown() override {
        // The entries are cleared as well as freed, because the framework's TearDown follows the
        // one a table test calls itself; a stale pointer would then be freed twice.
        for (uint8_t*& f : faceBitmaps) {
            std::free(f);
            f = nullptr;
        }
        for (uint8_t*& w : wallBitmaps) {
            std::free(w);
            w = nullptr;
        }
        pc::SetVideoMode(pc::kTextMode);
    }

    // A definition file naming the palette, the backdrop and walls 1..16,
    // laid out with every kind of white space.
    static std::string Definitions(const std::string& palette = "colours",
                                   const std::string& backdrop = "back") {
        std::string text = palette + "\n\t " + backdrop + "\r\n";
        for (int n = 1; n <= 16; ++n) {
            // Every fourth name ends its line, odd ones are followed by a space and a tab, and the
            // others, such as wall2, by three spaces.
            text += "wall" + std::to_string(n) + (n % 4 == 0 ? "\n" : (n % 2 ? " \t" : "   "));
        }
        return text;
    }

    // A copy of the 64000 visible bytes; the rest of the 65536-byte window is not compared.
    static Bytes Screen() { return Bytes(videoMemory, videoMemory + kScreenBytes); }

    // The screen as the backdrop (or colour 0) with a face drawn into it.
    static Bytes Expected(const Bytes* backdrop, const Bytes* face) {
        Bytes s = backdrop != nullptr ? *backdrop : Bytes(kScreenBytes, 0);
        if (face != nullptr) {
            // The face covers columns 266 to 315 and rows 133 to 177, so its first pixel lands at
            // offset 133 * 320 + 266 = 42826.
            for (int y = 0; y < 45; ++y)
                for (int x = 0; x < 50; ++x)
                    s[(133 + y) * 320 + 266 + x] = (*face)[y * 50 + x];
        }
        return s;
    }

    // As a member it is built before SetUp writes its first file and outlives TearDown, so all
    // cases of one test share it.
    ScratchDir dir;
};

TEST_F(LoadBitmapsTest, LoadsTheWholeSet) {
    // A nineteenth name that could never be loaded (too long) is not read.
    WriteFile("bitmaps.def", Definitions() + "\n" + std::string(200, 'x') + "\n");
    LoadBitmaps("bitmaps.def");

    Bytes dac;
    // Registers are joined in red, green, blue order, giving 768 bytes to hold against the start
    // of the palette file.
    for (int i = 0; i < 256; ++i) {
        const auto c = pc::DacRegister(i);
        dac.insert(dac.end(), c.begin(), c.end());
    }
    const Bytes palette = PaletteColours();
    EXPECT_EQ(dac, Bytes(palette.begin(), palette.begin() + 768));

    const Bytes backdrop = Backdrop();
    const Bytes face0 = Face(0);
    EXPECT_EQ(Screen(), Expected(&backdrop, &face0));

    for (int i = 0; i < kFaces; ++i) {
        ASSERT_NE(faceBitmaps[i], nullptr) << "face " << i;
        EXPECT_EQ(Bytes(faceBitmaps[i], faceBitmaps[i] + 50 * 45), Face(i)) << "face " << i;
    }
    // Walls are numbered from 1, so entry 0 has no picture and must stay null.
    EXPECT_EQ(wallBitmaps[0], nullptr);
    for (int n = 1; n <= 16; ++n) {
        ASSERT_NE(wallBitmaps[n], nullptr) << "wall " << n;
        EXPECT_EQ(Bytes(wallBitmaps[n], wallBitmaps[n] + 4096), Columns(Wall(n))) << "wall " << n;
    }
    EXPECT_EQ(pcxImage.pixels, nullptr);   // every picture was handed on
}

TEST_F(LoadBitmapsTest, RepeatedWallNamesGetCopiesOfTheirOwn) {
    // Walls 1 and 16 are the same file; a 75-character name is allowed.
    const std::string longName(75, 'w');
    WritePicture(longName + ".pcx", 64, 64, Wall(7));
    std::string text = "colours back wall3";
    // Wall 9 gets the long name, and wall3 stands at positions 1, 3 and 16. Wall 2 is checked
    // below to show that its neighbours keep their own pictures.
    for (int n = 2; n <= 15; ++n) text += " " + (n == 9 ? longName : "wall" + std::to_string(n));
    text += " wall3";
    WriteFile("bitmaps.def", text);
    LoadBitmaps("bitmaps.def");
    // Each entry is freed separately in TearDown, so two walls sharing one block would be freed
    // twice.
    EXPECT_NE(wallBitmaps[1], wallBitmaps[16]);
    EXPECT_EQ(Bytes(wallBitmaps[1], wallBitmaps[1] + 4096), Columns(Wall(3)));
    EXPECT_EQ(Bytes(wallBitmaps[16], wallBitmaps[16] + 4096), Columns(Wall(3)));
    EXPECT_EQ(Bytes(wallBitmaps[9], wallBitmaps[9] + 4096), Columns(Wall(7)));
    EXPECT_EQ(Bytes(wallBitmaps[2], wallBitmaps[2] + 4096), Columns(Wall(2)));
}

TEST_F(LoadBitmapsTest, PicturesThatDoNotLoadAreSkippedQuietly) {
    // The prepare step runs after SetUp has written the full set and damages one picture. It is a
    // plain function pointer, so its lambdas cannot capture anything.
    struct Case {
        const char* what;
        void (*prepare)();
        bool backdrop;        // backdrop on the screen
        int missingFace;      // face entry left empty, or -1
    };
    // The 90x25 face has 2250 pixels, exactly as many as 50x45, so a check of the byte count alone
    // would let it through.
    const Case cases[] = {
        {"no face2", [] { std::remove("face2.pcx"); }, true, 2},
        {"no face0: the face area shows the backdrop", [] { std::remove("face0.pcx"); }, true, 0},
        {"face of another size", [] { WritePicture("face3.pcx", 45, 50, Picture(45, 50, 3)); },
         true, 3},
        {"face of the right pixel count, wrong shape",
         [] { WritePicture("face1.pcx", 90, 25, Picture(90, 25, 3)); }, true, 1},
        {"no backdrop", [] { std::remove("back.pcx"); }, false, -1},
        {"backdrop of another size",
         [] { WritePicture("back.pcx", 160, 200, Picture(160, 200, 4)); }, false, -1},
        {"backdrop too large (error 2)",
         [] { WritePicture("back.pcx", 320, 240, Picture(320, 240, 4)); }, false, -1},
    };
    const Bytes backdrop = Backdrop();
    for (const Case& c : cases) {
        // Writes the whole set again, which restores the file the previous case removed or
        // replaced.
        SetUp();
        c.prepare();
        WriteFile("bitmaps.def", Definitions());
        // The child run shows that loading is silent and ends with status 0. What it loads stays
        // in the child, so the set is loaded again below for the checks on memory and screen.
        const auto r = RunInChild([] { LoadBitmaps("bitmaps.def"); });
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out + r.err, "") << c.what;

        LoadBitmaps("bitmaps.def");
        const Bytes face0 = Face(0);
        EXPECT_EQ(Screen(), Expected(c.backdrop ? &backdrop : nullptr,
                                     c.missingFace == 0 ? nullptr : &face0))
            << c.what;
        for (int i = 0; i < kFaces; ++i) {
            if (i == c.missingFace) {
                EXPECT_EQ(faceBitmaps[i], nullptr) << c.what;
            } else {
                ASSERT_NE(faceBitmaps[i], nullptr) << c.what << ", face " << i;
                EXPECT_EQ(Bytes(faceBitmaps[i], faceBitmaps[i] + 2250), Face(i)) << c.what;
            }
        }
        // A skipped face or backdrop must not stop the loader before the walls, which come later
        // in the definition file.
        for (int n = 1; n <= 16; ++n) ASSERT_NE(wallBitmaps[n], nullptr) << c.what;
        TearDown();
    }
}

TEST_F(LoadBitmapsTest, PaletteThatDoesNotOpenKeepsTheModeColours) {
    // Taken after SetUp has set the mode, so these are the default colours of mode 13h.
    Bytes before;
    for (int i = 0; i < 256; ++i) {
        const auto c = pc::DacRegister(i);
        before.insert(before.end(), c.begin(), c.end());
    }
    WriteFile("bitmaps.def", Definitions("nosuchpalette"));
    LoadBitmaps("bitmaps.def");
    Bytes after;
    for (int i = 0; i < 256; ++i) {
        const auto c = pc::DacRegister(i);
        after.insert(after.end(), c.begin(), c.end());
    }
    EXPECT_EQ(after, before);
    // Wall 16 is the last name in the file, so its presence shows that the missing palette did not
    // end the load early.
    EXPECT_NE(wallBitmaps[16], nullptr);
}

// The definition text with wall n under another name.
std::string WallNamed(int wall, const std::string& name) {
    std::string text = "colours back";
    for (int n = 1; n <= 16; ++n) text += " " + (n == wall ? name : "wall" + std::to_string(n));
    return text + "\n";
}

TEST_F(LoadBitmapsTest, FatalMessagesStreamsAndStatus) {
    // Both streams are compared in full, so text on the wrong stream fails a case as surely as
    // wrong wording.
    struct Case {
        const char* what;
        void (*prepare)();
        std::string out, err;
    };
    // The 18 names are one palette, one backdrop and 16 walls. The 128x32 wall holds 4096 pixels
    // just as 64x64 does, so only a check of its shape can refuse it.
    const Case cases[] = {
        {"no definition file", [] { std::remove("bitmaps.def"); }, "",
         "\nCouldn't open bitmaps.def!\n"},
        {"fourth wall missing", [] { std::remove("wall4.pcx"); },
         "\nPCX error: 3 file wall4.pcx\n", ""},
        {"wall too large", [] { WritePicture("wall2.pcx", 320, 201, Picture(320, 201, 0)); },
         "\nPCX error: 2 file wall2.pcx\n", ""},
        {"wall of another size", [] { WritePicture("wall5.pcx", 32, 64, Picture(32, 64, 0)); },
         "\nWrong bitmap size: 32x64 file wall5.pcx, expected 64x64\n", ""},
        {"wall of the right pixel count, wrong shape",
         [] { WritePicture("wall16.pcx", 128, 32, Picture(128, 32, 0)); },
         "\nWrong bitmap size: 128x32 file wall16.pcx, expected 64x64\n", ""},
        // ReadPcx's allocation of the first wall succeeds, its transpose's fails.
        {"no memory to transpose", [] { pictures_test::FailAllocation(4096, 1); },
         "\nUnable to transpose bitmap: wall1.pcx\n", ""},
        {"only 17 names", [] { WriteFile("bitmaps.def", "colours back wall1 wall2 wall3 wall4 "
                                                         "wall5 wall6 wall7 wall8 wall9 wall10 "
                                                         "wall11 wall12 wall13 wall14 wall15\n"); },
         "\nToo few names (17 of 18) in bitmaps.def\n", ""},
        {"empty definition file", [] { WriteFile("bitmaps.def", " \n\t\n"); },
         "\nToo few names (0 of 18) in bitmaps.def\n", ""},
        // Names are quoted through Printable: an escape sequence cannot
        // drive the terminal, a NUL cannot cut the message short (nor open
        // the file named by the bytes before it).
        {"a wall name with an escape sequence",
         [] { WriteFile("bitmaps.def", WallNamed(4, "\x1b]0;title\x07\x1b[2Jw")); },
         "\nPCX error: 3 file \\x1B]0;title\\x07\\x1B[2Jw.pcx\n", ""},
        {"a wall name with a NUL byte",
         [] {
             // The length is given because a string built from the bare literal would end at the
             // NUL; 10 counts wall4, the NUL and tail.
             WriteFile("bitmaps.def", WallNamed(4, std::string("wall4\0tail", 10)));
         },
         "\nPCX error: 3 file wall4\\x00tail.pcx\n", ""},
        {"a wall of another size under a name with a control byte",
         [] {
             // The literal is split because a hex escape takes every hex digit that follows, and
             // would swallow the 6.
             WritePicture("\x9b" "6n.pcx", 32, 64, Picture(32, 64, 0));
             WriteFile("bitmaps.def", WallNamed(2, "\x9b" "6n"));
         },
         "\nWrong bitmap size: 32x64 file \\x9B6n.pcx, expected 64x64\n", ""},
        {"a name of 76 characters",
         [] { WriteFile("bitmaps.def", "colours " + std::string(76, 'b') + " wall1\n"); },
         "\nName longer than 75 characters in bitmaps.def\n", ""},
    };
    for (const Case& c : cases) {
        SetUp();
        WriteFile("bitmaps.def", Definitions());
        // The case is prepared inside the child, so that a forced allocation failure is armed in
        // the process that loads the set and never reaches the test program itself. Changes to
        // files do outlast the child, until the next SetUp.
        const auto r = RunInChild([&c] {
            c.prepare();
            LoadBitmaps("bitmaps.def");
        });
        // Tells an orderly exit with status 1 from a child that was killed by a signal.
        EXPECT_TRUE(r.exited) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        TearDown();
    }
}

} // namespace
