// The fatal exit and its hook (see fatal.h).

#include "platform/fatal.h"

#include <cstdlib>

namespace pc {

namespace {
FatalExitHook hook = nullptr;
} // namespace

void FatalExit(int status) {
    if (hook != nullptr) hook(status);
    std::exit(status);   // also when a hook returned after all
}

void SetFatalExitHook(FatalExitHook h) { hook = h; }

} // namespace pc
