// The viewer's start from its command line (start.h).

#include "platform/start.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "platform/private/power_on.h"
#include "platform/run/command_line.h"
#include "platform/run/world.h"

namespace pc {

// EnterWorld may change the current folder and then makes relative file paths absolute, so PowerOn
// must come after it and take the list it filled, not line.settings.
void PowerOnFromCommandLine(const ProgramInfo& program, int argc, char** argv, const char* usageHead,
                            const char* usageTail) {
    const CommandLine line = ReadCommandLine(argc, argv, program.name, Usage(usageHead, usageTail));
    std::vector<Setting> settings;
    std::string error;
    if (!EnterWorld(line.world, line.settings, &settings, &error)) {
        std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
        std::exit(2);
    }
    // EnterWorld sets this text and the note below, so both are read only after it; a notice does
    // not stop the start.
    if (!WorldNotice().empty()) std::fprintf(stderr, "%s: %s\n", program.name, WorldNotice().c_str());
    // Set before PowerOn, so the note is already in place while the machine switches on.
    if (!WorldNote().empty()) SetFatalNote(std::string(program.name) + ": " + WorldNote());
    PowerOn(program, settings);
}

} // namespace pc
