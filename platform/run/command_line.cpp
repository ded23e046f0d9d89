// The viewer's command line (command_line.h).

#include "platform/run/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/run/help_version.h"
#include "platform/run/key_table.h"
#include "platform/run/printable.h"

namespace pc {

namespace {

// Turns argv into a CommandLine, or into the reason why the run does not go on. LongOptions builds
// getopt_long's array from the table of settings, and Usage builds its help from the same table,
// so a new row shows up in both. ParseCommandLine collects the settings and judges them without
// printing; ReadCommandLine calls it, then returns the result or prints and exits. The codes after
// kHelp start at 0x100, above any character, so they cannot be mistaken for 'h' or for
// getopt_long's own ':' and '?'.
enum : int { kHelp = 'h', kVersion = 0x100, kFirstSetting };

std::vector<option> LongOptions() {
    std::vector<option> options = {
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
    };
    for (int i = 0; i < SettingRowCount(); ++i) {
        const SettingRow& row = SettingRows()[i];
        // The code carries the row's index: row 2 gets kFirstSetting + 2, and the parser subtracts
        // kFirstSetting to find the row again.
        options.push_back({row.option, row.kind == SettingKind::kSwitch ? no_argument : required_argument,
                           nullptr, kFirstSetting + i});
    }
    // getopt_long knows the end of the array only by this entry of zeros.
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// An option as --help shows it: "--video=DISPLAY", "--fullscreen".
std::string Shown(const SettingRow& row) {
    std::string text = std::string("--") + row.option;
    if (row.kind != SettingKind::kSwitch) text += std::string("=") + row.metavar;
    return text;
}

// What an option that getopt_long refused was: the argument as typed.
std::string Refused(const char* argument, int shortOption) {
    // optopt is 0 for an unknown long option and the letter for an unknown short one. A long
    // switch given a value also sets it, to the switch's code, hence the look at "--" as well.
    if (shortOption != 0 && (argument == nullptr || std::strncmp(argument, "--", 2) != 0))
        return "unknown option '-" + Printable(std::string(1, static_cast<char>(shortOption))) + "'";
    const std::string text = argument != nullptr ? argument : "";
    const size_t equals = text.find('=');
    if (text.rfind("--", 0) == 0 && equals != std::string::npos) {
        const std::string name = text.substr(2, equals - 2);
        const SettingRow* row = RowOfOption(name);
        // "--fullscreen=1" is cut to "fullscreen", a switch, and so "takes no value"; a name that
        // is not in the table falls through and is shown whole as unknown.
        if (name == "help" || name == "version" || (row != nullptr && row->kind == SettingKind::kSwitch))
            return "--" + name + " takes no value";
    }
    return "unknown option '" + Printable(text) + "'";
}

} // namespace

std::string Usage(const char* head, const char* tail) {
    std::string text = head;
    text += "Options (each the same as its MAZEWALK_ variable, and over it):\n";
    auto line = [&](const std::string& names, const char* help) {
        // A long name alone is set four columns further in, under the one that follows "-h, ". "
        // --version" is 15 characters and gets 12 spaces, so that its help starts at column 27.
        std::string start = names.rfind("--", 0) == 0 ? "      " + names : "  " + names;
        if (start.size() < 27) start.resize(27, ' ');
        text += start + help + "\n";
    };
    for (int i = 0; i < SettingRowCount(); ++i) line(Shown(SettingRows()[i]), SettingRows()[i].help);
    line("-h, --help", "print this and end");
    line("--version", "print the version and end");
    text += "Relative paths mean the folder the command was typed in.\n\n";
    text += KeysHelp({KeyGroup::kViewer, KeyGroup::kWindow, KeyGroup::kTerminal}) + "\n";
    return text + tail;
}

CommandLineAction ParseCommandLine(int argc, char** argv, CommandLine* line, std::string* error) {
    *line = CommandLine();
    const std::vector<option> options = LongOptions();
    bool help = false, version = false;
    // The first fault found; --help and --version still win over it.
    CommandLineAction fault = CommandLineAction::kRun;
    auto refuse = [&](CommandLineAction action, const std::string& why) {
        // The first fault is kept and the loop goes on, since a --help further along must still be
        // seen.
        if (fault != CommandLineAction::kRun) return;
        fault = action;
        *error = why;
    };
    optind = 0;    // glibc: start over, also after an earlier parse
    opterr = 0;    // the messages are ours
    for (;;) {
        // The leading ':' makes getopt_long return ':' for an option without its value, where it
        // would otherwise return '?' as for an unknown one.
        const int c = getopt_long(argc, argv, ":h", options.data(), nullptr);
        if (c == -1) break;
        // The argument just read (getopt_long has moved past it).
        const char* argument = optind >= 1 && optind - 1 < argc ? argv[optind - 1] : "";
        if (c == kHelp) {
            help = true;
        } else if (c == kVersion) {
            version = true;
        } else if (c >= kFirstSetting && c < kFirstSetting + SettingRowCount()) {
            const SettingRow& row = SettingRows()[c - kFirstSetting];
            // optarg is null for a switch, and a std::string must not be built from it; "1" stands
            // for the switch being on.
            const std::string value = row.kind == SettingKind::kSwitch ? "1" : optarg;
            const Setting setting{SettingName(row), value, "--" + std::string(row.option) +
                                  (row.kind == SettingKind::kSwitch ? "" : "=" + value)};
            line->settings.push_back(setting);
            // The value's form checked now, as the variable's would be.
            Settings ignored;
            std::string why;
            // Each setting is read alone into a Settings that is thrown away, so a bad value is
            // refused even when a later option of the same name would have replaced it.
            if (!ReadSettings({setting}, &ignored, &why)) refuse(CommandLineAction::kBadValue, why);
        } else if (c == ':') {
            refuse(CommandLineAction::kUsageError, Printable(argument) + " needs a value");
        } else {
            refuse(CommandLineAction::kUsageError, Refused(argument, optopt));
        }
    }
    // Help comes before version in whatever order they were typed, and both return before the
    // operands are looked at, so a second WORLD does not matter then.
    if (help) return CommandLineAction::kHelp;
    if (version) return CommandLineAction::kVersion;
    if (fault != CommandLineAction::kRun) return fault;
    // getopt_long has by default moved the operands behind the options, so a WORLD typed before an
    // option is found here too.
    for (int i = optind; i < argc; ++i) {
        if (i == optind) {
            line->world = argv[i];
            // An empty world means that none was given, so an empty argument has to be refused
            // here or it would pass for no argument.
            if (line->world.empty()) {
                *error = "WORLD is empty";
                return CommandLineAction::kUsageError;
            }
            continue;
        }
        *error = "one WORLD at most: '" + Printable(line->world) + "', then '" +
                 Printable(argv[i]) + "'";
        return CommandLineAction::kUsageError;
    }
    return CommandLineAction::kRun;
}

CommandLine ReadCommandLine(int argc, char** argv, const char* name, const std::string& usage) {
    CommandLine line;
    std::string error;
    switch (ParseCommandLine(argc, argv, &line, &error)) {
    case CommandLineAction::kRun: return line;
    // AnswerAndExit does not return, so neither this case nor the next falls through.
    case CommandLineAction::kHelp: AnswerAndExit(name, usage.c_str(), false);
    case CommandLineAction::kVersion: AnswerAndExit(name, usage.c_str(), true);
    case CommandLineAction::kUsageError:
        std::fprintf(stderr, "%s: %s\n%s", name, error.c_str(), usage.c_str());
        break;
    case CommandLineAction::kBadValue: std::fprintf(stderr, "%s: %s\n", name, error.c_str()); break;
    }
    std::exit(2);
}

} // namespace pc
