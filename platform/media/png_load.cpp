// PNG encoding as the programs see it: libpng lives in a module of its own
// (mazewalk-png.so, see module_load.h), opened at the first picture written,
// so that a run that writes none never loads libpng and zlib.

#include <string>

#include "platform/media/module_load.h"
#include "platform/media/png.h"

namespace pc {

bool WriteIndexedPng(std::FILE* file, int width, int height, const uint8_t* pixels,
                     const uint8_t (*palette)[3], int colours, std::string* error) {
    using Entry = bool (*)(std::FILE*, int, int, const uint8_t*, const uint8_t (*)[3], int, std::string*);
    static Entry write = nullptr;
    if (write == nullptr) {
        std::string why;
        write = reinterpret_cast<Entry>(LoadModuleSymbol("mazewalk-png.so", "MazewalkWriteIndexedPng", &why));
        if (write == nullptr) {
            *error = "cannot load the PNG writer: " + why;
            return false;
        }
    }
    return write(file, width, height, pixels, palette, colours, error);
}

} // namespace pc
