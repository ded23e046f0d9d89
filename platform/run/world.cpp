// Where the viewer's world is, and entering it (world.h).

#include "platform/run/world.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/run/inputs.h"
#include "platform/run/outfile.h"
#include "platform/run/printable.h"
#include "platform/run/program_folder.h"

#ifndef MAZEWALK_INSTALLED_DATA
#error "the build defines MAZEWALK_INSTALLED_DATA, the data set's folder relative to the installed viewer's"
#endif

namespace pc {
namespace {

std::string note;
std::string notice;
std::string worldFolder;   // the folder of the world entered, from the root
bool definitionsRead = false;
std::vector<std::string> pictures;   // the palette and pictures of bitmaps.def

// The files that `file` (bitmaps.def) names, read as the viewer reads it:
// the first of its names with .pal, the others with .pcx; as many as it
// holds of the first 18 when it cannot be read whole.
constexpr int kDefinitionNames = 18;
constexpr size_t kMostDefinitionBytes = 1 << 20;

std::vector<std::string> DefinitionNames(const std::string& file) {
    std::vector<std::string> names;
    struct stat st;
    const int fd = OpenInput(file.c_str(), &st);
    if (fd < 0) return names;
    std::string text;
    if (S_ISREG(st.st_mode)) {
        char buffer[4096];
        ssize_t n;
        while (text.size() < kMostDefinitionBytes && (n = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t at = 0;
    while (static_cast<int>(names.size()) < kDefinitionNames) {
        while (at < text.size() && space(text[at])) ++at;
        if (at >= text.size()) break;
        const size_t start = at;
        while (at < text.size() && !space(text[at])) ++at;
        names.push_back(text.substr(start, at - start) + (names.empty() ? ".pal" : ".pcx"));
    }
    return names;
}

bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Any entry of that name counts, as the program then opens it and says what
// is wrong with it: a folder, a broken link, a file it may not read.
bool Holds(const std::string& folder, const char* name) {
    struct stat st;
    // An empty folder gives the bare name, which resolves in the current folder; joining with a
    // slash would look in the root instead.
    const std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
    return ::lstat(path.c_str(), &st) == 0;
}

// The current folder's name; "" with *why set when it has none.
std::string CurrentFolder(std::string* why) {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        // Only a buffer that is too small is worth another try. Sizes double from 4096, and the
        // last one tried is 2 MiB, as 1 MiB still passes this test.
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
    // Without this, both paths below could come out relative and be looked up in the current
    // folder.
    if (programFolder.empty()) return {};
    namespace fs = std::filesystem;
    const fs::path installed = MAZEWALK_INSTALLED_DATA;
    const fs::path from = programFolder;
    // From /opt/bin the second path becomes /opt/data. The ".." is removed from the text alone,
    // without reading the disk.
    return {(installed.is_absolute() ? installed : from / installed).lexically_normal().string(),
            (from / ".." / "data").lexically_normal().string()};
}

WorldChoice ChooseWorld(const std::string& given, const std::vector<std::string>& defaults) {
    // A named world is taken without looking for tables.dat, so a wrong one never falls back to a
    // default.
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
    worldFolder.clear();
    definitionsRead = false;
    pictures.clear();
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
    if (world.from == WorldChoice::From::kCurrent) {
        worldFolder = here;
        return true;
    }
    if (world.from == WorldChoice::From::kNowhere) {
        worldFolder = here;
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
    worldFolder = entered;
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

std::string WorldFileAt(const std::string& path) {
    if (worldFolder.empty()) return "";
    const std::string base = worldFolder == "/" ? "" : worldFolder;
    const auto in = [&base](const std::string& name) { return name[0] == '/' ? name : base + "/" + name; };
    std::vector<std::string> names = {"tables.dat", "world.map", "bitmaps.def"};
    // Only a picture's or a palette's name can be one of the pictures, which
    // bitmaps.def is then read for (once).
    if (EndsWith(path, ".pcx") || EndsWith(path, ".pal")) {
        for (int i = 0; i < 5; ++i) names.push_back("face" + std::to_string(i) + ".pcx");
        if (!definitionsRead) {
            pictures = DefinitionNames(in("bitmaps.def"));
            definitionsRead = true;
        }
        names.insert(names.end(), pictures.begin(), pictures.end());
    }
    for (const std::string& name : names)
        if (!name.empty() && name.find('\0') == std::string::npos && SameOutputFile(path, in(name)))
            return Printable(name);
    return "";
}

} // namespace pc
