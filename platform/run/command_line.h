// The viewer's command line, read with getopt_long before the machine is
// switched on:
//
//   mazewalk [OPTION]... [WORLD]
//
// Its options come from the table of settings (setting_table.h): each
// setting's option (--video=, --keys=, ...) gives the value of its
// variable and takes precedence over it, a switch (--fullscreen) takes no
// value; -h and --help print the usage, --version the version.  WORLD is
// the folder of a data set (world.h).  An unknown option, an option
// without its value or a second WORLD is refused with the usage on
// standard error; a value of the wrong form gets one line naming the
// option as typed.  Both end with status 2 before anything else is done.
//
// Not handled here: where the world is and entering it (world.h), the files
// the options name (opened when the machine is switched on).
#pragma once

#include <string>
#include <vector>

#include "platform/run/settings.h"

namespace pc {

struct CommandLine {
    // The options' settings, under their variables' names, in the order
    // given (a later one of the same name wins, as ReadSettings reads them).
    std::vector<Setting> settings;
    std::string world;   // WORLD, or "" when none was given
};

enum class CommandLineAction { kRun, kHelp, kVersion, kUsageError, kBadValue };

// Reads argv (permuting it, as getopt_long does).  kUsageError and
// kBadValue come with *error set to one line, without the usage.
CommandLineAction ParseCommandLine(int argc, char** argv, CommandLine* line, std::string* error);

// The usage: `head` (the synopsis and what the program does), the options
// of the table with their lines of help, the viewer's keys and the
// displays' from the table of keys (key_table.h), then `tail`.
std::string Usage(const char* head, const char* tail);

// What a program does with its command line: returns it when the run is to
// go on; else prints the usage or the version on standard output and ends
// with status 0 (1 when that cannot be written), or prints the error (and
// for a usage error the usage) on standard error and ends with status 2.
CommandLine ReadCommandLine(int argc, char** argv, const char* name, const std::string& usage);

} // namespace pc
