// A module's file checked before it is mapped (module_check.h).

#include "platform/media/module_check.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/run/printable.h"

namespace pc {
namespace {

// The most program headers a module of ours has is about ten.
constexpr uint16_t kMostSegments = 64;

// True only when all `count` bytes arrive, so a file that ends early counts as a failed read.
// pread leaves the descriptor's position alone, so the checks may read in any order.
bool ReadAt(int fd, void* into, size_t count, uint64_t at) {
    return ::pread(fd, into, count, static_cast<off_t>(at)) == static_cast<ssize_t>(count);
}

// Subtracts instead of adding, since offset + length could wrap round for values taken from a
// damaged header. With size 100, offset 90 takes length 10 but not 11; offset 100 takes only
// length 0.
bool Within(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// [start, start + length) inside [outer, outer + outerLength), without
// overflow.
bool Inside(uint64_t start, uint64_t length, uint64_t outer, uint64_t outerLength) {
    // The first comparison must stay first: it keeps start - outer from wrapping below zero.
    return start >= outer && Within(start - outer, length, outerLength);
}

std::string Octal(mode_t mode) {
    char text[8];
    // The mask drops the file type bits and leaves at most four octal digits: 0100664 becomes
    // "0664".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Who may change a file or folder (`what`: "it", "its folder F"): false
// with *why when anyone but this user or root owns it or may write it.
bool Guarded(const std::string& what, const struct stat& st, std::string* why) {
    const uid_t me = ::geteuid();
    if (st.st_uid != me && st.st_uid != 0) {
        *why = "refused: " + what + " belongs to user " + std::to_string(st.st_uid) +
               ", neither this user (" + std::to_string(me) + ") nor root";
        return false;
    }
    // Tested whoever the owner is, root included. The sticky bit makes no exception, so a folder
    // of mode 1777 is refused.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *why = "refused: others than its owner may write " + what + " (mode " + Octal(st.st_mode) + ")";
        return false;
    }
    return true;
}

// Works on the text alone: "a/b.so" gives "a", "/b.so" gives "/", and a bare "b.so" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool FolderGuarded(const std::string& folder, std::string* why) {
    char* real = ::realpath(folder.c_str(), nullptr);
    // When realpath fails the folder is kept as given, and the stat below normally reports the
    // reason.
    const std::string resolved = real != nullptr ? real : folder;
    std::free(real);
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0) {
        *why = "its folder " + Printable(resolved) + " cannot be examined: " + std::strerror(errno);
        return false;
    }
    return Guarded("its folder " + Printable(resolved), st, why);
}

// The processor an ELF file's e_machine names, for messages.
std::string MachineName(unsigned machine) {
    switch (machine) {
    case EM_386: return "i386";
    case EM_X86_64: return "x86-64";
    case EM_ARM: return "ARM";
    case EM_AARCH64: return "AArch64";
    case EM_RISCV: return "RISC-V";
    case EM_PPC: return "PowerPC";
    case EM_PPC64: return "PowerPC 64";
    case EM_S390: return "S/390";
    case EM_MIPS: return "MIPS";
#ifdef EM_LOONGARCH
    case EM_LOONGARCH: return "LoongArch";
#endif
    case EM_SPARCV9: return "SPARC 64";
    default: return "ELF machine " + std::to_string(machine);
    }
}

// An ELF identity as "AArch64, 64-bit, little-endian".
std::string Describe(const unsigned char* ident, unsigned machine) {
    // Any class other than 64-bit reads as 32-bit, and any byte order other than big-endian as
    // little-endian; the result only goes into messages.
    return MachineName(machine) + (ident[EI_CLASS] == ELFCLASS64 ? ", 64-bit" : ", 32-bit") +
           (ident[EI_DATA] == ELFDATA2MSB ? ", big-endian" : ", little-endian");
}

// This program's own identity, from its file (read once).
struct Identity {
    unsigned char ident[EI_NIDENT] = {};
    unsigned machine = 0;
    // Stays false when the program's own file cannot be read; ElfFault then leaves out the
    // comparisons that need it.
    bool known = false;
};

const Identity& OwnIdentity() {
    static const Identity own = [] {
        Identity id;
        const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        ElfW(Ehdr) header;
        if (fd >= 0 && ReadAt(fd, &header, sizeof header, 0)) {
            std::memcpy(id.ident, header.e_ident, EI_NIDENT);
            id.machine = header.e_machine;
            id.known = true;
        }
        if (fd >= 0) ::close(fd);
        return id;
    }();
    return own;
}

// The ELF file at fd (of `size` bytes) as a module of this machine: "" when
// sound, else what is wrong with it.
std::string ElfFault(int fd, uint64_t size) {
    // The identity bytes have one layout in both ELF classes, so they can be read before the class
    // is known. A file shorter than them gets the same answer as one with the wrong magic.
    unsigned char ident[EI_NIDENT];
    if (!ReadAt(fd, ident, sizeof ident, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return "not a module: not an ELF file (" + std::to_string(size) + " bytes)";
    // e_machine sits at the same place in both classes, in the file's own
    // byte order.
    unsigned char machineBytes[2] = {};
    // The result may go unchecked: a file that ends before byte 20 is refused in any case, at the
    // latest when the full header is read below.
    ReadAt(fd, machineBytes, 2, 18);
    // For example, the bytes 3E 00 in a little-endian file give 62, x86-64; a big-endian file
    // stores them as 00 3E.
    const unsigned machine = ident[EI_DATA] == ELFDATA2MSB ? (machineBytes[0] << 8) | machineBytes[1]
                                                           : (machineBytes[1] << 8) | machineBytes[0];
    const Identity& own = OwnIdentity();
    // With its own identity unknown the program compares the file's machine with itself, which
    // passes; the class is still held against the pointer size.
    const unsigned ownMachine = own.known ? own.machine : machine;
    if (ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        (own.known && ident[EI_DATA] != own.ident[EI_DATA]) || machine != ownMachine) {
        return "a module for another machine (" + Describe(ident, machine) + "); this program runs on " +
               (own.known ? Describe(own.ident, own.machine) : std::string("another"));
    }

    const std::string whole = "not a whole module of this machine (" + std::to_string(size) + " bytes)";
    // ElfW picks the structures of this program's own class, so this read has to come after the
    // class check above.
    ElfW(Ehdr) header;
    if (!ReadAt(fd, &header, sizeof header, 0)) return whole;
    if (header.e_type != ET_DYN)
        return "not a module: not a shared object (ELF type " + std::to_string(header.e_type) + ")";
    // The table is read as an array of Phdr, so the entry size must match exactly, and the cap on
    // the count bounds the allocation below. In a 64-bit file, 10 headers of 56 bytes at offset 64
    // need at least 624 bytes of file.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum > kMostSegments ||
        !Within(header.e_phoff, static_cast<uint64_t>(header.e_phnum) * sizeof(ElfW(Phdr)), size) ||
        (header.e_shnum != 0 &&
         !Within(header.e_shoff, static_cast<uint64_t>(header.e_shnum) * header.e_shentsize, size)))
        return whole;
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) return whole;

    // Points into `segments`, which must not grow or be moved while this list is in use.
    std::vector<const ElfW(Phdr)*> loads;
    for (const ElfW(Phdr)& s : segments) {
        // Holds for every type, before the filter on PT_LOAD. A segment without file bytes is let
        // through, whatever its offset.
        if (s.p_filesz > 0 && !Within(s.p_offset, s.p_filesz, size)) return whole;
        if (s.p_type != PT_LOAD) continue;
        if (s.p_filesz > s.p_memsz || !Within(s.p_vaddr, s.p_memsz, UINT64_MAX))
            return "a loaded segment holds more of the file than of memory";
        // Comparing with the last one is enough, because those before it already passed in order.
        // After a segment covering 0 to 0x1000, the next may start at 0x1000 but not at 0xFF0.
        if (!loads.empty() && loads.back()->p_vaddr + loads.back()->p_memsz > s.p_vaddr)
            return "its loaded segments overlap or are out of order";
        loads.push_back(&s);
    }
    if (loads.empty()) return "no loaded segment";
    // The loaded segment that holds [start, start + length) of memory.
    const auto holder = [&loads](uint64_t start, uint64_t length) -> const ElfW(Phdr)* {
        // One segment must hold the whole range; a range that runs from one into its neighbour
        // finds none.
        for (const ElfW(Phdr)* load : loads)
            if (Inside(start, length, load->p_vaddr, load->p_memsz)) return load;
        return nullptr;
    };
    int dynamics = 0;
    for (const ElfW(Phdr)& s : segments) {
        // Loaded segments were checked above, PT_NULL marks an unused entry, and PT_GNU_STACK
        // carries only the stack's permissions.
        if (s.p_type == PT_LOAD || s.p_type == PT_NULL || s.p_type == PT_GNU_STACK) continue;
        if (s.p_type == PT_DYNAMIC) {
            ++dynamics;
            const ElfW(Phdr)* load = holder(s.p_vaddr, s.p_memsz);
            // The section's file bytes must be the very ones mapped at its address, so its
            // distance from the segment's start has to be equal in file and memory. In a segment
            // at offset 0x2000 and address 0x3000, a section at offset 0x2100 must have address
            // 0x3100.
            if (s.p_filesz == 0 || s.p_filesz > s.p_memsz || load == nullptr ||
                !Inside(s.p_offset, s.p_filesz, load->p_offset, load->p_filesz) ||
                s.p_offset - load->p_offset != s.p_vaddr - load->p_vaddr)
                return "its dynamic section lies outside its loaded segments";
            continue;
        }
        // A TLS segment's memory past its file bytes is each thread's own.
        const uint64_t length = s.p_type == PT_TLS ? s.p_filesz : s.p_memsz;
        if (length > 0 && holder(s.p_vaddr, length) == nullptr)
            return "a segment (type " + std::to_string(s.p_type) + ") lies outside its loaded segments";
    }
    if (dynamics != 1) return dynamics == 0 ? "no dynamic section" : "more than one dynamic section";
    return "";
}

} // namespace

bool ModuleFileSound(const std::string& path, std::string* why) {
    const std::string shown = Printable(path);
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the
    // S_ISREG test then refuses.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = shown + ": " + std::strerror(errno);
        return false;
    }
    // Filled from the open descriptor, so type, owner, mode and size describe the same file whose
    // headers ElfFault reads.
    struct stat st;
    std::string fault;
    if (::fstat(fd, &st) != 0) {
        fault = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        fault = "not a regular file";
    } else if (!Guarded("it", st, &fault) || !FolderGuarded(FolderOf(path), &fault)) {
        // fault says who may change it
    } else {
        // The file a link names: its own folder too.
        char* real = ::realpath(path.c_str(), nullptr);
        const std::string target = real != nullptr ? real : path;
        std::free(real);
        // ElfFault runs only once the target's folder has passed; otherwise `fault` already holds
        // the reason. The folders are compared as text, so a relative path may have its folder
        // examined twice, with no other effect.
        if (FolderOf(target) == FolderOf(path) || FolderGuarded(FolderOf(target), &fault))
            fault = ElfFault(fd, static_cast<uint64_t>(st.st_size));
    }
    ::close(fd);
    // An empty `fault` is the only success, and *why is then left untouched.
    if (fault.empty()) return true;
    *why = shown + ": " + fault;
    return false;
}

} // namespace pc
