// Arbitrary bytes to the conversion service: the first bytes say how long
// the format record is, the record follows, the rest is the data. Whatever
// opens is converted whole, block-aligned and then with the end flag, and
// must give exactly the PCM size it reported; each block is copied into a
// buffer of its own size, so a read past it is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/codec.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::vector<uint8_t> PcmFor(const qvr::AdpcmFormat& f) {
    std::vector<uint8_t> pcm(qvr::kWaveFormatBytes);
    const uint32_t block = 2 * f.channels, rate = f.samplesPerSecond, bytes = block * rate;
    const uint32_t fields[] = {qvr::WAVE_FORMAT_PCM, uint32_t(f.channels)};
    for (int i = 0; i < 2; ++i) pcm[2 * i] = uint8_t(fields[i]), pcm[2 * i + 1] = uint8_t(fields[i] >> 8);
    for (int i = 0; i < 4; ++i) pcm[4 + i] = uint8_t(rate >> 8 * i), pcm[8 + i] = uint8_t(bytes >> 8 * i);
    pcm[12] = uint8_t(block);
    pcm[14] = 16;
    return pcm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t recordBytes = std::min<size_t>(size - 2, data[0] | data[1] << 8);
    std::vector<uint8_t> record(data + 2, data + 2 + recordBytes);
    const uint8_t* body = data + 2 + recordBytes;
    const uint32_t bodyBytes = uint32_t(size - 2 - recordBytes);

    qvr::AdpcmFormat format;
    const bool parsed = qvr::ParseAdpcmFormat(record.data(), record.size(), &format, nullptr);
    qvr::CodecDriver* driver = nullptr;
    Check(qvr::CodecOpenDriver(1, &driver) == qvr::kCodecOk);
    const std::vector<uint8_t> pcm = parsed ? PcmFor(format) : std::vector<uint8_t>(qvr::kWaveFormatBytes);
    qvr::CodecStream* stream = nullptr;
    const int opened =
        qvr::CodecOpenStream(driver, record.data(), record.size(), pcm.data(), pcm.size(), 0, &stream);
    // A PCM byte rate past 32 bits has no record to describe it.
    const bool describable = parsed && 2ull * format.channels * format.samplesPerSecond <= UINT32_MAX;
    Check((opened == qvr::kCodecOk) == describable);
    if (opened == qvr::kCodecOk) {
        uint32_t total = 0;
        Check(qvr::CodecStreamSize(stream, bodyBytes, &total, qvr::kCodecSizeSource) == qvr::kCodecOk);
        std::vector<uint8_t> out(total);
        uint32_t done = 0, written = 0;
        while (done < bodyBytes) {
            const uint32_t n = std::min<uint32_t>(format.blockAlign, bodyBytes - done);
            std::vector<uint8_t> block(body + done, body + done + n);
            qvr::CodecHeader h;
            h.source = block.data();
            h.sourceLength = n;
            h.destination = out.data() + written;
            h.destinationLength = total - written;
            Check(qvr::CodecPrepareHeader(stream, &h) == qvr::kCodecOk);
            int result = qvr::CodecConvert(stream, &h, qvr::kCodecConvertBlockAlign);
            if (result == qvr::kCodecOk && h.sourceUsed == 0)
                result = qvr::CodecConvert(stream, &h, qvr::kCodecConvertBlockAlign | qvr::kCodecConvertEnd);
            Check(h.sourceUsed <= n && h.destinationUsed <= h.destinationLength);
            Check(qvr::CodecUnprepareHeader(stream, &h) == qvr::kCodecOk);
            if (result != qvr::kCodecOk || h.sourceUsed == 0) break;
            done += h.sourceUsed;
            written += h.destinationUsed;
        }
        Check(done < bodyBytes || written == total);
        Check(qvr::CodecCloseStream(stream) == qvr::kCodecOk);
    }
    Check(qvr::CodecCloseDriver(driver) == qvr::kCodecOk);
    return 0;
}
