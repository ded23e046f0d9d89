// Read errors in the viewer's input files, run end to end: a file that
// opens but cannot be read (a directory of that name, EIO) must end as that
// file failing to open does, never as empty data; an empty regular file
// keeps the outcome that its emptiness has.
//
// /proc/self/mem opens for reading, and its first read fails with EIO (page
// 0 is never mapped): a symbolic link to it stands for a failing disk.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/mazewalk_support.h"

namespace {

namespace fs = std::filesystem;

using mazewalk_test::Cells;
using mazewalk_test::DataSet;
using mazewalk_test::Outcome;
using mazewalk_test::RunMazewalk;
using mazewalk_test::Texels;

enum class Fault {
    kDirectory,   // a directory in the file's place
    kEio,         // reads fail with EIO
    kEmpty,       // an empty regular file
    kMissing,     // no file: the outcome of a file that does not open
};

void Break(const DataSet& data, const std::string& name, Fault fault) {
    const std::string path = data.File(name);
    fs::remove(path);
    switch (fault) {
    case Fault::kDirectory: fs::create_directory(path); break;
    case Fault::kEio: fs::create_symlink("/proc/self/mem", path); break;
    case Fault::kEmpty: test_support::WriteFile(path, ""); break;
    case Fault::kMissing: break;
    }
}

const char* FaultName(Fault f) {
    switch (f) {
    case Fault::kDirectory: return "a directory";
    case Fault::kEio: return "EIO";
    case Fault::kEmpty: return "empty";
    case Fault::kMissing: return "missing";
    }
    return "?";
}

constexpr const char* kMapAssertion =
    "Assertion failed: f!=NULL, file INIT, line 154\nAbnormal program termination\r\n";
constexpr const char* kReport = "Raycasting Performance\n";

bool SameColours(const Outcome& a, const Outcome& b) {
    if (a.shot.palette.size() != b.shot.palette.size()) return false;
    for (size_t i = 0; i < a.shot.palette.size(); ++i) {
        const auto& x = a.shot.palette[i];
        const auto& y = b.shot.palette[i];
        if (x.red != y.red || x.green != y.green || x.blue != y.blue) return false;
    }
    return true;
}

TEST(MazewalkReadErrors, AFileThatCannotBeReadFailsAsIfItDidNotOpen) {
    struct Case {
        const char* file;
        Fault fault;
        int status;
        const char* out;   // the start of standard output
        const char* err;   // all of standard error
    };
    const Case cases[] = {
        {"world.map", Fault::kDirectory, 3, "", kMapAssertion},
        {"world.map", Fault::kEio, 3, "", kMapAssertion},
        {"bitmaps.def", Fault::kDirectory, 1, "", "\nCouldn't open bitmaps.def!\n"},
        {"bitmaps.def", Fault::kEio, 1, "", "\nCouldn't open bitmaps.def!\n"},
        {"w4.pcx", Fault::kDirectory, 1, "\nPCX error: 3 file w4.pcx\n", ""},
        {"w4.pcx", Fault::kEio, 1, "\nPCX error: 3 file w4.pcx\n", ""},
        // A picture without a single byte is no picture: it fails as a file
        // that does not open, not as a 1x1 picture of 255.
        {"w4.pcx", Fault::kEmpty, 1, "\nPCX error: 3 file w4.pcx\n", ""},
        {"tables.dat", Fault::kDirectory, 1, "", "\nCould not load trig tables!\n"},
        {"tables.dat", Fault::kEio, 1, "", "\nCould not load trig tables!\n"},
        // The empty regular map is a world without walls: the run ends
        // normally.
        {"world.map", Fault::kEmpty, 0, kReport, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + FaultName(c.fault));
        DataSet data(Cells(), Texels::kRows);
        Break(data, c.file, c.fault);
        const Outcome run = RunMazewalk(data, "0 48\n");
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
        if (c.status != 0) {
            EXPECT_EQ(run.out, c.out);
        }
        EXPECT_EQ(run.err, c.err);
        // Every failure but the tables' ends in mode 13h, whose screen is
        // saved; the tables fail in text mode.
        EXPECT_EQ(run.screenshot, std::string(c.file) != "tables.dat");
    }
}

TEST(MazewalkReadErrors, PicturesAndPaletteThatCannotBeReadAreNotLoaded) {
    // Each optional file broken in each way gives the screen that the file
    // missing gives: the palette of the mode set, no backdrop, no face.
    for (const char* file : {"colours.pal", "back.pcx", "face0.pcx"}) {
        DataSet missing(Cells(), Texels::kRows);
        Break(missing, file, Fault::kMissing);
        const Outcome expected = RunMazewalk(missing, "");
        ASSERT_EQ(expected.status, 0) << file;
        ASSERT_TRUE(expected.screenshot) << file;
        for (Fault fault : {Fault::kDirectory, Fault::kEio}) {
            SCOPED_TRACE(std::string(file) + " " + FaultName(fault));
            DataSet data(Cells(), Texels::kRows);
            Break(data, file, fault);
            const Outcome run = RunMazewalk(data, "");
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            ASSERT_TRUE(run.screenshot);
            EXPECT_TRUE(SameColours(run, expected));
            EXPECT_EQ(run.shot.pixels, expected.shot.pixels);
        }
    }
    // And the broken files did change something: the palette and the
    // pictures are on the screen of the complete data set.
    DataSet whole(Cells(), Texels::kRows);
    const Outcome full = RunMazewalk(whole, "");
    DataSet noPalette(Cells(), Texels::kRows);
    Break(noPalette, "colours.pal", Fault::kDirectory);
    const Outcome dark = RunMazewalk(noPalette, "");
    EXPECT_FALSE(SameColours(full, dark));
    EXPECT_EQ(full.Pixel(0, 0), mazewalk_test::kBackdropColour);
    EXPECT_EQ(full.Pixel(266, 133), mazewalk_test::kFaceColour);
    EXPECT_EQ(dark.Pixel(0, 0), mazewalk_test::kBackdropColour);
}

} // namespace
