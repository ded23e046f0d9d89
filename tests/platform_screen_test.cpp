// The stand-in PC's screens and screenshots: entering a graphics mode clears
// it, the DAC keeps 6 bits, and the screenshot PNG (read back with libpng)
// holds the exact palette indices and the DAC's or the 16-colour mode's
// colours; it is written when the program leaves graphics mode or ends in
// it, and not otherwise.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "tests/platform_support.h"

namespace {

struct Png : test_support::IndexedPng {
    bool ok = false;
    std::string error;
};

// A failed read is returned in ok and error instead of being asserted here, so each caller must
// test ok before it touches the palette or the pixels.
Png ReadPng(const std::string& path) {
    Png result;
    result.ok = test_support::ReadIndexedPng(path, &result, &result.error);
    return result;
}

// Scales a DAC component, 0 to 63, to 0 to 255. Adding 31, half of 63 rounded down, makes the
// integer division round to nearest: 32 gives (8160 + 31) / 63 = 130, where plain truncation would
// give 129.
int Expanded(int v) { return (v * 255 + 31) / 63; }

// The 16 colours of the 640x480 mode, as the display shows them.
const int kStandardColours[16][3] = {
    {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

// Checks a screenshot of the probe's mode 13h picture with its test DAC.
void ExpectMode13hShot(const std::string& path) {
    const Png shot = ReadPng(path);
    ASSERT_TRUE(shot.ok) << shot.error;
    EXPECT_EQ(shot.width, 320u);
    EXPECT_EQ(shot.height, 200u);
    EXPECT_EQ(shot.bitDepth, 8);
    EXPECT_EQ(shot.colourType, PNG_COLOR_TYPE_PALETTE);
    // This has to stop the function, since the loop below indexes 256 entries and a shorter
    // palette would be read past its end.
    ASSERT_EQ(shot.palette.size(), 256u);
    // Shared by the palette and pixel loops, so a wholly wrong picture gives a handful of messages
    // instead of up to 64000. The palette loop tests it only between entries, so it can pass 5 by
    // a little; once it reaches 5 the pixels are not compared.
    int wrong = 0;
    for (int i = 0; i < 256 && wrong < 5; ++i) {
        const auto& c = shot.palette[i];
        const int got[3] = {c.red, c.green, c.blue};
        for (int k = 0; k < 3; ++k) {
            if (got[k] != Expanded(plat::DacComponent(i, k))) {
                ++wrong;
                ADD_FAILURE() << "palette " << i << " component " << k << ": " << got[k]
                              << ", expected " << Expanded(plat::DacComponent(i, k));
            }
        }
    }
    for (int y = 0; y < 200 && wrong < 5; ++y)
        for (int x = 0; x < 320 && wrong < 5; ++x)
            if (shot.pixels[y * 320 + x] != plat::Mode13hPixel(x, y)) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
}

void ExpectMode12hShot(const std::string& path) {
    const Png shot = ReadPng(path);
    ASSERT_TRUE(shot.ok) << shot.error;
    EXPECT_EQ(shot.width, 640u);
    EXPECT_EQ(shot.height, 480u);
    EXPECT_EQ(shot.bitDepth, 8);
    EXPECT_EQ(shot.colourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(shot.palette.size(), 16u);
    // The expected colours come from the fixed table, not from the DAC, and need no expansion
    // because the table already holds 8-bit values.
    for (int i = 0; i < 16; ++i) {
        const auto& c = shot.palette[i];
        EXPECT_EQ(c.red, kStandardColours[i][0]) << "colour " << i;
        EXPECT_EQ(c.green, kStandardColours[i][1]) << "colour " << i;
        EXPECT_EQ(c.blue, kStandardColours[i][2]) << "colour " << i;
    }
    int wrong = 0;
    for (int y = 0; y < 480 && wrong < 5; ++y)
        for (int x = 0; x < 640 && wrong < 5; ++x)
            if (shot.pixels[y * 640 + x] != plat::Mode12hPixel(x, y)) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
}

// Fills all 256 registers, three bytes each in red, green, blue order, so the blue of register 2
// sits at index 8. ExpectMode13hShot expands the same DacComponent values without masking them, so
// they must stay within 0 to 63.
void LoadTestDac() {
    uint8_t rgb[256 * 3];
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) rgb[3 * i + k] = plat::DacComponent(i, k);
    pc::SetDacBlock(0, 256, rgb);
}

class PlatformScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        std::string error;
        // If this fails, GoogleTest skips the test body but still calls TearDown.
        ASSERT_TRUE(pc::PowerOnWith({}, {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_SCREENSHOT", shot}},
                                    &error))
            << error;
    }
    void TearDown() override { pc::PowerOff(); }

    plat::ScratchDir scratch;
    // Must stay declared after scratch: members are initialised in declaration order, and this
    // initialiser calls scratch.File.
    std::string shot = scratch.File("shot.png");
};

TEST_F(PlatformScreen, EnteringAGraphicsModeClearsItsScreen) {
    pc::SetVideoMode(pc::kMode13h);
    std::fill(pc::VideoMemory(), pc::VideoMemory() + pc::kVideoWindowBytes, uint8_t{0xAA});
    // Sets the mode that is already current: the clearing must happen on every set, not only on a
    // change of mode.
    pc::SetVideoMode(pc::kMode13h);
    EXPECT_EQ(std::count(pc::VideoMemory(), pc::VideoMemory() + pc::kVideoWindowBytes, 0),
              pc::kVideoWindowBytes);
    pc::SetVideoMode(pc::kMode12h);
    // Fetched once and used again after the trip through text mode, so the test also relies on the
    // screen staying at the same address.
    uint8_t* high = pc::HighResScreen();
    std::fill(high, high + 640 * 480, uint8_t{0x0F});
    pc::SetVideoMode(pc::kTextMode);
    pc::SetVideoMode(pc::kMode12h);
    EXPECT_EQ(std::count(high, high + 640 * 480, 0), 640 * 480);
}

TEST_F(PlatformScreen, DacKeepsSixBitsOfEachComponent) {
    pc::SetVideoMode(pc::kMode13h);
    // The low six bits are kept, not a clamped value: 69 = 64 + 5 gives 5, 200 = 3 * 64 + 8 gives
    // 8, and 64 gives 0 where clamping would give 63.
    const uint8_t rgb[6] = {69, 127, 200, 63, 64, 0};
    pc::SetDacBlock(254, 2, rgb);
    EXPECT_EQ(pc::DacRegister(254), (std::array<uint8_t, 3>{5, 63, 8}));
    EXPECT_EQ(pc::DacRegister(255), (std::array<uint8_t, 3>{63, 0, 0}));
}

TEST_F(PlatformScreen, Mode13hScreenshotHoldsIndicesAndDacColours) {
    // The expansion of 6-bit components, at points worked by hand.
    EXPECT_EQ(Expanded(0), 0);
    EXPECT_EQ(Expanded(1), 4);
    EXPECT_EQ(Expanded(32), 130);
    EXPECT_EQ(Expanded(62), 251);
    EXPECT_EQ(Expanded(63), 255);

    pc::SetVideoMode(pc::kMode13h);
    LoadTestDac();
    uint8_t* screen = pc::VideoMemory();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) screen[y * 320 + x] = plat::Mode13hPixel(x, y);
    // Shows that drawing alone writes nothing, so the file checked below must come from the switch
    // to text mode.
    ASSERT_FALSE(std::filesystem::exists(shot));
    pc::SetVideoMode(pc::kTextMode);
    ExpectMode13hShot(shot);
}

TEST_F(PlatformScreen, Mode12hScreenshotHoldsIndicesAndTheSixteenColours) {
    pc::SetVideoMode(pc::kMode12h);
    uint8_t* screen = pc::HighResScreen();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) screen[y * 640 + x] = plat::Mode12hPixel(x, y);
    pc::SetVideoMode(pc::kTextMode);
    ExpectMode12hShot(shot);
}

TEST(PlatformScreenshot, WrittenOnLeavingGraphicsModeOrAtExitInIt) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        int status;
        char mode;   // '3' mode 13h shot, '2' mode 12h shot, '-' no file
    };
    const Case cases[] = {
        {"leaves mode 13h", {"mode13", "dac", "pattern", "text", "say:done"}, 0, '3'},
        {"returns from main in mode 13h", {"mode13", "dac", "pattern"}, 0, '3'},
        {"exits in mode 12h", {"mode12", "pattern", "exit:0"}, 0, '2'},
        {"assertion report in mode 13h", {"mode13", "dac", "pattern", "assert"}, 3, '3'},
        {"never enters a graphics mode", {"pattern", "frames:2", "say:done"}, 0, '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so a screenshot from an earlier one cannot satisfy this one
        // or spoil the check for no file.
        plat::ScratchDir scratch;
        ASSERT_TRUE(scratch.ok());
        const std::string shot = scratch.File("shot.png");
        const plat::ChildResult run = plat::RunChild(
            PLATFORM_PROBE, c.steps, {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_SCREENSHOT", shot}},
            scratch);
        EXPECT_EQ(run.status, c.status) << run.err;
        // The assertion case ends with status 3 and is expected to report something, so silence is
        // required only of runs that should end with 0.
        if (c.status == 0) {
            EXPECT_EQ(run.err, "");
        }
        if (c.mode == '3') {
            ExpectMode13hShot(shot);
        } else if (c.mode == '2') {
            ExpectMode12hShot(shot);
        } else {
            EXPECT_FALSE(std::filesystem::exists(shot));
        }
    }
}

// A folder that is gone by the time the screen is saved: reported each
// time, and the run that would have ended 0 ends with status 4.  (A folder
// missing at power-on is a bad setting, status 2: see the settings tests.)
TEST(PlatformScreenshot, AFileThatCannotBeWrittenIsReportedEachTime) {
    plat::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string folder = scratch.File("gone");
    // The folder must exist at power-on to get past the settings check; the probe's first step
    // then removes it.
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string shot = folder + "/shot.png";
    const plat::ChildResult run = plat::RunChild(
        PLATFORM_PROBE, {"rmdir:" + folder, "mode13", "text", "mode13"},
        {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_SCREENSHOT", shot}}, scratch);
    EXPECT_EQ(run.status, 4);
    const std::string line = "platform_probe: MAZEWALK_SCREENSHOT=" + shot + ": cannot create the file: No such file or directory\n";
    // One line for leaving mode 13h by the text step, and one for ending the run in it after the
    // last step.
    EXPECT_EQ(run.err, line + line);
}

} // namespace
