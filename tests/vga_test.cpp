// Module VGA: the mode 13h set-up and its view buffer, palette files into
// the DAC, and BlitToScreen's rectangle.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "mazewalk/mazewalk.h"
#include "mazewalk/vga.h"
#include "platform/video.h"
#include "tests/pictures_support.h"

namespace {

using pictures_test::Bytes;
using pictures_test::ScratchDir;
using pictures_test::WriteFile;

// Checks the display module against the emulated video memory and DAC. The fixture puts the
// machine in mode 13h before each test and frees the module's view buffer afterwards, because
// ScreenBuffer and videoMemory are globals that outlast a test. Palette tests write a file, load
// it through ReadPalette and SetPalette, and compare all 256 registers, flattened here to 768
// bytes in register order. Blit tests fill the screen with a known pattern and compare it byte by
// byte.
Bytes Dac() {
    Bytes out;
    for (int i = 0; i < 256; ++i) {
        const auto c = pc::DacRegister(i);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// Palette bytes 0..767 with every component in 0..63.
Bytes Colours() {
    Bytes c(768);
    // Neighbouring bytes differ, so a shifted or swapped component shows: register 0 gets 0, 11,
    // 22 and register 1 gets 34, 45, 56.
    for (int i = 0; i < 768; ++i) c[i] = static_cast<uint8_t>((i * 11 + i / 3) % 64);
    return c;
}

Bytes LoadPaletteFile(const Bytes& file) {
    WriteFile("colours.pal", file);
    uint8_t buffer[1024];
    std::memset(buffer, 0x3F, sizeof buffer);   // stale colours from before
    ReadPalette("colours.pal", buffer);
    pc::SetVideoMode(pc::kMode13h);
    SetPalette(buffer);
    return Dac();
}

class VgaTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::SetVideoMode(pc::kMode13h);
        // Tests that draw without calling InitDisplay need this pointer set for them.
        videoMemory = pc::VideoMemory();
    }
    void TearDown() override {
        std::free(ScreenBuffer);
        // Cleared so that the next TearDown does not free the same block again; freeing null is
        // fine for tests that allocate no buffer.
        ScreenBuffer = nullptr;
        pc::SetVideoMode(pc::kTextMode);
    }
    ScratchDir dir;
};

TEST_F(VgaTest, InitDisplaySetsMode13hOnAClearedScreen) {
    // Everything starts out opposite to what is expected (text mode, a dirty screen, a null
    // pointer), so the checks cannot pass on state left by SetUp.
    pc::SetVideoMode(pc::kTextMode);
    std::memset(pc::VideoMemory(), 0x77, pc::kMode13hBytes);
    videoMemory = nullptr;
    InitDisplay();
    EXPECT_EQ(pc::VideoMode(), pc::kMode13h);
    EXPECT_EQ(videoMemory, pc::VideoMemory());
    ASSERT_NE(ScreenBuffer, nullptr);
    // Filled before the screen is checked: if the buffer overlapped video memory, ones would turn
    // up among the expected zeros.
    std::memset(ScreenBuffer, 1, kViewBytes);   // 28800 bytes of its own
    for (int i = 0; i < pc::kMode13hBytes; ++i) ASSERT_EQ(videoMemory[i], 0) << "byte " << i;
    RestoreTextMode();
    EXPECT_EQ(pc::VideoMode(), pc::kTextMode);
}

TEST_F(VgaTest, NoMemoryForTheViewBufferIsTheAssertion) {
    // The assertion ends the process, so it has to happen in a child; the failing allocation is
    // arranged there too and does not affect this process.
    const auto r = pictures_test::RunInChild([] {
        pictures_test::FailAllocation(kViewBytes);
        InitDisplay();
    });
    EXPECT_TRUE(r.exited);
    // Together with exited this asks for an ordinary exit with status 3, not death by a signal.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Assertion failed: ScreenBuffer!=NULL, file VGA, line 70\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(VgaTest, PaletteFileFormsGiveTheSameColours) {
    const Bytes colours = Colours();
    Bytes zeroTail = colours;
    zeroTail.resize(1024, 0);
    Bytes junkTail = colours;
    // The tail runs from 255 down to 0, largely values above the 63 a component can hold, so any
    // of it reaching the DAC would spoil the comparison.
    for (int i = 0; i < 256; ++i) junkTail.push_back(static_cast<uint8_t>(255 - i));

    const Bytes fromZeroTail = LoadPaletteFile(zeroTail);
    EXPECT_EQ(fromZeroTail, colours);
    EXPECT_EQ(LoadPaletteFile(junkTail), colours);
    EXPECT_EQ(LoadPaletteFile(colours), colours);   // 768 bytes only
}

TEST_F(VgaTest, EntriesNameTheirColours) {
    Bytes file(1024, 0);
    // A component lies at 3 * index + 0, 1 or 2 for red, green or blue, so index 5 starts at byte
    // 15 and index 255 at byte 765.
    file[3 * 5] = 63;            // index 5 full red
    file[3 * 6 + 2] = 63;        // index 6 full blue
    file[3 * 255 + 1] = 63;      // index 255 full green
    const Bytes dac = LoadPaletteFile(file);
    EXPECT_EQ(Bytes(dac.begin() + 15, dac.begin() + 18), (Bytes{63, 0, 0}));
    EXPECT_EQ(Bytes(dac.begin() + 18, dac.begin() + 21), (Bytes{0, 0, 63}));
    EXPECT_EQ(Bytes(dac.begin() + 765, dac.end()), (Bytes{0, 63, 0}));
    EXPECT_EQ(Bytes(dac.begin(), dac.begin() + 3), (Bytes{0, 0, 0}));
}

TEST_F(VgaTest, ShortPaletteFileLeavesTheMissingRegistersBlack) {
    Bytes file = Colours();
    // Byte 300 is the red of register 100. The other 467 bytes must come out as 0, not as the 0x3F
    // that LoadPaletteFile put in the buffer.
    file.resize(301);   // 100 whole registers and one byte of the next
    const Bytes dac = LoadPaletteFile(file);
    EXPECT_EQ(Bytes(dac.begin(), dac.begin() + 301), file);
    for (size_t i = 301; i < dac.size(); ++i) ASSERT_EQ(dac[i], 0) << "byte " << i;
}

TEST_F(VgaTest, PaletteFileThatDoesNotOpen) {
    uint8_t buffer[1024];
    std::memset(buffer, 0x3F, sizeof buffer);
    EXPECT_EQ(ReadPaletteFile("absent.pal", buffer), 0);
    // A failed open must still wipe the buffer, all 1024 bytes and not just the 768 that hold
    // colours.
    EXPECT_EQ(Bytes(buffer, buffer + 1024), Bytes(1024, 0));
    WriteFile("present.pal", Colours());
    EXPECT_EQ(ReadPaletteFile("present.pal", buffer), 1);
}

TEST_F(VgaTest, BlitTouchesOnlyItsRectangle) {
    struct Case {
        int16_t x, y, w, h;
    };
    // The corner case ends exactly at the edges, 270 + 50 = 320 and 155 + 45 = 200, where a bound
    // wrong by one would show.
    const Case cases[] = {
        {266, 133, 50, 45},   // the face
        {0, 0, 2, 1},
        {270, 155, 50, 45},   // against the bottom right corner
        {0, 40, 320, 3},      // whole rows
    };
    for (const Case& c : cases) {
        std::memset(videoMemory, 0xEE, pc::kMode13hBytes);
        Bytes image(static_cast<size_t>(c.w) * c.h);
        // The pattern makes rows tell apart: at width 320 they begin with 0, 69 and 138, so a
        // wrong stride or row order is caught.
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i % 251);
        BlitToScreen(image.data(), c.x, c.y, c.w, c.h);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                // For the face, screen pixel x 267, y 134 is image byte 1 * 50 + 1 = 51; outside
                // the rectangle the fill must survive.
                const uint8_t want =
                    inside ? image[static_cast<size_t>(y - c.y) * c.w + (x - c.x)] : 0xEE;
                ASSERT_EQ(videoMemory[y * 320 + x], want)
                    << "x " << x << " y " << y << " blitting at " << c.x << "," << c.y;
            }
        }
    }
}

TEST_F(VgaTest, BlitOfNoImageChangesNothing) {
    for (int i = 0; i < pc::kMode13hBytes; ++i) videoMemory[i] = static_cast<uint8_t>(i * 7);
    const Bytes before(videoMemory, videoMemory + pc::kMode13hBytes);
    // The rectangle is one that the test above draws, so only the null image can be the reason
    // nothing changes.
    BlitToScreen(nullptr, 266, 133, 50, 45);
    EXPECT_EQ(Bytes(videoMemory, videoMemory + pc::kMode13hBytes), before);
}

} // namespace
