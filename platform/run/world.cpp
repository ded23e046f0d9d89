// Where the viewer's world is, and entering it (world.h).

#include "platform/run/world.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/run/printable.h"
#include "platform/run/program_folder.h"

#ifndef MAZEWALK_INSTALLED_DATA
#error "the build defines MAZEWALK_INSTALLED_DATA, the data set's folder relative to the installed viewer's"
#endif

namespace pc {
namespace {

std::string note;
std::string notice;

// Any entry of that name counts, as the program then opens it and says what
// is wrong with it: a folder, a broken link, a file it may not read.
bool Holds(const std::string& folder, const char* name) {
    struct stat st;
    const std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
    return ::lstat(path.c_str(), &st) == 0;
}

// The current folder's name; "" with *why set when it has none.
std::string CurrentFolder(std::string* why) {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        if (errno != ERANGE || buffer.size() > (1u << 20)) break;
        buffer.resize(buffer.size() * 2);
    }
    *why = std::strerror(errno);
    return "";
}

// A setting whose value is a path.
bool NamesFile(const Setting& s) {
    const SettingRow* row = RowOfVariable(s.name);
    return row != nullptr && NamesFile(*row);
}

} // namespace

std::vector<std::string> DefaultWorldFolders(const std::string& programFolder) {
    if (programFolder.empty()) return {};
    namespace fs = std::filesystem;
    const fs::path installed = MAZEWALK_INSTALLED_DATA;
    const fs::path from = programFolder;
    return {(installed.is_absolute() ? installed : from / installed).lexically_normal().string(),
            (from / ".." / "data").lexically_normal().string()};
}

WorldChoice ChooseWorld(const std::string& given, const std::vector<std::string>& defaults) {
    if (!given.empty()) return {WorldChoice::From::kGiven, given};
    if (Holds("", "tables.dat")) return {WorldChoice::From::kCurrent, ""};
    for (const std::string& folder : defaults)
        if (Holds(folder, "tables.dat")) return {WorldChoice::From::kDefault, folder};
    return {WorldChoice::From::kNowhere, ""};
}

bool EnterWorld(const std::string& given, const std::vector<Setting>& commandLine,
                std::vector<Setting>* settings, std::string* error) {
    note.clear();
    notice.clear();
    *settings = commandLine;
    std::string why;
    const std::string here = CurrentFolder(&why);
    if (here.empty()) {
        *error = "the current folder cannot be named (" + why +
                 "; was it removed?): change to another folder first";
        return false;
    }
    const std::vector<std::string> defaults = DefaultWorldFolders(ProgramFolder());
    const WorldChoice world = ChooseWorld(given, defaults);
    if (world.from == WorldChoice::From::kCurrent) return true;
    if (world.from == WorldChoice::From::kNowhere) {
        note = "no world: " + Printable(here) + " holds no tables.dat, and ";
        if (defaults.empty()) {
            note += "the program's own folder, where the default maze would be, is unknown";
        } else {
            note += "no default maze came with the program (none in";
            for (const std::string& folder : defaults) note += " " + Printable(folder);
            note += ")";
        }
        return true;
    }
    // A folder that looks like a world but is none: said, not walked past.
    const bool halfWorld = world.from == WorldChoice::From::kDefault && Holds("", "world.map");
    if (::chdir(world.folder.c_str()) != 0) {
        *error = Printable(world.folder) + ": cannot enter it as the world: " + std::strerror(errno);
        return false;
    }
    std::string entered = CurrentFolder(&why);
    if (entered.empty()) entered = world.folder;
    note = (world.from == WorldChoice::From::kGiven ? "in the world " : "in the default world ") +
           Printable(entered);
    if (halfWorld)
        notice = Printable(here) + " holds world.map but no tables.dat: walking the default world " +
                 Printable(entered) + " instead";

    // Every file path, from the command line or else the environment, made
    // to mean the folder the command was typed in; its messages still show
    // it as it was given.
    for (const Setting& s : EnvironmentSettings(*settings))
        if (NamesFile(s) && !s.value.empty()) settings->push_back(s);
    const std::string base = here == "/" ? "" : here;
    for (Setting& s : *settings) {
        if (!NamesFile(s) || s.value.empty() || s.value[0] == '/') continue;
        if (s.given.empty()) s.given = s.name + "=" + s.value;
        s.value = base + "/" + s.value;
    }
    return true;
}

const std::string& WorldNote() { return note; }

const std::string& WorldNotice() { return notice; }

} // namespace pc
