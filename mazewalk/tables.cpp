// The trigonometric tables and the projection tables.
//
// LoadTrigTables reads the six stored tables of tables.dat (little-endian
// 32-bit entries, assembled byte by byte) into heap blocks from std::malloc,
// which FreeResources hands back to std::free, and derives the two step
// tables.  SetViewAngle folds an angle into the stored quarter wave.
// BuildScaleTables turns wallScale into a wall height and a texel step per
// distance, and fills the row offsets of ScreenBuffer.  No floating point:
// the file carries every value already at its fixed-point scale.

#include "mazewalk/tables.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSinEntries = 361;
constexpr int kFishEyeEntries = kViewWidth;
constexpr long kTablesFileBytes = 4L * (kSinEntries + kFishEyeEntries + 4 * kAngles);  // 25444
static_assert(kTablesFileBytes == 25444);

constexpr int kStepShift = 6;                  // a step spans 64 units
constexpr int32_t kTexelsFixed = 64 << 16;     // 64 texels in 16.16
constexpr int16_t kMaxHeight = 1024;
constexpr int kRowBytes = kViewWidth;

int32_t* AllocateTable(int entries) {
    return static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(entries)));
}

// Reads `entries` little-endian 32-bit two's-complement values into table.
// False when the file ends first.
bool ReadTable(std::FILE* file, int32_t* table, int entries) {
    uint8_t bytes[4 * kAngles];
    const size_t count = 4 * static_cast<size_t>(entries);
    if (std::fread(bytes, 1, count, file) != count) return false;
    for (int i = 0; i < entries; ++i) {
        const uint8_t* b = bytes + 4 * i;
        const uint32_t v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        table[i] = static_cast<int32_t>(v);
    }
    return true;
}

// A table entry shifted left as a 32-bit quantity: the bits shifted out of
// the top are lost, as in the 32-bit shift of the machine.
int32_t Shl32(int32_t value, int bits) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}

} // namespace

int16_t LoadTrigTables() {
    sinTable = AllocateTable(kSinEntries);
    if (sinTable == nullptr) return 0;

    std::FILE* file = std::fopen("tables.dat", "rb");
    if (file == nullptr) return 0;

    // A file of any other length than the six tables is refused: every read
    // must be complete, and nothing may follow the last table.
    bool ok = ReadTable(file, sinTable, kSinEntries);

    tanTable = AllocateTable(kAngles);
    cotTable = AllocateTable(kAngles);
    cscTable = AllocateTable(kAngles);
    secTable = AllocateTable(kAngles);
    cotStepTable = AllocateTable(kAngles);
    tanStepTable = AllocateTable(kAngles);
    fishEyeTable = AllocateTable(kFishEyeEntries);
    if (tanTable == nullptr || cotTable == nullptr || cscTable == nullptr ||
        secTable == nullptr || cotStepTable == nullptr || tanStepTable == nullptr ||
        fishEyeTable == nullptr) {
        std::fclose(file);
        return 0;
    }

    ok = ok && ReadTable(file, fishEyeTable, kFishEyeEntries);
    ok = ok && ReadTable(file, tanTable, kAngles);
    ok = ok && ReadTable(file, cotTable, kAngles);
    ok = ok && ReadTable(file, secTable, kAngles);
    ok = ok && ReadTable(file, cscTable, kAngles);
    ok = ok && std::fgetc(file) == EOF && !std::ferror(file);   // the end, not a read error
    std::fclose(file);
    if (!ok) return 0;

    for (int a = 0; a < kAngles; ++a) {
        tanStepTable[a] = Shl32(tanTable[a], kStepShift);
        cotStepTable[a] = Shl32(cotTable[a], kStepShift);
    }
    return 1;
}

void SetViewAngle(Angle a) {
#ifndef NDEBUG
    if (a < 0 || a >= kAngles) {
        std::fprintf(stderr, "SetViewAngle: angle %d outside 0..1439\n", a);
        std::abort();
    }
#endif
    // The stored quarter wave covers 0..360; the other quadrants mirror it.
    // Entries are negated as 32-bit values (unsigned, so that no negation
    // can overflow).
    const auto neg = [](int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); };
    if (a <= kAngle90) {
        viewSin = sinTable[a];
        viewCos = sinTable[kAngle90 - a];
    } else if (a <= kAngle180) {
        viewSin = sinTable[kAngle180 - a];
        viewCos = neg(sinTable[a - kAngle90]);
    } else if (a <= kAngle270) {
        viewSin = neg(sinTable[a - kAngle180]);
        viewCos = neg(sinTable[kAngle270 - a]);
    } else {
        viewSin = neg(sinTable[kAngles - a]);
        viewCos = sinTable[a - kAngle270];
    }
}

void BuildScaleTables() {
    heightTable[0] = 0;
    texStepTable[0] = 0;
    for (int16_t d = 1; d < kDistances; ++d) {
        // 16-bit truncating division, then rounded down to an even height so
        // that a column has as many rows above it as below it.
        const int16_t h = static_cast<int16_t>((wallScale / d) & ~1);
        // A wall too far to show (h 0) gets step 0 instead of a division by
        // zero; DrawView paints no wall pixels for it.  A wall taller than
        // the stored 1024 rows takes the step of 1024 (4096), so that the
        // rows left in the view after clipping show the middle of the bitmap.
        if (h == 0) {
            texStepTable[d] = 0;
        } else if (h > kMaxHeight) {
            texStepTable[d] = kTexelsFixed / kMaxHeight;
        } else {
            texStepTable[d] = kTexelsFixed / h;
        }
        heightTable[d] = h > kMaxHeight ? kMaxHeight : h;
    }
    rowOffsetTable[0] = 0;
    for (int k = 1; k < 200; ++k) {
        rowOffsetTable[k] = static_cast<uint16_t>(rowOffsetTable[k - 1] + kRowBytes);
    }
}
