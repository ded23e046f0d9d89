// The data tool as the build and a user run it: a whole world written,
// deterministic, the seed changing the maze alone; a world already in the
// folder kept unless --force, which replaces it whole even when killed
// mid-write; its command line.  (Its check: world_check_test.cpp.)

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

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
    EXPECT_EQ(first.size(), 26u);   // tables, palette, backdrop, 5 faces, 16 walls, map, definitions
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
    EXPECT_EQ(made.size(), 26u);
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
    const std::string out = "--out '" + s.path() + "'";
    const Case cases[] = {
        {"", 2, "no --out"},
        {"--out", 2, "--out needs a value"},
        {out + " --seed", 2, "--seed needs a value"},
        {out + " --seed x1", 2, "bad seed \"x1\""},
        {out + " --seed -1", 2, "bad seed"},
        {out + " --seed 4294967296", 2, "bad seed"},
        {out + " --colour", 2, "unknown argument \"--colour\""},
        {out + " --check x", 2, "do not go together"},
        // An empty value is named as it was given, not taken for a missing option.
        {"--check=", 2, "mkdata: --check= is an empty value; it needs a map or a world folder"},
        {"--check ''", 2, "mkdata: --check \"\" is an empty value"},
        {"--out= --seed 3", 2, "mkdata: --out= is an empty value"},
        {"--seed 3", 2, "--seed goes with --out"},
        {"--force --check x", 2, "--force goes with --out"},
        // A folder that cannot be made: a plain file stands in its way.
        {"--out '" + s.path() + "/plain/data'", 1, "cannot create folder " + s.path() + "/plain/data"},
        {"--out '" + s.path() + "/plain'", 1, s.path() + "/plain is not a folder: nothing written"},
    };
    WriteFile(s.File("plain"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Shell("'" + kTool + "' " + c.args, s);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Files(s.path()).size(), 1u) << "a refused run wrote a file";
    // The largest seed is a seed.
    EXPECT_EQ(Shell("'" + kTool + "' --out '" + s.File("big") + "' --seed 4294967295", s).status, 0);
}

// What a folder holds, every entry (hidden ones too) with its bytes.
std::map<std::string, std::vector<uint8_t>> Everything(const std::string& dir) {
    std::map<std::string, std::vector<uint8_t>> all;
    for (const auto& entry : fs::directory_iterator(dir))
        all[entry.path().filename().string()] =
            entry.is_regular_file() ? ReadBytes(entry.path().string()) : std::vector<uint8_t>{};
    return all;
}

// A world made by hand, as docs/worlds.md shows: the build's set copied and
// its map edited, and a file of the user's own beside it.
std::string HandMadeWorld(const Scratch& s) {
    const std::string mine = s.File("mine");
    fs::create_directories(mine);
    for (const auto& entry : fs::directory_iterator(DataDir()))
        fs::copy_file(entry.path(), mine + "/" + entry.path().filename().string());
    std::string map = ReadFile(mine + "/world.map");
    map.replace(3 * 64 + 3 * 5, 2, "09");   // a bookshelf in the start gallery
    WriteFile(mine + "/world.map", map);
    WriteFile(mine + "/notes.txt", "my world\n");
    return mine;
}

TEST(DataSetTool, KeepsAWorldItFindsUnlessForcedAndForceReplacesItWhole) {
    Scratch s;
    const std::string mine = HandMadeWorld(s);
    const auto before = Everything(mine);

    const Result kept = Shell("'" + kTool + "' --out '" + mine + "' --seed 2", s);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "mkdata: " + mine + " already holds a world (palette.pal, backdrop.pcx and 24 more): "
                        "nothing written; --force replaces it\n");
    EXPECT_TRUE(Everything(mine) == before) << "the hand-made world was touched";

    // Any one file of a world is a world in the way, whatever it is.
    struct Held {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Held helds[] = {
        {"tables.dat", [](const std::string& p) { WriteFile(p, ""); }},
        {"face3.pcx", [](const std::string& p) { WriteFile(p, "mine"); }},
        {"world.map", [](const std::string& p) { fs::create_symlink("nowhere", p); }},
        {"bitmaps.def", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const Held& h : helds) {
        SCOPED_TRACE(h.name);
        const std::string dir = s.File(std::string("one-") + h.name);
        fs::create_directories(dir);
        h.make(dir + "/" + h.name);
        const Result r = Shell("'" + kTool + "' --out '" + dir + "'", s);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "mkdata: " + dir + " already holds a world (" + h.name +
                             "): nothing written; --force replaces it\n");
        EXPECT_EQ(Everything(dir).size(), 1u);
    }

    // --force: the world of seed 2, every file of it, the user's own file
    // kept, nothing left of the temporary files.
    const Result forced = Shell("'" + kTool + "' --out '" + mine + "' --seed 2 --force", s);
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.out + forced.err, "");
    Scratch fresh;
    ASSERT_EQ(Shell("'" + kTool + "' --out '" + fresh.path() + "' --seed 2", fresh).status, 0);
    auto expected = Everything(fresh.path());
    expected["notes.txt"] = before.at("notes.txt");
    EXPECT_TRUE(Everything(mine) == expected);
    // A folder standing where a file of the world goes stops it before it writes.
    const Result folder = Shell("'" + kTool + "' --out '" + s.File("one-bitmaps.def") + "' --force", s);
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("bitmaps.def is a folder, not a file of the world: nothing written"),
              std::string::npos) << folder.err;
    EXPECT_EQ(Everything(s.File("one-bitmaps.def")).size(), 1u);
}

// Killed while it writes (a file-size limit's SIGXFSZ ends it at the write
// that passes the limit): the old world is left as it was, and the next run
// clears what the killed one left and writes the new world whole.
TEST(DataSetTool, AForcedRunKilledMidWriteLeavesTheOldWorld) {
    Scratch s;
    const std::string mine = HandMadeWorld(s);
    const auto before = Everything(mine);
    Scratch fresh;
    ASSERT_EQ(Shell("'" + kTool + "' --out '" + fresh.path() + "' --seed 3", fresh).status, 0);
    const auto seed3 = Everything(fresh.path());
    // The files are written in the order of WorldFileNames: the palette
    // (1024 bytes) first, the backdrop second, tables.dat (25,444 bytes,
    // larger than any other) last: limits that stop the run at each.
    const size_t backdrop = seed3.at("backdrop.pcx").size();
    ASSERT_LT(backdrop + 100, 25444u);
    for (const rlim_t limit : {rlim_t{1000}, static_cast<rlim_t>(backdrop - 100), rlim_t{25444 - 100}}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const Result killed = test_support::RunInChild([&] {
            const rlimit l{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &l) != 0) _exit(90);
            execl(kTool.c_str(), kTool.c_str(), "--out", mine.c_str(), "--seed", "3", "--force",
                  static_cast<char*>(nullptr));
            _exit(91);
        });
        EXPECT_FALSE(killed.exited) << "status " << killed.status << ": " << killed.err;
        auto now = Everything(mine);
        size_t temps = 0;
        for (auto it = now.begin(); it != now.end();)
            if (it->first.front() == '.') {
                ++temps;
                it = now.erase(it);
            } else {
                ++it;
            }
        EXPECT_GT(temps, 0u) << "not killed mid-write";
        EXPECT_TRUE(now == before) << "the old world was changed";
    }
    const Result again = Shell("'" + kTool + "' --out '" + mine + "' --seed 3 --force", s);
    ASSERT_EQ(again.status, 0) << again.err;
    auto expected = seed3;
    expected["notes.txt"] = before.at("notes.txt");
    EXPECT_TRUE(Everything(mine) == expected);
}

// Asked to end while it writes (SIGTERM, here pending before it starts and
// held back by the mask it inherits, so that it is seen after the first
// file and cannot end the run): it stops, takes back what it wrote, and
// leaves the old world as it was.
TEST(DataSetTool, AnEndingSignalWhileItWritesLeavesTheOldWorld) {
    Scratch s;
    const std::string mine = HandMadeWorld(s);
    const auto before = Everything(mine);
    const Result asked = test_support::RunInChild([&] {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        if (sigprocmask(SIG_BLOCK, &term, nullptr) != 0 || raise(SIGTERM) != 0) _exit(90);
        execl(kTool.c_str(), kTool.c_str(), "--out", mine.c_str(), "--seed", "3", "--force",
              static_cast<char*>(nullptr));
        _exit(91);
    });
    EXPECT_EQ(asked.status, 1);
    EXPECT_EQ(asked.err, "mkdata: interrupted: the folder " + mine + " is as it was\n");
    EXPECT_TRUE(Everything(mine) == before) << "the old world was changed, or temporary files were left";
}

} // namespace
} // namespace dataset_test
