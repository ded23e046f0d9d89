// The process's exit status at its end, in the page: its runtime has no
// on_exit, so the status it is ending with is read from the runtime itself
// in an atexit handler (ending.h).

#include <emscripten.h>

#include <cstdlib>

#include "platform/run/ending.h"

EM_JS(int, web_exit_status, (), { return EXITSTATUS; });

namespace pc {
namespace {

void (*exitHandler)(int) = nullptr;

} // namespace

void OnProcessExit(void (*handler)(int status)) {
    exitHandler = handler;
    std::atexit([] { exitHandler(web_exit_status()); });
}

} // namespace pc
