// What the clip tests share: a GIF read back whole (by the tests' own
// reader), and the files a folder holds besides those a test expects.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace movie_test {

inline test_support::GifMovie Read(const std::string& path) {
    test_support::GifMovie movie;
    std::string error;
    EXPECT_TRUE(test_support::ReadGif(path, &movie, &error)) << error;
    return movie;
}

// Files in the folder other than `keep` (temporary files left behind).
inline std::vector<std::string> Others(const std::string& folder, const std::vector<std::string>& keep) {
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) others.push_back(name);
    }
    return others;
}

} // namespace movie_test
