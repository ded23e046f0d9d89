// Helpers shared by the stand-in PC's tests and their probe program: the
// known screen and DAC contents that the probe draws and the tests read
// back, scratch directories, files, and running the probe as a child
// process with a chosen environment.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace plat {

// Mode 13h test picture: every palette index occurs.
inline uint8_t Mode13hPixel(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) & 0xFF); }

// Mode 12h test picture: every colour index occurs, in stripes that differ
// from row to row.
inline uint8_t Mode12hPixel(int x, int y) { return static_cast<uint8_t>((x / 3 + y * 5) & 0x0F); }

// DAC test colours, 6-bit components: register i, component k (0 red,
// 1 green, 2 blue).  Every value 0..63 occurs in each component.
inline uint8_t DacComponent(int i, int k) {
    switch (k) {
    case 0: return static_cast<uint8_t>(i & 63);
    case 1: return static_cast<uint8_t>((i * 5 + 17) & 63);
    default: return static_cast<uint8_t>(63 - (i & 63));
    }
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A directory of its own for one test, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plat-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ok() const { return !path_.empty(); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct ChildResult {
    int status = -1;        // exit status, or -1 when it did not exit normally
    std::string out, err;
};

using Env = std::vector<std::pair<std::string, std::string>>;

// Runs `program` with `args`, in an environment that is this process's with
// every MAZEWALK_ variable removed and `env` added; standard output and
// error are captured through files in `scratch`.
inline ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                            const Env& env, const ScratchDir& scratch) {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "MAZEWALK_", 9) != 0) envText.emplace_back(*e);
    }
    for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argText) argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::string outPath = scratch.File("child.out");
    const std::string errPath = scratch.File("child.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    ChildResult result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = std::string("cannot start ") + program + ": " + std::strerror(spawned);
        return result;
    }
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

} // namespace plat
