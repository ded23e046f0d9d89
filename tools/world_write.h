// Putting a world's files into a folder without ever leaving half a world:
// each file is written under a temporary name beside its own
// (".NAME.mkdata-new"),
// flushed to the disk, and only when every one is complete are they renamed
// over their names, one after another, with the ending signals (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT) held back.  A signal that arrives while the
// files are written removes them and ends the run with the old world as it
// was; one that arrives while they are renamed ends it once the new world
// is whole.  A run killed outright (SIGKILL, a file-size limit) while it
// writes leaves the old world and temporary files, which the next run
// removes; only a kill within the few renames themselves could leave a mix.
//
// Files of the folder that are not the world's own (a picture of the
// user's, notes) are never touched.
#pragma once

#include <string>
#include <vector>

#include "tools/datafiles.h"

namespace dataset {

// The names of `names` that `folder` holds already (as any kind of file),
// in that order; none when the folder does not exist.
std::vector<std::string> WorldFilesIn(const std::string& folder, const std::vector<std::string>& names);

// Writes `files` into `folder`, made (and the folders above it) when
// missing, replacing files of those names.  False with a message naming
// the file (or folder) that failed and what became of the folder.
bool WriteWorld(const std::string& folder, const std::vector<WorldFile>& files, std::string* error);

} // namespace dataset
