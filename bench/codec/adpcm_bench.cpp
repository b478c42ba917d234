// Decoding the menu track whole through the conversion service, a quarter
// second of blocks per call as the music stream converts it, beside a floor
// (one memcpy of the track's PCM size) and, where sox is installed, sox
// decoding the same file, in the same run. Target: at least twice sox's
// speed (sox takes about 85 ms), so 42.5 ms or less; the decode reports its
// median and 99th percentile beside it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "support/bytes.h"

#include "timings.h"

namespace qvr {
namespace {

const std::string kTrack = std::string(QVR_GAME_DIR) + "/data/music/menu/m1.wav";
constexpr double kTargetMs = 42.5;  // twice sox's speed

// The track's format record and data (the generator's layout: "fmt " first).
struct Track {
    std::vector<uint8_t> format, data, pcm;
    Track() {
        std::ifstream in(kTrack, std::ios::binary);
        std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        for (size_t at = 12; at + 8 <= file.size(); at += 8 + Get32(&file[at + 4])) {
            const auto body = file.begin() + at + 8, end = body + Get32(&file[at + 4]);
            if (!std::memcmp(&file[at], "fmt ", 4)) format.assign(body, end);
            if (!std::memcmp(&file[at], "data", 4)) data.assign(body, end);
        }
        pcm.assign(format.size() >= 16 ? 18 : 0, 0);
        if (pcm.empty()) return;
        const uint32_t channels = format[2], rate = Get32(&format[4]);
        pcm[0] = 1, pcm[2] = uint8_t(channels);
        std::memcpy(&pcm[4], &format[4], 4);
        const uint32_t bytes = rate * 2 * channels;
        for (int i = 0; i < 4; ++i) pcm[8 + i] = uint8_t(bytes >> 8 * i);
        pcm[12] = uint8_t(2 * channels), pcm[14] = 16;
    }
};

const Track& TheTrack() {
    static const Track track;
    return track;
}

void BM_DecodeMenuTrack(benchmark::State& state) {
    const Track& t = TheTrack();
    CodecDriver* d = nullptr;
    CodecStream* s = nullptr;
    if (t.data.empty() || CodecOpenDriver(1, &d) != kCodecOk) return state.SkipWithError("no m1.wav or driver");
    CodecDriverPtr driver(d);
    if (CodecOpenStream(d, t.format.data(), t.format.size(), t.pcm.data(), t.pcm.size(), 0, &s) != kCodecOk)
        return state.SkipWithError("m1.wav does not open");
    CodecStreamPtr stream(s);
    const uint32_t align = t.format[12] | t.format[13] << 8, quarter = Get32(&t.format[8]) / 4;
    const uint32_t srcBytes = quarter - quarter % align;
    uint32_t dstBytes = 0, total = 0;
    CodecStreamSize(s, srcBytes, &dstBytes, kCodecSizeSource);
    CodecStreamSize(s, uint32_t(t.data.size()), &total, kCodecSizeSource);
    std::vector<uint8_t> out(total);
    Measure(state, TimeUnit::Millis, kTargetMs, [] {}, [&] {
        uint32_t done = 0, written = 0;
        while (done < t.data.size()) {
            CodecHeader h;
            h.source = t.data.data() + done;
            h.sourceLength = std::min<uint32_t>(srcBytes, uint32_t(t.data.size()) - done);
            h.destination = out.data() + written;
            h.destinationLength = std::min(dstBytes, total - written);
            CodecPrepareHeader(s, &h);
            CodecConvert(s, &h, kCodecConvertBlockAlign | kCodecConvertEnd);
            CodecUnprepareHeader(s, &h);
            if (h.sourceUsed == 0) break;
            done += h.sourceUsed;
            written += h.destinationUsed;
        }
        benchmark::DoNotOptimize(out.data());
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * total);
}
BENCHMARK(BM_DecodeMenuTrack)->Unit(benchmark::kMillisecond);

// The floor: writing the PCM once, without decoding.
void BM_CopyMenuTrackPcmSize(benchmark::State& state) {
    const size_t bytes = TheTrack().data.size() / 2048 * 8144;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_CopyMenuTrackPcmSize)->Unit(benchmark::kMillisecond);

// sox decoding the same file to nothing (its start-up included).
void BM_SoxMenuTrack(benchmark::State& state) {
    if (std::system("command -v sox > /dev/null 2>&1") != 0) return state.SkipWithError("sox is not installed");
    const std::string command = "sox '" + kTrack + "' -t raw -e signed -b 16 /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("sox failed");
}
BENCHMARK(BM_SoxMenuTrack)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qvr
