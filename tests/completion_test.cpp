// The bash completion of mazewalk's command line (made by the build from the
// table of settings),
// driven in a bash of its own as bash-completion would: the options the
// program's --help lists, each option's values, file names where a file is
// taken (of the right kind for a picture or a clip), folders for WORLD.
// And the data tool's, mazewalk-mkdata's, the same way.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchDir;
using test_support::WriteFile;

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// What the completion offers for the command line `words`, the last one
// being completed, typed in `cwd`; sorted.  The completion of `file` for the
// command words[0], through its function `function`.
std::vector<std::string> Complete(const std::vector<std::string>& words, const std::string& cwd,
                                  const std::string& file = MAZEWALK_BUILD_DIR "/install/mazewalk.bash",
                                  const std::string& function = "_mazewalk") {
    std::string array;
    for (const std::string& w : words) array += " " + Quote(w);
    const std::string script =
        "source " + Quote(file) + " && complete -p " + words[0] + " >/dev/null && COMP_WORDS=(" + array +
        ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
        " && " + function + " && printf '%s\\n' \"${COMPREPLY[@]}\"";
    const auto r = test_support::Shell("bash --norc --noprofile -c " + Quote(script), cwd);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> offered;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) offered.push_back(line);
    std::sort(offered.begin(), offered.end());
    return offered;
}

using Words = std::vector<std::string>;

TEST(MazewalkCompletion, OffersTheOptionsTheirValuesFilesAndFolders) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.File("maze7"));
    for (const char* name : {"a.png", "b.txt", "c.gif", "walk.keys"}) WriteFile(dir.File(name), "");

    // Every option that --help lists, and no other.
    const auto help = test_support::RunProgram({MAZEWALK_BIN_DIR "/mazewalk", "--help"});
    ASSERT_EQ(help.status, 0);
    std::set<std::string> listed;
    const std::regex option("(^|[ ,])(--?[a-z]+=?)");
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
         it != std::sregex_iterator(); ++it)
        listed.insert((*it)[2].str());
    const std::vector<std::string> all = Complete({"mazewalk", "-"}, dir.path());
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), listed);
    EXPECT_GE(listed.size(), 11u);

    struct Case {
        Words words;
        Words offered;
    };
    const Case cases[] = {
        {{"mazewalk", "--vi"}, {"--video="}},
        {{"mazewalk", "--video", "="}, {"headless", "terminal", "window"}},
        {{"mazewalk", "--video", "=", "te"}, {"terminal"}},
        {{"mazewalk", "--terminal", "=", "s"}, {"sixel", "symbols"}},
        {{"mazewalk", "--screenshot", "="}, {"a.png", "maze7"}},
        {{"mazewalk", "--movie", "="}, {"c.gif", "maze7"}},
        {{"mazewalk", "--keys", "=", "wa"}, {"walk.keys"}},
        {{"mazewalk", "--fullscreen", "m"}, {"maze7"}},   // WORLD: a folder
        {{"mazewalk", "b"}, {}},                          // a file is no world
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& w : c.words) shown += w + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(Complete(c.words, dir.path()), c.offered);
    }
}

TEST(MkdataCompletion, OffersTheOptionsHelpListsFoldersMapsPicturesAndSizes) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.File("maze7"));
    for (const char* name : {"icon.png", "world.map", "notes.txt"}) WriteFile(dir.File(name), "");
    const std::string file = MAZEWALK_SOURCE_DIR "/install/mazewalk-mkdata.bash";
    auto complete = [&](const Words& words) { return Complete(words, dir.path(), file, "_mazewalk_mkdata"); };

    // Every option that --help lists, and no other.
    const auto help = test_support::RunProgram({MKDATA_PATH, "--help"});
    ASSERT_EQ(help.status, 0);
    std::set<std::string> listed;
    const std::regex option("(^|[ \\[])(--[a-z]+)");
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
         it != std::sregex_iterator(); ++it)
        listed.insert((*it)[2].str());
    const std::vector<std::string> all = complete({"mazewalk-mkdata", "-"});
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), listed);
    EXPECT_EQ(listed.size(), 8u);

    struct Case {
        Words words;
        Words offered;
    };
    const Case cases[] = {
        {{"mazewalk-mkdata", "--ch"}, {"--check"}},
        {{"mazewalk-mkdata", "--out", ""}, {"maze7"}},
        {{"mazewalk-mkdata", "--out", "=", "m"}, {"maze7"}},
        {{"mazewalk-mkdata", "--check", ""}, {"icon.png", "maze7", "notes.txt", "world.map"}},
        {{"mazewalk-mkdata", "--icon", "="}, {"icon.png", "maze7"}},
        {{"mazewalk-mkdata", "--icon", "a.png", "--size", "1"}, {"128"}},
        {{"mazewalk-mkdata", "--out", "maze7", "--seed", ""}, {}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& w : c.words) shown += w + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(complete(c.words), c.offered);
    }
}

} // namespace
