// Mixing 10 ms of the device's output (220 frames of 22,050 Hz stereo) with
// 0, 8 or 32 playing buffers: the music (44,100 Hz stereo) and panned
// effects (22,050 Hz mono). "real_time_fraction" is the share of the 10 ms
// the mixing takes; the target is 0.01 at 32 buffers. The floor copies the
// same bytes the mix reads and writes with memcpy, in the same run. Each
// reports the median and 99th percentile of one mix (the target at 32
// buffers: 100 us, the same 1 %).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/audio.h"

#include "timings.h"

namespace qvr {
namespace {

constexpr uint32_t kFrames = 220;
constexpr double kSeconds = 0.010;
constexpr uint32_t kEffectBytes = 22050 * 2;    // one second of a mono effect
constexpr uint32_t kMusicBytes = 44100 * 4;     // one second of the music

SoundBuffer* MakeBuffer(DirectSound* device, const WAVEFORMATEX& f, uint32_t bytes) {
    DSBUFFERDESC desc{DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, bytes, &f};
    SoundBuffer* b = nullptr;
    device->CreateSoundBuffer(&desc, &b);
    void *p1, *p2;
    uint32_t n1, n2;
    b->Lock(0, bytes, &p1, &n1, &p2, &n2);
    for (uint32_t i = 0; i < n1; i++) static_cast<uint8_t*>(p1)[i] = uint8_t(i * 37);
    b->Unlock(p1, n1, p2, n2);
    return b;
}

// The bytes one 10 ms mix of `count` buffers reads and writes.
size_t BytesTouched(int count) {
    if (count == 0) return kFrames * 4;
    return kFrames * 4 + size_t(kFrames) * 2 * 4 + size_t(count - 1) * kFrames * 2;
}

void ReportRealTimeShare(benchmark::State& state) {
    state.counters["real_time_fraction"] = benchmark::Counter(
        double(state.iterations()) * kSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["target_at_32"] = 0.01;
}

void Mix10ms(benchmark::State& state) {
    int count = int(state.range(0));
    DirectSound* device = CreateRecordingSoundDevice();
    WAVEFORMATEX music{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    WAVEFORMATEX effect{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    for (int i = 0; i < count; i++) {
        SoundBuffer* b = i == 0 ? MakeBuffer(device, music, kMusicBytes)
                                : MakeBuffer(device, effect, kEffectBytes);
        b->SetVolume(-100 * i);
        b->SetPan(i % 2 ? 300 * i : -300 * i);
        b->Play(DSBPLAY_LOOPING);
    }
    std::vector<int16_t> out(kFrames * 2);
    Measure(state, TimeUnit::Micros, count == 32 ? kSeconds * 1e6 * 0.01 : 0, [] {}, [&] {
        MixSoundDevice(device, out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    });
    ReportRealTimeShare(state);
    device->Release();
}
BENCHMARK(Mix10ms)->Arg(0)->Arg(8)->Arg(32)->UseRealTime();

void CopySameBytes(benchmark::State& state) {
    size_t bytes = BytesTouched(int(state.range(0)));
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    Measure(state, TimeUnit::Micros, 0, [] {}, [&] {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    });
    ReportRealTimeShare(state);
}
BENCHMARK(CopySameBytes)->Arg(0)->Arg(8)->Arg(32)->UseRealTime();

}  // namespace
}  // namespace qvr
