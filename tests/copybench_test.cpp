// copybench in-process: the report's text and rate fields, and the copy
// routines' reach (exactly the first 51200 bytes of the destination).

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "copybench/copy.h"
#include "copybench/report.h"

namespace {

std::string Report(const char* sysB, const char* sysW, const char* sysD, const char* vidB,
                   const char* vidW, const char* vidD) {
    return std::string("Frames: 256\n\n") + "System to System blits\n" +
           " byte Frame rate: " + sysB + " f/s\n" + " word Frame rate: " + sysW + " f/s\n" +
           "dword Frame rate: " + sysD + " f/s\n" + "\nSystem to Video blits\n" +
           " byte Frame rate: " + vidB + " f/s\n" + " word Frame rate: " + vidW + " f/s\n" +
           "dword Frame rate: " + vidD + " f/s\n";
}

TEST(CopybenchReport, RateFieldForTickCounts) {
    struct Case {
        double ticks;
        const char* field;
    };
    const Case cases[] = {
        {100.0, "46.5920"},    // fills the seven characters exactly
        {256.0, "18.2000"},    // one frame a tick
        {1000.0, " 4.6592"},   // right-aligned
        {1.0, "4659.2000"},    // wider than the field, printed in full
        {0.05, "93184.0000"},  // a fraction of a tick
        {0.0, "    inf"},      // too short for the clock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        const double ticks[kRuns] = {c.ticks, c.ticks, c.ticks, c.ticks, c.ticks, c.ticks};
        EXPECT_EQ(FormatReport(ticks), Report(c.field, c.field, c.field, c.field, c.field, c.field));
    }
}

TEST(CopybenchReport, SystemRunsListedBeforeVideoRuns) {
    double ticks[kRuns] = {};
    ticks[kVideoBytes] = 1000.0;
    ticks[kVideoWords] = 256.0;
    ticks[kVideoDwords] = 100.0;
    ticks[kSystemBytes] = 1.0;
    ticks[kSystemWords] = 2.0;
    ticks[kSystemDwords] = 4.0;
    EXPECT_EQ(FormatReport(ticks),
              Report("4659.2000", "2329.6000", "1164.8000", " 4.6592", "18.2000", "46.5920"));
}

// Source and destination blocks laid out as the program's, with guard bytes
// around the destination.  Every destination byte starts different from the
// source byte that may land on it, so a byte not copied, copied from the
// wrong place or written past the block shows.
struct Routine {
    const char* name;
    void (*copy)();
};

void PrintTo(const Routine& routine, std::ostream* out) { *out << routine.name; }

class CopyRoutine : public testing::TestWithParam<Routine> {
protected:
    static constexpr int kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;
    static constexpr uint8_t kSourceTail = 0x5A;

    void SetUp() override {
        source_.assign(kBlockBytes, kSourceTail);
        for (int i = 0; i < kCopyBytes; ++i)
            source_[i] = static_cast<uint8_t>((i * 131 + i / 251) & 0xFF);
        region_.assign(kGuard + kBlockBytes + kGuard, kGuardByte);
        for (int i = 0; i < kCopyBytes; ++i)
            region_[kGuard + i] = static_cast<uint8_t>(~source_[i]);
        buf1 = source_.data();
        buf2 = region_.data() + kGuard;
    }
    void TearDown() override {
        buf1 = nullptr;
        buf2 = nullptr;
    }

    std::vector<uint8_t> source_;
    std::vector<uint8_t> region_;
};

TEST_P(CopyRoutine, CopiesExactlyTheFirst51200Bytes) {
    const std::vector<uint8_t> original = source_;
    GetParam().copy();

    EXPECT_EQ(source_, original) << "source changed";
    int firstWrong = -1;
    for (int i = 0; i < kCopyBytes && firstWrong < 0; ++i)
        if (region_[kGuard + i] != source_[i]) firstWrong = i;
    EXPECT_EQ(firstWrong, -1) << "destination byte " << firstWrong << " not copied";
    for (int i = 0; i < kGuard; ++i)
        ASSERT_EQ(region_[i], kGuardByte) << "guard byte " << i - kGuard << " before the block";
    for (int i = kCopyBytes; i < kBlockBytes + kGuard; ++i)
        ASSERT_EQ(region_[kGuard + i], kGuardByte) << "destination byte " << i << " written";
}

std::string WidthName(const testing::TestParamInfo<Routine>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Widths, CopyRoutine,
                         testing::Values(Routine{"CopyBytes", CopyBytes},
                                         Routine{"CopyWords", CopyWords},
                                         Routine{"CopyDwords", CopyDwords}),
                         WidthName);

} // namespace
