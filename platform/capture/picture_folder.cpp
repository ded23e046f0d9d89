// The screenshot folder; see picture_folder.h.

#include "platform/capture/picture_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

// The XDG_PICTURES_DIR line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/..."
// or an absolute path in double quotes; "" when there is none.
// Read with stdio, not a stream: streams bring the locale machinery, a
// quarter of a megabyte of the web build's module.
bool ReadLine(std::FILE* in, std::string* line) {
    line->clear();
    int ch;
    while ((ch = std::fgetc(in)) != EOF && ch != '\n') line->push_back(static_cast<char>(ch));
    return ch != EOF || !line->empty();
}

std::string FromUserDirs(const std::string& file, const std::string& home) {
    std::FILE* in = std::fopen(file.c_str(), "r");
    if (in == nullptr) return "";
    std::string line;
    std::string found;
    while (ReadLine(in, &line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) {
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        found = value;
    }
    std::fclose(in);   // read only: what was read stands, a read error or not
    return found;
}

} // namespace

std::string ScreenshotFolder(const std::function<const char*(const char*)>& env) {
    const char* home = env("HOME");
    const char* pictures = env("XDG_PICTURES_DIR");
    if (Set(pictures) && pictures[0] == '/') return std::string(pictures) + "/mazewalk";
    if (!Set(home)) return ".";
    const char* config = env("XDG_CONFIG_HOME");
    const std::string configDir =
        Set(config) && config[0] == '/' ? std::string(config) : std::string(home) + "/.config";
    std::string base = FromUserDirs(configDir + "/user-dirs.dirs", home);
    if (base.empty()) base = std::string(home) + "/Pictures";
    return base + "/mazewalk";
}

std::string ScreenshotFolder() {
    return ScreenshotFolder([](const char* name) { return std::getenv(name); });
}

std::string PictureFolder() {
    std::string folder = ScreenshotFolder();
    if (folder.empty()) folder = ".";
    if (folder[0] != '/') {
        char here[4096];
        if (::getcwd(here, sizeof here) != nullptr) folder = std::string(here) + "/" + folder;
    }
    return folder;
}

bool MakeFolders(const std::string& path, std::string* error) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            *error = "cannot make " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = path + " is not a folder";
        return false;
    }
    return true;
}

NumberedFile ClaimNumberedFile(const std::string& folder, const std::string& prefix,
                               const std::string& extension) {
    for (int n = 1; n <= 9999; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        const std::string path = folder + "/" + prefix + number + extension;
        // The name is claimed by creating it: an existing file is never taken.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {path, errno};
        }
        ::close(fd);
        return {path, 0};
    }
    return {};
}

} // namespace pc
