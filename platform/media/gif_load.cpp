// giflib's table (gif_api.h) from the GIF module, loaded at the first ask.

#include "platform/media/gif_api.h"
#include "platform/media/module_load.h"

namespace pc {

const GifApi* LoadGifApi(std::string* why) {
    static const GifApi* api = nullptr;
    static std::string failure;
    if (api == nullptr && failure.empty()) {
        std::string reason;
        using Entry = const GifApi* (*)();
        auto entry = reinterpret_cast<Entry>(LoadModuleSymbol("mazewalk-gif.so", "MazewalkGifApi", &reason));
        if (entry != nullptr) api = entry();
        if (api == nullptr) failure = "cannot load the GIF writer: " + (reason.empty() ? "no table" : reason);
    }
    if (api == nullptr) *why = failure;
    return api;
}

} // namespace pc
