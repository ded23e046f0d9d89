// The floor of the terminal's pixel figures: the simplest direct way to put
// a 256-colour screen on a terminal as pixels, the whole screen every frame.
// Sixel: the picture at the same pixel size (each pixel the screen's pixel
// under its centre), all 256 registers defined, then each band of six rows
// one full-width line of sixels per colour in it, run-length coded.
// Kitty: the screen's RGB, uncompressed, in base64 chunks of 4096, placed
// over the cells under one id.  Written here, not through the display's
// code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pixels_floor {

inline void Run(std::string* out, char c, int n) {
    if (n > 3) {
        *out += "!" + std::to_string(n);
        out->push_back(c);
    } else {
        out->append(static_cast<size_t>(n), c);
    }
}

// The screen (320x200 indices, palette of 8-bit colours) as one sixel
// picture of width x height at cell (col, row), 0-based.
inline std::string Sixel(const uint8_t* pixels, const uint8_t (*palette)[3], int width, int height, int col,
                         int row) {
    std::string out = "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H\x1bP0;1;0q\"1;1;" +
                      std::to_string(width) + ";" + std::to_string(height);
    for (int i = 0; i < 256; ++i) {
        out += "#" + std::to_string(i) + ";2";
        for (int k = 0; k < 3; ++k) out += ";" + std::to_string((palette[i][k] * 100 + 127) / 255);
    }
    std::vector<uint8_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                pixels[static_cast<size_t>((2 * y + 1) * 200 / (2 * height)) * 320 +
                       static_cast<size_t>((2 * x + 1) * 320 / (2 * width))];
    std::vector<uint8_t> line(static_cast<size_t>(width));
    for (int band = 0; band < height; band += 6) {
        bool present[256] = {};
        for (int k = 0; k < 6 && band + k < height; ++k)
            for (int x = 0; x < width; ++x) present[picture[static_cast<size_t>(band + k) * static_cast<size_t>(width) + static_cast<size_t>(x)]] = true;
        bool first = true;
        for (int c = 0; c < 256; ++c) {
            if (!present[c]) continue;
            for (int x = 0; x < width; ++x) {
                int bits = 0;
                for (int k = 0; k < 6 && band + k < height; ++k)
                    if (picture[static_cast<size_t>(band + k) * static_cast<size_t>(width) + static_cast<size_t>(x)] == c) bits |= 1 << k;
                line[static_cast<size_t>(x)] = static_cast<uint8_t>(63 + bits);
            }
            if (!first) out.push_back('$');
            first = false;
            out += "#" + std::to_string(c);
            int n = 0;
            char last = 0;
            for (int x = 0; x < width; ++x) {
                const char s = static_cast<char>(line[static_cast<size_t>(x)]);
                if (s == last) {
                    ++n;
                    continue;
                }
                Run(&out, last, n);
                last = s;
                n = 1;
            }
            Run(&out, last, n);
        }
        out.push_back('-');
    }
    return out + "\x1b\\";
}

// The screen as one kitty picture, uncompressed, over cols x rows cells
// at (col, row).
inline std::string Kitty(const uint8_t* pixels, const uint8_t (*palette)[3], int col, int row, int cols, int rows) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    for (size_t i = 0; i < 320 * 200; ++i) {
        const uint8_t* c = palette[pixels[i]];
        const uint32_t v = uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
        b64 += kDigits[v >> 18];
        b64 += kDigits[v >> 12 & 63];
        b64 += kDigits[v >> 6 & 63];
        b64 += kDigits[v & 63];
    }
    std::string out = "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
    for (size_t at = 0; at < b64.size(); at += 4096) {
        out += "\x1b_G";
        if (at == 0)
            out += "a=T,f=24,s=320,v=200,i=1,p=1,c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",C=1,q=2,";
        out += at + 4096 < b64.size() ? "m=1;" : "m=0;";
        out += b64.substr(at, 4096) + "\x1b\\";
    }
    return out;
}

} // namespace pixels_floor
