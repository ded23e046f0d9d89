// `mkdata --check PATH` on world folders and maps: every problem a line
// naming its file, every file of a world held to what the viewer reads of
// it, outside text quoted, and input that is not a small regular file
// refused by what its entry says, without being read.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/dataset_support.h"

namespace dataset_test {
namespace {

const std::string kTool = MKDATA_PATH;

Result Check(const std::string& path) { return test_support::RunProgram({kTool, "--check", path}); }

// The build's set, copied into `dir` to be broken.
void CopySet(const std::string& dir) {
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(DataDir()))
        fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

// The PCX file at `path` with the header byte `at` set to `value`.
void SetByte(const std::string& path, size_t at, uint8_t value) {
    auto bytes = ReadBytes(path);
    bytes.at(at) = value;
    WriteFile(path, bytes);
}

TEST(WorldCheck, ASoundWorldAndItsMapAreSound) {
    Scratch s;
    CopySet(s.File("w"));
    const Result folder = Check(s.File("w"));
    EXPECT_EQ(folder.status, 0) << folder.out << folder.err;
    EXPECT_EQ(folder.out, s.File("w") + ": sound\n");
    const Result map = Check(s.File("w/world.map"));
    EXPECT_EQ(map.status, 0);
    EXPECT_EQ(map.out, s.File("w/world.map") + ": sound\n");
    // A world the tool wrote with a seed is sound as it is.
    ASSERT_EQ(test_support::RunProgram({kTool, "--out", s.File("seeded"), "--seed", "9"}).status, 0);
    EXPECT_EQ(Check(s.File("seeded")).status, 0);
}

// Three faults in three files: three lines, each naming its file.
TEST(WorldCheck, NamesEachFaultOfAWorldByItsFile) {
    Scratch s;
    const std::string w = s.File("w");
    CopySet(w);
    fs::remove(w + "/palette.pal");
    auto stone = ReadBytes(w + "/stone.pcx");
    stone.resize(1500);
    WriteFile(w + "/stone.pcx", stone);
    WriteFile(w + "/world.map", ReadFile(w + "/world.map") + "01\n");
    const Result r = Check(w);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], w + "/world.map: holds 4097 numbers, not exactly 4096 (the viewer ignores those after the 4096th)");
    EXPECT_EQ(lines[1], w + "/palette.pal (the palette): missing (the viewer keeps the colours of the mode)");
    EXPECT_EQ(lines[2].rfind(w + "/stone.pcx (wall 2): is cut short: it holds ", 0), 0u) << lines[2];
}

// One fault at a time, in each kind of file, and the line it gets.
TEST(WorldCheck, HoldsEachFileToWhatTheViewerReads) {
    struct Case {
        const char* what;
        void (*breakIt)(const std::string& world);
        const char* line;   // after "WORLD/"
    };
    const Case cases[] = {
        {"tables.dat short", [](const std::string& w) { fs::resize_file(w + "/tables.dat", 25000); },
         "tables.dat: holds 25000 bytes, not 25444 (the viewer ends with \"Could not load trig tables!\")"},
        {"tables.dat missing", [](const std::string& w) { fs::remove(w + "/tables.dat"); },
         "tables.dat: missing (the viewer ends with \"Could not load trig tables!\")"},
        {"world.map missing", [](const std::string& w) { fs::remove(w + "/world.map"); }, "world.map: missing"},
        {"a map rule", [](const std::string& w) {
             std::string map = ReadFile(w + "/world.map");
             map.replace(3 * 64 + 3 * 2, 2, "03");
             WriteFile(w + "/world.map", map);
         },
         "world.map: a wall 32 units ahead of the start (cell (2, 1))"},
        {"a FIFO for a map", [](const std::string& w) {
             fs::remove(w + "/world.map");
             ASSERT_EQ(mkfifo((w + "/world.map").c_str(), 0600), 0);
         },
         "world.map: is a FIFO, not a regular file: not read"},
        {"too few names", [](const std::string& w) {
             std::string def = ReadFile(w + "/bitmaps.def");
             WriteFile(w + "/bitmaps.def", def.substr(0, def.rfind("window")));
         },
         "bitmaps.def: holds 17 names, not 18 (the palette, the backdrop, walls 1 to 16)"},
        {"a long name", [](const std::string& w) {
             std::string def = ReadFile(w + "/bitmaps.def");
             def.replace(def.find("stone"), 5, std::string(76, 's'));
             WriteFile(w + "/bitmaps.def", def);
         },
         "bitmaps.def: the name of wall 2 is 76 characters long, over 75"},
        {"a wall missing", [](const std::string& w) { fs::remove(w + "/books.pcx"); }, "books.pcx (wall 9): missing"},
        {"two walls of one picture", [](const std::string& w) {
             std::string def = ReadFile(w + "/bitmaps.def");
             def.replace(def.find("grate"), 5, "books");
             WriteFile(w + "/bitmaps.def", def);
             fs::remove(w + "/books.pcx");
         },
         "books.pcx (walls 9 and 10): missing"},
        {"palette short", [](const std::string& w) { fs::resize_file(w + "/palette.pal", 700); },
         "palette.pal (the palette): holds 700 bytes, not 1024 (the viewer shows the colours it lacks as black)"},
        {"palette of 8-bit colours", [](const std::string& w) {
             SetByte(w + "/palette.pal", 3 * 20 + 1, 200);
             SetByte(w + "/palette.pal", 3 * 21, 64);
         },
         "palette.pal (the palette): colour 20's green is 200, above 63 (and 1 more); the DAC keeps the low 6 bits"},
        {"a wall of another size", [](const std::string& w) { fs::copy_file(w + "/face0.pcx", w + "/rock.pcx",
                                                                             fs::copy_options::overwrite_existing); },
         "rock.pcx (wall 15): is 50x45, not 64x64"},
        {"the backdrop of another size", [](const std::string& w) {
             fs::copy_file(w + "/brick.pcx", w + "/backdrop.pcx", fs::copy_options::overwrite_existing);
         },
         "backdrop.pcx (the backdrop): is 64x64, not 320x200"},
        {"four planes", [](const std::string& w) { SetByte(w + "/metal.pcx", 65, 4); },
         "metal.pcx (wall 4): has 4 plane(s) of 8 bits a pixel; the viewer reads 8-bit pictures of one plane"},
        {"padded rows", [](const std::string& w) { SetByte(w + "/tiles.pcx", 66, 66); },
         "tiles.pcx (wall 5): has 66 bytes a row for a width of 64; the viewer reads rows of exactly the width"},
        {"not run-length", [](const std::string& w) { SetByte(w + "/door.pcx", 2, 0); },
         "door.pcx (wall 6): is not run-length encoded (encoding 0); the viewer reads run-length pictures"},
        {"not a PCX", [](const std::string& w) { WriteFile(w + "/marble.pcx", std::string("\x89PNG\r\n", 6)); },
         "marble.pcx (wall 8): is not a PCX picture (its first byte is 137, not 10)"},
        {"an empty picture", [](const std::string& w) { WriteFile(w + "/pipes.pcx", ""); },
         "pipes.pcx (wall 11): is empty (the viewer cannot open it)"},
        {"a reversed window", [](const std::string& w) { SetByte(w + "/hazard.pcx", 8, 0); SetByte(w + "/hazard.pcx", 4, 5); },
         "hazard.pcx (wall 13): has an empty or reversed window (5..0 by 0..63): the viewer refuses it (PCX error 2)"},
        {"a face missing", [](const std::string& w) { fs::remove(w + "/face3.pcx"); },
         "face3.pcx: missing (the viewer leaves the face's place empty)"},
        {"a face of another size", [](const std::string& w) {
             fs::copy_file(w + "/brick.pcx", w + "/face1.pcx", fs::copy_options::overwrite_existing);
         },
         "face1.pcx: is 64x64, not 50x45"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scratch s;
        const std::string w = s.File("w");
        CopySet(w);
        k.breakIt(w);
        const Result r = Check(w);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, w + "/" + k.line + "\n");
    }
}

// Outside text is quoted as the viewer quotes it: nothing of a map or a
// name reaches the terminal raw.
TEST(WorldCheck, QuotesControlBytesInsteadOfEchoingThem) {
    Scratch s;
    const std::string w = s.File("w");
    CopySet(w);
    const std::string title = "\x1b]0;owned\x07\x1b[2J";
    std::string map = ReadFile(w + "/world.map");
    map.replace(3 * 64 + 3 * 4, 2, title);
    WriteFile(w + "/world.map", map);
    std::string def = ReadFile(w + "/bitmaps.def");
    def.replace(def.find("planks"), 6, "pl\x1b[31mnks");
    WriteFile(w + "/bitmaps.def", def);
    const Result r = Check(w);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::none_of(r.out.begin(), r.out.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || static_cast<unsigned char>(ch) >= 0x7f;
    })) << r.out;
    EXPECT_NE(r.out.find(w + "/world.map: number 69 (row 1, column 4), \"\\x1B]0;owned\\x07\\x1B[2J\", is not a "
                         "hexadecimal cell value\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find(w + "/pl\\x1B[31mnks.pcx (wall 3): missing\n"), std::string::npos) << r.out;
}

// What is not a small regular file is refused by its entry alone: a FIFO
// (no writer: a read would wait for ever), a file past 1 MB however large
// (a sparse 2 GB one here), a device; a file of exactly 1 MB is read.
TEST(WorldCheck, RefusesWhatIsNotASmallRegularFileWithoutReadingIt) {
    Scratch s;
    ASSERT_EQ(mkfifo(s.File("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", s.File("device"));
    {
        std::FILE* f = std::fopen(s.File("huge").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fclose(f);
        fs::resize_file(s.File("huge"), 2147483648u);
        WriteFile(s.File("over"), std::string(1048577, ' '));
        WriteFile(s.File("limit"), std::string(1048576, ' '));
    }
    struct Case {
        std::string path;
        std::string says;
    };
    const Case cases[] = {
        {s.File("fifo"), ": is a FIFO, not a regular file: not read"},
        {s.File("huge"), ": holds 2147483648 bytes, over the 1048576 (1 MB) a file of a world can hold: not read"},
        {s.File("over"), ": holds 1048577 bytes, over the 1048576 (1 MB) a file of a world can hold: not read"},
        {s.File("limit"), ": holds 0 numbers, not exactly 4096 (the viewer leaves the cells it does not reach open floor)"},
        {s.File("none"), ": missing"},
        // A link to the machine's empty device (only looked at).
        {s.File("device"), ": is a character device, not a regular file: not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result r = test_support::RunProgram({kTool, "--check", c.path}, {}, "", 60);
        ASSERT_TRUE(r.exited) << "the check did not end";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(Lines(r.out).at(0), c.path + c.says);
    }
    // A folder holding none of a world's files: each one named missing.
    fs::create_directories(s.File("empty"));
    const Result empty = Check(s.File("empty"));
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(Lines(empty.out).size(), 8u) << empty.out;   // tables, map, definitions, five faces
}

} // namespace
} // namespace dataset_test
