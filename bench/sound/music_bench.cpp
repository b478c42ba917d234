// One refill of the music buffer as a segment event does it: the next
// quarter second of the menu track (10,240 source bytes) converted and
// written over the segment just heard (40,720 bytes), at segments spread
// over the whole track. Beside it the floor, a memcpy of the same bytes
// into the same buffer, in the same run. Each reports its median and 99th
// percentile; the target for a refill is under 100 us.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/files.h"
#include "sound/music_stream.h"
#include "support/music.h"
#include "support/sound.h"

#include "timings.h"

namespace qvr {
namespace {

constexpr double kTargetMicroseconds = 100;
constexpr uint32_t kSegmentBytes = 40720;
constexpr uint32_t kBufferBytes = 20 * kSegmentBytes;
constexpr uint32_t kTrackSegments = 197;

// The k-th segment refilled: a stride that visits every segment of the
// track in turn, out of order.
uint32_t SegmentAt(uint64_t k) { return uint32_t(k * 61 % kTrackSegments); }

// Times `body` on the segments in turn, with the median, the 99th
// percentile and the target (when above 0).
template <class Body>
void MeasureRefills(benchmark::State& state, double target, Body body) {
    uint64_t k = 0;
    uint32_t segment = 0;
    Measure(state, TimeUnit::Micros, target, [&] { segment = SegmentAt(k++); }, [&] { body(segment); });
    state.SetBytesProcessed(int64_t(state.iterations()) * kSegmentBytes);
}

void BM_MusicSegmentRefill(benchmark::State& state) {
    SetDataRoot(QVR_GAME_DIR);
    test::RecordedSoundSystem sound;
    sound.system->adpcmDriverId = test::FindMsAdpcmDriver();
    sound.system->stream = new MusicStream;
    MusicStream& stream = *sound.system->stream;
    if (stream.Open(kMenuTrack, 0) != 0 || stream.Play(0) != 0 || stream.segmentBytes != kSegmentBytes) {
        state.SkipWithError("m1.wav does not play");
    } else {
        stream.fadeStart = UINT32_MAX;   // refills only, never a fade
        MeasureRefills(state, kTargetMicroseconds, [&](uint32_t segment) {
            stream.consumedBytes = segment * stream.srcBlockBytes;
            stream.writePos = segment % kMusicSegments * kSegmentBytes;
            stream.playedBytes = 0;
            stream.silence = 0;
            stream.phase = 0;
            stream.OnNotify();
        });
    }
    delete sound.system->stream;
    sound.system->stream = nullptr;
}
BENCHMARK(BM_MusicSegmentRefill)->Unit(benchmark::kMicrosecond);

// The floor: the segment's PCM copied into the buffer, nothing decoded.
void BM_MusicSegmentCopyFloor(benchmark::State& state) {
    std::vector<uint8_t> pcm(size_t(kTrackSegments) * kSegmentBytes, 1), buffer(kBufferBytes);
    MeasureRefills(state, 0, [&](uint32_t segment) {
        std::memcpy(&buffer[segment % kMusicSegments * kSegmentBytes], &pcm[size_t(segment) * kSegmentBytes],
                    kSegmentBytes);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_MusicSegmentCopyFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
