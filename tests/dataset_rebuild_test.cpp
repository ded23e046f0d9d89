// The data set's build rules: in a scratch build of the project, the
// targets that write data/ restore the whole set after data/ was deleted,
// without configuring again, byte for byte as this build wrote it.  The
// scratch build uses makefiles, as `make` does: Ninja would make the output
// folder by itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::ProcessResult;
using test_support::RunProgram;

constexpr double kBuildSeconds = 280;

std::map<std::string, Bytes> Files(const fs::path& dir) {
    std::map<std::string, Bytes> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = test_support::ReadBytes(entry.path());
    return files;
}

ProcessResult Build(const fs::path& build, const std::vector<std::string>& targets) {
    std::vector<std::string> argv = {MAZEWALK_CMAKE, "--build", build.string(), "-j", "2", "--target"};
    argv.insert(argv.end(), targets.begin(), targets.end());
    return RunProgram(argv, {}, "", kBuildSeconds);
}

TEST(DataSetRebuild, DeletedDataFolderIsWrittenAgainByTheBuild) {
    test_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const fs::path build = fs::path(scratch.path()) / "build";
    const ProcessResult configure =
        RunProgram({MAZEWALK_CMAKE, "-S", MAZEWALK_SOURCE_DIR, "-B", build.string(), "-G", "Unix Makefiles",
                    "-DCMAKE_CXX_COMPILER=" MAZEWALK_CXX_COMPILER, "-DCMAKE_BUILD_TYPE=Debug",
                    "-DMAZEWALK_TESTS=OFF", "-DMAZEWALK_BENCH=OFF"},
                   {}, "", kBuildSeconds);
    ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
    const ProcessResult first = Build(build, {"data_set", "data_tables"});
    ASSERT_EQ(first.status, 0) << first.out << first.err;

    const auto built = Files(MAZEWALK_DATA_DIR);
    const auto written = Files(build / "data");
    EXPECT_EQ(written.size(), 26u);   // the whole world mkdata writes, tables.dat included
    for (const auto& [name, bytes] : written) {
        ASSERT_EQ(built.count(name), 1u) << name;
        EXPECT_TRUE(bytes == built.at(name)) << name;
    }

    // Each target by itself (data_tables is the set's tables.dat): the
    // whole set again, over a folder removed or one holding the set already.
    for (const std::string target : {"data_tables", "data_set"}) {
        SCOPED_TRACE(target);
        fs::remove_all(build / "data");
        const ProcessResult again = Build(build, {target});
        ASSERT_EQ(again.status, 0) << again.out << again.err;
        EXPECT_TRUE(Files(build / "data") == written);
    }
    fs::remove(build / "data" / "world.map");
    const ProcessResult over = Build(build, {"data_set"});
    ASSERT_EQ(over.status, 0) << over.out << over.err;
    EXPECT_TRUE(Files(build / "data") == written);
}

} // namespace
