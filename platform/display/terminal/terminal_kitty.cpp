// The screen as a kitty graphics picture; see terminal_kitty.h.

#include "platform/display/terminal/terminal_kitty.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

// Base64 of 3072 bytes: a chunk's 4096 characters.
constexpr size_t kChunkBytes = 3072;

void AppendBase64(const uint8_t* data, size_t size, std::string* out) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
        out->push_back(kDigits[v >> 18]);
        out->push_back(kDigits[v >> 12 & 63]);
        out->push_back(kDigits[v >> 6 & 63]);
        out->push_back(kDigits[v & 63]);
    }
    if (i < size) {
        const uint32_t v = uint32_t{data[i]} << 16 | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0);
        out->push_back(kDigits[v >> 18]);
        out->push_back(kDigits[v >> 12 & 63]);
        out->push_back(i + 1 < size ? kDigits[v >> 6 & 63] : '=');
        out->push_back('=');
    }
}

} // namespace

void KittyPicture::Configure(const CellPlace& place) {
    if (place == place_) return;
    place_ = place;
    Forget();
}

void KittyPicture::Draw(const ScreenView& screen, std::string* out) {
    if (screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0) return;
    const size_t count = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
    const int colours = std::clamp(screen.colours, 0, 256);
    // The screen and its palette as they stand, against the last drawn.
    std::vector<uint8_t> now(screen.pixels, screen.pixels + count);
    for (int i = 0; i < colours; ++i) now.insert(now.end(), screen.palette[i], screen.palette[i] + 3);
    now.push_back(static_cast<uint8_t>(screen.width & 0xFF));
    now.push_back(static_cast<uint8_t>(screen.height & 0xFF));
    if (now == shown_) return;
    shown_ = std::move(now);
    // Through the palette; indices beyond its colours show black.
    uint8_t colour[256][3] = {};
    for (int i = 0; i < colours; ++i) std::memcpy(colour[i], screen.palette[i], 3);
    rgb_.resize(count * 3);
    for (size_t i = 0; i < count; ++i) std::memcpy(&rgb_[i * 3], colour[screen.pixels[i]], 3);
    uLongf packedSize = compressBound(static_cast<uLong>(rgb_.size()));
    packed_.resize(packedSize);
    if (compress2(packed_.data(), &packedSize, rgb_.data(), static_cast<uLong>(rgb_.size()), 1) != Z_OK) return;
    out->append("\x1b[" + std::to_string(place_.y + 1) + ";" + std::to_string(place_.x + 1) + "H");
    // The first chunk says what the picture is and where it goes; the
    // cursor stays where it is (C=1), no reply comes (q=2).
    const std::string head = "a=T,f=24,o=z,s=" + std::to_string(screen.width) + ",v=" + std::to_string(screen.height) +
                             ",i=" + std::to_string(kPictureId) + ",p=" + std::to_string(kPlacementId) +
                             ",c=" + std::to_string(place_.cols) + ",r=" + std::to_string(place_.rows) + ",C=1,q=2,";
    for (size_t at = 0; at < packedSize || at == 0; at += kChunkBytes) {
        const size_t n = std::min(kChunkBytes, packedSize - at);
        const bool more = at + n < packedSize;
        out->append("\x1b_G");
        if (at == 0) out->append(head);
        out->append(more ? "m=1;" : "m=0;");
        AppendBase64(packed_.data() + at, n, out);
        out->append("\x1b\\");
    }
}

std::string KittyPicture::Delete() {
    // d=I: the picture of this id, its placements and its data.
    return "\x1b_Ga=d,d=I,i=" + std::to_string(kPictureId) + ",q=2\x1b\\";
}

} // namespace pc
