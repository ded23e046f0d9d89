// mazewalk on a terminal that says it is 65535x65535 cells (a pty of the
// test's own, the largest size a terminal can report): the picture takes
// no more cells than add detail, the rest of the terminal is left blank,
// the run keeps within a modest address space, takes its keys and ends on
// Esc with its report, as on any terminal.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/display/terminal/terminal_cells.h"
#include "tests/terminal_pty.h"
#include "tests/test_support.h"

namespace {

using namespace test_support;

constexpr int kHuge = 65535;
// The run's address space: program, modules, threads' stacks and the
// bounded picture fit in it many times over; cells for the whole claimed
// terminal (some 4 billion) would not.  A sanitizer's build reserves far
// more than that for its shadow memory before main, so there the run's
// peak of resident memory is held to the same bound instead.
constexpr rlim_t kAddressSpace = rlim_t{1} << 30;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Cup {
    long row, col;
};

// Every cursor position the display set (CSI row ; col H).
std::vector<Cup> CursorMoves(const std::string& out) {
    std::vector<Cup> moves;
    for (size_t at = 0; (at = out.find("\x1b[", at)) != std::string::npos; at += 2) {
        size_t end = at + 2;
        while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) != 0 || out[end] == ';')) ++end;
        if (end >= out.size() || out[end] != 'H') continue;
        const std::string body = out.substr(at + 2, end - at - 2);
        const size_t semi = body.find(';');
        if (semi == std::string::npos) continue;
        moves.push_back({std::atol(body.c_str()), std::atol(body.c_str() + semi + 1)});
    }
    return moves;
}

TEST(HugeTerminal, TheClaimOf65535x65535CellsDrawsABoundedPictureAndEndsOnEsc) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // Up for twenty frames, then Esc.
    WriteFile(dir.File("walk.keys"), "0 48\n20 C8 01 81\n");
    const std::string program = MAZEWALK_BIN_DIR "/mazewalk";
    if (!FileExists(program)) GTEST_SKIP() << program << " is not built";
    pty_run::PtyChild child(kHuge, kHuge, [&] {
        const rlimit limit{kAddressSpace, kAddressSpace};
        if (!kSanitized && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(121);
        const std::string home = dir.path();
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
        ::setenv("XDG_PICTURES_DIR", home.c_str(), 1);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("COLORTERM", "truecolor", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        const std::string keys = dir.File("walk.keys");
        ::execl(program.c_str(), program.c_str(), "--video=terminal", "--terminal=symbols",
                ("--keys=" + keys).c_str(), MAZEWALK_DATA_DIR, static_cast<char*>(nullptr));
        ::_exit(127);
    });
    ASSERT_TRUE(child.started());
    const int status = child.Finish(120);
    ASSERT_EQ(status, 0) << "the run did not end well; it wrote " << child.output.size()
                         << " bytes, the first of them: " << ::testing::PrintToString(child.output.substr(0, 400));
    const std::string& out = child.output;
    // The test's only child so far: its peak resident memory.
    rusage used{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &used), 0);
    EXPECT_LT(static_cast<rlim_t>(used.ru_maxrss) * 1024, kAddressSpace) << "bytes resident at most";

    // The report after the terminal was given back.
    const size_t left = out.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(out.find("Frames: 20", left), std::string::npos) << out.substr(left);

    // Every cell written inside the picture's place, which is bounded.
    const pc::CellPlace place = pc::PlaceInCells(kHuge, kHuge, 0, 0);
    EXPECT_LE(place.cols, pc::kMaxPictureCols);
    EXPECT_LE(place.rows, pc::kMaxPictureRows);
    const std::vector<Cup> moves = CursorMoves(out.substr(0, left));
    ASSERT_FALSE(moves.empty());
    for (const Cup& m : moves) {
        ASSERT_GE(m.row, place.y + 1);
        ASSERT_LE(m.row, place.y + place.rows);
        ASSERT_GE(m.col, place.x + 1);
        ASSERT_LE(m.col, place.x + place.cols);
    }
    // The whole picture at most once a frame: a first frame of every cell,
    // then the walk's changes, 21 frames in all.
    EXPECT_LT(out.size(), size_t{21} * static_cast<size_t>(place.cols * place.rows) * 48);
}

} // namespace
