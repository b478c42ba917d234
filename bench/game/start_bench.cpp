// "Campaign" to the first game frame: the whole game start on the default
// data set (resources, tile set, map, script, units file, animals), then one
// frame. Each run ends the game again, as the window's destruction would.
// It runs with the page cache warm, and cold: before each run every file of
// the data set is written back and dropped from the cache (fdatasync, then
// posix_fadvise POSIX_FADV_DONTNEED), as after a reboot. Beside it, as the
// floor, every file of the data set read once, warm and cold the same way.
// Each reports its median and 99th percentile in milliseconds and its target.
// Two parts of the start alone, each beside memcpy of the same bytes: every
// bitmap of the data set decoded, every sprite file checked.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/game.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/sprite.h"

#include "default_game.h"
#include "timings.h"

namespace qvr {

namespace {

constexpr double kTargetMs = 100;

std::vector<std::filesystem::path> DataFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QVR_GAME_DIR))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

// Drops the data set's pages from the page cache.
void DropFromCache(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
        int fd = open(file.c_str(), O_RDONLY);
        if (fd < 0) continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// Arg 1: from a cold page cache.
void BM_StartToFirstFrame(benchmark::State& state) {
    // The display stays open across runs; a game another benchmark left
    // running is ended.
    if (!UseHeadlessDisplay(false)) {
        state.SkipWithError("no headless display");
        return;
    }
    SetDataRoot(QVR_GAME_DIR);
    g_now = 100000;
    const bool cold = state.range(0) != 0;
    const std::vector<std::filesystem::path> files = DataFiles();
    Measure(state, TimeUnit::Millis, kTargetMs,
        [&] {
            EndDefaultGame();
            if (cold) DropFromCache(files);
        },
        [&] {
            g_game.ResetForStart();
            g_game.StartGame();
            if (!g_game.started) {
                state.SkipWithError("the game did not start on the default data");
                return false;
            }
            g_now += 30;
            g_game.Frame();
            return true;
        });
    EndDefaultGame();
}
BENCHMARK(BM_StartToFirstFrame)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: every file of the data set read whole, once.
void BM_ReadDataSet(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    const std::vector<std::filesystem::path> files = DataFiles();
    std::vector<char> buffer(1 << 20);
    Measure(state, TimeUnit::Millis, 0, [&] { if (cold) DropFromCache(files); },
        [&] {
            for (const auto& file : files) {
                int fd = open(file.c_str(), O_RDONLY);
                if (fd < 0) continue;
                while (read(fd, buffer.data(), buffer.size()) > 0) {
                }
                close(fd);
            }
            benchmark::ClobberMemory();
            return true;
        });
}
BENCHMARK(BM_ReadDataSet)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);


// Every file of the data set with this extension, read whole.
std::vector<std::vector<uint8_t>> DataFilesNamed(const char* extension) {
    std::vector<std::vector<uint8_t>> files;
    for (const auto& file : DataFiles()) {
        if (file.extension() != extension) continue;
        std::ifstream in(file, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Runs `body` on every file, paired with a copy of the same bytes.
template <class Body>
void PairedOverFiles(benchmark::State& state, const char* extension, const char* name, double targetRatio,
                     Body body) {
    const std::vector<std::vector<uint8_t>> files = DataFilesNamed(extension);
    if (files.empty()) {
        state.SkipWithError("no such files in the data set");
        return;
    }
    std::vector<uint8_t> copy;
    PairedTimes times;
    bool ok = true;
    for (auto _ : state) {
        times.Round([&] { for (const auto& f : files) ok = body(f) && ok; },
                    [&] {
                        for (const auto& f : files) {
                            copy.resize(f.size());
                            std::memcpy(copy.data(), f.data(), f.size());
                        }
                    });
        if (!ok) {
            state.SkipWithError("a file of the data set was refused");
            return;
        }
    }
    times.Report(state, name, "memcpy", 0, targetRatio);
}

// Each into a picture of its own, as the game loads them.
void BM_DecodeDataSetBitmaps(benchmark::State& state) {
    std::string error;
    PairedOverFiles(state, ".bmp", "decode", 0, [&](const std::vector<uint8_t>& f) {
        DecodedImage image;
        return DecodeBmp(f.data(), f.size(), &image, &error);
    });
}
BENCHMARK(BM_DecodeDataSetBitmaps)->Unit(benchmark::kMicrosecond);

void BM_ValidateDataSetSprites(benchmark::State& state) {
    PairedOverFiles(state, ".spr", "validate", 0, [](const std::vector<uint8_t>& f) {
        return ValidateGrp(f.data(), f.size()) == nullptr;
    });
}
BENCHMARK(BM_ValidateDataSetSprites)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace qvr
