// The viewer's command line (command_line.h).

#include "platform/run/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/run/about.h"
#include "platform/run/printable.h"

namespace pc {

namespace {

// Turns argv into a list of variable and value pairs and at most one world. LongOptions builds
// getopt_long's table from kSettingOptions, and ParseCommandLine uses the returned code to find
// the row again. It reads every option before deciding, so help and version win wherever they
// stand, and looks at the operands last. ReadCommandLine turns the outcome into a return or an
// exit. The codes without a short letter start at 100h, above any character that getopt_long
// returns.
enum : int { kHelp = 'h', kVersion = 0x100, kFullScreen, kFirstSetting };

// The options that give a setting, each with its variable.
struct SettingOption {
    const char* option;
    const char* variable;
};
// A row's position fixes its option code: "fps" at index 2 is kFirstSetting + 2, or 104h. A new
// row therefore needs no change in the parser.
constexpr SettingOption kSettingOptions[] = {
    {"video", "MAZEWALK_VIDEO"},   {"terminal", "MAZEWALK_TERMINAL"},
    {"fps", "MAZEWALK_FPS"},       {"keys", "MAZEWALK_KEYS"},
    {"record", "MAZEWALK_RECORD"}, {"screenshot", "MAZEWALK_SCREENSHOT"},
    {"movie", "MAZEWALK_MOVIE"},
};
constexpr int kSettingOptionCount = sizeof kSettingOptions / sizeof kSettingOptions[0];

std::vector<option> LongOptions() {
    std::vector<option> options = {
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {"fullscreen", no_argument, nullptr, kFullScreen},
    };
    for (int i = 0; i < kSettingOptionCount; ++i)
        options.push_back({kSettingOptions[i].option, required_argument, nullptr, kFirstSetting + i});
    // getopt_long is given no count and stops at this row of zeros.
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// The value's form checked as the variable's would be, the line naming the
// option instead: ReadSettings says "VARIABLE=VALUE: why".
bool CheckValue(const SettingOption& o, const std::string& value, std::string* error) {
    Settings ignored;
    std::string why;
    if (ReadSettings({{o.variable, value}}, &ignored, &why)) return true;
    const std::string said = std::string(o.variable) + "=" + Printable(value);
    // Only the leading "VARIABLE=VALUE" is cut, so the ": why" after it joins on to the option's
    // name. A message that starts otherwise is kept whole.
    if (why.rfind(said, 0) == 0) why.erase(0, said.size());
    *error = "--" + std::string(o.option) + "=" + Printable(value) + why;
    return false;
}

// What an option that getopt_long refused was: the argument as typed.
std::string Refused(const char* argument, int shortOption) {
    // getopt_long sets optopt for a bad short option, but also for a known long option given a
    // value it does not take, so the argument's own "--" has to tell the two apart.
    if (shortOption != 0 && (argument == nullptr || std::strncmp(argument, "--", 2) != 0))
        return "unknown option '-" + Printable(std::string(1, static_cast<char>(shortOption))) + "'";
    const std::string text = argument != nullptr ? argument : "";
    const size_t equals = text.find('=');
    if (text.rfind("--", 0) == 0 && equals != std::string::npos) {
        // In "--version=2" the equals sign is at index 9, so the name is the 7 characters from
        // index 2.
        const std::string name = text.substr(2, equals - 2);
        if (name == "help" || name == "version" || name == "fullscreen")
            return "--" + name + " takes no value";
    }
    return "unknown option '" + Printable(text) + "'";
}

} // namespace

CommandLineAction ParseCommandLine(int argc, char** argv, CommandLine* line, std::string* error) {
    *line = CommandLine();
    const std::vector<option> options = LongOptions();
    bool help = false, version = false;
    // The first fault found; --help and --version still win over it.
    CommandLineAction fault = CommandLineAction::kRun;
    auto refuse = [&](CommandLineAction action, const std::string& why) {
        if (fault != CommandLineAction::kRun) return;
        fault = action;
        *error = why;
    };
    optind = 0;    // glibc: start over, also after an earlier parse
    opterr = 0;    // the messages are ours
    for (;;) {
        // The leading colon makes a missing value come back as ':' instead of '?', which gives it
        // a message of its own below.
        const int c = getopt_long(argc, argv, ":h", options.data(), nullptr);
        if (c == -1) break;
        // The argument just read (getopt_long has moved past it).
        const char* argument = optind >= 1 && optind - 1 < argc ? argv[optind - 1] : "";
        if (c == kHelp) {
            help = true;
        } else if (c == kVersion) {
            version = true;
        } else if (c == kFullScreen) {
            line->settings.push_back({kFullScreenSetting, "1"});
        } else if (c >= kFirstSetting && c < kFirstSetting + kSettingOptionCount) {
            const SettingOption& o = kSettingOptions[c - kFirstSetting];
            // Added before the check, so the list may hold a refused value when the result is not
            // kRun. A repeated option adds another entry in the order typed; nothing is merged
            // here.
            line->settings.push_back({o.variable, optarg});
            std::string why;
            if (!CheckValue(o, optarg, &why)) refuse(CommandLineAction::kBadValue, why);
        } else if (c == ':') {
            refuse(CommandLineAction::kUsageError, Printable(argument) + " needs a value");
        } else {
            refuse(CommandLineAction::kUsageError, Refused(argument, optopt));
        }
    }
    if (help) return CommandLineAction::kHelp;
    if (version) return CommandLineAction::kVersion;
    if (fault != CommandLineAction::kRun) return fault;
    // By default glibc has moved the operands behind the options by now, so options typed after
    // WORLD have been read too and optind is at the first operand.
    for (int i = optind; i < argc; ++i) {
        if (i == optind) {
            line->world = argv[i];
            // An empty world in the result thus means that none was given, as an empty argument is
            // refused.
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

CommandLine ReadCommandLine(int argc, char** argv, const char* name, const char* usage) {
    CommandLine line;
    std::string error;
    switch (ParseCommandLine(argc, argv, &line, &error)) {
    case CommandLineAction::kRun: return line;
    // AnswerAndExit does not return, so this case and the next cannot fall through.
    case CommandLineAction::kHelp: AnswerAndExit(name, usage, false);
    case CommandLineAction::kVersion: AnswerAndExit(name, usage, true);
    case CommandLineAction::kUsageError:
        // A misused option or operand shows the usage as well; a bad value gets only its own line.
        // Both end with status 2.
        std::fprintf(stderr, "%s: %s\n%s", name, error.c_str(), usage);
        break;
    case CommandLineAction::kBadValue: std::fprintf(stderr, "%s: %s\n", name, error.c_str()); break;
    }
    std::exit(2);
}

} // namespace pc
