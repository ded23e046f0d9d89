// libFuzzer target for the PCX reader: each input is written to a file and
// read with ReadPcx.  A picture that loads must have a window of 1..64000
// pixels with every pixel inside its allocation and a palette of 0..63; it
// is then transposed into columns, as the bitmap loader does with walls.
// Under AddressSanitizer any read or write outside the pixels is a finding.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/pcx.h"

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() /
                         ("fuzz_readpcx." + std::to_string(static_cast<long>(getpid())) + ".pcx"))
                            .string();
        // Removed when the fuzzer ends.
        static std::string removed;
        removed = p;
        std::atexit([] { std::remove(removed.c_str()); });
        return p;
    }();
    return path;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    const size_t written = std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (written != size) return 0;

    PcxImage image;
    image.pixels = nullptr;
    const int16_t result = ReadPcx(path.c_str(), &image);
    // The file opens and memory is plenty; only a file without a byte is
    // taken for one that does not open.
    Check(result == 0 || result == 2 || (result == 3 && size == 0));
    if (result != 0) {
        Check(image.pixels == nullptr);
        return 0;
    }
    Check(image.width > 0 && image.height > 0);
    Check(static_cast<int32_t>(image.width) * image.height == image.size);
    Check(image.size <= 64000);
    unsigned sum = 0;
    for (uint16_t i = 0; i < image.size; ++i) sum += image.pixels[i];
    for (int i = 0; i < 768; ++i) Check(image.palette[i] <= 63);
    const uint8_t first = image.pixels[0];
    Check(TransposeBitmap(image.pixels, image.width, image.height) == 1);
    Check(image.pixels[0] == first);
    unsigned after = 0;
    for (uint16_t i = 0; i < image.size; ++i) after += image.pixels[i];
    Check(after == sum);
    std::free(image.pixels);
    return 0;
}
