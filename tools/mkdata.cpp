// mkdata: draws the default data set of the maze viewer into a folder, or
// checks a hand-written world.map against the rules of a walkable map.
//
//   mkdata --out DIR [--seed N]   write the set into DIR, made when missing
//                                 (N: the maze's seed, 0..4294967295)
//   mkdata --check FILE           check a world.map; status 0 when sound
//
// Status 0 on success, 1 when a file cannot be written or a map breaks a
// rule, 2 for a bad command line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/datafiles.h"
#include "tools/maze.h"

namespace {

int Usage(const char* why) {
    std::fprintf(stderr, "mkdata: %s\nusage: mkdata --out DIR [--seed N]\n       mkdata --check FILE\n", why);
    return 2;
}

bool ParseSeed(const std::string& text, uint32_t* seed) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    *seed = static_cast<uint32_t>(v);
    return true;
}

// Makes the folder DIR (and the folders above it) when it is missing.
bool MakeFolder(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        *error = "cannot create folder " + dir + ": " + ec.message();
        return false;
    }
    return true;
}

int Check(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mkdata: cannot open %s\n", path.c_str());
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    dataset::WorldMap map;
    std::string error;
    if (!dataset::ParseMap(text.str(), &map, &error)) {
        std::printf("%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    const auto problems = dataset::CheckMap(map);
    for (const std::string& p : problems) std::printf("%s: %s\n", path.c_str(), p.c_str());
    if (problems.empty()) std::printf("%s: sound\n", path.c_str());
    return problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, check;
    uint32_t seed = dataset::kDefaultSeed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--out" || arg == "--seed" || arg == "--check") && i + 1 >= argc)
            return Usage((arg + " needs a value").c_str());
        if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--check") {
            check = argv[++i];
        } else if (arg == "--seed") {
            if (!ParseSeed(argv[++i], &seed))
                return Usage(("bad seed \"" + std::string(argv[i]) + "\" (a whole number 0..4294967295)").c_str());
        } else {
            return Usage(("unknown argument \"" + arg + "\"").c_str());
        }
    }
    if (!check.empty() && !out.empty()) return Usage("--check and --out do not go together");
    if (!check.empty()) return Check(check);
    if (out.empty()) return Usage("no --out folder given");
    try {
        std::string error;
        if (!MakeFolder(out, &error) || !dataset::WriteDataSet(out, seed, &error)) {
            std::fprintf(stderr, "mkdata: %s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
