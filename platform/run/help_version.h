// The two arguments every program of the project answers alike, before the
// machine is switched on: "--help" prints the program's usage and
// "--version" its name and version, on standard output, and the program
// ends with status 0 having done nothing else (no file opened, no mode set,
// no setting read).  Only a lone argument counts: any other command line is
// the program's own, exactly as before (the viewer reads its own with
// command_line.h, which answers the two the same way).
#pragma once

namespace pc {

// The project's version, "MAJOR.MINOR.PATCH".
const char* Version();

// Ends the program after the usage or the version when argv is
// {name, "--help"} or {name, "--version"}; returns otherwise.  A failed
// write to standard output ends it with status 1 instead.
void AnswerHelpOrVersion(int argc, char** argv, const char* name, const char* usage);

// Prints the usage (or, with `version`, the name and version) on standard
// output and ends with status 0, or 1 when that write fails.
[[noreturn]] void AnswerAndExit(const char* name, const char* usage, bool version);

} // namespace pc
