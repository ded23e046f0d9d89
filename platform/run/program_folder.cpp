// The folder of the running program (program_folder.h).

#include "platform/run/program_folder.h"

#include <unistd.h>

#include <vector>

namespace pc {

// Reads the link to the running program and cuts its path at the last slash: /opt/maze/run gives
// /opt/maze.
std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return "";
    // readlink writes no ending NUL, so n gives the length.
    const std::string file(path.data(), static_cast<size_t>(n));
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

} // namespace pc
