// patterngen: draws the egg-carton pattern, a field of bumps and hollows
// from the product of one pattern function of the column and of the row, on
// the 640x480, 16-colour screen, and saves it as eggcartn.pcx.  One optional
// argument holds the option bits.
//
// The drawing polls the keyboard once at the start of every row; a key ends
// the run with the output file left empty.  The output file itself is
// pcxwrite's; the screen and the keyboard are the stand-in PC's.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "patterngen/pcxwrite.h"
#include "platform/run/help_version.h"
#include "platform/run/key_table.h"
#include "platform/conio.h"
#include "platform/graphics.h"
#include "platform/machine.h"

// Option bits of `options`.
constexpr int16_t optWrap = 1;          // coordinate reduced modulo the period
constexpr int16_t optRamp = 2;          // linear ramp instead of the cosine
constexpr int16_t optDoublePeriod = 4;  // period doubled before drawing
constexpr int16_t optAmplify = 8;       // result times 1.666

int16_t options = 0;
double period = 200.0;

namespace {

// The usage around the keys, which the platform lists from its table.
constexpr const char* kUsageHead =
    "usage: patterngen [OPTIONS]\n"
    "       patterngen --help | --version\n"
    "\n"
    "Draws the egg-carton pattern on the 640x480, 16-colour screen and saves\n"
    "it as eggcartn.pcx in the current folder.\n"
    "\n";
constexpr const char* kUsageTail =
    "\n"
    "OPTIONS is one decimal number of option bits, read as atoi reads it:\n"
    "  1  wrap the coordinate at each period\n"
    "  2  a linear ramp instead of the cosine\n"
    "  4  double the period (200 to 400 pixels)\n"
    "  8  amplify by 1.666\n"
    "With two or more arguments all are ignored.\n"
    "\n"
    "The stand-in PC takes its settings from MAZEWALK_* environment variables;\n"
    "see patterngen(1).\n";

constexpr double kPi = 3.141592653589793;
constexpr double kAmplify = 1.666;
constexpr double kColourScale = 7.99;
constexpr int kColumns = 640;
constexpr int kRows = 480;

// The argument read as atoi reads it: white space, a sign, then digits up
// to the first other character.  The number wraps modulo 2^32 as it grows,
// and only its low 16 bits are kept.
int16_t ParseOptions(const char* text) {
    const char* s = text;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\v' || *s == '\f' || *s == '\r') ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    uint32_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) value = value * 10u + static_cast<uint32_t>(*s - '0');
    if (negative) value = 0u - value;
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFFu));
}

} // namespace

double PatternValue(int16_t v) {
    int16_t t = v;
    if (options & optWrap) {
        const int16_t p = static_cast<int16_t>(period);
        t = static_cast<int16_t>(v % p);
    }
    double x = static_cast<double>(t);
    if (options & optRamp) {
        x = x / (period / 2.0) - 1.0;
    } else {
        const double argument = (kPi / period) * x;
        x = std::cos(argument);
    }
    if (options & optAmplify) return x * kAmplify;
    return x;
}

void InitGraphics() {
    int driver = pc::kGraphicsVga;
    int mode = pc::kGraphicsVgaHigh;
    pc::initgraph(&driver, &mode, "");
    const int result = pc::graphresult();
    if (result != 0) {
        std::printf("Graphics init error: %s\n", pc::grapherrormsg(result));
        std::exit(1);
    }
    if (pc::getmaxx() == kColumns - 1 && pc::getmaxy() == kRows - 1) return;
    pc::closegraph();
    const unsigned maxX = static_cast<unsigned>(pc::getmaxx());
    const unsigned maxY = static_cast<unsigned>(pc::getmaxy());
    std::printf("Wrong screen size, x=%u y=%u.\n", maxX, maxY);
    std::exit(1);
}

void DrawPattern() {
    if (options & optDoublePeriod) period = period * 2.0;
    // The pattern function depends only on its argument, `options` and
    // `period`, so the columns' values are worked out once for all rows.
    static double columnValue[kColumns];
    for (int x = 0; x < kColumns; ++x) columnValue[x] = PatternValue(static_cast<int16_t>(x));
    for (int y = 0; y < kRows; ++y) {
        if (pc::kbhit()) {
            pc::getch();
            pc::closegraph();
            std::exit(0);
        }
        const double fy = PatternValue(static_cast<int16_t>(y));
        for (int x = 0; x < kColumns; ++x) {
            const double fx = columnValue[x];
            const long double value =
                (static_cast<long double>(fx) * fy + 1.0L) * static_cast<long double>(kColourScale);
            const int32_t colour = static_cast<int32_t>(value);
            pc::putpixel(x, y, static_cast<int16_t>(static_cast<uint16_t>(colour)));
        }
    }
}

int main(int argc, char** argv) {
    const std::string usage =
        kUsageHead + pc::KeysHelp({pc::KeyGroup::kPatterngen, pc::KeyGroup::kWindow}) + kUsageTail;
    pc::AnswerHelpOrVersion(argc, argv, "patterngen", usage.c_str());
    pc::PowerOn({.name = "patterngen",
                 .boundary = pc::Boundary::kKeyboardPoll,
                 .closeKeys = {0x01, 0x81},
                 .reportsDisplayFailure = true,
                 .holdLastPicture = true});
    if (argc == 2) options = ParseOptions(argv[1]);
    OpenPcxOutput("eggcartn.pcx");
    InitGraphics();
    DrawPattern();
    SaveScreenPcx();
    pc::closegraph();
    if (pcxWriteError != 0) {
        std::printf("Can't write output PCX file '%s': %s.\n", pcxName, std::strerror(pcxWriteError));
        return 1;
    }
    std::printf("Output in 'eggcartn.pcx'.\n");
    return 0;
}
