// The assertion report of the DOS-era runtime: one line naming the failed
// expression, the source module and the line, then the abort message, and
// the program ends with status 3.
#pragma once

namespace pc {

[[noreturn]] void AssertionFailed(const char* expression, const char* module, int line);

} // namespace pc
