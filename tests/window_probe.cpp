// A small program on the stand-in PC for the window's tests: it shows a known
// picture and reacts to keys, so that a window run, its screenshot and a
// headless replay of its recording can be compared.
//
//   window_probe        mode 13h, one frame per retrace wait.  Its own 09h
//                       handler logs every keyboard byte; arrow keys (grey or
//                       keypad) move a marker that leaves a trail, keypad plus
//                       and minus rotate a band of DAC colours, the bytes
//                       received are drawn as bit columns along the bottom,
//                       and the release of Esc ends the run.
//   window_probe 12h    the 640x480 16-colour screen, drawn one row per kbhit
//                       poll; a key read with getch stops the drawing, and
//                       once the screen is full the next key ends the run.
//
// At the end it returns to text mode and prints one line per fact:
//   frames N / rows N, seconds S (wall time from the first boundary), and
//   bytes XX XX ... (mode 13h: every keyboard byte, in order).
// Its picture depends only on the bytes and the frames at which they came,
// never on time, so a replay of a recording draws the same picture.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/conio.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/video.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kRampFirst = 16;     // DAC registers of the rotating band
constexpr int kRampCount = 32;

std::vector<uint8_t> received;
size_t handled = 0;                // bytes of `received` acted on so far

void ProbeKeyboardHandler() {
    const uint8_t byte = pc::inp(pc::kKeyboardDataPort);
    const uint8_t control = pc::inp(pc::kSystemControlPort);
    pc::outp(pc::kSystemControlPort, control | 0x80);
    pc::outp(pc::kSystemControlPort, control);
    received.push_back(byte);
    pc::outp(pc::kPicCommandPort, pc::kEndOfInterrupt);
}

void Put(uint8_t* screen, int x, int y, uint8_t colour) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) screen[y * kWidth + x] = colour;
}

void SetRamp(int rotation) {
    uint8_t rgb[kRampCount * 3];
    for (int i = 0; i < kRampCount; ++i) {
        const int k = ((i + rotation) % kRampCount + kRampCount) % kRampCount;
        rgb[3 * i + 0] = static_cast<uint8_t>(k * 2);
        rgb[3 * i + 1] = static_cast<uint8_t>(63 - k * 2);
        rgb[3 * i + 2] = static_cast<uint8_t>(k * 4 % 64);
    }
    pc::SetDacBlock(kRampFirst, kRampCount, rgb);
}

void DrawBackground(uint8_t* screen) {
    static const uint8_t kColours[] = {
        0, 0, 0,     63, 40, 0,   63, 63, 0,   0, 63, 63,   63, 63, 63,  16, 16, 16,
        50, 50, 50,  10, 10, 30,  40, 0, 0,    0, 0, 40,    0, 50, 0,
    };
    pc::SetDacBlock(0, 11, kColours);
    SetRamp(0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t c = 0;
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) {
                c = 1;                                              // border
            } else if (y >= 2 && y < 98 && x >= 2 && x < 158) {
                c = static_cast<uint8_t>(6 + ((x + y) & 1));        // 1-pixel checks
            } else if (y >= 2 && y < 98 && x >= 160 && x < 318) {
                c = static_cast<uint8_t>(kRampFirst + (x - 160) / 5 % kRampCount);
            } else if (y >= 100 && y < 178 && x >= 2 && x < 318) {
                c = static_cast<uint8_t>(8 + (y & 1));              // 1-pixel stripes
                // A circle on a 4:3 monitor: 60 pixels across, 50 rows up.
                const int dx = x - 160;
                const int dy = (y - 139) * 6;
                const int r2 = dx * dx * 25 + dy * dy;
                if (r2 >= 1400 * 25 && r2 <= 1600 * 25) c = 10;
            }
            screen[y * kWidth + x] = c;
        }
    }
}

// The received bytes as bit columns: 3x2 blocks, bit 0 at the top.
void DrawBytes(uint8_t* screen) {
    const size_t shown = std::min<size_t>(received.size(), 78);
    for (size_t i = 0; i < shown; ++i) {
        const uint8_t byte = received[i];
        for (int bit = 0; bit < 8; ++bit) {
            const uint8_t c = (byte >> bit & 1) != 0 ? 4 : 5;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    Put(screen, 2 + 4 * static_cast<int>(i) + dx, 180 + 2 * bit + dy, c);
        }
    }
}

int RunMode13h() {
    pc::SetVideoMode(pc::kMode13h);
    uint8_t* screen = pc::VideoMemory();
    DrawBackground(screen);
    pc::SetVector(pc::kKeyboardVector, ProbeKeyboardHandler);

    bool up = false, down = false, left = false, right = false;
    bool extended = false;      // the byte before was E0h
    bool greyMove = false;      // the last arrow press came with E0h
    int rotation = 0;
    int x = 160, y = 139;
    uint32_t frames = 0;
    bool done = false;
    auto start = std::chrono::steady_clock::now();
    while (!done) {
        for (; handled < received.size(); ++handled) {
            const uint8_t byte = received[handled];
            if (byte == 0xE0) {
                extended = true;
                continue;
            }
            const bool release = (byte & 0x80) != 0;
            const uint8_t make = byte & 0x7F;
            bool* arrow = make == 0x48 ? &up : make == 0x50 ? &down : make == 0x4B ? &left
                        : make == 0x4D ? &right : nullptr;
            if (arrow != nullptr) {
                *arrow = !release;
                if (!release) greyMove = extended;
            } else if (!release && make == 0x4E && !extended) {
                SetRamp(++rotation);
            } else if (!release && make == 0x4A && !extended) {
                SetRamp(--rotation);
            } else if (byte == 0x81) {
                done = true;
            }
            extended = false;
        }
        if (done) break;        // the bytes that end the run are not drawn
        x = std::clamp(x + (right ? 1 : 0) - (left ? 1 : 0), 1, kWidth - 5);
        y = std::clamp(y + (down ? 1 : 0) - (up ? 1 : 0), 1, 175);
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx) Put(screen, x + dx, y + dy, greyMove ? 2 : 3);
        DrawBytes(screen);
        pc::inp(pc::kVgaInputStatusPort);       // wait for retrace: a frame boundary
        if (frames == 0) start = std::chrono::steady_clock::now();
        ++frames;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pc::SetVideoMode(pc::kTextMode);
    std::printf("frames %u\nseconds %.3f\nbytes", frames, seconds);
    for (uint8_t b : received) std::printf(" %02X", b);
    std::printf("\n");
    return 0;
}

int RunMode12h() {
    pc::SetVideoMode(pc::kMode12h);
    uint8_t* screen = pc::HighResScreen();
    int rows = 0;
    bool stopped = false;
    auto start = std::chrono::steady_clock::now();
    for (int y = 0; y < pc::kMode12hHeight && !stopped; ++y) {
        for (int x = 0; x < pc::kMode12hWidth; ++x) {
            uint8_t c = static_cast<uint8_t>((x / 40 + y / 30) % 16);
            if (x == 0 || y == 0 || x == pc::kMode12hWidth - 1 || y == pc::kMode12hHeight - 1)
                c = 15;
            else if (x >= 280 && x < 360 && y >= 200 && y < 280)
                c = static_cast<uint8_t>(((x + y) & 1) != 0 ? 14 : 1);
            screen[y * pc::kMode12hWidth + x] = c;
        }
        ++rows;
        if (y == 0) start = std::chrono::steady_clock::now();
        if (pc::kbhit()) {
            if (pc::getch() == 0) pc::getch();
            stopped = true;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!stopped) {
        while (!pc::kbhit()) {
        }
        if (pc::getch() == 0) pc::getch();
    }
    pc::SetVideoMode(pc::kTextMode);
    std::printf("rows %d\nseconds %.3f\n", rows, seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool highRes = argc > 1 && std::strcmp(argv[1], "12h") == 0;
    pc::ProgramInfo info;
    info.name = "window_probe";
    info.boundary = highRes ? pc::Boundary::kKeyboardPoll : pc::Boundary::kRetraceWait;
    info.escAfterScript = true;
    info.closeKeys = {0x01, 0x81};
    pc::PowerOn(info);
    return highRes ? RunMode12h() : RunMode13h();
}
