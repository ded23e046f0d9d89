// mazewalk on a terminal that reports no releases (a pseudo-terminal of the
// test's own, typed into as a terminal sends keys): what its passes saw,
// read from the run's recording (each frame's keyboard bytes) through a
// handler that keeps the last byte as mazewalk's does.  One tap of minus is
// one pass (one step of the scale); Up held, with the terminal's repeats
// every 33 ms, is held across the frames and released once the repeats
// stop.  Each run waits for the release to reach the recording before it
// ends; how soon it comes, pass by pass, is the keys' own test
// (terminal_keys_test.cpp), on a clock of its own: here the machine's speed
// and the test's typing would decide it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/terminal_pty.h"
#include "tests/test_support.h"

namespace {

using namespace test_support;

const std::string kMazewalk = MAZEWALK_BIN_DIR "/mazewalk";

// The key each pass saw, pass by pass, from a recording: frame N's bytes
// decide pass N + 1.
// *lastUp: the last frame whose bytes held Up's make code.
std::vector<uint8_t> PassesOf(const std::string& recording, int* lastUp) {
    std::map<long, std::vector<uint8_t>> bytes;
    std::istringstream in(recording);
    std::string line;
    long last = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        long frame = 0;
        words >> frame;
        last = std::max(last, frame);
        std::string word;
        while (words >> word) {
            if (word == "ticks") break;
            bytes[frame].push_back(static_cast<uint8_t>(std::strtol(word.c_str(), nullptr, 16)));
        }
    }
    std::vector<uint8_t> seen;
    uint8_t current = 0;
    for (long f = 0; f <= last; ++f) {
        for (uint8_t b : bytes[f]) {
            if (b == 0x48) *lastUp = static_cast<int>(f);
            current = b;
            if (b == 0xC8 || b == 0xD0 || b == 0xCB || b == 0xCD || b == 0xCA || b == 0xCE) current = 0;
        }
        seen.push_back(current);
    }
    return seen;
}

class KeysOnATerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FileExists(kMazewalk)) GTEST_SKIP() << kMazewalk << " is not built";
        ASSERT_TRUE(dir.ok());
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(MAZEWALK_DATA_DIR, error))
            std::filesystem::create_symlink(entry.path(), dir.File(entry.path().filename()), error);
    }

    // What the run has recorded so far (its recording streams to a
    // temporary file beside the target until the end).
    std::string RecordedSoFar() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path(), error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("run.keys.", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp")
                return ReadFile(entry.path().string());
        }
        return "";
    }

    // True once the recording holds `release` after the last `press`.
    bool Released(const std::string& press, const std::string& release) {
        for (int i = 0; i < 2000; ++i) {
            const std::string so = RecordedSoFar();
            const size_t pressed = so.rfind(press), released = so.rfind(release);
            if (pressed != std::string::npos && released != std::string::npos && released > pressed) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Runs mazewalk on the terminal; `type` types into it once the picture
    // is up; once the recording shows `release` (the key typed let go), Esc
    // ends the run.  The passes from its recording.
    std::vector<uint8_t> Run(const std::function<void(pty_run::PtyChild&)>& type, const std::string& press,
                             const std::string& release) {
        const std::string where = dir.path(), record = dir.File("run.keys");
        pty_run::PtyChild child(160, 50, [&] {
            if (::chdir(where.c_str()) != 0) ::_exit(121);
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("COLORTERM", "truecolor", 1);
            ::setenv("MAZEWALK_VIDEO", "terminal", 1);
            ::setenv("MAZEWALK_TERMINAL", "symbols", 1);
            ::setenv("MAZEWALK_RECORD", record.c_str(), 1);
            ::execl(kMazewalk.c_str(), kMazewalk.c_str(), static_cast<char*>(nullptr));
            ::_exit(122);
        });
        EXPECT_TRUE(child.started());
        // The picture up: its first frame erased the screen.
        while (child.output.find("\x1b[2J") == std::string::npos && child.Seconds() < 20) child.Read(65536, 20);
        std::thread reader([&] { while (!done) child.Read(65536, 5); });
        type(child);
        EXPECT_TRUE(Released(press, release)) << "the key typed was never let go";
        child.Type("\x1b");
        done = true;
        reader.join();
        EXPECT_EQ(child.Finish(60), 0);
        return PassesOf(ReadFile(record), &lastUp);
    }

    ScratchDir dir;
    std::atomic<bool> done{false};
    int lastUp = -1;
};

TEST_F(KeysOnATerminal, OneTapOfMinusIsOnePass) {
    const std::vector<uint8_t> seen = Run([](pty_run::PtyChild& c) { c.Type("-"); }, " 4A", " CA");
    int passes = 0;
    for (uint8_t k : seen) passes += k == 0x4A;
    EXPECT_EQ(passes, 1);
}

TEST_F(KeysOnATerminal, HeldUpWalksOnEveryFrameAndStopsSoonAfterTheRepeats) {
    const auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const std::vector<uint8_t> seen = Run([&](pty_run::PtyChild& c) {
        c.Type("\x1b[A");      // the press, the terminal's repeat delay, its repeats
        sleep(500);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; i <= 45; ++i) {
            c.Type("\x1b[A");
            std::this_thread::sleep_until(start + std::chrono::milliseconds(33 * i));
        }
    }, "E0 48", "E0 C8");
    // The passes that saw Up: the press's one, then a run from the repeats.
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t f = 0; f < seen.size(); ++f) {
        if (seen[f] != 0x48) continue;
        if (runs.empty() || runs.back().second + 1 != f) runs.emplace_back(f, f);
        else runs.back().second = f;
    }
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, runs[0].second) << "the press alone is one pass";
    // The repeats held it across frames: some run of passes longer than a
    // tap's one.
    size_t longest = 0;
    for (size_t r = 1; r < runs.size(); ++r) longest = std::max(longest, runs[r].second - runs[r].first + 1);
    EXPECT_GE(longest, 2u) << "each repeat was a tap of its own";
    // Let go after the last repeat: no pass after the last one that saw Up
    // is walking, to the end of the run.
    ASSERT_GE(lastUp, 0);
    EXPECT_LT(runs.back().second + 1, seen.size()) << "still walking when the run ended";
}

} // namespace
