// copybench: times 256 copies of a 51200-byte block with 8-, 16- and 32-bit
// string moves, first into video memory, then into system memory, and
// prints the frame rates that those speeds allow.
//
// The video destination is the stand-in PC's A000:0000 window; no video mode
// is set, so nothing is shown.  Each run is timed with the timer tick count
// with its fraction kept (pc::FineTicks): a run lasts far less than one tick
// on this machine, and whole ticks would read 0.

#include <cstdio>
#include <cstdlib>

#include "copybench/copy.h"
#include "copybench/report.h"
#include "platform/run/help_version.h"
#include "platform/assertion.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/video.h"

namespace {

constexpr const char* kUsage =
    "usage: copybench [--help | --version]\n"
    "\n"
    "Times 256 copies of a 51200-byte block with 8-, 16- and 32-bit string\n"
    "moves, into video memory and into system memory, and prints the frame\n"
    "rates they allow.  Arguments other than --help and --version are ignored.\n";

// The module and lines that the allocation assertions report.
constexpr const char* kModule = "copybench";
constexpr int kBuf1AssertLine = 32;
constexpr int kBuf2AssertLine = 55;

// One run: the copy routine alone between the two clock readings.
double TimeRun(void (*copy)()) {
    const double start = pc::FineTicks();
    copy();
    const double end = pc::FineTicks();
    return end - start;
}

void ProgressMark() {
    std::fputs(".", stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    pc::AnswerHelpOrVersion(argc, argv, "copybench", kUsage);
    pc::ProgramInfo info;
    info.name = "copybench";
    info.usesDisplay = false;
    pc::PowerOn(info);

    double ticks[kRuns] = {};

    buf1 = static_cast<uint8_t*>(std::malloc(kBlockBytes));
    if (buf1 == nullptr) pc::AssertionFailed("buf1!=NULL", kModule, kBuf1AssertLine);
    buf2 = pc::VideoMemory();

    ticks[kVideoBytes] = TimeRun(CopyBytes);
    ProgressMark();
    ticks[kVideoWords] = TimeRun(CopyWords);
    ProgressMark();
    ticks[kVideoDwords] = TimeRun(CopyDwords);
    ProgressMark();

    buf2 = static_cast<uint8_t*>(std::malloc(kBlockBytes));
    if (buf2 == nullptr) pc::AssertionFailed("buf2!=NULL", kModule, kBuf2AssertLine);

    ticks[kSystemBytes] = TimeRun(CopyBytes);
    ProgressMark();
    ticks[kSystemWords] = TimeRun(CopyWords);
    ProgressMark();
    ticks[kSystemDwords] = TimeRun(CopyDwords);
    ProgressMark();

    std::fputs(FormatReport(ticks).c_str(), stdout);

    std::free(buf1);
    std::free(buf2);
    buf1 = nullptr;
    buf2 = nullptr;
    return 0;
}
