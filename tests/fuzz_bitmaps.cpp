// libFuzzer target for the bitmap-set loader: each input is bitmaps.def, in
// a directory that holds a palette, a backdrop, the five faces and a few
// wall pictures (one of them of the wrong size).  A set that loads must fill
// wall slots 1..16 and leave slot 0 empty; a set that is refused must end as
// the loader's fatal messages do (status 1) with the definition file closed
// (checked by the count of open descriptors).  Names are whatever the input
// holds: unprintable bytes, NULs, overlong names, too few names.

#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "pcxformat/pcxformat.h"
#include "platform/video.h"
#include "tests/fuzz_support.h"

using fuzz_support::Check;

namespace {

void WritePicture(const std::string& name, int width, int height, uint8_t colour) {
    pcx::Header h;
    h.xmax = static_cast<uint16_t>(width - 1);
    h.ymax = static_cast<uint16_t>(height - 1);
    h.bytesPerLine = static_cast<uint16_t>(width);
    std::string bytes(pcx::kHeaderBytes, '\0');
    pcx::PackHeader(h, reinterpret_cast<uint8_t*>(bytes.data()));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 63) {
            const int n = width - x < 63 ? width - x : 63;
            bytes += static_cast<char>(0xC0 + n);
            bytes += static_cast<char>(colour + x);
        }
    }
    bytes += static_cast<char>(12);
    bytes += std::string(768, '\x10');
    if (!fuzz_support::WriteInput(name, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  bytes.size()))
        std::abort();
}

void SetUpDirectory() {
    std::string palette(1024, '\0');
    for (int i = 0; i < 1024; ++i) palette[i] = static_cast<char>(i & 63);
    if (!fuzz_support::WriteInput("pal.pal", reinterpret_cast<const uint8_t*>(palette.data()),
                                  palette.size()))
        std::abort();
    WritePicture("back.pcx", 320, 200, 3);
    for (int i = 0; i < 5; ++i) WritePicture("face" + std::to_string(i) + ".pcx", 50, 45, 200);
    WritePicture("a.pcx", 64, 64, 10);
    WritePicture("b.pcx", 64, 64, 20);
    WritePicture("c.pcx", 64, 64, 30);
    WritePicture("odd.pcx", 32, 64, 40);
    pc::SetVideoMode(pc::kMode13h);
    videoMemory = pc::VideoMemory();
}

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) ++n;
        closedir(d);
    }
    return n;
}

void FreePictures() {
    for (uint8_t*& w : wallBitmaps) {
        std::free(w);
        w = nullptr;
    }
    for (uint8_t*& f : faceBitmaps) {
        std::free(f);
        f = nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_support::CatchFatalEnds();
        fuzz_support::InDir in(fuzz_support::WorkDir("fuzz_bitmaps"));
        SetUpDirectory();
        return true;
    }();
    (void)ready;
    fuzz_support::InDir in(fuzz_support::WorkDir("fuzz_bitmaps"));
    if (!fuzz_support::WriteInput("bitmaps.def", data, size)) return 0;
    const int descriptors = OpenDescriptors();
    faceIndex = 0;
    try {
        LoadBitmaps("bitmaps.def");
    } catch (const fuzz_support::FatalEnd& end) {
        Check(end.status == 1);
        Check(OpenDescriptors() == descriptors);
        FreePictures();
        return 0;
    }
    Check(OpenDescriptors() == descriptors);
    Check(wallBitmaps[0] == nullptr);
    for (int n = 1; n < kWallSlots; ++n) Check(wallBitmaps[n] != nullptr);
    for (int i = 0; i < kFaces; ++i) Check(faceBitmaps[i] != nullptr);
    FreePictures();
    return 0;
}
