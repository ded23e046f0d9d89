// Helpers shared by the tests (test_support.h): files, FIFOs, scratch
// folders, the test program's own home, indexed PNGs.  Child processes are
// in test_support_process.cpp, clips in test_support_gif.cpp.

#include "tests/test_support.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace test_support {

namespace {

// A home of the test program's own: HOME and the XDG folders of the test
// process (so of every program it starts, unless a test names its own) in
// a scratch folder, made as the program starts and removed as it ends, so
// that nothing a test runs writes into the home of the user running it (a
// GL driver's shader cache, a default picture folder).
class ScratchHome {
public:
    ScratchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() /
                               (std::string(program_invocation_short_name) + "-home-XXXXXX"))
                                  .string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        const std::pair<const char*, const char*> folders[] = {
            {"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"}, {"XDG_CACHE_HOME", "/.cache"},
            {"XDG_DATA_HOME", "/.local/share"}, {"XDG_STATE_HOME", "/.local/state"},
            {"XDG_RUNTIME_DIR", "/runtime"}};
        for (const auto& [name, below] : folders) {
            std::error_code ignored;
            std::filesystem::create_directories(path_ + below, ignored);
            ::setenv(name, (path_ + below).c_str(), 1);
        }
        ::chmod((path_ + "/runtime").c_str(), 0700);
        ::unsetenv("XDG_PICTURES_DIR");
    }
    ~ScratchHome() {
        // A child of the test that ends by exit() is not the one that made it.
        if (path_.empty() || ::getpid() != maker_) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::string path_;
    pid_t maker_ = ::getpid();
};

const ScratchHome scratchHome;

} // namespace

// ---- files ------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // For a file that did not open this inserts no characters and only marks text as failed, so
    // the result is still "".
    text << in.rdbuf();
    return text.str();
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take every byte as it is; formatted extraction would skip white
    // space.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing comes before the check because the last buffered bytes are written only here; a full
    // device may show its error no sooner.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    // The explicit string_view picks the other overload, which does the writing and the error
    // check for both.
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

FifoReader::FifoReader(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && !MakeFifo(path)) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A writer of its own, so that the FIFO never reads as ended between
    // the writers that come and go.
    const int keep = fd_ < 0 ? -1 : ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (keep < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
        for (int fd : {fd_, keep})
            if (fd >= 0) ::close(fd);
        fd_ = -1;
        return;
    }
    thread_ = std::thread([this, keep] {
        char buffer[65536];
        for (;;) {
            pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) bytes_.append(buffer, static_cast<size_t>(n));
            if (n <= 0 && (p[1].revents & POLLIN) != 0) break;   // stopped, nothing left
        }
        ::close(keep);
    });
}

std::string FifoReader::Stop() {
    if (thread_.joinable()) {
        const char stop = 's';
        if (::write(stop_[1], &stop, 1) == 1) thread_.join();
    }
    return bytes_;
}

FifoReader::~FifoReader() {
    Stop();
    if (thread_.joinable()) thread_.detach();
    for (int fd : {fd_, stop_[0], stop_[1]})
        if (fd >= 0) ::close(fd);
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() /
                           (std::string(program_invocation_short_name) + "-XXXXXX"))
                              .string();
    // path_ is set only on success, so an empty path_ is what marks failure for ok() and for the
    // destructor.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDir::~ScratchDir() {
    if (path_.empty()) return;
    const char* keep = std::getenv("MAZEWALK_KEEP_TEST_FILES");
    if (keep != nullptr && std::strcmp(keep, "1") == 0 && ::testing::Test::HasFailure()) {
        std::fprintf(stderr, "kept the failed test's files in %s\n", path_.c_str());
        return;
    }
    // A program the test started may still be finishing its files (ended
    // by a signal as a failed test tears down): removed again until it is
    // gone, for a few seconds at most.
    std::error_code error;
    for (int tries = 0; tries < 100; ++tries) {
        std::filesystem::remove_all(path_, error);
        if (!error && !std::filesystem::exists(path_, error)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

ScopedCwd::ScopedCwd(const std::string& dir) {
    char here[4096];
    if (::getcwd(here, sizeof here) != nullptr) saved_ = here;
    // The directory is changed only when the old one is known, so entered_ also promises the
    // destructor a place to return to.
    entered_ = !saved_.empty() && ::chdir(dir.c_str()) == 0;
}

ScopedCwd::~ScopedCwd() {
    // A test process left in a directory about to be removed is no use.
    if (entered_ && ::chdir(saved_.c_str()) != 0) std::abort();
}

// ---- pictures -----------------------------------------------------------------

bool IndexedPng::Indexed8() const { return colourType == PNG_COLOR_TYPE_PALETTE && bitDepth == 8; }

namespace {

// What is wrong with the picture in `file`, or nullptr when it is read.
const char* ReadPngRows(std::FILE* file, IndexedPng* image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error inside libpng jumps back here with a nonzero value, so one branch frees the
    // structures for every failing call below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return "libpng cannot read it";
    }
    png_init_io(png, file);
    // The identity transform keeps samples as stored, so palette indices are not expanded into
    // colours.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    // For a width of 320, 8-bit indexed or grey rows take 320 bytes and pass; 8-bit RGB takes 960
    // and 4-bit indices 160, and both are refused.
    const bool oneByte = png_get_rowbytes(png, info) == static_cast<size_t>(width);
    if (oneByte) {
        image->width = width;
        image->height = height;
        image->bitDepth = png_get_bit_depth(png, info);
        image->colourType = png_get_color_type(png, info);
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) != 0)
            for (int i = 0; i < count; ++i)
                image->palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
        png_bytepp rows = png_get_rows(png, info);
        image->pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        // Rows are joined without padding, as At expects. They belong to libpng and are freed with
        // png below, so they are copied first.
        for (int y = 0; y < height; ++y) image->pixels.insert(image->pixels.end(), rows[y], rows[y] + width);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return oneByte ? nullptr : "not one byte a pixel";
}

} // namespace

bool ReadIndexedPng(const std::string& path, IndexedPng* image, std::string* error) {
    *image = IndexedPng();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (error != nullptr) *error = "cannot open " + path;
        return false;
    }
    // The fault is a string literal, so it stays valid after the file is closed.
    const char* fault = ReadPngRows(file, image);
    std::fclose(file);
    if (fault != nullptr && error != nullptr) *error = path + ": " + fault;
    return fault == nullptr;
}

} // namespace test_support
