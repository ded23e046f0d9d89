// mkdata: draws the default data set of the maze viewer into a folder,
// checks a hand-written world.map against the rules of a walkable map, or
// draws the viewer's desktop icon.
//
//   mkdata --out DIR [--seed N]   write the set into DIR, made when missing
//                                 (N: the maze's seed, 0..4294967295)
//   mkdata --check FILE           check a world.map; status 0 when sound
//   mkdata --icon FILE [--size N] write the desktop icon, an NxN PNG (N: 48,
//                                 64, 128 or 256; 128 when not given)
//   mkdata --help | --version
//
// Status 0 on success, 1 when a file cannot be written or a map breaks a
// rule, 2 for a bad command line (with the usage on standard error).

#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/datafiles.h"
#include "tools/icon.h"
#include "tools/maze.h"

namespace {

constexpr const char* kUsage =
    "usage: mkdata --out DIR [--seed N]\n"
    "       mkdata --check FILE\n"
    "       mkdata --icon FILE [--size 48|64|128|256]\n"
    "       mkdata --help | --version\n";

int Usage(const std::string& why) {
    std::fprintf(stderr, "mkdata: %s\n%s", why.c_str(), kUsage);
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
    enum { kOut = 'o', kSeed = 's', kCheck = 'c', kIcon = 'i', kSize = 'z', kHelp = 'h',
           kVersion = 'v' };
    static const option kOptions[] = {
        {"out", required_argument, nullptr, kOut},     {"seed", required_argument, nullptr, kSeed},
        {"check", required_argument, nullptr, kCheck}, {"icon", required_argument, nullptr, kIcon},
        {"size", required_argument, nullptr, kSize},   {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    std::string out, check, icon, size;
    uint32_t seed = dataset::kDefaultSeed;
    opterr = 0;   // the messages below name the argument as this tool does
    for (;;) {
        const int previous = optind;
        const int opt = getopt_long(argc, argv, "+:", kOptions, nullptr);
        if (opt == -1) break;
        switch (opt) {
        case kOut: out = optarg; break;
        case kCheck: check = optarg; break;
        case kIcon: icon = optarg; break;
        case kSize: size = optarg; break;
        case kSeed:
            if (!ParseSeed(optarg, &seed))
                return Usage("bad seed \"" + std::string(optarg) + "\" (a whole number 0..4294967295)");
            break;
        case kHelp: std::fputs(kUsage, stdout); return std::fflush(stdout) == 0 ? 0 : 1;
        case kVersion: std::printf("mkdata %s\n", MAZEWALK_VERSION); return std::fflush(stdout) == 0 ? 0 : 1;
        case ':': {
            std::string name = argv[optind - 1];
            if (const size_t eq = name.find('='); eq != std::string::npos) name.resize(eq);
            return Usage(name + " needs a value");
        }
        default:
            return Usage("unknown argument \"" + std::string(argv[previous]) + "\"");
        }
    }
    if (optind < argc) return Usage("unknown argument \"" + std::string(argv[optind]) + "\"");
    if ((!check.empty()) + (!out.empty()) + (!icon.empty()) > 1)
        return Usage("--out, --check and --icon do not go together");
    if (!size.empty() && icon.empty()) return Usage("--size goes with --icon");
    if (!check.empty()) return Check(check);
    if (!icon.empty()) {
        int side = dataset::kIconSide;
        if (!size.empty()) {
            side = size.size() <= 3 && size.find_first_not_of("0123456789") == std::string::npos
                       ? std::stoi(size)
                       : 0;
            if (!dataset::IconSideKnown(side))
                return Usage("bad icon size \"" + size + "\" (48, 64, 128 or 256)");
        }
        std::string error;
        if (dataset::WriteIconPng(icon, side, &error)) return 0;
        std::fprintf(stderr, "mkdata: %s\n", error.c_str());
        return 1;
    }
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
