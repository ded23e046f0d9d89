// Stored-deflate PNG encoding: signature, IHDR, PLTE, one IDAT, IEND; each
// chunk's CRC-32 and the zlib stream's Adler-32 worked out here.

#include "platform/media/png_stored.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace pc {
namespace {

// Builds a complete PNG in memory without compressing anything. EncodeStoredPng gathers each
// chunk's data in a vector of its own and hands it to PutChunk, which appends it to the growing
// file between its length and its CRC. The pixels take two forms on the way: raw rows with a
// filter byte in front, then a zlib stream that wraps those same bytes in stored blocks. The CRC
// table is a compile-time constant, so no set-up call is needed.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutBig32(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v >> 24));
    out->push_back(static_cast<uint8_t>(v >> 16));
    out->push_back(static_cast<uint8_t>(v >> 8));
    out->push_back(static_cast<uint8_t>(v));
}

// The length counts the data alone, but the CRC covers the type and the data, so start is taken
// after the length has gone in. Stopping at type + 4 leaves out the literal's closing zero.
void PutChunk(std::vector<uint8_t>* out, const char (&type)[5], const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    PutBig32(out, Crc32(out->data() + start, out->size() - start));
}

} // namespace

std::vector<uint8_t> EncodeStoredPng(int width, int height, const uint8_t* pixels,
                                     const uint8_t (*palette)[3], int colours) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<uint8_t> header;
    PutBig32(&header, static_cast<uint32_t>(width));
    PutBig32(&header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0});   // 8 bits, palette, deflate, no filter, no interlace
    PutChunk(&png, "IHDR", header);

    std::vector<uint8_t> plte;
    for (int i = 0; i < colours; ++i) plte.insert(plte.end(), palette[i], palette[i] + 3);
    PutChunk(&png, "PLTE", plte);

    // The filtered image: each row led by filter type 0 (none).
    const size_t rowBytes = static_cast<size_t>(width);
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }

    // zlib: header (deflate, 32K window, no dictionary, check bits), stored
    // blocks of at most 65535 bytes, Adler-32 of the raw data.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    // The body runs once even when raw is empty, because the stream still needs a block marked
    // final. A 640x480 picture has 641 * 480 = 307680 raw bytes and takes five blocks, the last of
    // 45540.
    do {
        const size_t size = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + size == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(size));
        z.push_back(static_cast<uint8_t>(size >> 8));
        // The length is repeated inverted, low byte first like the length itself: 64200 (FAC8h) is
        // stored as C8 FA 37 05.
        z.push_back(static_cast<uint8_t>(~size));
        z.push_back(static_cast<uint8_t>(~size >> 8));
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at),
                 raw.begin() + static_cast<ptrdiff_t>(at + size));
        at += size;
    } while (at < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(&z, (b << 16) | a);
    PutChunk(&png, "IDAT", z);
    PutChunk(&png, "IEND", {});
    return png;
}

} // namespace pc
