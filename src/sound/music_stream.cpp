// The music stream: one MS-ADPCM track in memory, converted a quarter
// second at a time into a looping buffer of 20 segments.
#include "sound/music_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "sound/sound_system.h"
#include "sound/wave_reader.h"

namespace qvr {

const char kMenuTrack[] = "data\\music\\menu\\m1.wav";
const char kAmbientTracks[3][40] = {"data\\music\\ambiental\\a1.wav", "data\\music\\ambiental\\a1.wav",
                                    "data\\music\\ambiental\\a1.wav"};
const char kBattleTracks[2][40] = {"data\\music\\battle\\b1.wav", "data\\music\\battle\\b1.wav"};

namespace {

constexpr uint32_t kBufferFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME;

// A format as the codec takes it: the record's bytes, then the extra ones.
std::vector<uint8_t> FormatBytes(const WAVEFORMATEX& f, const std::vector<uint8_t>& extra) {
    std::vector<uint8_t> b(kWaveFormatBytes + extra.size());
    WAVEFORMATEX record = f;
    record.extraBytes = uint16_t(extra.size());
    StoreWaveFormat(b.data(), record);
    std::copy(extra.begin(), extra.end(), b.begin() + kWaveFormatBytes);
    return b;
}

// The converted bytes into the locked regions: all into the first when
// they fit, else the first filled and the rest into the second.
void CopyToRegions(const uint8_t* from, uint32_t bytes, void* region1, uint32_t bytes1, void* region2,
                   uint32_t bytes2) {
    const uint32_t first = std::min(bytes, bytes1);
    std::memcpy(region1, from, first);
    if (region2 && bytes > first) std::memcpy(region2, from + first, std::min(bytes - first, bytes2));
}

// Converts the next segment of the track into the buffer at writePos.
HRESULT WriteSegment(MusicStream& s) {
    void *region1, *region2;
    uint32_t bytes1, bytes2;
    HRESULT r = s.buffer->Lock(s.writePos, s.segmentBytes, &region1, &bytes1, &region2, &bytes2);
    if (FAILED(r)) return r;
    r = s.ConvertSegment(region1, bytes1, region2, bytes2);
    s.buffer->Unlock(region1, bytes1, region2, bytes2);
    return r;
}

}  // namespace

MusicStream::MusicStream() : reader(new (std::nothrow) WaveFile) {}

MusicStream::~MusicStream() {
    if (buffer) buffer->Stop();
    ReleaseConversionHeader();
    // The stream closes before the driver it was opened on.
    conversion.reset();
    driver.reset();
    if (reader) reader->Close();
    delete reader;
    delete[] srcBlock;
    delete[] data;
    delete[] dstBlock;
    delete pcmFormat;
    if (buffer) buffer->Release();
}

HRESULT MusicStream::Open(const char* file, uint32_t bytesPerCall) {
    if (!opened) {
        const HRESULT r = OpenFile(file);
        if (FAILED(r)) return r;
        opened = 1;
    }
    if (!data) {
        data = new (std::nothrow) uint8_t[std::max<uint32_t>(dataBytes, 1)];
        if (!data) return DSERR_OUTOFMEMORY;
    }
    if (loaded) return 0;
    const uint32_t left = dataBytes - loadedBytes;
    const uint32_t ask = bytesPerCall == 0 ? left : std::min(bytesPerCall, left);
    uint32_t got = 0;
    if (FAILED(reader->Read(ask, data + loadedBytes, &got))) return E_FAIL;
    loadedBytes += got;
    if (loadedBytes >= dataBytes) loaded = 1;
    return 0;
}

HRESULT MusicStream::OpenFile(const char* file) {
    if (reader && loaded) reader->Close();
    ReleaseConversionHeader();
    conversion.reset();
    driver.reset();
    delete[] data;
    delete[] srcBlock;
    delete[] dstBlock;
    delete pcmFormat;
    data = srcBlock = dstBlock = nullptr;
    pcmFormat = nullptr;
    sourceFormat = nullptr;
    loaded = 0;
    loadedBytes = 0;

    if (!reader || FAILED(reader->Open(file))) return E_FAIL;
    dataBytes = reader->DataBytes();
    sourceFormat = reader->Format();
    pcmFormat = new (std::nothrow) WAVEFORMATEX(*sourceFormat);
    if (!pcmFormat) return DSERR_OUTOFMEMORY;
    pcmFormat->formatTag = WAVE_FORMAT_PCM;
    pcmFormat->bitsPerSample = 16;
    pcmFormat->extraBytes = 0;
    pcmFormat->blockAlign = uint16_t(16 * pcmFormat->channels / 8);
    pcmFormat->avgBytesPerSec = pcmFormat->blockAlign * pcmFormat->samplesPerSec;
    if (FAILED(reader->Rewind())) return E_FAIL;
    if (FAILED(OpenConversion()) || FAILED(CreateStreamBuffer())) return E_FAIL;
    ComputeFadeStart();
    return 0;
}

HRESULT MusicStream::OpenConversion() {
    if (!g_soundSystem) return E_FAIL;
    driverId = g_soundSystem->GetAdpcmDriverId();
    CodecDriver* d = nullptr;
    if (CodecOpenDriver(driverId, &d) != kCodecOk) return E_FAIL;
    driver.reset(d);
    const std::vector<uint8_t> source = FormatBytes(*sourceFormat, sourceFormat->extra);
    const std::vector<uint8_t> pcm = FormatBytes(*pcmFormat, {});
    CodecStream* s = nullptr;
    if (CodecOpenStream(driver.get(), source.data(), source.size(), pcm.data(), pcm.size(), 0, &s) != kCodecOk)
        return E_FAIL;
    conversion.reset(s);

    // A quarter second of whole source blocks, and never less than one
    // block: a slower source would otherwise give empty segments.
    const uint32_t align = sourceFormat->blockAlign;
    const uint32_t quarter = sourceFormat->avgBytesPerSec / 4;
    srcBlockBytes = std::max<uint32_t>(quarter - quarter % align, align);
    if (CodecStreamSize(s, srcBlockBytes, &dstBlockBytes, kCodecSizeSource) != kCodecOk ||
        CodecStreamSize(s, dataBytes, &totalPcmBytes, kCodecSizeSource) != kCodecOk || dstBlockBytes == 0 ||
        dstBlockBytes > UINT32_MAX / kMusicSegments)
        return E_FAIL;
    srcBlock = new (std::nothrow) uint8_t[srcBlockBytes];
    dstBlock = new (std::nothrow) uint8_t[dstBlockBytes];
    if (!srcBlock || !dstBlock) return DSERR_OUTOFMEMORY;
    header = CodecHeader{};
    header.source = srcBlock;
    header.sourceLength = srcBlockBytes;
    header.destination = dstBlock;
    header.destinationLength = dstBlockBytes;
    return CodecPrepareHeader(s, &header) == kCodecOk ? 0 : E_FAIL;
}

void MusicStream::ReleaseConversionHeader() {
    // Whenever a header is prepared, so that its stream can close.
    if (!(header.status & kCodecHeaderPrepared)) return;
    header.sourceLength = header.preparedSourceLength;
    header.destinationLength = header.preparedDestinationLength;
    CodecUnprepareHeader(conversion.get(), &header);
}

HRESULT MusicStream::CreateStreamBuffer() {
    if (buffer) buffer->Release();
    buffer = nullptr;
    if (!g_directSound) return E_FAIL;
    segmentBytes = dstBlockBytes;
    bufferBytes = kMusicSegments * dstBlockBytes;
    const DSBUFFERDESC desc{kBufferFlags, bufferBytes, pcmFormat};
    HRESULT r = g_directSound->CreateSoundBuffer(&desc, &buffer);
    if (FAILED(r)) return r;
    for (uint32_t k = 0; k < kMusicSegments; ++k) positions[k] = {(k + 1) * segmentBytes - 1, g_musicEvents[0]};
    positions[kMusicSegments] = {DSBPN_OFFSETSTOP, g_musicEvents[1]};
    return buffer->SetNotificationPositions(kMusicSegments + 1, positions);
}

void MusicStream::ComputeFadeStart() {
    // Wraps for a track shorter than the fade, which is then never faded.
    fadeStart = segmentBytes ? (totalPcmBytes / segmentBytes - kMusicFadeSteps) * segmentBytes : 0;
}

HRESULT MusicStream::Prefill() {
    if (!buffer) return E_FAIL;
    silence = 0;
    playedBytes = 0;
    phase = 0;
    fadeStep = 0;
    writePos = 0;
    consumedBytes = 0;
    buffer->SetCurrentPosition(0);
    for (uint32_t k = 0; k < kMusicSegments; ++k) {
        HRESULT r = WriteSegment(*this);
        if (FAILED(r)) return r;
    }
    return 0;
}

HRESULT MusicStream::ConvertSegment(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) {
    // The buffer is 16-bit PCM, whose silence is 0.
    if (silence) {
        std::memset(region1, 0, bytes1);
        writePos = (writePos + bytes1) % bufferBytes;
        if (region2) {
            std::memset(region2, 0, bytes2);
            writePos = bytes2;
        }
        return 0;
    }
    CodecStream* s = conversion.get();
    const uint32_t left = dataBytes - std::min(consumedBytes, dataBytes);
    if (phase == 0) {
        if (left == 0) {
            silence = 1;
            return 0;
        }
        header.sourceLength = std::min(srcBlockBytes, left);
        std::memcpy(srcBlock, data + consumedBytes, header.sourceLength);
        header.destinationUsed = 0;
        if (CodecConvert(s, &header, kCodecConvertBlockAlign) != kCodecOk) return E_FAIL;
        if (header.destinationUsed == 0) {
            phase = 1;
            return 0;
        }
    } else {
        // The codec's end: a last part block, converted with its header.
        // What it cannot convert ends the track in silence.
        header.sourceLength = std::min(srcBlockBytes, left);
        std::memcpy(srcBlock, data + consumedBytes, header.sourceLength);
        header.destinationUsed = 0;
        CodecConvert(s, &header, kCodecConvertBlockAlign | kCodecConvertEnd);
        if (header.destinationUsed == 0) CodecConvert(s, &header, kCodecConvertEnd);
        if (header.destinationUsed == 0) {
            silence = 1;
            return 0;
        }
    }
    consumedBytes += header.sourceUsed;
    writePos = (writePos + header.destinationUsed) % bufferBytes;
    CopyToRegions(dstBlock, header.destinationUsed, region1, bytes1, region2, bytes2);
    return 0;
}

void MusicStream::AdvancePlayed() { playedBytes += segmentBytes; }

HRESULT MusicStream::OnNotify() {
    // A segment event left over from a track that has since stopped or
    // been replaced finds nothing to refill.
    if (!buffer || !loaded || !playing) return 0;
    AdvancePlayed();
    if (playedBytes >= fadeStart) {
        if (++fadeStep > kMusicFadeSteps) {
            buffer->Stop();
            playing = 0;
            return 0;
        }
        // A soft music volume reaches silence before the last step; the
        // device takes nothing below it.
        buffer->SetVolume(std::max<int32_t>(g_soundSystem->musicAttenuation - kMusicFadeStep * fadeStep,
                                            DSBVOLUME_MIN));
    }
    if (playedBytes <= totalPcmBytes) {
        HRESULT r = WriteSegment(*this);
        if (FAILED(r)) return r;
    }
    if (silence && playedBytes >= totalPcmBytes) buffer->Stop();
    return 0;
}

HRESULT MusicStream::Play(uint8_t) {
    // Only a whole track: a part still loading holds unread bytes.
    if (!buffer || !opened || !loaded) return E_FAIL;
    HRESULT r = Prefill();
    if (FAILED(r)) return r;
    r = ApplyVolume();
    if (FAILED(r)) return r;
    playing = 1;
    return buffer->Play(DSBPLAY_LOOPING);
}

HRESULT MusicStream::Stop(uint8_t how) {
    if (how == 0) {
        if (buffer) buffer->Stop();
        return 0;
    }
    if (how == 2) {
        if (playedBytes >= fadeStart) return E_FAIL;
        fadeStart = playedBytes;
    }
    return 0;
}

HRESULT MusicStream::ApplyVolume() {
    if (!buffer || !g_soundSystem) return E_FAIL;
    return buffer->SetVolume(g_soundSystem->musicAttenuation);
}

void MusicStream::MarkStopped() {
    playing = 0;
    ComputeFadeStart();
}

HRESULT MusicStream::StopAndReset() {
    if (buffer) buffer->Stop();
    loaded = 0;
    loadedBytes = 0;
    opened = 0;
    return 0;
}

}  // namespace qvr
