// The folder of the running program, which the modules and the default
// world are found from (never the current folder or the environment).
#pragma once

#include <string>

namespace pc {

// From /proc/self/exe; "" when it cannot be read.
std::string ProgramFolder();

} // namespace pc
