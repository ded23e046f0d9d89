// Module INIT, the world map half: reads world.map into the temporary cell
// grid `map` and builds the wall grids xzWalls and yzWalls from it.
//
// The map is text: hexadecimal numbers read one after another the way the
// "%x" conversion reads them (see ReadHexNumber), cells in row order, byte
// by byte from the stream's buffer (getc_unlocked: one thread reads it).  A cell
// value outside 0..16 would name a wall bitmap that is never loaded, so it is
// refused with a fatal message.  A read error (a directory of that name, a
// failing disk) is the file failing to open, never an early end of the map.
// Every fatal end releases what the loader holds first and ends through
// pc::FatalExit.  The grids are heap blocks from std::calloc,
// which FreeResources hands back to std::free.  The bitmap-set half of INIT
// lives in init_bitmaps.cpp.

#include <cstdio>
#include <cstdlib>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "platform/assertion.h"
#include "platform/fatal.h"
#include "platform/run/printable.h"

namespace {

constexpr uint8_t kMaxCellValue = 16;

// The cell grid, 64 x 64 bytes, cell (c, r) at 64 r + c; exists only while
// LoadWorldMap runs.
uint8_t* map = nullptr;

bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the next number as "%x" does: white space skipped, an optional sign,
// an optional 0x or 0X, then one or more hexadecimal digits, as many as
// follow.  A minus sign negates the value as an unsigned number, digits
// beyond the eighth shift the high ones out.  False when the text there does
// not begin a hexadecimal number (a sign or a 0x with no digit after it
// included) or the file has ended; the character that ended the number is
// left unread.
bool ReadHexNumber(std::FILE* file, uint32_t* value) {
    int c = getc_unlocked(file);
    while (IsSpace(c)) c = getc_unlocked(file);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = getc_unlocked(file);
    }
    bool digits = false;
    if (c == '0') {
        digits = true;
        c = getc_unlocked(file);
        if (c == 'x' || c == 'X') {
            digits = false;     // "0x" is only a prefix: a digit must follow
            c = getc_unlocked(file);
        }
    }
    uint32_t v = 0;
    for (int d = HexDigit(c); d >= 0; d = HexDigit(c)) {
        v = (v << 4) | static_cast<uint32_t>(d);
        digits = true;
        c = getc_unlocked(file);
    }
    if (c != EOF) std::ungetc(c, file);
    if (!digits) return false;
    *value = negative ? 0u - v : v;
    return true;
}

// The loader's own blocks, released before a fatal end.
void Release(std::FILE* f) {
    std::fclose(f);
    std::free(map);
    map = nullptr;
}

[[noreturn]] void BadCellValue(uint32_t value, int column, int row, const char* name) {
    std::printf("\nMap error: value %x at column %d, row %d file %s\n", value, column, row,
                pc::Printable(name).c_str());
    pc::FatalExit(1);
}

} // namespace

void LoadWorldMap(const char* name) {
    std::FILE* f = std::fopen(name, "r");
    if (f == nullptr) pc::AssertionFailed("f!=NULL", "INIT", 154);

    mapWidth = kMapCells;
    mapHeight = kMapCells;
    const int cells = mapWidth * mapHeight;
    map = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(cells), 1));
    if (map == nullptr) pc::AssertionFailed("map!=NULL", "INIT", 157);

    // Once a number cannot be read, no later one can be either: the cells
    // from there on stay open floor.
    for (int i = 0; i < cells; ++i) {
        uint32_t value;
        if (!ReadHexNumber(f, &value)) break;
        const uint8_t cell = static_cast<uint8_t>(value & 0xFF);
        if (cell > kMaxCellValue) {
            Release(f);
            BadCellValue(value, i % mapWidth, i / mapWidth, name);
        }
        map[i] = cell;
    }
    // The numbers ended at a read error, not at the end of the text: the
    // file could not be read, as if it had not opened.
    if (std::ferror(f)) {
        Release(f);
        pc::AssertionFailed("f!=NULL", "INIT", 154);
    }
    std::fclose(f);

    const size_t gridBytes = static_cast<size_t>(mapWidth + 1) * static_cast<size_t>(mapHeight + 1);
    xzWalls = static_cast<uint8_t*>(std::calloc(gridBytes, 1));
    if (xzWalls == nullptr) pc::AssertionFailed("xzWalls!=NULL", "INIT", 163);
    yzWalls = static_cast<uint8_t*>(std::calloc(gridBytes, 1));
    if (yzWalls == nullptr) pc::AssertionFailed("yzWalls!=NULL", "INIT", 166);

    // Each wall cell marks its four sides; later cells win on a shared line.
    // Row stride 64 in both grids: the x-line 64 of row r is the same byte as
    // the x-line 0 of row r + 1.
    for (int r = 0; r < mapHeight; ++r) {
        for (int c = 0; c < mapWidth; ++c) {
            const int i = r * mapWidth + c;
            const uint8_t v = map[i];
            if (v == 0) continue;
            xzWalls[i] = v;
            xzWalls[i + 1] = v;
            yzWalls[i] = v;
            yzWalls[i + mapWidth] = v;
        }
    }

    std::free(map);
    map = nullptr;
}
