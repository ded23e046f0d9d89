// A small program of the stand-in PC for the platform tests that need a
// process of their own (settings read from the environment, exit status,
// what happens at exit).  It powers the machine on and then runs its
// arguments as steps, in order:
//
//   --esc          (before any step) a headless run ends with Esc after the script
//   --builtin=TEXT (before any step) the key script played headless without MAZEWALK_KEYS
//   mode13 mode12 text   set that video mode
//   pattern        draw the test picture of the current mode
//   dac            load the test colours into all 256 DAC registers
//   kbdlog         install a 09h handler that prints "FRAME BYTE" per keystroke
//   frames:N       read port 3DAh N times (N frame boundaries)
//   slowframes:N   the same with 2 ms of sleep after each (a run that lasts)
//   slowmoving:N   slowframes with one mode 13h pixel changed before each
//   numbered:N     N frame boundaries, each screen told apart by its
//                  boundary's number (the low byte) as the colour of its
//                  top left 16x16 pixels (mode 13h)
//   sleep:MS       sleep MS milliseconds of real time, passing no boundary
//   await:PATH     wait, passing no boundary, until PATH exists (the test
//                  says when to go on)
//   say:TEXT       print TEXT and a newline on standard output
//   warn:TEXT      print TEXT and a newline on standard error
//   partial:TEXT   print TEXT on standard output without a newline
//   flush          flush standard output (a failure is the stream's to keep)
//   flood          print lines on standard output for ever (a long report
//                  to a terminal that does not drain blocks in it)
//   assert         report a failed assertion
//   exit:N         end with status N at once
//   rmdir:PATH     remove the empty directory PATH (an output's folder gone)
//   rm:PATH        remove the file PATH
//   mkdir:PATH     make the directory PATH (a directory in an output's place)
//   touch:PATH     make the empty file PATH (a sign to the test: this step reached)
//   drop           drop what waits unread on standard input (a terminal's
//                  late replies)
//   pending:N      wait, passing no boundary, until N bytes typed wait on
//                  standard input unread (a minute at most)

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/assertion.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "tests/platform_support.h"

namespace {

void LoggingKeyboardHandler() {
    const uint8_t byte = pc::inp(pc::kKeyboardDataPort);
    const uint8_t control = pc::inp(pc::kSystemControlPort);
    pc::outp(pc::kSystemControlPort, control | 0x80);
    pc::outp(pc::kSystemControlPort, control);
    pc::outp(pc::kPicCommandPort, pc::kEndOfInterrupt);
    std::printf("%u %02X\n", static_cast<unsigned>(pc::FramesPassed()), static_cast<unsigned>(byte));
}

void DrawPattern() {
    if (pc::VideoMode() == pc::kMode13h) {
        uint8_t* screen = pc::VideoMemory();
        for (int y = 0; y < pc::kMode13hHeight; ++y)
            for (int x = 0; x < pc::kMode13hWidth; ++x)
                screen[y * pc::kMode13hStride + x] = plat::Mode13hPixel(x, y);
    } else if (pc::VideoMode() == pc::kMode12h) {
        uint8_t* screen = pc::HighResScreen();
        for (int y = 0; y < pc::kMode12hHeight; ++y)
            for (int x = 0; x < pc::kMode12hWidth; ++x)
                screen[y * pc::kMode12hWidth + x] = plat::Mode12hPixel(x, y);
    }
}

void LoadTestDac() {
    uint8_t rgb[pc::kDacRegisters * 3];
    for (int i = 0; i < pc::kDacRegisters; ++i)
        for (int k = 0; k < 3; ++k) rgb[3 * i + k] = plat::DacComponent(i, k);
    pc::SetDacBlock(0, pc::kDacRegisters, rgb);
}

bool StartsWith(const std::string& text, const char* prefix, std::string* rest) {
    const size_t n = std::strlen(prefix);
    if (text.compare(0, n, prefix) != 0) return false;
    *rest = text.substr(n);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    pc::ProgramInfo info;
    info.name = "platform_probe";
    static std::string builtin;
    int first = 1;
    for (; first < argc; ++first) {
        std::string rest;
        const std::string arg = argv[first];
        if (arg == "--esc") {
            info.escAfterScript = true;
        } else if (StartsWith(arg, "--builtin=", &rest)) {
            builtin = rest;
            info.builtinScript = builtin.c_str();
        } else {
            break;
        }
    }
    pc::PowerOn(info);

    for (int i = first; i < argc; ++i) {
        const std::string step = argv[i];
        std::string rest;
        if (step == "mode13") {
            pc::SetVideoMode(pc::kMode13h);
        } else if (step == "mode12") {
            pc::SetVideoMode(pc::kMode12h);
        } else if (step == "text") {
            pc::SetVideoMode(pc::kTextMode);
        } else if (step == "pattern") {
            DrawPattern();
        } else if (step == "dac") {
            LoadTestDac();
        } else if (step == "kbdlog") {
            pc::SetVector(pc::kKeyboardVector, LoggingKeyboardHandler);
        } else if (StartsWith(step, "frames:", &rest)) {
            for (int n = std::atoi(rest.c_str()); n > 0; --n) (void)pc::inp(pc::kVgaInputStatusPort);
        } else if (StartsWith(step, "slowframes:", &rest)) {
            for (int n = std::atoi(rest.c_str()); n > 0; --n) {
                (void)pc::inp(pc::kVgaInputStatusPort);
                ::usleep(2000);
            }
        } else if (StartsWith(step, "slowmoving:", &rest)) {
            for (int n = 0; n < std::atoi(rest.c_str()); ++n) {
                pc::VideoMemory()[n % pc::kMode13hBytes] ^= 0xFF;
                (void)pc::inp(pc::kVgaInputStatusPort);
                ::usleep(2000);
            }
        } else if (StartsWith(step, "numbered:", &rest)) {
            for (int n = std::atoi(rest.c_str()); n > 0; --n) {
                const auto mark = static_cast<uint8_t>(pc::FramesPassed());
                for (int y = 0; y < 16; ++y) std::memset(pc::VideoMemory() + y * pc::kMode13hStride, mark, 16);
                (void)pc::inp(pc::kVgaInputStatusPort);
            }
        } else if (StartsWith(step, "sleep:", &rest)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
        } else if (StartsWith(step, "await:", &rest)) {
            struct stat st;
            while (::stat(rest.c_str(), &st) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (StartsWith(step, "say:", &rest)) {
            std::printf("%s\n", rest.c_str());
        } else if (StartsWith(step, "warn:", &rest)) {
            std::fprintf(stderr, "%s\n", rest.c_str());
        } else if (step == "drop") {
            ::tcflush(STDIN_FILENO, TCIFLUSH);
        } else if (StartsWith(step, "pending:", &rest)) {
            int waiting = 0;
            for (int tries = 0; tries < 6000 && (::ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 ||
                                                 waiting < std::atoi(rest.c_str()));
                 ++tries)
                ::usleep(10000);
        } else if (StartsWith(step, "partial:", &rest)) {
            std::printf("%s", rest.c_str());
        } else if (step == "flush") {
            std::fflush(stdout);
        } else if (step == "flood") {
            for (;;) std::printf("%s\n", std::string(79, '=').c_str());
        } else if (step == "assert") {
            pc::AssertionFailed("buf1!=NULL", "COPYBENCH", 32);
        } else if (StartsWith(step, "rmdir:", &rest)) {
            if (::rmdir(rest.c_str()) != 0) std::perror(rest.c_str());
        } else if (StartsWith(step, "mkdir:", &rest)) {
            if (::mkdir(rest.c_str(), 0777) != 0) std::perror(rest.c_str());
        } else if (StartsWith(step, "touch:", &rest)) {
            std::FILE* sign = std::fopen(rest.c_str(), "w");
            if (sign == nullptr || std::fclose(sign) != 0) std::perror(rest.c_str());
        } else if (StartsWith(step, "rm:", &rest)) {
            if (::unlink(rest.c_str()) != 0) std::perror(rest.c_str());
        } else if (StartsWith(step, "exit:", &rest)) {
            std::exit(std::atoi(rest.c_str()));
        } else {
            std::fprintf(stderr, "platform_probe: unknown step %s\n", step.c_str());
            return 64;
        }
    }
    return 0;
}
