// mkdata (installed as mazewalk-mkdata): writes a whole world for the maze
// viewer (its tables, palette, pictures, maze and bitmaps.def) into a
// folder, checks a map or a world folder, or draws the viewer's desktop
// icon.  The command line and what each answer says; the work is in the
// modules it calls (datafiles, world_write, world_check, icon).
//
//   mkdata --out DIR [--seed N] [--force]   a world into DIR, made when
//                                           missing; refused when DIR holds
//                                           any file of one, unless --force
//   mkdata --check PATH                     a world.map or a world folder
//   mkdata --icon FILE [--size N]           the desktop icon, an NxN PNG
//   mkdata --help | --version
//
// Status 0 on success (or a sound world), 1 when a file cannot be written,
// a world is in the way or the check finds problems, 2 for a bad command
// line (with the usage on standard error).  Messages name the program as it
// was typed, so that the installed command says "mazewalk-mkdata".

#include <getopt.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/run/printable.h"
#include "tools/datafiles.h"
#include "tools/icon.h"
#include "tools/maze.h"
#include "tools/world_check.h"
#include "tools/world_write.h"

namespace {

std::string program = "mkdata";

std::string UsageText() {
    const std::string& p = program;
    return "usage: " + p + " --out DIR [--seed N] [--force]\n" +
           "       " + p + " --check PATH\n" +
           "       " + p + " --icon FILE [--size 48|64|128|256]\n" +
           "       " + p + " --help | --version\n";
}

std::string HelpText() {
    return UsageText() +
           "\nWrites a world for mazewalk (its tables, palette, pictures, maze and bitmaps.def),\n"
           "checks one, or draws the viewer's desktop icon.\n\n"
           "  --out DIR     write a whole world into DIR (made when missing); refused when DIR\n"
           "                holds any file of a world already\n"
           "  --seed N      the maze of seed N, a whole number 0..4294967295 (default 1, the default maze)\n"
           "  --force       with --out: replace the world in DIR, through temporary files and renames\n"
           "  --check PATH  check a world.map, or a whole world folder: a line for each problem\n"
           "  --icon FILE   draw the desktop icon as an indexed PNG\n"
           "  --size N      with --icon: its size in pixels, 48, 64, 128 or 256 (default 128)\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n\n"
           "Status: 0 done (or the world is sound), 1 a file could not be written, a world is in\n"
           "the way or the check found problems, 2 a bad command line.\n";
}

int Usage(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), why.c_str(), UsageText().c_str());
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
    return 1;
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

int Check(const std::string& path) {
    bool sound = false;
    for (const std::string& line : dataset::CheckWorldPath(path, &sound)) std::printf("%s\n", line.c_str());
    if (std::fflush(stdout) != 0) return Fail("cannot write the check's lines");
    return sound ? 0 : 1;
}

// "world.map, bitmaps.def and 24 more": the files of a world a folder holds.
std::string Some(const std::vector<std::string>& names) {
    std::string text;
    const size_t shown = names.size() > 3 ? 2 : names.size();
    for (size_t i = 0; i < shown; ++i)
        text += (i == 0 ? "" : i + 1 == shown && shown == names.size() ? " and " : ", ") + names[i];
    if (shown < names.size()) text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

int Out(const std::string& folder, uint32_t seed, bool force) {
    const std::vector<std::string> names = dataset::WorldFileNames();
    if (!force) {
        const std::vector<std::string> held = dataset::WorldFilesIn(folder, names);
        if (!held.empty())
            return Fail(pc::Printable(folder) + " already holds a world (" + Some(held) +
                        "): nothing written; --force replaces it");
    }
    std::vector<dataset::WorldFile> files;
    std::string error;
    if (!dataset::DrawWorld(seed, &files, &error) || !dataset::WriteWorld(folder, files, &error))
        return Fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
        program = argv[0];
        if (const size_t slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
    }
    enum { kOut = 'o', kSeed = 's', kForce = 'f', kCheck = 'c', kIcon = 'i', kSize = 'z', kHelp = 'h',
           kVersion = 'v' };
    static const option kOptions[] = {
        {"out", required_argument, nullptr, kOut},     {"seed", required_argument, nullptr, kSeed},
        {"force", no_argument, nullptr, kForce},       {"check", required_argument, nullptr, kCheck},
        {"icon", required_argument, nullptr, kIcon},   {"size", required_argument, nullptr, kSize},
        {"help", no_argument, nullptr, kHelp},         {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    std::optional<std::string> out, check, icon, size, seedText;
    bool force = false;
    opterr = 0;   // the messages below name the argument as this tool does
    for (;;) {
        const int previous = optind;
        const int opt = getopt_long(argc, argv, "+:", kOptions, nullptr);
        if (opt == -1) break;
        // A value given as --name= is there but empty: named as such.
        if (optarg != nullptr && optarg[0] == '\0') {
            const std::string given = argv[optind - 1];
            const size_t eq = given.find('=');
            const std::string name = eq != std::string::npos ? given.substr(0, eq + 1) : std::string(argv[optind - 2]) + " \"\"";
            return Usage(pc::Printable(name) + " is an empty value; it needs a " +
                         (opt == kCheck ? "map or a world folder" : opt == kSeed || opt == kSize ? "number" : "path"));
        }
        switch (opt) {
        case kOut: out = optarg; break;
        case kCheck: check = optarg; break;
        case kIcon: icon = optarg; break;
        case kSize: size = optarg; break;
        case kSeed: seedText = optarg; break;
        case kForce: force = true; break;
        case kHelp: std::fputs(HelpText().c_str(), stdout); return std::fflush(stdout) == 0 ? 0 : 1;
        case kVersion:
            std::printf("%s %s\n", program.c_str(), MAZEWALK_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case ':': {
            std::string name = argv[optind - 1];
            if (const size_t eq = name.find('='); eq != std::string::npos) name.resize(eq);
            return Usage(pc::Printable(name) + " needs a value");
        }
        default:
            return Usage("unknown argument \"" + pc::Printable(argv[previous]) + "\"");
        }
    }
    if (optind < argc) return Usage("unknown argument \"" + pc::Printable(argv[optind]) + "\"");
    if (check.has_value() + out.has_value() + icon.has_value() > 1)
        return Usage("--out, --check and --icon do not go together");
    if (size && !icon) return Usage("--size goes with --icon");
    if (seedText && !out) return Usage("--seed goes with --out");
    if (force && !out) return Usage("--force goes with --out");
    if (check) return Check(*check);
    if (icon) {
        int side = dataset::kIconSide;
        if (size) {
            side = size->size() <= 3 && size->find_first_not_of("0123456789") == std::string::npos
                       ? std::stoi(*size)
                       : 0;
            if (!dataset::IconSideKnown(side))
                return Usage("bad icon size \"" + pc::Printable(*size) + "\" (48, 64, 128 or 256)");
        }
        std::string error;
        if (dataset::WriteIconPng(*icon, side, &error)) return 0;
        return Fail(error);
    }
    if (!out) return Usage("no --out folder given (or --check, --icon)");
    uint32_t seed = dataset::kDefaultSeed;
    if (seedText && !ParseSeed(*seedText, &seed))
        return Usage("bad seed \"" + pc::Printable(*seedText) + "\" (a whole number 0..4294967295)");
    try {
        return Out(*out, seed, force);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
