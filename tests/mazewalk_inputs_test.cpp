// The viewer's inputs as the machine lets it open them, end to end: a file
// of the world that is a FIFO nobody writes is as a missing file (the
// program's own message and status, where it used to wait for ever), and
// no output may write over a file of the world being walked or over the
// key script, however the path is spelt; the recording alone may replace
// the script it plays.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/mazewalk_support.h"

namespace {

using namespace mazewalk_test;

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The text without the lines that hold `word`.
std::string Without(const std::string& text, const std::string& word) {
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        if (line.find(word) == std::string::npos) kept += line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return kept;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// For each file the viewer reads: the world with a FIFO in its place ends as
// the world without it ends, to the byte but for the free memory, fatal or
// not (a face or the palette that does not load leaves the run going).  The
// world is given as WORLD, so that the run stays in it without tables.dat.
TEST(MazewalkInputs, AFifoInTheWorldIsAsAMissingFile) {
    const char* const files[] = {"tables.dat", "bitmaps.def", "world.map", "colours.pal",
                                 "back.pcx",   "face2.pcx",   "w4.pcx"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        DataSet missing(Cells(), Texels::kRows);
        ASSERT_EQ(std::remove(missing.File(name).c_str()), 0);
        const Outcome without = RunMazewalk(missing, "0 48\n", false, "", {missing.dir()});

        DataSet fifo(Cells(), Texels::kRows);
        ASSERT_EQ(std::remove(fifo.File(name).c_str()), 0);
        ASSERT_EQ(::mkfifo(fifo.File(name).c_str(), 0644), 0);
        const Outcome with = RunMazewalk(fifo, "0 48\n", false, "", {fifo.dir()});
        ASSERT_TRUE(with.exited) << "the run waited on the FIFO";
        EXPECT_EQ(with.status, without.status);
        EXPECT_EQ(Without(with.out, "Memory:"), Without(without.out, "Memory:"));
        EXPECT_EQ(with.err, Replace(without.err, missing.dir(), fifo.dir()));
    }
}

// An output named as a file of the world (in the current folder or a WORLD
// given, by another path to the folder too), or as the key script, is
// refused at power-on: one line naming both, status 2, nothing written.
TEST(MazewalkInputs, NoOutputWritesOverTheWorldOrTheKeyScript) {
    struct Case {
        std::vector<std::string> args;   // @ is the world's folder, ^ a link to it
        const char* says;                // @ as above
    };
    const Case cases[] = {
        {{"--record=world.map"}, "--record=world.map: the same file as world.map of the world being walked"},
        {{"--record=tables.dat"}, "--record=tables.dat: the same file as tables.dat"},
        {{"--record=bitmaps.def"}, "--record=bitmaps.def: the same file as bitmaps.def"},
        // The pictures bitmaps.def names, the faces, the palette.
        {{"--record=w7.pcx"}, "--record=w7.pcx: the same file as w7.pcx"},
        {{"--record=face3.pcx"}, "--record=face3.pcx: the same file as face3.pcx"},
        {{"--record=colours.pal"}, "--record=colours.pal: the same file as colours.pal"},
        {{"@", "--record=^/world.map"}, "--record=^/world.map: the same file as world.map"},
        {{"^", "--record=@/back.pcx"}, "--record=@/back.pcx: the same file as back.pcx"},
        {{"--keys=walk.png", "--screenshot=walk.png"},
         "--screenshot=walk.png: the same file as the key script --keys=walk.png"},
        {{"--keys=walk.gif", "--movie=walk.gif"}, "--movie=walk.gif: the same file as the key script --keys=walk.gif"},
    };
    for (const Case& c : cases) {
        DataSet data(Cells(), Texels::kRows);
        fs::create_directory_symlink(data.dir(), data.File("link"));
        const auto place = [&data](std::string text) {
            for (size_t at; (at = text.find_first_of("@^")) != std::string::npos;)
                text.replace(at, 1, text[at] == '@' ? data.dir() : data.File("link"));
            return text;
        };
        std::vector<std::string> args;
        for (const std::string& arg : c.args) args.push_back(place(arg));
        SCOPED_TRACE(args.back());
        WriteFile(data.File("walk.png"), "0 48\n");
        WriteFile(data.File("walk.gif"), "0 48\n");
        WriteFile(data.File("keys.txt"), "0 48\n");
        const std::string map = ReadFile(data.File("world.map"));
        const std::vector<std::string> before = Listing(data.dir());
        const test_support::ProcessResult run = test_support::RunProgram(
            [&] {
                std::vector<std::string> argv{std::string(MAZEWALK_BIN_DIR) + "/mazewalk"};
                argv.insert(argv.end(), args.begin(), args.end());
                return argv;
            }(),
            {{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", "keys.txt"}}, {}}, data.dir());
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(place(c.says)), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadFile(data.File("world.map")), map);
        EXPECT_EQ(Listing(data.dir()), before);
    }
}

// What stays allowed: a recording over the key script it plays (the script
// is read whole first, and replaced only by a run that ends normally), and
// an output beside the world's files that is none of them.
TEST(MazewalkInputs, ARecordingMayReplaceItsScriptAndOutputsMayLieBesideTheWorld) {
    DataSet data(Cells(), Texels::kRows);
    WriteFile(data.File("walk.keys"), "0 48\n3 C8\n");
    const Outcome replaced = RunMazewalk(data, "", true, "", {"--keys=walk.keys", "--record=walk.keys"});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    const std::string recorded = Without(ReadFile(data.File("walk.keys")), " ticks ");
    EXPECT_EQ(recorded.rfind("0 48\n3 C8\n", 0), 0u) << recorded;

    const Outcome beside = RunMazewalk(data, "0 48\n", false, "", {"--record=w17.pcx"});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_TRUE(test_support::FileExists(data.File("w17.pcx")));
}

} // namespace
