// giflib's table (gif_api.h) of a build that links giflib into the program.

#include "platform/media/gif_api.h"

namespace pc {

const GifApi* LoadGifApi(std::string* /*why*/) { return &kLinkedGifApi; }

} // namespace pc
