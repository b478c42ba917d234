/*
 * Times copying a back buffer to a screen buffer in plain memory: one memcpy of every pixel as the
 * yardstick, then FlushDirtyTiles with the whole screen marked and with a tenth of the tiles
 * flagged. Each benchmark first builds a Buffers, which points the global screen pointers at its
 * own vectors. The flush runs then set the global tile flags, outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "shell/dirty.h"
#include "shell/random.h"
#include "shell/screen.h"

namespace qvr {

namespace {

constexpr size_t kScreenBytes = kScreenWidth * kScreenHeight * sizeof(uint16_t);

// The globals point into these vectors, so a Buffers must stay alive through every flush.
struct Buffers {
    std::vector<uint16_t> back = std::vector<uint16_t>(kScreenWidth * kScreenHeight, 0x1234);
    std::vector<uint16_t> screen = std::vector<uint16_t>(kScreenWidth * kScreenHeight, 0);

    Buffers() {
        g_backBufferBits = back.data();
        g_primaryBits = screen.data();
        // Pitches are in bytes, two per 16-bit pixel.
        g_backBufferPitch = g_primaryPitch = kScreenWidth * 2;
    }
};

void BM_MemcpyScreen(benchmark::State& state) {
    Buffers b;
    for (auto _ : state) {
        std::memcpy(b.screen.data(), b.back.data(), kScreenBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}
BENCHMARK(BM_MemcpyScreen);

void BM_FlushWholeScreen(benchmark::State& state) {
    Buffers b;
    Rect all = {0, 0, kScreenWidth, kScreenHeight};
    // The flags are global, so marks from an earlier benchmark would otherwise count here.
    ClearDirtyTiles();
    MarkDirtyRect(&all);
    for (auto _ : state) {
        FlushDirtyTiles();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}
BENCHMARK(BM_FlushWholeScreen);

// One tile in ten flagged, scattered as sprites leave them.
void BM_FlushTenPercent(benchmark::State& state) {
    Buffers b;
    ClearDirtyTiles();
    uint32_t seed = 1;
    int flagged = 0;
    while (flagged < kTileColumns * kTileRows / 10) {
        int row = NextRandom(seed) % kTileRows, col = NextRandom(seed) % kTileColumns;
        // A tile drawn twice counts once, so the loop ends with exactly a tenth flagged, rounded
        // down.
        if (!g_dirtyTiles[row][col]) ++flagged;
        g_dirtyTiles[row][col] = 1;
    }
    for (auto _ : state) {
        FlushDirtyTiles();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FlushTenPercent);

}  // namespace

}  // namespace qvr
