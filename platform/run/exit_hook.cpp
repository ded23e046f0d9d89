// The process's exit status at its end, on Linux: glibc's on_exit hands it
// to the handler (ending.h).  The page has its own (web/exit_hook_web.cpp).

#include <cstdlib>

#include "platform/run/ending.h"

namespace pc {
namespace {

void (*exitHandler)(int) = nullptr;

void CallHandler(int status, void*) { exitHandler(status); }

} // namespace

void OnProcessExit(void (*handler)(int status)) {
    exitHandler = handler;
    ::on_exit(CallHandler, nullptr);
}

} // namespace pc
