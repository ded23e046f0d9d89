// PNG encoding as the programs see it: libpng lives in a module of its own
// (mazewalk-png.so, see module_load.h), opened when a run first asks for
// the writer (at power-on, when it writes pictures), so that a run that
// writes none never loads libpng and zlib.

#include <string>

#include "platform/media/module_load.h"
#include "platform/media/png.h"

namespace pc {
namespace {

using Entry = bool (*)(std::FILE*, int, int, const uint8_t*, const uint8_t (*)[3], int, std::string*);

// The module's entry, loaded at the first ask; nullptr with *why when it
// cannot be (asked again, it is tried again).
Entry Writer(std::string* why) {
    static Entry write = nullptr;
    if (write == nullptr) {
        std::string reason;
        write = reinterpret_cast<Entry>(LoadModuleSymbol("mazewalk-png.so", "MazewalkWriteIndexedPng", &reason));
        if (write == nullptr) *why = "cannot load the PNG writer: " + reason;
    }
    return write;
}

} // namespace

bool PngWriterAvailable(std::string* why) { return Writer(why) != nullptr; }

bool WriteIndexedPng(std::FILE* file, int width, int height, const uint8_t* pixels,
                     const uint8_t (*palette)[3], int colours, std::string* error) {
    const Entry write = Writer(error);
    return write != nullptr && write(file, width, height, pixels, palette, colours, error);
}

} // namespace pc
