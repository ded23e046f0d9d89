// capture_png COLSxROWS CAPTURE.txt OUT.png: draws a terminal capture
// (`tmux capture-pane -p -e`) as a PNG of 8x16-pixel cells.

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/terminal_capture.h"

// Reads the whole capture into memory, parses it into a screen of the requested size, draws that
// as RGB bytes and passes them to libpng's simplified writer. Bad arguments exit with 2, an
// unreadable capture or a failed write with 1.
int main(int argc, char** argv) {
    int cols = 0, rows = 0;
    if (argc != 4 || std::sscanf(argv[1], "%dx%d", &cols, &rows) != 2 || cols <= 0 || rows <= 0) {
        std::fprintf(stderr, "usage: capture_png COLSxROWS CAPTURE.txt OUT.png\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "capture_png: %s: cannot read\n", argv[2]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const int cw = 8, ch = 16;
    const capture::Screen screen = capture::Parse(text.str(), cols, rows);
    const std::vector<uint8_t> rgb = capture::Draw(screen, cw, ch);
    png_image png;
    // The simplified API needs the struct zeroed before its fields are set.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(cols * cw);
    png.height = static_cast<png_uint_32>(rows * ch);
    png.format = PNG_FORMAT_RGB;
    // Stride 0 means rows packed without padding: 80 columns give 640 pixels, 1920 bytes a row.
    if (png_image_write_to_file(&png, argv[3], 0, rgb.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "capture_png: %s: %s\n", argv[3], png.message);
        return 1;
    }
    return 0;
}
