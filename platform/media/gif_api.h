// giflib's encoder as the clips use it: a table of the functions they call.
// In the programs the table comes from a module of its own
// (mazewalk-gif.so, see module_load.h), opened when the first clip is asked
// for, so that a run without clips never loads giflib; a web build links
// giflib itself.
#pragma once

#include <gif_lib.h>

#include <string>

namespace pc {

struct GifApi {
    decltype(&::EGifOpen) open;
    decltype(&::EGifCloseFile) closeFile;
    decltype(&::EGifSetGifVersion) setGifVersion;
    decltype(&::EGifPutScreenDesc) putScreenDesc;
    decltype(&::EGifPutExtensionLeader) putExtensionLeader;
    decltype(&::EGifPutExtensionBlock) putExtensionBlock;
    decltype(&::EGifPutExtensionTrailer) putExtensionTrailer;
    decltype(&::EGifPutExtension) putExtension;
    decltype(&::EGifGCBToExtension) gcbToExtension;
    decltype(&::EGifPutImageDesc) putImageDesc;
    decltype(&::EGifPutLine) putLine;
    decltype(&::GifMakeMapObject) makeMapObject;
    decltype(&::GifFreeMapObject) freeMapObject;
    decltype(&::GifErrorString) errorString;
};

// The table of the giflib linked with the code that defines it (the
// module's, or a web build's own).
extern const GifApi kLinkedGifApi;

// The table; nullptr, with *why saying what failed, when giflib cannot be
// loaded.  Loaded once; later calls give the same answer.
const GifApi* LoadGifApi(std::string* why);

} // namespace pc
