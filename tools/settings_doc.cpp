// settings_doc: the documents that list the machine's settings and the
// keys, made from their tables (platform/run/setting_table.h and
// key_table.h), so that none of them can fall out of step with the program.
//
//   settings_doc completion               the bash completion of mazewalk
//   settings_doc man TEMPLATE             a manual page: TEMPLATE with its
//                                         @OPTIONS@ and @ENVIRONMENT@ lines
//                                         replaced by the settings' entries,
//                                         each "@KEYS GROUP@" line by the
//                                         keys of that group
//   settings_doc readme README            README with the tables between its
//                                         "settings table" and "keys table"
//                                         markers made anew
//   settings_doc page                     the web page's table of keys (HTML)
//
// Each writes to standard output; status 1 after a line on standard error
// when a file cannot be read or written, 2 for a bad command line.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/run/key_table.h"
#include "platform/run/setting_table.h"

namespace {

using pc::SettingKind;
using pc::SettingRow;

// Collects pointers into the settings table, not copies, in table order. Every output built from
// them therefore lists the settings in the same order.
std::vector<const SettingRow*> Rows() {
    std::vector<const SettingRow*> rows;
    for (int i = 0; i < pc::SettingRowCount(); ++i) rows.push_back(&pc::SettingRows()[i]);
    return rows;
}

// Splits on white space through the stream, so leading, trailing and repeated blanks give no empty
// words, and an empty text gives an empty list. The text must not be null.
std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Tells "--option=VALUE" from a bare "--option" in the completion, the manual page and the README.
// The test excludes switches instead of listing the other kinds, so a newly added kind counts as
// taking a value.
bool HasValue(const SettingRow& row) { return row.kind != SettingKind::kSwitch; }

// ---- the bash completion -------------------------------------------------

// A glob matching the extension in any case: ".png" as "*.[pP][nN][gG]".
std::string AnyCase(const std::string& extension) {
    std::string glob = "*";
    for (char ch : extension) {
        // The cast matters: tolower and toupper are undefined for a negative char other than EOF.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // A character without case, such as the dot or a digit, has equal forms and stands for
        // itself; a letter becomes a bracket pair.
        glob += lower == upper ? std::string(1, ch) : std::string("[") + lower + upper + "]";
    }
    return glob;
}

std::string Completion() {
    // The script first works out which option is being given a value. Typing "mazewalk --x=ab"
    // arrives as four words with the cursor on word 3, so prev is "=", option is word 1, "--x",
    // and value is "ab". With the cursor on the "=" itself, cur is emptied first, so that all
    // values are offered. Without a "=", option stays empty and matches none of the arms written
    // below.
    std::string s =
        "# bash completion for mazewalk: its options, the values of those that take\n"
        "# a word, file names for those that take a file, and folders for WORLD.\n"
        "# Made by the build from the machine's table of settings (settings_doc);\n"
        "# installed as share/bash-completion/completions/mazewalk, where\n"
        "# bash-completion loads it when mazewalk is first completed.\n"
        "\n"
        "_mazewalk() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\"\"\n"
        "    if [ \"$COMP_CWORD\" -gt 0 ]; then prev=${COMP_WORDS[COMP_CWORD - 1]}; fi\n"
        "    local option=\"\" value=\"\"\n"
        "    # --option=VALUE arrives as \"--option\" \"=\" \"VALUE\" (or \"--option\" \"=\").\n"
        "    if [ \"$cur\" = \"=\" ]; then\n"
        "        option=$prev\n"
        "        cur=\"\"\n"
        "    elif [ \"$prev\" = \"=\" ] && [ \"$COMP_CWORD\" -gt 1 ]; then\n"
        "        option=${COMP_WORDS[COMP_CWORD - 2]}\n"
        "    fi\n"
        "    value=$cur\n"
        "    case $option in\n";
    for (const SettingRow* row : Rows()) {
        // A switch takes no value, so it needs no arm in the case statement.
        if (!HasValue(*row)) continue;
        s += std::string("        --") + row->option + ")\n";
        // Each case fills in the body of the arm opened above. A kind without a case here would
        // still get an arm, one that offers nothing and returns.
        switch (row->kind) {
        case SettingKind::kChoice:
        // The values are one string of words parted by blanks, which compgen -W splits itself.
        // They land inside double quotes in the script, so they must not hold characters the shell
        // treats specially there, such as a quote or a dollar sign.
        case SettingKind::kRate:
            s += std::string("            mapfile -t COMPREPLY < <(compgen -W \"") + row->values +
                 "\" -- \"$value\")\n";
            break;
        case SettingKind::kScript:
        case SettingKind::kOutput:
            // With "filenames" set, readline treats the replies as paths: it quotes special
            // characters and adds a slash to folders.
            s += "            compopt -o filenames 2>/dev/null\n";
            // For an output file, values holds the extension. The -X '!GLOB' filter drops each
            // name that does not match, folders included, so folders are listed by a separate
            // compgen -d; otherwise one could not complete a path down into them. An empty
            // extension means no filter, and the plain file list below serves.
            if (row->kind == SettingKind::kOutput && row->values[0] != '\0') {
                s += "            mapfile -t COMPREPLY < <(compgen -d -- \"$value\"; compgen -f -X '!" +
                     AnyCase(row->values) + "' -- \"$value\")\n";
            } else {
                s += "            mapfile -t COMPREPLY < <(compgen -f -- \"$value\")\n";
            }
            break;
        case SettingKind::kSwitch: break;
        }
        // Returning here keeps a value from falling through to the option and WORLD completion
        // after the esac.
        s += "            return 0 ;;\n";
    }
    // The two lists place their blanks differently: valued has them between its words, as it
    // becomes a quoted shell variable, while switches ends in one, because "--help" follows it
    // directly in the script.
    std::string valued, switches;
    for (const SettingRow* row : Rows()) {
        if (HasValue(*row)) {
            valued += std::string(valued.empty() ? "" : " ") + "--" + row->option + "=";
        } else {
            switches += std::string("--") + row->option + " ";
        }
    }
    // The replies are wrapped in blanks before the search for "= ", so that the last one is found
    // too: a single reply "--x=" is tested as " --x= ". The options --help, --version and -h are
    // written out by hand, since they do not come from the table's rows.
    s += "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        local valued=\"" + valued + "\"\n"
         "        mapfile -t COMPREPLY < <(compgen -W \"$valued " + switches +
         "--help --version -h\" -- \"$cur\")\n"
         "        # An option that takes a value gets its \"=\" and no space after it.\n"
         "        if [[ \" ${COMPREPLY[*]} \" == *\"= \"* ]]; then compopt -o nospace 2>/dev/null; fi\n"
         "        return 0\n"
         "    fi\n"
         "    # WORLD: a folder.\n"
         "    compopt -o filenames 2>/dev/null\n"
         "    mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n"
         "    return 0\n"
         "}\n"
         "complete -F _mazewalk mazewalk\n";
    return s;
}

// ---- the manual page -----------------------------------------------------

// The table's words as roff: `code` in bold, hyphens as hyphens.
std::string Roff(const std::string& text) {
    std::string out;
    // Flips at each backtick, so the backticks must come in pairs; an odd one would leave the bold
    // font on for the text that follows.
    bool code = false;
    for (char ch : text) {
        if (ch == '`') {
            out += code ? "\\fP" : "\\fB";
            code = !code;
        } else if (ch == '-') {
            // A bare hyphen may be typeset as a typographic hyphen; the escaped one stays a minus
            // sign that can be searched for and copied as part of an option.
            out += "\\-";
        } else if (ch == '\\') {
            out += "\\e";
        } else {
            out += ch;
        }
    }
    return out;
}

// Adds a full stop unless the text is empty or already ends in one, so table entries may be
// written either way.
std::string Sentence(const std::string& text) {
    return text.empty() || text.back() == '.' ? text : text + ".";
}

std::string ManOptions() {
    std::string s;
    for (const SettingRow* row : Rows()) {
        s += ".TP\n";
        if (HasValue(*row)) {
            // .BI sets its arguments in turn bold and italic and joins them without a space. The
            // blank after "=" therefore parts the arguments and does not show: the reader sees
            // "--option=" in bold, directly followed by the metavar in italic.
            s += std::string(".BI \\-\\-") + row->option + "= " + row->metavar + "\n";
        } else {
            s += std::string(".B \\-\\-") + row->option + "\n";
        }
        std::string line = Roff(row->help);
        // The help text must come without a final full stop, since one is added here
        // unconditionally. With a variable, the stop is a second argument of .BR, which puts it in
        // roman right after the bold name.
        if (row->variable != nullptr) {
            s += line + "; as\n.BR " + row->variable + " .\n";
        } else {
            s += line + ".\n";
        }
    }
    return s;
}

std::string ManEnvironment() {
    std::string s;
    for (const SettingRow* row : Rows()) {
        if (row->variable == nullptr) continue;
        s += std::string(".TP\n.B ") + row->variable + "\n" + Sentence(Roff(row->takes)) + "\n";
        // The fallback must not be null, even for a setting without a default: an empty string or
        // "none" says that, and then no sentence is printed.
        const std::string fallback = row->fallback;
        if (!fallback.empty() && fallback != "none") s += "By default " + Roff(fallback) + ".\n";
    }
    return s;
}

// The keys of a group as the manual page's tagged paragraphs.
std::string ManKeys(pc::KeyGroup group) {
    std::string s;
    for (const pc::KeyRow* row : pc::KeyRowsOf(group))
        s += std::string(".TP\n.B ") + Roff(row->keys) + "\n" + Sentence(Roff(row->does)) + "\n";
    return s;
}

// Each line "@KEYS GROUP@" replaced by that group's keys; false with *bad
// set to the line when GROUP is none of the table's.
bool ReplaceKeyLines(std::string* text, std::string* bad) {
    std::string out;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
        // The shortest accepted line is 8 characters: "@KEYS " is 6, then a name of at least one,
        // then "@". For "@KEYS abc@", 10 long, substr(6, 3) gives "abc". A line that fails the
        // test is kept as ordinary text.
        if (line.rfind("@KEYS ", 0) != 0 || line.size() < 8 || line.back() != '@') {
            out += line + "\n";
            continue;
        }
        pc::KeyGroup group;
        if (!pc::KeyGroupNamed(line.substr(6, line.size() - 7), &group)) {
            *bad = line;
            // The caller's text is still unchanged here, as the result is assigned after the last
            // line.
            return false;
        }
        out += ManKeys(group);
    }
    *text = out;
    return true;
}

// ---- the README's tables -------------------------------------------------

std::string Escaped(const std::string& text) {
    // A bare "|" would end the table cell, even within a code span.
    std::string out;
    for (char ch : text) out += ch == '|' ? std::string("\\|") : std::string(1, ch);
    return out;
}

std::string OptionsTable() {
    std::string s = "| option | the same as |\n|---|---|\n";
    for (const SettingRow* row : Rows()) {
        std::string shown = std::string("--") + row->option;
        // The words of a choice are joined with "|", so "a b" shows as "=a|b"; Escaped, applied to
        // the whole option below, then protects those bars. An output option shows its extension
        // after the metavar.
        if (row->kind == SettingKind::kChoice) {
            std::string values;
            for (const std::string& word : Words(row->values)) values += (values.empty() ? "" : "|") + word;
            shown += "=" + values;
        } else if (row->kind == SettingKind::kOutput) {
            shown += std::string("=") + row->metavar + row->values;
        } else if (HasValue(*row)) {
            shown += std::string("=") + row->metavar;
        }
        // A setting without a variable has nothing to be "the same as", so its description fills
        // the column instead.
        const std::string same = row->variable != nullptr ? std::string("`") + row->variable + "`" : row->takes;
        s += "| `" + Escaped(shown) + "` | " + same + " |\n";
    }
    s += "| `-h`, `--help`, `--version` | the usage, the version |\n";
    return s;
}

std::string VariablesTable() {
    std::string s = "| variable | values | default |\n|---|---|---|\n";
    for (const SettingRow* row : Rows()) {
        // Rows without a variable are left out. Unlike in the manual page, an empty or "none"
        // default is still shown, to keep the three columns filled.
        if (row->variable == nullptr) continue;
        s += std::string("| `") + row->variable + "` | " + Escaped(row->takes) + " | " +
             Escaped(row->fallback) + " |\n";
    }
    return s;
}

std::string KeysTable(pc::KeyGroup group) {
    std::string s = "| key | does |\n|---|---|\n";
    for (const pc::KeyRow* row : pc::KeyRowsOf(group))
        s += std::string("| ") + Escaped(row->keys) + " | " + Escaped(row->does) + " |\n";
    return s;
}

// ---- the web page's table of keys ---------------------------------------

// Text as HTML: its special characters escaped, `code` as <code>.
std::string Html(const std::string& text) {
    // Works in one pass over the input, so the "&" of an entity it has just written is not escaped
    // again. As in Roff, backticks must be paired, or a <code> stays open.
    std::string out;
    bool code = false;
    for (char ch : text) {
        switch (ch) {
        case '`':
            out += code ? "</code>" : "<code>";
            code = !code;
            break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch; break;
        }
    }
    return out;
}

// The keys of mazewalk, of patterngen and of the page, a heading row each.
std::string PageKeys() {
    std::string s = "<table class=\"keys\">\n";
    const std::pair<pc::KeyGroup, const char*> groups[] = {
        {pc::KeyGroup::kViewer, "mazewalk"}, {pc::KeyGroup::kPatterngen, "patterngen"},
        {pc::KeyGroup::kPage, "the page"}};
    for (const auto& [group, heading] : groups) {
        s += std::string("  <tr><th colspan=\"2\" scope=\"rowgroup\">") + heading + "</th></tr>\n";
        for (const pc::KeyRow* row : pc::KeyRowsOf(group))
            s += "  <tr><th scope=\"row\">" + Html(row->keys) + "</th><td>" + Html(row->does) + "</td></tr>\n";
    }
    return s + "</table>\n";
}

bool ReadWhole(const char* path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    // An empty file makes this insertion set the fail bit of `all`, not the bad bit of `in`, so it
    // still counts as read and gives an empty text.
    all << in.rdbuf();
    if (in.bad()) return false;
    *text = all.str();
    return true;
}

// Replaces what stands between "<!-- KIND table: NAME -->" and the next
// "<!-- end of the KIND table -->" with `table`; false when the markers are
// missing.
bool ReplaceBetween(std::string* text, const std::string& name, const std::string& table,
                    const std::string& kind = "settings") {
    // Both markers include their line end, so a marker followed by a blank or a carriage return is
    // not found. They are kept in the text, which lets the result serve as input next time, and
    // the table must end in a newline to leave the end marker on its own line.
    const std::string start = "<!-- " + kind + " table: " + name + " -->\n";
    const std::string end = "<!-- end of the " + kind + " table -->\n";
    const size_t from = text->find(start);
    if (from == std::string::npos) return false;
    // Searching from behind the start marker skips the end markers of earlier tables, which read
    // the same for every table of a kind.
    const size_t to = text->find(end, from + start.size());
    if (to == std::string::npos) return false;
    text->replace(from + start.size(), to - from - start.size(), table);
    return true;
}

// Replaces each line that is exactly `marker` with `with`.
std::string ReplaceLine(const std::string& text, const std::string& marker, const std::string& with) {
    std::string out;
    std::istringstream in(text);
    // The replacement goes in as it is, so it must bring its own final newline; other lines get
    // theirs back, including a last line that had none.
    for (std::string line; std::getline(in, line);) out += line == marker ? with : line + "\n";
    return out;
}

int Usage() {
    std::fprintf(stderr, "usage: settings_doc completion | man TEMPLATE | readme README | page\n");
    return 2;
}

} // namespace

// The whole output is built in memory before anything is printed, so a missing marker or an
// unknown group leaves standard output empty. The argument count is tested with each command, and
// a surplus argument leads to the usage.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string what = argv[1];
    std::string out;
    if (what == "completion" && argc == 2) {
        out = Completion();
    } else if (what == "page" && argc == 2) {
        out = PageKeys();
    } else if ((what == "man" || what == "readme") && argc == 3) {
        std::string text;
        if (!ReadWhole(argv[2], &text)) {
            std::fprintf(stderr, "settings_doc: cannot read %s\n", argv[2]);
            return 1;
        }
        if (what == "man") {
            out = ReplaceLine(ReplaceLine(text, "@OPTIONS@", ManOptions()), "@ENVIRONMENT@", ManEnvironment());
            std::string bad;
            if (!ReplaceKeyLines(&out, &bad)) {
                std::fprintf(stderr, "settings_doc: %s: no such group of keys: %s\n", argv[2], bad.c_str());
                return 1;
            }
        } else {
            if (!ReplaceBetween(&text, "options", OptionsTable()) ||
                !ReplaceBetween(&text, "variables", VariablesTable())) {
                std::fprintf(stderr, "settings_doc: %s lacks the settings table's markers\n", argv[2]);
                return 1;
            }
            // Each group listed here must have its own pair of markers in the README, named as
            // KeyGroupName spells it; one missing pair fails the run.
            for (const pc::KeyGroup group : {pc::KeyGroup::kViewer, pc::KeyGroup::kPatterngen,
                                             pc::KeyGroup::kWindow, pc::KeyGroup::kGamepad,
                                             pc::KeyGroup::kTerminal, pc::KeyGroup::kPage}) {
                if (!ReplaceBetween(&text, pc::KeyGroupName(group), KeysTable(group), "keys")) {
                    std::fprintf(stderr, "settings_doc: %s lacks the keys table's markers for %s\n", argv[2],
                                 pc::KeyGroupName(group));
                    return 1;
                }
            }
            out = text;
        }
    } else {
        return Usage();
    }
    std::cout << out;
    // The output is buffered, so an error such as a full disk may show up as late as the flush;
    // testing the stream before it could report success wrongly.
    std::cout.flush();
    if (!std::cout) {
        std::fprintf(stderr, "settings_doc: cannot write standard output\n");
        return 1;
    }
    return 0;
}
