// The documents that list the machine's settings against its one table:
// the README's tables of options and variables are the ones the build's
// settings_doc makes from it (the completion and the manual page are made
// by the build itself, and their own tests hold them to --help).

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

TEST(SettingsDocs, TheReadmesTablesAreTheTablesOfSettings) {
    const std::string readme = MAZEWALK_SOURCE_DIR "/README.md";
    const auto made = test_support::RunProgram({SETTINGS_DOC, "readme", readme});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(made.out == test_support::ReadFile(readme))
        << "README.md's settings tables differ from the table of settings; write them anew with\n  "
        << SETTINGS_DOC << " readme README.md > README.new && mv README.new README.md";
    // A README without the markers is refused rather than passed as it is.
    test_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    test_support::WriteFile(dir.File("README.md"), "| option | the same as |\n");
    const auto refused = test_support::RunProgram({SETTINGS_DOC, "readme", dir.File("README.md")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
}

} // namespace
