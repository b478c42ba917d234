// The music: an MS-ADPCM WAV track held whole in memory and played through
// one looping buffer of 20 segments. Each time a segment has been heard the
// next stretch of the track is converted to 16-bit PCM and written over it.
// The end of a track, or a change of music mode, fades the music out over
// 16 segments and stops the buffer; the stop event then lets the sound
// system choose the next track (music.cpp).
#pragma once

#include <cstdint>

#include "platform/audio.h"
#include "platform/codec.h"
#include "platform/types.h"
#include "platform/wave_format.h"

namespace qvr {

class WaveFile;
struct WaveFormat;

constexpr uint32_t kMusicSegments = 20;
constexpr uint32_t kMusicFadeSteps = 16;
constexpr int32_t kMusicFadeStep = 357;   // hundredths of a decibel per step

// The tracks, as game paths.
extern const char kMenuTrack[];
extern const char kAmbientTracks[3][40];
extern const char kBattleTracks[2][40];

class MusicStream {
public:
    MusicStream();
    virtual ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // A segment has been heard: fade, refill or stop.
    virtual HRESULT OnNotify();
    // Loads the track, `bytesPerCall` bytes a call (0: all at once).
    virtual HRESULT Open(const char* file, uint32_t bytesPerCall);
    // 0: stop now; 2: start the fade now (E_FAIL while one is under way).
    virtual HRESULT Stop(uint8_t how);
    // Plays the track from its beginning; fails unless a track is opened
    // and wholly loaded.
    virtual HRESULT Play(uint8_t unused);
    virtual HRESULT ApplyVolume();
    virtual void MarkStopped();
    virtual HRESULT StopAndReset();

    HRESULT OpenFile(const char* file);
    HRESULT OpenConversion();
    HRESULT CreateStreamBuffer();
    void ReleaseConversionHeader();
    HRESULT ConvertSegment(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2);
    HRESULT Prefill();
    void AdvancePlayed();
    void ComputeFadeStart();

    uint8_t playing = 0;
    uint8_t loaded = 0;
    WaveFile* reader = nullptr;
    uint32_t loadedBytes = 0;
    uint8_t opened = 0;
    SoundBuffer* buffer = nullptr;
    uint32_t segmentBytes = 0;
    uint32_t bufferBytes = 0;
    DSBPOSITIONNOTIFY positions[kMusicSegments + 1] = {};
    CodecHeader header;
    CodecDriverId driverId = 0;
    CodecDriverPtr driver;
    CodecStreamPtr conversion;
    uint8_t* data = nullptr;
    uint32_t dataBytes = 0;
    uint32_t totalPcmBytes = 0;
    uint8_t* srcBlock = nullptr;
    const WaveFormat* sourceFormat = nullptr;   // the reader's
    uint32_t srcBlockBytes = 0;
    WAVEFORMATEX* pcmFormat = nullptr;
    uint8_t* dstBlock = nullptr;
    uint32_t dstBlockBytes = 0;
    uint8_t silence = 0;
    uint32_t playedBytes = 0;
    uint8_t phase = 0;          // 0 converting, 1 draining the codec's end
    uint32_t writePos = 0;
    uint32_t consumedBytes = 0;
    uint32_t fadeStart = 0;
    uint8_t fadeStep = 0;
};

}  // namespace qvr
