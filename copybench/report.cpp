// The benchmark's report text.  Rates are printed "%7.4f": seven characters
// at least, wider rates in full.

#include "copybench/report.h"

#include <cstdio>
#include <limits>

#include "copybench/copy.h"

// Turns the tick counts of the six runs into the report text. FormatReport picks each run by its
// Run index, FrameRate converts it and AppendLine adds the line, so the printing order does not
// depend on the measuring order.
double FrameRate(double ticks) {
    // The negated test also catches NaN, along with zero and negative counts.
    if (!(ticks > 0.0)) return std::numeric_limits<double>::infinity();
    return kRateNumerator / ticks;
}

namespace {

void AppendLine(std::string* text, const char* format, double rate) {
    const int length = std::snprintf(nullptr, 0, format, rate);
    if (length <= 0) return;
    const std::size_t at = text->size();
    // One byte more than the measured length, for the null that snprintf writes; the last resize
    // drops it, so later appends follow the text directly.
    text->resize(at + static_cast<std::size_t>(length) + 1);
    std::snprintf(text->data() + at, static_cast<std::size_t>(length) + 1, format, rate);
    text->resize(at + static_cast<std::size_t>(length));
}

} // namespace

std::string FormatReport(const double (&ticks)[kRuns]) {
    char frames[32];
    std::snprintf(frames, sizeof frames, "Frames: %u\n\n", static_cast<unsigned>(kFrames));
    std::string text = frames;
    text += "System to System blits\n";
    AppendLine(&text, " byte Frame rate: %7.4f f/s\n", FrameRate(ticks[kSystemBytes]));
    AppendLine(&text, " word Frame rate: %7.4f f/s\n", FrameRate(ticks[kSystemWords]));
    AppendLine(&text, "dword Frame rate: %7.4f f/s\n", FrameRate(ticks[kSystemDwords]));
    text += "\nSystem to Video blits\n";
    AppendLine(&text, " byte Frame rate: %7.4f f/s\n", FrameRate(ticks[kVideoBytes]));
    AppendLine(&text, " word Frame rate: %7.4f f/s\n", FrameRate(ticks[kVideoWords]));
    AppendLine(&text, "dword Frame rate: %7.4f f/s\n", FrameRate(ticks[kVideoDwords]));
    return text;
}
