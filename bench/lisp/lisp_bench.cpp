// The interpreter's speed: recursive calls, allocation and collection,
// loading a large definition script, and the start-up of the qvr-lisp
// runner on an empty file beside the interpreter's own start in process and
// the start of a program that does nothing (/bin/true) as the floor.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lisp/lisp.h"
#include "platform/files.h"
#include "script/definitions.h"
#include "script/tables.h"

#include "timings.h"

namespace qvr {
namespace {

void Quiet(const char*, size_t) {}
void NoBox(const char*, const char*) {}

// An interpreter for the length of one benchmark.
struct Session {
    explicit Session(bool game) {
        g_lispHost = LispHost{};
        if (game) InstallGameScriptHooks();
        g_lispHost.writeOutput = Quiet;
        g_lispHost.showBox = NoBox;
        LispInit(5120000, 5120000);
    }
    ~Session() {
        LispShutdown();
        g_lispHost = LispHost{};
    }
};

void BM_Fib25(benchmark::State& state) {
    Session session(false);
    EvalScriptText("(perm-space) (defun fib (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2))))) (tmp-space)");
    for (auto _ : state) EvalScriptText("(fib 25)");
}
BENCHMARK(BM_Fib25)->Unit(benchmark::kMillisecond);

void BM_MillionShortLists(benchmark::State& state) {
    Session session(false);
    for (auto _ : state)
        EvalScriptText("(do ((i 0 (setf i (+ i 1)))) ((>= i 1000000) nil) (list i i i))");
}
BENCHMARK(BM_MillionShortLists)->Unit(benchmark::kMillisecond);

// A definition script of the game's shape: sound sets, icons, menus and
// many unit and building types with animations, read in perm space.
std::string LargeDefinitionScript() {
    std::string s = "(perm-space)\n";
    for (int i = 0; i < 40; ++i) s += "(load-sound snd" + std::to_string(i) + " \"data/sound/s.wav\" 1 3 14 40)\n";
    for (int i = 0; i < 60; ++i)
        s += "(define_sound set" + std::to_string(i) + " (selection snd1 snd2) (go snd3) (die snd4 snd5))\n";
    for (int i = 0; i < 70; ++i) {
        s += "(define_menu menu" + std::to_string(i) + " ";
        for (int b = 0; b < 9; ++b) s += "(button (command 1000) (state 0) (upgrade " + std::to_string(1 + b) + ")) ";
        s += ")\n";
    }
    for (int id = 1; id < 400; ++id) {
        s += "(define_unit (id " + std::to_string(id) + ") (name \"unit\") (ai_type 8) (options 3) (directions 5)"
             " (sounds set1) (menu menu2) (speed 20) (armor 50) (damage 4) (info1 380) (info2 381)";
        for (int a = 0; a < 6; ++a)
            for (int r = 0; r < 5; ++r)
                s += " (animation " + std::to_string(a) + " " + std::to_string(r) + " (seq " +
                     std::to_string(1 + r * 8) + " " + std::to_string(8 + r * 8) + "))";
        s += ")\n";
    }
    for (int id = 400; id < 500; ++id)
        s += "(define_building (id " + std::to_string(id) + ") (name \"house\") (size_x 3) (size_y 3)"
             " (terrain 0 0 0 0 0 0 1 1 1) (price1 100) (armor 200) (menu menu3))\n";
    return s;
}

void BM_LoadLargeDefinitionScript(benchmark::State& state) {
    std::string path = "/tmp/qvr-bench-main.def";
    std::string text = LargeDefinitionScript();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    for (auto _ : state) {
        Session session(true);
        LoadScriptFile(path.c_str());
        ResolveDeferredScriptValues();
        state.PauseTiming();
        ClearGameTables();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadLargeDefinitionScript)->Unit(benchmark::kMillisecond);

// Runs a program to its end; true when it exits with 0.
bool RunProgram(std::vector<const char*> argv) {
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A program run as a measured body: one that failed ends the benchmark with
// an error rather than timing nothing.
bool Ran(benchmark::State& state, bool ran) {
    if (!ran) state.SkipWithError("the program did not run");
    return ran;
}

// The runner from exec to exit on an empty script: everything it does
// before the first form and after the last, each start beside one of
// /bin/true (the floor) so the ratio sees the same machine. Target: 2 ms.
void BM_LispRunnerStart(benchmark::State& state) {
    const char* empty = "/tmp/qvr-bench-empty.l";
    std::fclose(std::fopen(empty, "wb"));
    PairedTimes times;
    bool ran = true;
    for (auto _ : state) {
        times.Round([&] { ran = RunProgram({QVR_LISP_RUNNER, empty}) && ran; },
                    [&] { ran = RunProgram({"/bin/true"}) && ran; });
        if (!Ran(state, ran)) return;
    }
    times.Report(state, "runner", "true", 2000, 0);
}
BENCHMARK(BM_LispRunnerStart)->Unit(benchmark::kMillisecond);

// The interpreter's own start and end, in process, with the game's script
// functions: the part of the runner's start that is the interpreter's.
void BM_LispInitAndShutdown(benchmark::State& state) {
    Measure(state, TimeUnit::Millis, 0, [] {}, [] { Session session(true); });
}
BENCHMARK(BM_LispInitAndShutdown)->Unit(benchmark::kMillisecond);

// The floor: a program that does nothing, from exec to exit.
void BM_ProgramStartFloor(benchmark::State& state) {
    Measure(state, TimeUnit::Millis, 0, [] {}, [&] { return Ran(state, RunProgram({"/bin/true"})); });
}
BENCHMARK(BM_ProgramStartFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qvr
