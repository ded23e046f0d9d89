// Where a display's own screenshots (F12) go: a folder of the user's
// pictures that no build step touches, "mazewalk" inside the XDG pictures
// folder: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when that is unset), else
// ~/Pictures.  Without a home folder, the current folder.  The folder is
// named here, not made: the display makes it when it first saves into it.
#pragma once

#include <functional>
#include <string>

namespace pc {

// `env` looks up an environment variable (nullptr when unset).
std::string ScreenshotFolder(const std::function<const char*(const char*)>& env);

// The same from this process's environment.
std::string ScreenshotFolder();

// The same made absolute (a folder relative to the current one, when there
// is no home folder), for the full paths the display's keys print.
std::string PictureFolder();

// Makes the folder and those above it that are missing; false with *error
// set when it cannot.
bool MakeFolders(const std::string& path, std::string* error);

// A numbered file of its own in `folder`: the first of <prefix>0001<extension>
// to <prefix>9999<extension> that does not exist yet, created empty (so
// that no file is ever overwritten).  `error` is 0 and `path` the file's;
// or `error` an errno from creating `path`; or `error` 0 and `path` empty
// when all 9999 exist.
struct NumberedFile {
    std::string path;
    int error = 0;
};
NumberedFile ClaimNumberedFile(const std::string& folder, const std::string& prefix,
                               const std::string& extension);

} // namespace pc
