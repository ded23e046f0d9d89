// What a user waits for before anything happens: a 1-frame headless run of
// mazewalk (started, files loaded, one frame drawn, the report printed)
// beside a floor run in the same loop: a trivial program reading the same
// files (bench/startup_floor.cpp).  (What copybench loads at its start is
// held to the same libraries by tests/modules_test.cpp.)  Each
// iteration starts the program and then the floor with posix_spawn from the
// data directory, standard output to /dev/null, and waits for each.
// Counters: run_ms, floor_ms, ratio = run_ms / floor_ms.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs argv to its end; the time it took.
Clock::duration Run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
        std::perror(args[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto took = Clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", args[0], status);
        std::exit(1);
    }
    return took;
}

void AgainstFloor(benchmark::State& state, const std::vector<std::string>& argv) {
    if (chdir(MAZEWALK_DATA_DIR) != 0) {
        state.SkipWithError("no data directory");
        return;
    }
    // No display, no key script: the headless run ends after its first
    // frame (Esc at frame 0), as an empty script makes it.
    const std::string keys =
        (std::filesystem::temp_directory_path() / ("bench_startup_" + std::to_string(getpid()) + ".keys")).string();
    std::FILE* f = std::fopen(keys.c_str(), "w");
    if (f == nullptr) std::abort();
    std::fclose(f);
    const std::vector<std::string> env = {"MAZEWALK_VIDEO=headless", "MAZEWALK_KEYS=" + keys, "PATH=/usr/bin:/bin"};
    Clock::duration runTime{}, floorTime{};
    for (auto _ : state) {
        const Clock::duration run = Run(argv, env);
        floorTime += Run({STARTUP_FLOOR}, env);
        runTime += run;
        state.SetIterationTime(std::chrono::duration<double>(run).count());
    }
    std::remove(keys.c_str());
    const double n = static_cast<double>(state.iterations());
    const double runMs = std::chrono::duration<double, std::milli>(runTime).count() / n;
    const double floorMs = std::chrono::duration<double, std::milli>(floorTime).count() / n;
    state.counters["run_ms"] = runMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = runMs / floorMs;
}

void BM_MazewalkOneFrameHeadless(benchmark::State& state) {
    AgainstFloor(state, {MAZEWALK_BIN_DIR "/mazewalk"});
}

} // namespace

BENCHMARK(BM_MazewalkOneFrameHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
