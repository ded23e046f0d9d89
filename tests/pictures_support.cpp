// Helpers for the picture tests (see pictures_support.h).

#include "tests/pictures_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pcxformat/pcxformat.h"

namespace pictures_test {

ScratchDir::ScratchDir() {
    previous_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "pics-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, Bytes(text.begin(), text.end()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes PcxHeader(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax) {
    pcx::Header h;
    h.xmin = xmin;
    h.ymin = ymin;
    h.xmax = xmax;
    h.ymax = ymax;
    h.bytesPerLine = static_cast<uint16_t>(xmax - xmin + 1);
    h.paletteInfo = 1;
    Bytes out(pcx::kHeaderBytes);
    pcx::PackHeader(h, out.data());
    return out;
}

Bytes PcxFile(int width, int height, const Bytes& pixels, const Bytes& trailer) {
    Bytes out = PcxHeader(0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1));
    for (int y = 0; y < height; ++y) {
        pcx::EncodeRuns(pixels.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width),
                        [&out](uint8_t value, int count) {
                            uint8_t run[2];
                            const int n = pcx::RunBytes(value, count, run);
                            out.insert(out.end(), run, run + n);
                        });
    }
    out.push_back(pcx::kPaletteMarker);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

Bytes DistinctTrailer() {
    Bytes t(768);
    for (int i = 0; i < 256; ++i) {
        t[3 * i] = static_cast<uint8_t>(i);
        t[3 * i + 1] = static_cast<uint8_t>(255 - i);
        t[3 * i + 2] = static_cast<uint8_t>((i * 7) & 0xFF);
    }
    return t;
}

ChildResult RunInChild(const std::function<void()>& fn) {
    char outName[] = "/tmp/pics-child-out-XXXXXX";
    char errName[] = "/tmp/pics-child-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        fn();
        std::exit(0);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(outFd);
    close(errFd);
    ChildResult r;
    r.exited = WIFEXITED(wstatus);
    r.status = r.exited ? WEXITSTATUS(wstatus) : -1;
    const Bytes out = ReadFile(outName);
    const Bytes err = ReadFile(errName);
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    unlink(outName);
    unlink(errName);
    return r;
}

namespace {
size_t failSize = 0;
int failSkip = 0;
} // namespace

void FailAllocation(size_t size, int skip) {
    failSize = size;
    failSkip = skip;
}

void CancelAllocationFailure() { failSize = 0; }

} // namespace pictures_test

extern "C" void* __real_malloc(size_t size);

extern "C" void* __wrap_malloc(size_t size) {
    using pictures_test::failSize;
    using pictures_test::failSkip;
    if (failSize != 0 && size == failSize) {
        if (failSkip == 0) {
            failSize = 0;
            return nullptr;
        }
        --failSkip;
    }
    return __real_malloc(size);
}
