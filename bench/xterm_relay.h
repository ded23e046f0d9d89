// Frames a second that xterm shows, for bench_terminal_pixels.cpp: xterm
// (as a VT340 with 256 registers) on a virtual X server of the benchmark's
// own runs this program as a relay (--relay OUT -- COMMAND...), which runs
// COMMAND on a pseudo-terminal of its own (the size and pixels of xterm's)
// and copies its output to xterm with blocking writes, so that the command
// goes at xterm's pace; each frame is counted once xterm has taken it, and
// OUT gets the count and the time from the first to the last.  The floor
// (--floor-in-xterm) writes the walk's screens as whole sixel pictures.
#pragma once

#include <signal.h>

namespace {

// In xterm: COMMAND relayed, its frames counted.
int Relay(const char* out, char** command) {
    winsize ws{};
    ::ioctl(0, TIOCGWINSZ, &ws);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return 1;
    const std::string slave = ::ptsname(master);
    ::ioctl(master, TIOCSWINSZ, &ws);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int fd = ::open(slave.c_str(), O_RDWR);
        if (fd < 0) ::_exit(120);
        ::ioctl(fd, TIOCSCTTY, 0);
        for (int i = 0; i < 3; ++i) ::dup2(fd, i);
        ::execvp(command[0], command);
        ::_exit(127);
    }
    termios raw{};
    ::tcgetattr(0, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(0, TCSANOW, &raw);
    std::string tail;   // the last bytes, for a marker split between reads
    int frames = 0;
    Clock::time_point first{}, last{};
    char buffer[65536];
    for (;;) {
        pollfd p[2] = {{master, POLLIN, 0}, {0, POLLIN, 0}};
        if (::poll(p, 2, 1000) < 0) break;
        if ((p[1].revents & POLLIN) != 0) {
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n > 0 && ::write(master, buffer, static_cast<size_t>(n)) < 0) break;
        }
        if ((p[0].revents & (POLLIN | POLLHUP)) == 0) continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;   // the command has gone
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(1, buffer + done, static_cast<size_t>(n - done));
            if (w <= 0) return 1;
            done += w;
        }
        const std::string seen = tail + std::string(buffer, static_cast<size_t>(n));
        // Markers wholly in the tail were counted with the read before.
        int fresh = 0;
        for (size_t at = 0; (at = seen.find("\x1b[?25l", at)) != std::string::npos; at += 6)
            if (at + 6 > tail.size() && !(at >= 8 && seen.compare(at - 8, 8, "\x1b[?1049h") == 0)) ++fresh;
        if (fresh > 0) {
            last = Clock::now();
            if (frames == 0) first = last;
            frames += fresh;
        }
        tail = seen.substr(seen.size() > 16 ? seen.size() - 16 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::FILE* f = std::fopen(out, "w");
    if (f == nullptr) return 1;
    std::fprintf(f, "frames %d seconds %.6f\n", frames, std::chrono::duration<double>(last - first).count());
    std::fclose(f);
    return 0;
}

// In xterm: the floor, the walk's screens as whole sixel pictures at 35 a
// second, with blocking writes.
int FloorInXterm() {
    winsize ws{};
    ::ioctl(1, TIOCGWINSZ, &ws);
    const int cw = ws.ws_xpixel > 0 ? ws.ws_xpixel / ws.ws_col : 6, ch = ws.ws_ypixel > 0 ? ws.ws_ypixel / ws.ws_row : 13;
    const Place p = SixelPlace(ws.ws_col, ws.ws_row, cw, ch);
    const Walk& walk = TheWalk(kWalkFrames);
    std::string all = "\x1b[?1049h\x1b[?25l\x1b[2J";
    if (::write(1, all.data(), all.size()) < 0) return 1;
    const auto start = Clock::now();
    for (int k = 0; k < kWalkFrames; ++k) {
        const std::string frame =
            "\x1b[?25l" + pixels_floor::Sixel(walk.screens[static_cast<size_t>(k)].data(), walk.palette, p.width, p.height, p.col, p.row);
        for (size_t done = 0; done < frame.size();) {
            const ssize_t n = ::write(1, frame.data() + done, frame.size() - done);
            if (n <= 0) return 1;
            done += static_cast<size_t>(n);
        }
        std::this_thread::sleep_until(start + std::chrono::microseconds((k + 1) * 1'000'000 / 35));
    }
    return ::write(1, "\x1b[?1049l", 8) < 0 ? 1 : 0;
}

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A virtual X server of the benchmark's own; its display number, or -1.
struct Server {
    pid_t pid = -1;
    int display = -1;
    Server() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(fds[1]).c_str(), "-screen", "0", "1400x1000x24",
                     "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char number[16] = {};
        const ssize_t n = ::read(fds[0], number, sizeof number - 1);
        ::close(fds[0]);
        if (n > 0) display = std::atoi(number);
    }
    ~Server() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// One run in xterm of `command` (words of the shell): frames a second.
double XtermFps(const Server& x, const std::string& dir, int cols, int rows, const std::string& command) {
    const std::string out = dir + "/relay.txt";
    std::remove(out.c_str());
    const std::string line = "cd " + Quote(dir) + " && env HOME=" + Quote(dir) + " XDG_CONFIG_HOME=" + Quote(dir) +
                             " XDG_CACHE_HOME=" + Quote(dir) + " DISPLAY=:" + std::to_string(x.display) +
                             " xterm -ti vt340 -xrm 'XTerm*decGraphicsID: vt340' -xrm 'XTerm*numColorRegisters: 256'"
                             " -geometry " + std::to_string(cols) + "x" + std::to_string(rows) + "+0+0 -e " +
                             Quote(self) + " --relay " + Quote(out) + " -- " + command + " >/dev/null 2>&1";
    if (std::system(("timeout 120 sh -c " + Quote(line)).c_str()) != 0) return 0;
    std::ifstream in(out);
    std::string word;
    int frames = 0;
    double seconds = 0;
    in >> word >> frames >> word >> seconds;
    return frames > 1 && seconds > 0 ? (frames - 1) / seconds : 0;
}

void Xterm(benchmark::State& state, int cols, int rows) {
    if (std::system("command -v xterm >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0) {
        state.SkipWithError("xterm or Xvfb is not installed");
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/bench-xterm-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string dir = made;
    {
        std::ofstream keys(dir + "/walk.keys");
        keys << "0 48\n40 C8 4B\n" << kWalkFrames << " CB 01 81\n";
    }
    std::vector<double> fps, ffps, ratio;
    {
        const Server x;
        if (x.display < 0) {
            state.SkipWithError("Xvfb did not start");
            return;
        }
        const std::string ours = "env MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=sixel MAZEWALK_KEYS=walk.keys " +
                                 Quote(MAZEWALK_BIN_DIR "/mazewalk") + " " + Quote(MAZEWALK_DATA_DIR);
        const std::string floor = Quote(self) + " --floor-in-xterm";
        for (auto _ : state) {
            for (int r = 0; r < kRuns; ++r) {
                const double a = XtermFps(x, dir, cols, rows, ours);
                const double b = XtermFps(x, dir, cols, rows, floor);
                if (a <= 0 || b <= 0) continue;
                fps.push_back(a), ffps.push_back(b), ratio.push_back(a / b);
            }
        }
    }
    if (std::system(("rm -rf " + Quote(dir)).c_str()) != 0) state.SetLabel("scratch folder left: " + dir);
    if (fps.empty()) {
        state.SkipWithError("no run completed");
        return;
    }
    Report(state, "fps", fps);
    Report(state, "floor_fps", ffps);
    Report(state, "vs_floor", ratio);
    state.SetLabel("xterm " + std::to_string(cols) + "x" + std::to_string(rows) + ", sixel, " + std::to_string(fps.size()) + " runs");
}

void BM_Xterm100x30(benchmark::State& s) { Xterm(s, 100, 30); }
void BM_Xterm200x64(benchmark::State& s) { Xterm(s, 200, 64); }
BENCHMARK(BM_Xterm100x30)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Xterm200x64)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
