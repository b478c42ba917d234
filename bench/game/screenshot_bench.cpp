// A screenshot (SysRq) against the floor of writing a file of the same
// size: the conversion of the screen, the new file and its removal, in
// each pixel format. One call per repetition, so the 99th percentile is
// that of single calls; the target is 10 ms a call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "game/screenshot.h"
#include "shell/screen.h"
#include "support/own_screen.h"

#include "timings.h"

namespace qvr {

namespace {

constexpr size_t kFileSize = 18 + size_t(kScreenWidth) * kScreenHeight * 2;
constexpr int kRepetitions = 200;

// Runs inside a folder of its own, on a screen of its own with a varied
// picture.
class ScreenAndFolder {
public:
    explicit ScreenAndFolder(bool is555) : own_(kScreenWidth) {
        std::vector<uint16_t>& pixels = own_.Pixels();
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(i * 2654435761u >> 7);
        g_is555 = is555;
    }

private:
    OwnScreen own_;
};

void BM_SaveScreenshot(benchmark::State& state) {
    ScreenAndFolder screen(state.range(0) != 0);
    for (auto _ : state) {
        if (!SaveScreenshot()) {
            state.SkipWithError("the screenshot failed");
            return;
        }
        std::remove("screen00.tga");
    }
    state.SetLabel(state.range(0) ? "RGB555, target <= 10 ms" : "RGB565, target <= 10 ms");
}
BENCHMARK(BM_SaveScreenshot)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly(true);

// The floor: the same number of bytes through one fwrite to a new file,
// closed and removed.
void BM_WriteFileFloor(benchmark::State& state) {
    ScreenAndFolder screen(false);
    std::vector<uint8_t> bytes(kFileSize, 0x5A);
    for (auto _ : state) {
        FILE* file = std::fopen("floor.tga", "wbx");
        bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        ok = file && std::fclose(file) == 0 && ok;
        std::remove("floor.tga");
        if (!ok) {
            state.SkipWithError("the floor file failed");
            return;
        }
    }
    state.SetLabel("floor: 960,018 bytes written");
}
BENCHMARK(BM_WriteFileFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly(true);

}  // namespace

}  // namespace qvr
