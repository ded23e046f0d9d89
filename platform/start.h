// The viewer's start from its command line: the options read
// (run/command_line.h), the world chosen and entered (run/world.h), a fatal
// end told which world it was in, then the machine switched on with the
// options over the environment's variables.  Programs whose command line is
// their own (patterngen's option bits, copybench) call PowerOn instead.
#pragma once

#include "platform/machine.h"

namespace pc {

// Returns with the machine on; ends the program (status 0 after --help or
// --version, 2 after a refused command line, world or setting) otherwise.
// The usage is `usageHead`, the options of the machine's settings, then
// `usageTail`.
void PowerOnFromCommandLine(const ProgramInfo& program, int argc, char** argv, const char* usageHead,
                            const char* usageTail);

} // namespace pc
