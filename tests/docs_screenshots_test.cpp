// The screenshots in docs/ are the program's own: each docs/NAME.png beside
// a key script docs/NAME.keys is what a headless mazewalk shows at the end
// of that script in the build's default data set, pixel for pixel and
// colour for colour.  Each script drives the clock itself (a ticks line),
// so that no real-time tick changes the face during the replay.
// Every other screenshot of the viewer in docs/ must have its script; the
// other pictures (captures of the window, the terminal and the page, and,
// in docs/worlds/, the view of a set with a wall picture of one's own) are
// made by the commands CONTRIBUTING.md and docs/worlds.md give.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::IndexedPng;

const fs::path kDocs = fs::path(MAZEWALK_SOURCE_DIR) / "docs";
const std::string kProgram = std::string(MAZEWALK_BIN_DIR) + "/mazewalk";

// Where two screenshots differ; "" when they agree.
std::string Differences(const IndexedPng& got, const IndexedPng& want) {
    if (got.width != want.width || got.height != want.height)
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height);
    if (got.palette.size() != want.palette.size()) return "palette of " + std::to_string(got.palette.size());
    for (size_t i = 0; i < want.palette.size(); ++i) {
        const IndexedPng::Colour a = got.palette[i], b = want.palette[i];
        if (a.red != b.red || a.green != b.green || a.blue != b.blue) return "palette entry " + std::to_string(i);
    }
    int count = 0;
    std::string first;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (got.At(x, y) != want.At(x, y)) {
                if (count++ == 0) first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
    return count == 0 ? "" : std::to_string(count) + " pixels" + first;
}

// True when the script holds a line "FRAME ticks N".
bool DrivesTheClock(const std::string& script) {
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        unsigned frame = 0, ticks = 0;
        char end = 0;
        if (std::sscanf(line.c_str(), "%u ticks %u %c", &frame, &ticks, &end) == 2) return true;
    }
    return false;
}

TEST(DocsScreenshots, EachScriptReplaysToItsPicture) {
    std::set<std::string> scripted;
    for (const auto& entry : fs::directory_iterator(kDocs)) {
        if (entry.path().extension() != ".keys") continue;
        const std::string name = entry.path().stem().string();
        scripted.insert(name);
        SCOPED_TRACE(name);
        IndexedPng want;
        std::string error;
        ASSERT_TRUE(test_support::ReadIndexedPng((kDocs / (name + ".png")).string(), &want, &error)) << error;
        ASSERT_TRUE(want.Indexed8());

        test_support::ScratchDir scratch;
        const std::string shot = scratch.File("shot.png");
        const test_support::Env env{{{"MAZEWALK_VIDEO", "headless"},
                                     {"MAZEWALK_KEYS", entry.path().string()},
                                     {"MAZEWALK_SCREENSHOT", shot}},
                                    {}};
        ASSERT_TRUE(DrivesTheClock(test_support::ReadFile(entry.path().string()))) << "no ticks line";
        const test_support::ProcessResult run = test_support::RunProgram({kProgram}, env, MAZEWALK_DATA_DIR);
        ASSERT_EQ(run.status, 0) << run.err;
        IndexedPng got;
        ASSERT_TRUE(test_support::ReadIndexedPng(shot, &got, &error)) << error;
        EXPECT_EQ(Differences(got, want), "");
    }
    // Every screenshot of the viewer in docs/ has its script.  Other pictures
    // (window and terminal captures, the page, other data sets in folders of
    // their own) are made by the commands their documents give.
    for (const auto& entry : fs::directory_iterator(kDocs)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".png") continue;
        IndexedPng picture;
        std::string error;
        if (!test_support::ReadIndexedPng(entry.path().string(), &picture, &error) || !picture.Indexed8() ||
            picture.width != 320 || picture.height != 200)
            continue;
        EXPECT_EQ(scripted.count(name), 1u) << name;
    }
    EXPECT_GE(scripted.size(), 3u);
}

} // namespace
