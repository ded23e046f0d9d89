// The viewer run on the default data set: it loads every file without a
// message, and its screen shows the backdrop, a face and a view of walls
// between the ceiling and floor colours.

#include <gtest/gtest.h>

#include "tests/dataset_support.h"
#include "tools/art.h"
#include "tools/palette.h"

namespace dataset_test {
namespace {

using Screen = test_support::IndexedPng;

// The screenshot: an 8-bit indexed PNG whose pixels are palette indices.
bool ReadScreenshot(const std::string& path, Screen* s) {
    return test_support::ReadIndexedPng(path, s) && s->Indexed8();
}

TEST(DataSetViewer, LoadsTheSetWithoutAMessageAndShowsIt) {
    Scratch s;
    for (const auto& entry : fs::directory_iterator(DataDir()))
        fs::copy_file(entry.path(), s.File(entry.path().filename().string()));
    WriteFile(s.File("keys.txt"), "");   // the first frame, from the start, then Esc
    const Result r = test_support::RunProgram(
        {MAZEWALK_BIN_DIR "/mazewalk"},
        {{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", "keys.txt"}, {"MAZEWALK_SCREENSHOT", "shot.png"}}, {}},
        s.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* message : {"Couldn't", "PCX error", "Unable", "Assertion", "world.map"})
        EXPECT_EQ(r.out.find(message), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Frames:"), std::string::npos) << r.out;

    Screen screen;
    ASSERT_TRUE(ReadScreenshot(s.File("shot.png"), &screen));
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 200);
    // Outside the view and the face the screen is the backdrop.
    const dataset::Picture backdrop = dataset::DrawBackdrop();
    size_t differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool view = x >= 20 && x < 260 && y >= 40 && y < 160;
            const bool face = x >= 266 && x < 316 && y >= 133 && y < 178;
            if (!view && !face) differ += screen.At(x, y) != backdrop.At(x, y);
        }
    EXPECT_EQ(differ, 0u);
    // The face window shows one of the faces.
    bool someFace = false;
    for (int i = 0; i < dataset::kFacePictures; ++i) {
        const dataset::Picture face = dataset::DrawFace(i);
        bool same = true;
        for (int y = 0; y < 45 && same; ++y)
            for (int x = 0; x < 50 && same; ++x) same = screen.At(266 + x, 133 + y) == face.At(x, y);
        someFace = someFace || same;
    }
    EXPECT_TRUE(someFace);
    // From the start the gallery runs far ahead: the middle column of the
    // view goes from ceiling through wall texels to floor.
    EXPECT_EQ(screen.At(20 + 120, 40), dataset::kCeiling);
    EXPECT_EQ(screen.At(20 + 120, 159), dataset::kFloor);
    size_t texels = 0;
    for (int y = 40; y < 160; ++y)
        for (int x = 20; x < 260; ++x) texels += screen.At(x, y) >= 16;
    EXPECT_GT(texels, 240u * 120u / 4);
}

} // namespace
} // namespace dataset_test
