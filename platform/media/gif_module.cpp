// The GIF module's one entry, which the programs find with dlsym
// (gif_load.cpp): giflib's table.

#include "platform/media/gif_api.h"

extern "C" [[gnu::visibility("default")]] const pc::GifApi* MazewalkGifApi() { return &pc::kLinkedGifApi; }
