// Finding, checking and opening the machine's modules (module_load.h).

#include "platform/media/module_load.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/run/printable.h"
#include "platform/run/program_folder.h"

namespace pc {
namespace {

bool ReadAt(int fd, void* into, size_t count, uint64_t at) {
    return ::pread(fd, into, count, static_cast<off_t>(at)) == static_cast<ssize_t>(count);
}

bool Within(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// Checks the file at `path` as a module of this machine's kind before it is
// mapped: true when it cannot be opened (dlopen then says why), or when its
// headers and every segment lie within it; false with *why set otherwise.
bool WholeObject(const std::string& path, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    const uint64_t size = ok ? static_cast<uint64_t>(st.st_size) : 0;
    ElfW(Ehdr) header;
    ok = ok && S_ISREG(st.st_mode) && ReadAt(fd, &header, sizeof header, 0) &&
         std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
         header.e_phentsize == sizeof(ElfW(Phdr)) &&
         Within(header.e_phoff, static_cast<uint64_t>(header.e_phnum) * sizeof(ElfW(Phdr)), size) &&
         (header.e_shnum == 0 ||
          Within(header.e_shoff, static_cast<uint64_t>(header.e_shnum) * header.e_shentsize, size));
    for (int i = 0; ok && i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        ok = ReadAt(fd, &segment, sizeof segment, header.e_phoff + static_cast<uint64_t>(i) * sizeof segment) &&
             ((segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) ||
              Within(segment.p_offset, segment.p_filesz, size));
    }
    ::close(fd);
    if (!ok) *why = Printable(path) + ": not a whole module of this machine (" + std::to_string(size) + " bytes)";
    return ok;
}

} // namespace

void* LoadModuleSymbol(const char* name, const char* entry, std::string* why) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        *why = "the program's folder is unknown";
        return nullptr;
    }
    const std::string paths[] = {folder + "/../lib/mazewalk/" + name, folder + "/" + name};
    void* module = nullptr;
    for (const std::string& path : paths) {
        // The first place is the one that should have held it: its error
        // is the one worth showing.
        std::string failure;
        if (WholeObject(path, &failure)) {
            module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                const char* text = ::dlerror();
                failure = Printable(text != nullptr ? text : "unknown error");
            } else {
                const auto* version = static_cast<const uint32_t*>(::dlsym(module, "MazewalkModuleInterface"));
                if (version != nullptr && *version == kModuleInterface) break;
                failure = Printable(path) + ": a module of another build (interface " +
                          (version != nullptr ? std::to_string(*version) : std::string("unknown")) +
                          ", this program's " + std::to_string(kModuleInterface) + ")";
                ::dlclose(module);
                module = nullptr;
            }
        }
        if (&path == &paths[0]) *why = failure;
    }
    if (module == nullptr) return nullptr;
    void* function = ::dlsym(module, entry);
    if (function == nullptr) *why = std::string("no ") + entry + " in " + name;
    return function;
}

} // namespace pc
