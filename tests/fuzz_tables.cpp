// libFuzzer target for the tables loader: each input is tables.dat.  The
// loader takes exactly the six tables' 25,444 bytes; a file that loads must
// give step tables of 64 times their tables (as 32-bit shifts) and entries
// assembled little-endian from the file's bytes, and SetViewAngle must run
// for every angle on them.  Any other file must be refused (0).

#include <cstdint>
#include <cstdlib>
#include <string>

#include "mazewalk/mazewalk.h"
#include "mazewalk/tables.h"
#include "tests/fuzz_support.h"

using fuzz_support::Check;

namespace {

int32_t Entry(const uint8_t* data, size_t index) {
    const uint8_t* b = data + 4 * index;
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) |
                                (static_cast<uint32_t>(b[3]) << 24));
}

void FreeTables() {
    for (int32_t** t : {&sinTable, &fishEyeTable, &tanTable, &cotTable, &secTable, &cscTable,
                        &tanStepTable, &cotStepTable}) {
        std::free(*t);
        *t = nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzz_support::WorkDir("fuzz_tables");
    if (!fuzz_support::WriteInput(dir + "/tables.dat", data, size)) return 0;
    int16_t loaded;
    {
        fuzz_support::InDir in(dir);
        loaded = LoadTrigTables();
    }
    Check(loaded == (size == 25444 ? 1 : 0));
    if (loaded == 1) {
        for (int k = 0; k < 361; ++k) Check(sinTable[k] == Entry(data, k));
        for (int c = 0; c < 240; ++c) Check(fishEyeTable[c] == Entry(data, 361 + c));
        for (int a = 0; a < kAngles; ++a) {
            Check(tanTable[a] == Entry(data, 601 + a));
            Check(cotTable[a] == Entry(data, 601 + 1440 + a));
            Check(secTable[a] == Entry(data, 601 + 2880 + a));
            Check(cscTable[a] == Entry(data, 601 + 4320 + a));
            Check(tanStepTable[a] == static_cast<int32_t>(static_cast<uint32_t>(tanTable[a]) << 6));
            Check(cotStepTable[a] == static_cast<int32_t>(static_cast<uint32_t>(cotTable[a]) << 6));
        }
        for (Angle a = 0; a < kAngles; ++a) SetViewAngle(a);
    }
    FreeTables();
    return 0;
}
