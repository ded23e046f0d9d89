// The capture wing as the machine drives it: where the display's own
// pictures go (the XDG pictures folder, from the environment, from
// user-dirs.dirs, or ~/Pictures; "mazewalk" inside it), the F12 still
// written there as the screen was shown and nothing left when it cannot be,
// the lines kept while a display draws on the terminal, and two outputs on
// one file refused by the settings as they were given.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/capture/capture.h"
#include "platform/capture/picture_folder.h"
#include "platform/run/settings.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(PictureFolder, FollowsTheXdgPicturesFolder) {
    test_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string home = dir.File("home");
    test_support::ScratchDir config;
    ASSERT_TRUE(config.ok());
    test_support::WriteFile(config.File("user-dirs.dirs"),
                            "# written by xdg-user-dirs-update\n"
                            "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                            "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        std::string folder;
    };
    const Case cases[] = {
        {"the variable", {{"HOME", home}, {"XDG_PICTURES_DIR", "/srv/pics"}}, "/srv/pics/mazewalk"},
        {"user-dirs.dirs", {{"HOME", home}, {"XDG_CONFIG_HOME", config.path()}}, home + "/Bilder/mazewalk"},
        {"no user-dirs.dirs", {{"HOME", home}}, home + "/Pictures/mazewalk"},
        {"a relative variable is not a folder", {{"HOME", home}, {"XDG_PICTURES_DIR", "pics"}},
         home + "/Pictures/mazewalk"},
        {"no home", {}, "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto env = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(pc::ScreenshotFolder(env), c.folder);
    }
    std::string error;
    EXPECT_TRUE(pc::MakeFolders(home + "/Pictures/mazewalk", &error)) << error;
    EXPECT_TRUE(pc::MakeFolders(home + "/Pictures/mazewalk", &error)) << error;
    test_support::WriteFile(dir.File("file"), "x");
    EXPECT_FALSE(pc::MakeFolders(dir.File("file/below"), &error));
    EXPECT_NE(error.find(dir.File("file")), std::string::npos) << error;
}

// A 320x200 screen of noise (tens of kilobytes as a PNG) in 256 colours
// of its own.
struct Screen {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200);
    uint8_t palette[256][3] = {};
    Screen() {
        uint32_t seed = 7;
        for (uint8_t& p : pixels) p = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        for (int i = 0; i < 256; ++i) palette[i][0] = palette[i][1] = static_cast<uint8_t>(255 - i);
    }
    pc::ScreenView View() const { return {0x13, 320, 200, pixels.data(), palette, 256}; }
};

pc::CaptureRun ProbeRun(const pc::Settings& settings) {
    pc::CaptureRun run;
    run.settings = &settings;
    run.program = "probe";
    return run;
}

// F12 at a boundary: probe0001.png, then probe0002.png, each the screen as
// it was shown; the line naming it says where.  A still that cannot be
// written (a file-size limit of 8 KB: the number is claimed, the picture
// does not fit, the lines said still do) is said and leaves no file; the run's status does not change.
TEST(CaptureStills, F12WritesTheShownScreenAndAFailedOneLeavesNothing) {
    test_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string pictures = dir.File("pictures");
    const auto child = test_support::RunInChild([&] {
        ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
        pc::Settings settings;
        pc::Capture capture;
        std::string error;
        if (!capture.Check(ProbeRun(settings), &error) || !capture.Start(&error)) std::exit(10);
        Screen screen;
        capture.Boundary(screen.View(), 0, {true, false});
        screen.pixels[0] = 77;
        capture.Boundary(screen.View(), 1, {false, false});
        capture.Boundary(screen.View(), 2, {true, false});
        // Past the limit a write fails (as power-on arranges, SIGXFSZ ignored).
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{8192, 8192};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) std::exit(11);
        capture.Boundary(screen.View(), 3, {true, false});
        std::vector<std::string> messages;
        std::exit(capture.Finish(true, &messages) && messages.empty() ? 0 : 12);
    });
    EXPECT_EQ(child.status, 0) << child.err;
    const std::string folder = pictures + "/mazewalk";
    EXPECT_EQ(child.err, "probe: screenshot saved as " + folder + "/probe0001.png\n" +
                             "probe: screenshot saved as " + folder + "/probe0002.png\n" +
                             "probe: screenshot " + folder + "/probe0003.png: cannot write the file: File too large\n");
    Screen screen;
    for (const char* name : {"probe0001.png", "probe0002.png"}) {
        SCOPED_TRACE(name);
        test_support::IndexedPng png;
        std::string why;
        ASSERT_TRUE(test_support::ReadIndexedPng(folder + "/" + name, &png, &why)) << why;
        ASSERT_EQ(png.width, 320);
        ASSERT_EQ(png.height, 200);
        screen.pixels[0] = std::string(name) == "probe0001.png" ? screen.pixels[0] : 77;
        EXPECT_TRUE(png.pixels == test_support::Bytes(screen.pixels.begin(), screen.pixels.end()));
        ASSERT_EQ(png.palette.size(), 256u);
        EXPECT_EQ(png.palette[9].red, 246);
        EXPECT_EQ(png.palette[9].blue, 0);
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"probe0001.png", "probe0002.png"}));
}

// While a display draws on the terminal, the lines the display's own
// outputs say are kept and given with the end's messages instead.
TEST(CaptureStills, LinesAreKeptWhileTheDisplayDrawsOnTheTerminal) {
    test_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string pictures = dir.File("pictures");
    const auto child = test_support::RunInChild([&] {
        ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
        pc::Settings settings;
        pc::Capture capture;
        std::string error;
        if (!capture.Check(ProbeRun(settings), &error) || !capture.Start(&error)) std::exit(10);
        capture.KeepNotices(true);
        Screen screen;
        capture.Boundary(screen.View(), 0, {true, false});
        std::fprintf(stdout, "drawn\n");
        std::vector<std::string> messages;
        capture.Finish(true, &messages);
        for (const std::string& line : messages) std::fprintf(stdout, "[%s]\n", line.c_str());
    });
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.err, "");
    EXPECT_EQ(child.out, "drawn\n[screenshot saved as " + pictures + "/mazewalk/probe0001.png]\n");
}

// Two outputs on one file are refused before either is opened, the later
// named as it was given and the earlier after it; a file not yet made is
// the same file by its folder and name, also through another path to the
// folder.
TEST(CaptureCheck, TwoOutputsOnOneFileAreRefusedByTheirSettingsAsGiven) {
    test_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.File("real"));
    fs::create_directory_symlink(dir.File("real"), dir.File("link"));
    pc::Settings settings;
    std::string error;
    ASSERT_TRUE(pc::ReadSettings({{"MAZEWALK_SCREENSHOT", dir.File("real/n.png")},
                                  {"MAZEWALK_MOVIE", dir.File("real/n.gif"), "--movie=real/n.gif"},
                                  {"MAZEWALK_RECORD", dir.File("link/n.png"), "--record=link/n.png"}},
                                 &settings, &error))
        << error;
    pc::Capture capture;
    EXPECT_FALSE(capture.Check(ProbeRun(settings), &error));
    EXPECT_EQ(error, "--record=link/n.png: the same file as MAZEWALK_SCREENSHOT=" + dir.File("real/n.png"));
    std::vector<std::string> messages;
    EXPECT_TRUE(capture.Finish(false, &messages));
    EXPECT_TRUE(fs::is_empty(dir.File("real")));
}

} // namespace
