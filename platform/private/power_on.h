// Inside the machine core only: switching the machine on with settings that
// take precedence over the environment's (the viewer's command line,
// start.cpp): a variable named among them is not read.
#pragma once

#include <vector>

#include "platform/machine.h"
#include "platform/run/settings.h"

namespace pc {

void PowerOn(const ProgramInfo& program, const std::vector<Setting>& over);

} // namespace pc
