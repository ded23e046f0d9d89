// The viewer run on the default data set: it loads every file without a
// message, and its screen shows the backdrop, a face and a view of walls
// between the ceiling and floor colours.  And on a world the data tool
// wrote: walked as it is, from another folder.

#include <gtest/gtest.h>

#include "tests/dataset_support.h"
#include "tools/art.h"
#include "tools/maze.h"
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

// `mkdata --out D --seed 5` is a world `mazewalk D` walks as it is, typed
// in another folder: the screen of seed 5's maze in the build's set.
TEST(DataSetViewer, WalksAWorldTheToolWroteFromAnotherFolder) {
    Scratch s;
    const std::string world = s.File("maze5"), elsewhere = s.File("elsewhere"), reference = s.File("reference");
    fs::create_directories(elsewhere);
    const Result made = test_support::RunProgram({MKDATA_PATH, "--out", world, "--seed", "5"}, {}, elsewhere);
    ASSERT_EQ(made.status, 0) << made.err;
    // The same world put together apart: the build's set, seed 5's maze.
    fs::create_directories(reference);
    for (const auto& entry : fs::directory_iterator(DataDir()))
        fs::copy_file(entry.path(), reference + "/" + entry.path().filename().string());
    WriteFile(reference + "/world.map", dataset::FormatMap(dataset::GenerateMaze(5)));
    // A few steps and a turn, the clock driven by the script.
    WriteFile(s.File("walk.keys"), "0 ticks 0\n0 48\n10 C8 4D\n16 CD 48\n24 C8\n");
    auto walk = [&](const std::vector<std::string>& argv, const std::string& cwd, const std::string& shot) {
        return test_support::RunProgram(argv,
                                        {{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", s.File("walk.keys")},
                                          {"MAZEWALK_SCREENSHOT", shot}}, {}},
                                        cwd);
    };
    const Result walked = walk({MAZEWALK_BIN_DIR "/mazewalk", world}, elsewhere, s.File("walked.png"));
    ASSERT_EQ(walked.status, 0) << walked.out << walked.err;
    EXPECT_EQ(walked.err, "");
    const Result ref = walk({MAZEWALK_BIN_DIR "/mazewalk"}, reference, s.File("reference.png"));
    ASSERT_EQ(ref.status, 0) << ref.out << ref.err;
    const Result seed1 = walk({MAZEWALK_BIN_DIR "/mazewalk"}, DataDir(), s.File("seed1.png"));
    ASSERT_EQ(seed1.status, 0) << seed1.out << seed1.err;
    Screen a, b, c;
    ASSERT_TRUE(ReadScreenshot(s.File("walked.png"), &a));
    ASSERT_TRUE(ReadScreenshot(s.File("reference.png"), &b));
    ASSERT_TRUE(ReadScreenshot(s.File("seed1.png"), &c));
    EXPECT_TRUE(a.pixels == b.pixels) << "not the screen of seed 5's world";
    EXPECT_FALSE(a.pixels == c.pixels) << "the default maze's screen";
}

} // namespace
} // namespace dataset_test
