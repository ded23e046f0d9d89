// mktables: writes tables.dat, the six stored trigonometric tables of the
// viewer (tools/trig_tables.h says what they hold), as the data tool writes
// it into every world.
//
// Usage: mktables OUTPUT (or --help, --version).  The file is written beside
// OUTPUT and renamed into place once complete.  Exit status 0 on success, 1
// on any failure.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/trig_tables.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mktables OUTPUT\n");
        return 1;
    }
    if (std::string(argv[1]) == "--help") {
        std::printf("usage: mktables OUTPUT\n\nWrites tables.dat, the viewer's stored trigonometric tables, as OUTPUT.\n");
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::string(argv[1]) == "--version") {
        std::printf("mktables %s\n", MAZEWALK_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!dataset::BuildTrigTables(&bytes, &error)) {
        std::fprintf(stderr, "mktables: %s\n", error.c_str());
        return 1;
    }

    const std::string path = argv[1];
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "mktables: cannot create %s\n", temp.c_str());
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "mktables: cannot write %s\n", temp.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "mktables: cannot rename %s to %s\n", temp.c_str(), path.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
