// The data set tool as the build runs it: deterministic output, the seed
// changing the maze alone, its command line and its map check.

#include <gtest/gtest.h>

#include <map>

#include "tests/dataset_support.h"

namespace dataset_test {
namespace {

const std::string kTool = MKDATA_PATH;

// Every regular file of a folder, by name.
std::map<std::string, std::vector<uint8_t>> Files(const std::string& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    return files;
}

TEST(DataSetTool, TwoRunsWriteByteIdenticalFilesAndTheBuildWroteTheSame) {
    Scratch a, b;
    const Result ra = Shell("'" + kTool + "' --out '" + a.path() + "'", a);
    const Result rb = Shell("'" + kTool + "' --out '" + b.path() + "'", b);
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    EXPECT_EQ(ra.out + ra.err, "");
    const auto first = Files(a.path()), second = Files(b.path());
    EXPECT_EQ(first.size(), 25u);   // palette, backdrop, 5 faces, 16 walls, map, definitions
    EXPECT_TRUE(first == second);
    auto built = Files(DataDir());
    for (const auto& [name, bytes] : first) {
        SCOPED_TRACE(name);
        ASSERT_EQ(built.count(name), 1u);
        EXPECT_TRUE(built[name] == bytes);
    }
}

TEST(DataSetTool, MakesAMissingOutputFolder) {
    Scratch s;
    const std::string out = s.path() + "/made/data";
    const Result r = Shell("'" + kTool + "' --out '" + out + "'", s);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto made = Files(out);
    EXPECT_EQ(made.size(), 25u);
    for (const auto& [name, bytes] : made) EXPECT_TRUE(bytes == ReadBytes(DataDir() + "/" + name)) << name;
}

TEST(DataSetTool, AnotherSeedChangesTheMapAndNothingElse) {
    Scratch a, b;
    ASSERT_EQ(Shell("'" + kTool + "' --out '" + a.path() + "' --seed 1", a).status, 0);
    ASSERT_EQ(Shell("'" + kTool + "' --seed 99 --out '" + b.path() + "'", b).status, 0);
    const auto one = Files(a.path()), other = Files(b.path());
    ASSERT_EQ(one.size(), other.size());
    for (const auto& [name, bytes] : one) {
        SCOPED_TRACE(name);
        ASSERT_EQ(other.count(name), 1u);
        if (name == "world.map") EXPECT_FALSE(other.at(name) == bytes);
        else EXPECT_TRUE(other.at(name) == bytes);
    }
    // Seed 1 is the default.
    EXPECT_TRUE(one.at("world.map") == ReadBytes(DataDir() + "/world.map"));
}

TEST(DataSetTool, RefusesABadCommandLine) {
    Scratch s;
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"", 2, "no --out"},
        {"--out", 2, "--out needs a value"},
        {"--out '" + s.path() + "' --seed", 2, "--seed needs a value"},
        {"--out '" + s.path() + "' --seed x1", 2, "bad seed \"x1\""},
        {"--out '" + s.path() + "' --seed -1", 2, "bad seed"},
        {"--out '" + s.path() + "' --seed 4294967296", 2, "bad seed"},
        {"--out '" + s.path() + "' --colour", 2, "unknown argument \"--colour\""},
        {"--out '" + s.path() + "' --check x", 2, "do not go together"},
        // A folder that cannot be made: a plain file stands in its way.
        {"--out '" + s.path() + "/plain/data'", 1, "cannot create folder " + s.path() + "/plain/data"},
    };
    WriteFile(s.File("plain"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Shell("'" + kTool + "' " + c.args, s);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(s.File("palette.pal")));   // nothing written by a refused run
    // The largest seed is a seed.
    EXPECT_EQ(Shell("'" + kTool + "' --out '" + s.path() + "' --seed 4294967295", s).status, 0);
}

TEST(DataSetTool, ChecksAHandWrittenMap) {
    Scratch s;
    const Result sound = Shell("'" + kTool + "' --check '" + DataDir() + "/world.map'", s);
    EXPECT_EQ(sound.status, 0);
    EXPECT_NE(sound.out.find("world.map: sound"), std::string::npos) << sound.out;

    // The shipped map breaking two rules: its start cell's neighbour walled
    // up, and the border cell above the start opened.  Both are listed, a
    // line each, in the order of the rules.
    std::string text = ReadFile(DataDir() + "/world.map");
    text.replace(3 * 64 + 3 * 2, 2, "03");   // row 1, column 2
    text.replace(3 * 1, 2, "00");            // row 0, column 1
    const std::string near = s.File("near.map");
    WriteFile(near, text);
    const Result two = Shell("'" + kTool + "' --check '" + near + "'", s);
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.out, near + ": border cell (1, 0) is open\n" + near +
                           ": a wall 32 units ahead of the start (cell (2, 1))\n");

    WriteFile(s.File("short.map"), "2 2 2\n");
    const Result shortMap = Shell("'" + kTool + "' --check '" + s.File("short.map") + "'", s);
    EXPECT_EQ(shortMap.status, 1);
    EXPECT_NE(shortMap.out.find("holds 3 numbers"), std::string::npos) << shortMap.out;

    const Result missing = Shell("'" + kTool + "' --check '" + s.File("none.map") + "'", s);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
}

} // namespace
} // namespace dataset_test
