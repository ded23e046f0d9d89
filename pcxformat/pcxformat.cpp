// PCX header fields, packed and unpacked byte by byte.

#include "pcxformat/pcxformat.h"

namespace pcx {
namespace {

// Low byte first, whatever the machine's own byte order: 639 (027Fh) is stored as 7Fh, 02h.
void Put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

} // namespace

// Fills all 128 bytes (the palette ends at 63, the filler at 127), so out needs no clearing first.
// The offsets must stay in step with UnpackHeader.
void PackHeader(const Header& h, uint8_t out[kHeaderBytes]) {
    out[0] = h.manufacturer;
    out[1] = h.version;
    out[2] = h.encoding;
    out[3] = h.bitsPerPixel;
    Put16(out + 4, h.xmin);
    Put16(out + 6, h.ymin);
    Put16(out + 8, h.xmax);
    Put16(out + 10, h.ymax);
    Put16(out + 12, h.hres);
    Put16(out + 14, h.vres);
    for (int i = 0; i < 48; ++i) out[16 + i] = h.palette16[i];
    out[64] = h.reserved;
    out[65] = h.planes;
    Put16(out + 66, h.bytesPerLine);
    Put16(out + 68, h.paletteInfo);
    for (int i = 0; i < 58; ++i) out[70 + i] = h.filler[i];
}

// Takes the bytes as they stand and judges none, so a field can hold any value.
Header UnpackHeader(const uint8_t in[kHeaderBytes]) {
    Header h;
    h.manufacturer = in[0];
    h.version = in[1];
    h.encoding = in[2];
    h.bitsPerPixel = in[3];
    h.xmin = Get16(in + 4);
    h.ymin = Get16(in + 6);
    h.xmax = Get16(in + 8);
    h.ymax = Get16(in + 10);
    h.hres = Get16(in + 12);
    h.vres = Get16(in + 14);
    for (int i = 0; i < 48; ++i) h.palette16[i] = in[16 + i];
    h.reserved = in[64];
    h.planes = in[65];
    h.bytesPerLine = Get16(in + 66);
    h.paletteInfo = Get16(in + 68);
    for (int i = 0; i < 58; ++i) h.filler[i] = in[70 + i];
    return h;
}

// The corners are read as signed before the sum, so an xmin of FFFFh counts as -1 and with xmax
// 639 gives 641. The result is cut to 16 bits: corners 0 and 32767 give -32768.
int16_t WindowWidth(const Header& h) {
    return static_cast<int16_t>(static_cast<int16_t>(h.xmax) + 1 - static_cast<int16_t>(h.xmin));
}

int16_t WindowHeight(const Header& h) {
    return static_cast<int16_t>(static_cast<int16_t>(h.ymax) + 1 - static_cast<int16_t>(h.ymin));
}

} // namespace pcx
