// The check of a map or a world folder (world_check.h): each file of the
// world read with a bound and held to what the viewer reads of it: the map
// to the data tool's rules, bitmaps.def to the viewer's reading of its
// names, the palette's size, each picture by the viewer's PCX rules and the
// size of its place, tables.dat's size.

#include "tools/world_check.h"

#include <sys/stat.h>

#include <cctype>
#include <map>

#include "platform/run/printable.h"
#include "tools/art.h"
#include "tools/bounded_read.h"
#include "tools/maze.h"
#include "tools/picture_check.h"
#include "tools/trig_tables.h"

namespace dataset {
namespace {

constexpr int kDefinitionNames = 18;    // palette, backdrop, 16 walls
constexpr size_t kMaxNameLength = 75;

class Lines {
public:
    void Add(const std::string& file, const std::string& text) { AddShown(pc::Printable(file), text); }
    // `shown`: the file already quoted, with its place in the world.
    void AddShown(const std::string& shown, const std::string& text) { lines_.push_back(shown + ": " + text); }
    std::vector<std::string>& lines() { return lines_; }

private:
    std::vector<std::string> lines_;
};

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The file's bytes, or nothing with its line said.
// `missing` says what the viewer makes of the file's absence; `shown` names
// the file in the line when given.
bool Read(Lines& out, const std::string& path, const std::string& missing, std::vector<uint8_t>* bytes,
          const std::string& shown = "") {
    Input in = ReadBounded(path);
    if (in.outcome == Input::kRead) {
        *bytes = std::move(in.bytes);
        return true;
    }
    out.AddShown(shown.empty() ? pc::Printable(path) : shown, in.outcome == Input::kMissing ? "missing" + missing : in.why);
    return false;
}

void CheckMapBytes(Lines& out, const std::string& path, const std::vector<uint8_t>& bytes) {
    WorldMap map;
    for (const MapProblem& p : ReadMapText(std::string(bytes.begin(), bytes.end()), &map)) out.Add(path, p.text);
}

// The names of bitmaps.def as the viewer takes them: words between white
// space, as many as there are (the viewer reads the first 18).
std::vector<std::string> DefinitionWords(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < bytes.size()) {
        while (i < bytes.size() && std::isspace(bytes[i])) ++i;
        const size_t start = i;
        while (i < bytes.size() && !std::isspace(bytes[i])) ++i;
        if (i > start) words.emplace_back(bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(i));
    }
    return words;
}

std::string Place(int slot) {
    if (slot == 0) return "the palette";
    if (slot == 1) return "the backdrop";
    return "wall " + std::to_string(slot - 1);
}

// A picture's places in the world, in words: "the backdrop", "walls 2 and 5".
std::string Places(const std::vector<int>& slots) {
    std::vector<int> walls;
    std::string text;
    for (int s : slots) {
        if (s < 2) text = Place(s);
        else walls.push_back(s - 1);
    }
    if (walls.empty()) return text;
    std::string list = walls.size() == 1 ? "wall " : "walls ";
    for (size_t i = 0; i < walls.size(); ++i)
        list += (i == 0 ? "" : i + 1 == walls.size() ? " and " : ", ") + std::to_string(walls[i]);
    return text.empty() ? list : text + " and " + list;
}

void CheckFolder(Lines& out, const std::string& dir) {
    std::vector<uint8_t> bytes;
    const std::string tables = Join(dir, "tables.dat");
    if (Read(out, tables, " (the viewer ends with \"Could not load trig tables!\")", &bytes) &&
        bytes.size() != kTablesFileBytes)
        out.Add(tables, "holds " + std::to_string(bytes.size()) + " bytes, not 25444 (the viewer ends with \"Could not load trig tables!\")");

    const std::string mapPath = Join(dir, "world.map");
    if (Read(out, mapPath, "", &bytes)) CheckMapBytes(out, mapPath, bytes);

    const std::string defPath = Join(dir, "bitmaps.def");
    std::vector<std::string> names;
    if (Read(out, defPath, "", &bytes)) {
        names = DefinitionWords(bytes);
        if (names.size() < static_cast<size_t>(kDefinitionNames))
            out.Add(defPath, "holds " + std::to_string(names.size()) +
                                 " names, not 18 (the palette, the backdrop, walls 1 to 16)");
        if (names.size() > static_cast<size_t>(kDefinitionNames)) names.resize(kDefinitionNames);
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].size() > kMaxNameLength)
                out.Add(defPath, "the name of " + Place(static_cast<int>(i)) + " is " +
                                     std::to_string(names[i].size()) + " characters long, over 75");
            else if (names[i].find('\0') != std::string::npos)
                out.Add(defPath, "the name of " + Place(static_cast<int>(i)) + ", \"" + pc::Printable(names[i]) +
                                     "\", holds a NUL byte: it names no file");
        }
    }
    // Each picture file once, with every place it has.
    std::map<std::string, std::vector<int>> pictures;
    std::vector<std::string> order;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].size() > kMaxNameLength || names[i].find('\0') != std::string::npos) continue;
        if (i == 0) {
            const std::string pal = Join(dir, names[0] + ".pal");
            const std::string named = pc::Printable(pal) + " (the palette)";
            if (Read(out, pal, " (the viewer keeps the colours of the mode)", &bytes, named))
                for (const std::string& p : CheckPaletteFile(bytes)) out.AddShown(named, p);
            continue;
        }
        const std::string file = names[i] + ".pcx";
        if (pictures[file].empty()) order.push_back(file);
        pictures[file].push_back(static_cast<int>(i));
    }
    for (const std::string& file : order) {
        const std::vector<int>& slots = pictures[file];
        const bool backdrop = slots.front() == 1;
        const bool wall = slots.back() >= 2;
        const std::string path = Join(dir, file);
        const std::string named = pc::Printable(path) + " (" + Places(slots) + ")";
        if (!Read(out, path, "", &bytes, named)) continue;
        if (backdrop && wall) out.AddShown(named, "is both the backdrop and a wall; they cannot share a size");
        const int w = wall ? kWallSide : kBackdropW, h = wall ? kWallSide : kBackdropH;
        for (const std::string& p : CheckPicture(bytes, w, h)) out.AddShown(named, p);
    }
    for (int i = 0; i < kFacePictures; ++i) {
        const std::string face = Join(dir, "face" + std::to_string(i) + ".pcx");
        if (Read(out, face, " (the viewer leaves the face's place empty)", &bytes))
            for (const std::string& p : CheckPicture(bytes, kFaceW, kFaceH)) out.Add(face, p);
    }
}

} // namespace

std::vector<std::string> CheckWorldPath(const std::string& path, bool* sound) {
    Lines out;
    struct stat st;
    const bool folder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (folder) {
        CheckFolder(out, path);
    } else {
        std::vector<uint8_t> bytes;
        if (Read(out, path, "", &bytes)) CheckMapBytes(out, path, bytes);
    }
    *sound = out.lines().empty();
    if (*sound) out.Add(path, "sound");
    return std::move(out.lines());
}

} // namespace dataset
