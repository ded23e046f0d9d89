// --help and --version, answered before the machine is switched on.

#include "platform/run/help_version.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef MAZEWALK_VERSION
#error "the build defines MAZEWALK_VERSION"
#endif

namespace pc {

const char* Version() { return MAZEWALK_VERSION; }

void AnswerAndExit(const char* name, const char* usage, bool version) {
    // A reader that has gone (`--help | true`) is a failed write, said in
    // one line, not an end by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    if (version) {
        std::printf("%s %s\n", name, Version());
    } else {
        std::fputs(usage, stdout);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write to standard output\n", name);
        std::exit(1);
    }
    std::exit(0);
}

void AnswerHelpOrVersion(int argc, char** argv, const char* name, const char* usage) {
    if (argc != 2) return;
    const bool help = std::strcmp(argv[1], "--help") == 0;
    const bool version = std::strcmp(argv[1], "--version") == 0;
    if (help || version) AnswerAndExit(name, usage, version);
}

} // namespace pc
