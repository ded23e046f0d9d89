// What the programs load: the libraries of the window, the terminal, PNG
// pictures and GIF clips come in their modules only when a run uses them
// (the dynamic loader's own record, LD_DEBUG=libs, tells which were
// started), and a run that uses one still gets its file; and which modules
// are refused, as the machine powers on, before any output is opened
// (crafted from the built ones).

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace fs = std::filesystem;

// A built module changed as a test needs it.
using Patch = void (*)(std::vector<char>* bytes);

Elf64_Ehdr* Header(std::vector<char>* bytes) { return reinterpret_cast<Elf64_Ehdr*>(bytes->data()); }

std::vector<Elf64_Phdr*> Segments(std::vector<char>* bytes, uint32_t type) {
    Elf64_Ehdr* header = Header(bytes);
    std::vector<Elf64_Phdr*> found;
    for (int i = 0; i < header->e_phnum; ++i) {
        auto* segment = reinterpret_cast<Elf64_Phdr*>(bytes->data() + header->e_phoff + i * sizeof(Elf64_Phdr));
        if (segment->p_type == type) found.push_back(segment);
    }
    return found;
}

// The dynamic section's address moved past every loaded segment (its bytes
// left where they are in the file).
void DynamicOutside(std::vector<char>* bytes) {
    uint64_t end = 0;
    for (const Elf64_Phdr* load : Segments(bytes, PT_LOAD)) end = std::max(end, load->p_vaddr + load->p_memsz);
    for (Elf64_Phdr* dynamic : Segments(bytes, PT_DYNAMIC)) dynamic->p_vaddr = dynamic->p_paddr = end + 0x10000;
}

// The second loaded segment put over the first.
void LoadOverLoad(std::vector<char>* bytes) {
    const std::vector<Elf64_Phdr*> loads = Segments(bytes, PT_LOAD);
    loads[1]->p_vaddr = loads[1]->p_paddr = loads[0]->p_vaddr;
}

// Built for a processor other than this one.
void OtherMachine(std::vector<char>* bytes) {
    Elf64_Ehdr* header = Header(bytes);
    header->e_machine = header->e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
}

void CutShort(std::vector<char>* bytes) { bytes->resize(3000); }

// The dynamic section's bytes said to lie past the end of the file.
void DynamicPastTheEnd(std::vector<char>* bytes) {
    for (Elf64_Phdr* dynamic : Segments(bytes, PT_DYNAMIC)) dynamic->p_offset = bytes->size() + 4096;
}

// The last entry of the section-header table cut off (the table ends the
// file, after every segment).
void SectionHeadersCut(std::vector<char>* bytes) {
    const Elf64_Ehdr* header = Header(bytes);
    if (header->e_shoff + static_cast<uint64_t>(header->e_shnum) * header->e_shentsize == bytes->size())
        bytes->resize(bytes->size() - header->e_shentsize);
}

// The program and its modules as an installation lays them out, in `dir`:
// bin/probe and lib/mazewalk/.
void Install(const ScratchDir& dir) {
    fs::create_directories(dir.File("bin"));
    fs::create_directories(dir.File("lib/mazewalk"));
    fs::copy_file(PLATFORM_PROBE, dir.File("bin/probe"));
    for (const auto& entry : fs::directory_iterator(MODULES_DIR))
        fs::copy_file(entry.path(), dir.File("lib/mazewalk/" + entry.path().filename().string()));
}

// A probe run in `dir` that would write a screenshot, a recording and a
// clip, and shows the terminal when asked (`video`).
test_support::ProcessResult RunWithOutputs(const ScratchDir& dir, const char* video) {
    std::ofstream(dir.File("run.keys")) << "0 1E\n1 9E\n";
    Env env{{{"MAZEWALK_KEYS", dir.File("run.keys")}, {"MAZEWALK_RECORD", dir.File("rec.keys")},
             {"MAZEWALK_SCREENSHOT", dir.File("shot.png")}, {"MAZEWALK_MOVIE", dir.File("clip.gif")},
             {"MAZEWALK_VIDEO", video}},
            {}};
    return RunProgram({dir.File("bin/probe"), "mode13", "pattern", "frames:3"}, env, dir.path());
}

// What the run left in `dir` beside what Install and the run's key script
// put there.
std::vector<std::string> Left(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename() != "bin" && entry.path().filename() != "lib" &&
            entry.path().filename() != "run.keys")
            names.push_back(entry.path().filename());
    return names;
}

// Every module the run needs is loaded and checked as the machine powers on,
// before any output is opened: a module that is refused (cut short, of
// another build, a header that lies about its segments, another machine's,
// one that others than its owner may change) ends the run there with one
// line naming it and what is wrong, status 2, and nothing written.  The
// lying headers passed the old check and crashed the run at its end, its
// outputs left as temporary files; a module in a folder anyone may write
// was mapped, its constructors run, before anything refused it.
TEST(Modules, AModuleThatIsRefusedStopsThePowerOnBeforeAnyOutput) {
    struct Refusal {
        const char* what;
        const char* module;       // in lib/mazewalk/
        Patch patch;              // nullptr: see `replacement`, `mode`
        const char* replacement;  // a file put in its place
        mode_t folderMode, fileMode;   // 0: as installed
        const char* video;
        std::string says;         // in its one line
    };
    const Refusal cases[] = {
        {"the PNG module cut short", "mazewalk-png.so", CutShort, nullptr, 0, 0, "headless",
         "mazewalk-png.so: not a whole module of this machine (3000 bytes)"},
        {"the GIF module cut short", "mazewalk-gif.so", CutShort, nullptr, 0, 0, "headless",
         "mazewalk-gif.so: not a whole module of this machine (3000 bytes)"},
        {"the terminal module cut short", "mazewalk-terminal.so", CutShort, nullptr, 0, 0, "terminal",
         "mazewalk-terminal.so: not a whole module of this machine (3000 bytes)"},
        {"a PNG module of another interface", "mazewalk-png.so", nullptr, MODULE_STALE, 0, 0, "headless",
         "mazewalk-png.so: a module of another build (interface 3,"},
        {"a PNG module from before the interface version", "mazewalk-png.so", nullptr, MODULE_UNVERSIONED, 0, 0,
         "headless", "mazewalk-png.so: a module of another build (interface unknown"},
        {"a PNG module whose dynamic section lies outside its segments", "mazewalk-png.so", DynamicOutside,
         nullptr, 0, 0, "headless", "mazewalk-png.so: its dynamic section lies outside its loaded segments"},
        {"a PNG module with a loaded segment over another", "mazewalk-png.so", LoadOverLoad, nullptr, 0, 0,
         "headless", "mazewalk-png.so: its loaded segments overlap or are out of order"},
        {"a PNG module whose dynamic section lies past its end", "mazewalk-png.so", DynamicPastTheEnd, nullptr, 0,
         0, "headless", "mazewalk-png.so: not a whole module of this machine ("},
        {"a PNG module whose section headers are cut short", "mazewalk-png.so", SectionHeadersCut, nullptr, 0, 0,
         "headless", "mazewalk-png.so: not a whole module of this machine ("},
        {"a GIF module of another machine", "mazewalk-gif.so", OtherMachine, nullptr, 0, 0, "headless",
         "mazewalk-gif.so: a module for another machine ("},
        {"a terminal module of another machine", "mazewalk-terminal.so", OtherMachine, nullptr, 0, 0, "terminal",
         "mazewalk-terminal.so: a module for another machine ("},
        {"a module folder anyone may write", "mazewalk-png.so", nullptr, nullptr, 0777, 0, "headless",
         "/lib/mazewalk (mode 0777)"},
        {"a PNG module its group may write", "mazewalk-png.so", nullptr, nullptr, 0, 0664, "headless",
         "mazewalk-png.so: refused: others than its owner may write it (mode 0664)"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        Install(dir);
        const std::string module = dir.File(std::string("lib/mazewalk/") + c.module);
        if (c.replacement != nullptr) fs::copy_file(c.replacement, module, fs::copy_options::overwrite_existing);
        if (c.patch != nullptr) {
            const std::string built = test_support::ReadFile(module);
            std::vector<char> bytes(built.begin(), built.end());
            c.patch(&bytes);
            test_support::WriteFile(module, std::string_view(bytes.data(), bytes.size()));
        }
        if (c.fileMode != 0) fs::permissions(module, static_cast<fs::perms>(c.fileMode));
        if (c.folderMode != 0) fs::permissions(dir.File("lib/mazewalk"), static_cast<fs::perms>(c.folderMode));
        const auto run = RunWithOutputs(dir, c.video);
        EXPECT_TRUE(run.exited) << "ended by a signal";
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(Left(dir), std::vector<std::string>{}) << "an output was written";
    }
}

// The same for a module that belongs to another user: making one needs
// root, as chown does.
TEST(Modules, AModuleOfAnotherUserIsRefused_NeedsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a module to another user needs root (chown)";
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    Install(dir);
    ASSERT_EQ(::chown(dir.File("lib/mazewalk/mazewalk-png.so").c_str(), 65534, 65534), 0);
    const auto run = RunWithOutputs(dir, "headless");
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("mazewalk-png.so: refused: it belongs to user 65534, neither this user (0) nor root"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Left(dir), std::vector<std::string>{});
}

} // namespace
