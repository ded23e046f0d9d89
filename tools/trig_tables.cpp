// Building tables.dat (trig_tables.h).  The sine and cosine are always
// evaluated at an angle of at most 45 degrees (the other angles are mirrors
// of these) and every value is computed in double, so that every build
// writes the same bytes.

#include "tools/trig_tables.h"

#include <cmath>
#include <cstdio>

namespace dataset {
namespace {

constexpr int kQuarterTurn = 360;     // quarter degrees
constexpr int kAngles = 1440;
constexpr int kViewColumns = 240;
constexpr double kPi = 3.14159265358979323846;
constexpr double kScale16 = 65536.0;
constexpr double kScale14 = 16384.0;
constexpr double kScale20 = 1048576.0;
constexpr double kHalfMargin = 1e-6;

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

class Writer {
public:
    explicit Writer(std::vector<uint8_t>* out) : out_(out) {}

    // v rounded to the nearest integer, halves away from zero: the integer
    // part of |v| plus one when the fraction is one half or more.
    void Put(double v, const char* table, int index) {
        const double magnitude = std::fabs(v);
        double whole = std::floor(magnitude);
        const double fraction = magnitude - whole;
        char why[160];
        if (std::fabs(fraction - 0.5) < kHalfMargin && error_.empty()) {
            std::snprintf(why, sizeof why, "%s[%d] = %.9f lies too close to a half to round safely",
                          table, index, v);
            error_ = why;
        }
        if (fraction >= 0.5) whole += 1.0;
        if (whole > 2147483647.0) {
            if (error_.empty()) {
                std::snprintf(why, sizeof why, "%s[%d] = %.3f does not fit in 32 bits", table, index, v);
                error_ = why;
            }
            whole = 0;
        }
        const int32_t n = static_cast<int32_t>(whole);
        Put32(v < 0 ? -n : n);
    }

    void Put32(int32_t value) {
        const uint32_t v = static_cast<uint32_t>(value);
        out_->push_back(static_cast<uint8_t>(v & 0xFF));
        out_->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        out_->push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
        out_->push_back(static_cast<uint8_t>((v >> 24) & 0xFF));
    }

    const std::string& error() const { return error_; }

private:
    std::vector<uint8_t>* out_;
    std::string error_;
};

} // namespace

bool BuildTrigTables(std::vector<uint8_t>* bytes, std::string* error) {
    bytes->clear();
    bytes->reserve(kTablesFileBytes);
    Writer w(bytes);
    for (int k = 0; k <= kQuarterTurn; ++k) w.Put(QuarterDegrees(k).s * kScale16, "sin", k);
    for (int c = 0; c < kViewColumns; ++c) {
        const int off = c - kViewColumns / 2;
        w.Put(QuarterDegrees(off < 0 ? -off : off).c * kScale20, "fishEye", c);
    }
    for (int a = 0; a < kAngles; ++a) {
        const SinCos v = QuarterDegrees(a);
        if (v.c == 0.0) w.Put32(0);
        else w.Put(v.s / v.c * kScale16, "tan", a);
    }
    for (int a = 0; a < kAngles; ++a) {
        const SinCos v = QuarterDegrees(a);
        if (v.s == 0.0) w.Put32(0);
        else w.Put(v.c / v.s * kScale16, "cot", a);
    }
    for (int a = 0; a < kAngles; ++a) {
        const SinCos v = QuarterDegrees(a);
        if (v.c == 0.0) w.Put32(0);
        else w.Put(1.0 / v.c * kScale14, "sec", a);
    }
    for (int a = 0; a < kAngles; ++a) {
        const SinCos v = QuarterDegrees(a);
        if (v.s == 0.0) w.Put32(0);
        else w.Put(1.0 / v.s * kScale14, "csc", a);
    }
    if (!w.error().empty()) {
        *error = w.error();
        return false;
    }
    if (bytes->size() != kTablesFileBytes) {
        *error = "built " + std::to_string(bytes->size()) + " bytes of tables instead of 25444";
        return false;
    }
    return true;
}

} // namespace dataset
