// mktables: writes tables.dat, the six stored trigonometric tables of the
// viewer, 25,444 bytes of little-endian 32-bit two's-complement integers:
//
//   sinTable      361 entries  sin(k/4 degrees), k = 0..360      1.0 = 65536
//   fishEyeTable  240 entries  cos((c - 120)/4 degrees)           1.0 = 1048576
//   tanTable     1440 entries  tan(a/4 degrees)                   1.0 = 65536
//   cotTable     1440 entries  cos/sin                            1.0 = 65536
//   secTable     1440 entries  1/cos                              1.0 = 16384
//   cscTable     1440 entries  1/sin                              1.0 = 16384
//
// Each entry is the function value at its scale rounded to the nearest
// integer, halves away from zero.  Where a function has no finite value
// (tan and sec at 90 and 270 degrees, cot and csc at 0 and 180 degrees) the
// entry holds 0: the viewer never reads these entries, and 0 keeps the
// derived step tables (entry times 64) well defined.
//
// Usage: mktables OUTPUT (or --help, --version).  The file is written beside OUTPUT and renamed into
// place once complete.  Exit status 0 on success, 1 on any failure.
//
// The output is the same on every build: the sine and cosine are always
// evaluated at an angle of at most 45 degrees (the other angles are mirrors
// of these), every value is computed in double, and a value whose rounding
// could depend on the last bits of a double (within 1e-6 of a half) stops the
// tool instead of being written.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kQuarterTurn = 360;     // quarter degrees
constexpr int kAngles = 1440;
constexpr int kViewColumns = 240;
constexpr double kPi = 3.14159265358979323846;
constexpr double kScale16 = 65536.0;
constexpr double kScale14 = 16384.0;
constexpr double kScale20 = 1048576.0;
constexpr double kHalfMargin = 1e-6;

bool failed = false;

struct SinCos {
    double s;
    double c;
};

// sin and cos of a quarter-degree angle 0..1439, each read from a sine or
// cosine of 0..45 degrees.  Exact zeros stay exact.
SinCos QuarterDegrees(int a) {
    const int quadrant = a / kQuarterTurn;
    const int r = a % kQuarterTurn;
    double s;
    double c;
    if (r <= kQuarterTurn / 2) {
        s = std::sin(r * kPi / 720.0);
        c = std::cos(r * kPi / 720.0);
    } else {
        s = std::cos((kQuarterTurn - r) * kPi / 720.0);
        c = std::sin((kQuarterTurn - r) * kPi / 720.0);
    }
    switch (quadrant) {
    case 0: return {s, c};
    case 1: return {c, -s};
    case 2: return {-s, -c};
    default: return {-c, s};
    }
}

// v rounded to the nearest integer, halves away from zero: the integer part
// of |v| plus one when the fraction is one half or more.
int32_t Round(double v, const char* table, int index) {
    const double magnitude = std::fabs(v);
    double whole = std::floor(magnitude);
    const double fraction = magnitude - whole;
    if (std::fabs(fraction - 0.5) < kHalfMargin) {
        std::fprintf(stderr, "mktables: %s[%d] = %.9f lies too close to a half to round safely\n",
                     table, index, v);
        failed = true;
    }
    if (fraction >= 0.5) whole += 1.0;
    if (whole > 2147483647.0) {
        std::fprintf(stderr, "mktables: %s[%d] = %.3f does not fit in 32 bits\n", table, index, v);
        failed = true;
        return 0;
    }
    const int32_t n = static_cast<int32_t>(whole);
    return v < 0 ? -n : n;
}

void Put32(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 24) & 0xFF));
}

std::vector<uint8_t> BuildTables() {
    std::vector<uint8_t> out;
    out.reserve(25444);

    for (int k = 0; k <= kQuarterTurn; ++k) Put32(out, Round(QuarterDegrees(k).s * kScale16, "sin", k));
    for (int c = 0; c < kViewColumns; ++c) {
        const int off = c - kViewColumns / 2;
        Put32(out, Round(QuarterDegrees(off < 0 ? -off : off).c * kScale20, "fishEye", c));
    }
    for (int a = 0; a < kAngles; ++a) {
        const SinCos v = QuarterDegrees(a);
        Put32(out, v.c == 0.0 ? 0 : Round(v.s / v.c * kScale16, "tan", a));
    }
    for (int a = 0; a < kAngles; ++a) {
        const SinCos v = QuarterDegrees(a);
        Put32(out, v.s == 0.0 ? 0 : Round(v.c / v.s * kScale16, "cot", a));
    }
    for (int a = 0; a < kAngles; ++a) {
        const SinCos v = QuarterDegrees(a);
        Put32(out, v.c == 0.0 ? 0 : Round(1.0 / v.c * kScale14, "sec", a));
    }
    for (int a = 0; a < kAngles; ++a) {
        const SinCos v = QuarterDegrees(a);
        Put32(out, v.s == 0.0 ? 0 : Round(1.0 / v.s * kScale14, "csc", a));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mktables OUTPUT\n");
        return 1;
    }
    if (std::string(argv[1]) == "--help") {
        std::printf("usage: mktables OUTPUT\n\nWrites tables.dat, the viewer's stored trigonometric tables, as OUTPUT.\n");
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::string(argv[1]) == "--version") {
        std::printf("mktables %s\n", MAZEWALK_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const std::vector<uint8_t> bytes = BuildTables();
    if (failed) return 1;
    if (bytes.size() != 25444) {
        std::fprintf(stderr, "mktables: built %zu bytes instead of 25444\n", bytes.size());
        return 1;
    }

    const std::string path = argv[1];
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "mktables: cannot create %s\n", temp.c_str());
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "mktables: cannot write %s\n", temp.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "mktables: cannot rename %s to %s\n", temp.c_str(), path.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
