// The fatal exit and its hook (see fatal.h).

#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

namespace {
FatalExitHook hook = nullptr;
std::string note;
} // namespace

void FatalExit(int status) {
    if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
    if (hook != nullptr) hook(status);
    std::exit(status);   // also when a hook returned after all
}

void SetFatalExitHook(FatalExitHook h) { hook = h; }

void SetFatalNote(const std::string& line) { note = line; }

} // namespace pc
