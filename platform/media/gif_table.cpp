// The table of giflib's encoder functions (gif_api.h), as linked here.

#include "platform/media/gif_api.h"

namespace pc {

const GifApi kLinkedGifApi = {
    &::EGifOpen,          &::EGifCloseFile,          &::EGifSetGifVersion,   &::EGifPutScreenDesc,
    &::EGifPutExtensionLeader, &::EGifPutExtensionBlock, &::EGifPutExtensionTrailer,
    &::EGifPutExtension,  &::EGifGCBToExtension,     &::EGifPutImageDesc,    &::EGifPutLine,
    &::GifMakeMapObject,  &::GifFreeMapObject,       &::GifErrorString,
};

} // namespace pc
