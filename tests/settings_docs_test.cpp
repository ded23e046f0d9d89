// The documents that list the machine's settings and the keys against
// their tables: the README's tables of options, variables and keys are the
// ones the build's settings_doc makes from them (the completion and the
// manual pages are made by the build itself, and their own tests hold them
// to --help); a document whose markers are missing or name no group of
// keys is refused.

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

TEST(SettingsDocs, TheReadmesTablesAreTheTablesOfSettings) {
    const std::string readme = MAZEWALK_SOURCE_DIR "/README.md";
    const auto made = test_support::RunProgram({SETTINGS_DOC, "readme", readme});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(made.out == test_support::ReadFile(readme))
        << "README.md's tables differ from the tables of settings and keys; write them anew with\n  "
        << SETTINGS_DOC << " readme README.md > README.new && mv README.new README.md";
    // A README without the markers is refused rather than passed as it is.
    test_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string settings =
        "<!-- settings table: options -->\n<!-- end of the settings table -->\n"
        "<!-- settings table: variables -->\n<!-- end of the settings table -->\n";
    struct Case {
        const char* verb;
        std::string text;
        const char* said;
    };
    const Case cases[] = {
        {"readme", "| option | the same as |\n", "lacks the settings table's markers"},
        {"readme", settings + "<!-- keys table: viewer -->\n<!-- end of the keys table -->\n",
         "lacks the keys table's markers for patterngen"},
        {"man", ".SH KEYS\n@KEYS window@\n@KEYS windows@\n", "no such group of keys: @KEYS windows@"},
    };
    for (const Case& c : cases) {
        test_support::WriteFile(dir.File("doc"), c.text);
        const auto refused = test_support::RunProgram({SETTINGS_DOC, c.verb, dir.File("doc")});
        EXPECT_EQ(refused.status, 1) << c.text;
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find(c.said), std::string::npos) << refused.err;
    }
}

} // namespace
