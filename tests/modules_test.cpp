// What the programs load: the libraries of the window, the terminal, PNG
// pictures and GIF clips come in their modules only when a run uses them
// (the dynamic loader's own record, LD_DEBUG=libs, tells which were
// started), and a run that uses one still gets its file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using test_support::Env;
using test_support::RunProgram;
using test_support::ScratchDir;

const std::string kBin = MAZEWALK_BIN_DIR;

// Libraries that only a display, a picture or a clip needs.
const char* const kOptional[] = {"libSDL2", "libX11",   "libchafa", "libglib", "libtermkey",
                                 "libpng",  "libz.so",  "libgif",   "mazewalk-window.so",
                                 "mazewalk-terminal.so", "mazewalk-png.so", "mazewalk-gif.so"};

// The objects whose initialisers ran in the run of argv, from the loader's
// record in `dir`.
std::string LoadedBy(const std::vector<std::string>& argv, Env env, const ScratchDir& dir, int* status) {
    env.set.push_back({"LD_DEBUG", "libs"});
    env.set.push_back({"LD_DEBUG_OUTPUT", dir.File("ld")});
    const auto run = RunProgram(argv, env, dir.path());
    *status = run.status;
    std::string inits;
    // The record is ld.<pid>; the run's pid is not known here, so every
    // record in the folder is read (the folder is the run's own).
    const auto listing = test_support::Shell("cat '" + dir.File("ld") + "'.* 2>/dev/null");
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("calling init: ");
        if (at != std::string::npos) inits += line.substr(at + 14) + "\n";
    }
    return inits;
}

struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> set;   // MAZEWALK_ settings; @ is the scratch folder
    std::vector<std::string> loads;                       // of kOptional, what must be loaded
    const char* file;                                     // a file the run must leave, or nullptr
};

TEST(Modules, LoadedOnlyWhenUsed) {
    const std::string keys = "@/empty.keys";
    const Case cases[] = {
        {"copybench", {kBin + "/copybench"}, {}, {}, nullptr},
        {"patterngen headless", {kBin + "/patterngen"}, {{"MAZEWALK_VIDEO", "headless"}}, {}, "eggcartn.pcx"},
        {"mazewalk headless, one frame", {kBin + "/mazewalk"},
         {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", keys}}, {}, nullptr},
        {"mazewalk with a screenshot", {kBin + "/mazewalk"},
         {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", keys}, {"MAZEWALK_SCREENSHOT", "@/shot.png"}},
         {"mazewalk-png.so", "libpng", "libz.so"}, "shot.png"},
        {"mazewalk with a clip", {kBin + "/mazewalk"},
         {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", keys}, {"MAZEWALK_MOVIE", "@/clip.gif"}},
         {"mazewalk-gif.so", "libgif"}, "clip.gif"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        std::ofstream(dir.File("empty.keys")).close();
        Env env;
        for (auto [name, value] : c.set) {
            if (value.rfind("@", 0) == 0) value = dir.path() + value.substr(1);
            env.set.push_back({name, value});
        }
        // mazewalk reads its data from the current folder.  Told by the
        // program's own name: the clone's folders may hold that word too.
        std::vector<std::string> argv = c.argv;
        if (std::filesystem::path(argv[0]).filename() == "mazewalk")
            argv = {"/bin/sh", "-c", "cd '" MAZEWALK_DATA_DIR "' && exec \"$0\"", argv[0]};
        int status = -1;
        const std::string inits = LoadedBy(argv, env, dir, &status);
        EXPECT_EQ(status, 0) << c.what;
        ASSERT_FALSE(inits.empty()) << c.what << ": no loader record";
        for (const char* library : kOptional) {
            bool wanted = false;
            for (const std::string& w : c.loads) wanted = wanted || w == library;
            EXPECT_EQ(inits.find(library) != std::string::npos, wanted)
                << c.what << (wanted ? " does not load " : " loads ") << library << "\n" << inits;
        }
        if (c.file != nullptr) {
            struct stat st {};
            EXPECT_EQ(::stat(dir.File(c.file).c_str(), &st), 0) << c.what << ": no " << c.file;
            EXPECT_GT(st.st_size, 0) << c.what << ": " << c.file;
        }
    }
}

} // namespace

namespace {

// A module cut short, or left from another build, is refused before it can
// do harm (a module mapped past its end ends the run with SIGBUS): one line
// names it, and the run goes on or ends as it does without the module, its
// other outputs kept and no temporary file left.
TEST(Modules, ADamagedOrStaleModuleIsRefusedByName) {
    namespace fs = std::filesystem;
    struct Refusal {
        const char* what;
        const char* module;       // in lib/mazewalk/
        const char* replacement;  // a file put in its place, or nullptr: the module cut to 3000 bytes
        std::vector<std::pair<std::string, std::string>> set;
        int status;
        std::string says;         // in its one line
        bool recorded;            // the recording is complete
    };
    const Refusal cases[] = {
        {"the PNG module cut short", "mazewalk-png.so", nullptr, {{"MAZEWALK_SCREENSHOT", "@/shot.png"}}, 4,
         "mazewalk-png.so: not a whole module of this machine (3000 bytes)", true},
        {"the GIF module cut short", "mazewalk-gif.so", nullptr, {{"MAZEWALK_MOVIE", "@/clip.gif"}}, 2,
         "mazewalk-gif.so: not a whole module of this machine (3000 bytes)", false},
        {"the terminal module cut short", "mazewalk-terminal.so", nullptr, {{"MAZEWALK_VIDEO", "terminal"}}, 2,
         "mazewalk-terminal.so: not a whole module of this machine (3000 bytes)", false},
        {"a PNG module of another interface", "mazewalk-png.so", MODULE_STALE,
         {{"MAZEWALK_SCREENSHOT", "@/shot.png"}}, 4, "mazewalk-png.so: a module of another build (interface 3,", true},
        {"a PNG module from before the interface version", "mazewalk-png.so", MODULE_UNVERSIONED,
         {{"MAZEWALK_SCREENSHOT", "@/shot.png"}}, 4, "mazewalk-png.so: a module of another build (interface unknown",
         true},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        // The program and its modules as an installation lays them out.
        fs::create_directories(dir.File("bin"));
        fs::create_directories(dir.File("lib/mazewalk"));
        fs::copy_file(PLATFORM_PROBE, dir.File("bin/probe"));
        for (const auto& entry : fs::directory_iterator(MODULES_DIR))
            fs::copy_file(entry.path(), dir.File("lib/mazewalk/" + entry.path().filename().string()));
        const std::string module = dir.File(std::string("lib/mazewalk/") + c.module);
        if (c.replacement != nullptr) {
            fs::copy_file(c.replacement, module, fs::copy_options::overwrite_existing);
        } else {
            fs::resize_file(module, 3000);
        }
        std::ofstream(dir.File("run.keys")) << "0 1E\n1 9E\n";
        Env env{{{"MAZEWALK_KEYS", dir.File("run.keys")}, {"MAZEWALK_RECORD", dir.File("rec.keys")}}, {}};
        if (c.set[0].first != "MAZEWALK_VIDEO") env.set.push_back({"MAZEWALK_VIDEO", "headless"});
        for (auto [name, value] : c.set) {
            if (value.rfind("@", 0) == 0) value = dir.path() + value.substr(1);
            env.set.push_back({name, value});
        }
        const auto run = RunProgram({dir.File("bin/probe"), "mode13", "pattern", "frames:3"}, env, dir.path());
        EXPECT_TRUE(run.exited) << "ended by a signal";
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        std::ifstream recording(dir.File("rec.keys"));
        std::stringstream text;
        text << recording.rdbuf();
        EXPECT_EQ(text.str().rfind("0 1E\n1 9E\n", 0) == 0, c.recorded) << text.str();
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

} // namespace
