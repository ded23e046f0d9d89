// The signal table shared by the headless tests and the window tests: a
// probe run that passes frames with a key byte each, recording them, ended by
// a signal once its recording has some frames; then its exit status, its
// recording against the bytes it logged as delivered, the key script when
// the recording names the script's own file, and the screenshot.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/run/keyscript.h"
#include "tests/test_support.h"

namespace sigtest {

// The machine's grace time after a signal (platform/run/signals.h).
constexpr double kGrace = 3;

using test_support::Child;
using test_support::ReadFile;
using test_support::ScratchDir;
using test_support::WriteFile;

struct Case {
    const char* video;     // "headless" or "window"
    int signal;
    bool sameFile;         // MAZEWALK_RECORD names the MAZEWALK_KEYS file
};

inline std::string Name(const Case& c) {
    return std::string(c.video) + " " + strsignal(c.signal) + (c.sameFile ? ", recording over the script" : "");
}

// Frames 0..19999, each with an A pressed or released.
inline std::string Script() {
    std::string text = "# one byte a frame\n";
    for (int frame = 0; frame < 20000; ++frame)
        text += std::to_string(frame) + (frame % 2 == 0 ? " 1E\n" : " 9E\n");
    return text;
}

// The temporary files beside `target` (TARGET.XXXXXX.tmp).
inline std::vector<std::string> Temporaries(const std::string& target) {
    std::vector<std::string> found;
    const std::filesystem::path t(target);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(t.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        const std::string base = t.filename().string() + ".";
        if (name.rfind(base, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp")
            found.push_back(entry.path().string());
    }
    return found;
}

inline size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The byte lines of a script's text as "FRAME XX" pairs, one per byte.
inline std::vector<std::string> ByteEvents(const std::string& text) {
    std::vector<pc::KeyEvent> events;
    std::string error;
    EXPECT_TRUE(pc::ParseKeyScript(text, &events, &error)) << error;
    std::vector<std::string> out;
    char piece[32];
    for (const pc::KeyEvent& e : events) {
        std::snprintf(piece, sizeof piece, "%u %02X", static_cast<unsigned>(e.frame),
                      static_cast<unsigned>(e.byte));
        out.push_back(piece);
    }
    return out;
}

inline std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Runs one case and checks it; `probe` is the platform probe.
inline void Check(const std::string& probe, const Case& c) {
    SCOPED_TRACE(Name(c));
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);      // SIGQUIT's default action
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string keys = dir.File("run.keys");
    const std::string record = c.sameFile ? keys : dir.File("rec.keys");
    const std::string script = Script();
    WriteFile(keys, script);
    if (!c.sameFile) WriteFile(record, "0 ticks 1 # the recording before\n");
    const std::string before = ReadFile(record);
    const std::string shot = dir.File("shot.png");
    Child run({probe, "mode13", "dac", "pattern", "kbdlog", "slowframes:20000"},
              {{{"MAZEWALK_VIDEO", c.video}, {"MAZEWALK_KEYS", keys}, {"MAZEWALK_RECORD", record},
                {"MAZEWALK_SCREENSHOT", shot}},
               {}},
              dir.path());
    ASSERT_TRUE(run.started());

    // Under way: its recording streams to a temporary file.
    std::string temporary;
    const auto start = std::chrono::steady_clock::now();
    while (run.Running() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        const std::vector<std::string> found = Temporaries(record);
        if (found.size() == 1 && Lines(ReadFile(found[0])) >= 40) {
            temporary = found[0];
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(temporary, "") << "no recording under way: " << run.Err();
    EXPECT_EQ(ReadFile(record), before) << "the target changed during the run";
    const size_t flushedLines = Lines(ReadFile(temporary));
    ASSERT_EQ(::kill(run.pid(), c.signal), 0);
    const int status = run.Wait(30);

    if (c.signal == SIGKILL) {
        EXPECT_EQ(status, -1);
        EXPECT_EQ(ReadFile(record), before) << "the target is not untouched";
        // Every frame that ended is in the temporary file, in whole lines:
        // the script's own lines, with the ticks lines between them.
        const std::string partial = ReadFile(temporary);
        ASSERT_FALSE(partial.empty());
        EXPECT_EQ(partial.back(), '\n');
        const std::vector<std::string> got = ByteEvents(partial);
        const std::vector<std::string> all = ByteEvents(script);
        ASSERT_LE(got.size(), all.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin())) << "not the script's first frames";
        EXPECT_GE(Lines(partial), flushedLines);
        std::filesystem::remove(temporary);
        return;
    }
    if (c.signal == SIGQUIT) {
        EXPECT_EQ(status, -1) << "ended by SIGQUIT itself";
    } else {
        EXPECT_EQ(status, 128 + c.signal) << run.Err();
        EXPECT_EQ(run.Err(), "");
        // The screen as it stood.
        test_support::IndexedPng png;
        std::string why;
        ASSERT_TRUE(test_support::ReadIndexedPng(shot, &png, &why)) << why;
        EXPECT_EQ(png.width, 320);
        EXPECT_EQ(png.height, 200);
    }
    EXPECT_TRUE(Temporaries(record).empty()) << "a temporary file is left";
    if (c.sameFile) {
        EXPECT_TRUE(ReadFile(keys) == script) << "the key script was not kept";
        return;
    }
    // The recording holds exactly the bytes the program logged as delivered
    // (every frame passed, each with its byte), and its frames were flushed
    // as they passed.
    const std::string recording = ReadFile(record);
    const std::vector<std::string> recorded = ByteEvents(recording);
    EXPECT_GE(Lines(recording), flushedLines);
    if (c.signal != SIGQUIT) {
        EXPECT_EQ(recorded, OutputLines(run.Out()));
    }
    const std::vector<std::string> all = ByteEvents(script);
    ASSERT_LE(recorded.size(), all.size());
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), all.begin()));
    EXPECT_NE(recording.find(" ticks "), std::string::npos) << "no ticks recorded";
}

} // namespace sigtest
