// Where the display's own screenshots go: the XDG pictures folder, from the
// environment, from user-dirs.dirs, or ~/Pictures; "mazewalk" inside it.

#include <gtest/gtest.h>

#include <map>

#include "platform/capture/picture_folder.h"
#include "tests/test_support.h"

namespace {

// Each case hands ScreenshotFolder its own lookup in place of the process environment, so the
// user's real settings don't affect the answers.
TEST(PictureFolder, FollowsTheXdgPicturesFolder) {
    test_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string home = dir.File("home");
    // Kept apart from home so that only the case that sets XDG_CONFIG_HOME finds the file; cases
    // with HOME alone must fall back to Pictures.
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
        // Like getenv, gives null for an unset name; the returned pointer stays valid because the
        // map in cases outlives the call.
        const auto env = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(pc::ScreenshotFolder(env), c.folder);
    }
    std::string error;
    // Nothing above creates home, so the first call has to make every missing level; the second
    // must accept folders that already exist.
    EXPECT_TRUE(pc::MakeFolders(home + "/Pictures/mazewalk", &error)) << error;
    EXPECT_TRUE(pc::MakeFolders(home + "/Pictures/mazewalk", &error)) << error;
    test_support::WriteFile(dir.File("file"), "x");
    // A regular file stands where a parent folder is needed. The message may name either that file
    // or the path below it, since the first is a prefix of the second.
    EXPECT_FALSE(pc::MakeFolders(dir.File("file/below"), &error));
    EXPECT_NE(error.find(dir.File("file")), std::string::npos) << error;
}

} // namespace
