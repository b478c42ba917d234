// Sound effects: one WAV file in memory as a few buffer instances sharing
// its samples, so the same sound can be heard several times at once.
//
// The script's `load-sound` makes each through CreateSound. A positioned
// sound is panned and made quieter by its distance from the listener, the
// tile under the middle of the map view (g_listenerTileX/Y). Without a
// sound device every sound is a SilentSound, which reads no file but keeps
// the name and parameters it was made with.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio.h"
#include "platform/types.h"

namespace qvr {

class Sound {
public:
    // Makes the instance arrays (with a sound device).
    Sound(int32_t count, uint32_t type);
    virtual ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Reads the file into instance 0, then duplicates it into the others.
    virtual HRESULT LoadWaveFile(const char* file, bool duplicate);
    // Starts a free instance at the tile (x, y): 0 played, 1 not played (no
    // free instance, or beyond the outer distance), negative on failure.
    virtual HRESULT Play(int32_t x, int32_t y, int32_t z);
    virtual void Stop(int32_t instance);  // -1: all
    virtual bool IsPlaying(int32_t instance);
    virtual int32_t CountPlaying(bool commit);
    virtual int32_t CountPlayingOlderThan(uint32_t ms, int32_t* older, bool commit);
    // Gives instance i its volume (and pan) for the tile; false: not to
    // be played.
    virtual bool ApplyPosition(int32_t instance, int32_t x, int32_t y, int32_t z);
    virtual HRESULT CreateBuffer(const char* file);
    virtual HRESULT SetupInstance(int32_t instance);
    virtual int32_t FindFreeInstance();
    // Copies the open file's samples into instance 0.
    HRESULT FillBuffer();

    std::string fileName;      // as `load-sound` named it
    float innerDistance = 0;   // tiles; positioned sounds only
    float outerDistance = 0;
    int32_t instanceCount = 0;
    uint32_t soundType = 0;    // 0..10: the play list and rule
    uint32_t mark75Ms = 0;     // 75 % of durationMs
    uint32_t durationMs = 0;
    SoundBuffer** buffers = nullptr;   // instanceCount each
    void** buffers3D = nullptr;        // no 3D buffers here: stays zero
    uint32_t* startTicks = nullptr;    // tick an instance started; 0 idle

protected:
    // The positioned kinds' distances, in tiles.
    void SetDistances(int32_t inner, int32_t outer);
    // The flags of the buffer CreateBuffer makes.
    HRESULT CreateBufferWithFlags(const char* file, uint32_t flags);
    struct SilentTag {};
    explicit Sound(SilentTag) {}
};

// Panned and made quieter by its distance from the listener.
class PannedSound : public Sound {
public:
    PannedSound(int32_t count, uint32_t type, int32_t inner, int32_t outer);
    bool ApplyPosition(int32_t instance, int32_t x, int32_t y, int32_t z) override;
    HRESULT CreateBuffer(const char* file) override;
};

// The positioned kinds for a device with hardware 3D buffers, which ours
// never has: they keep the distances and play as plain sounds; a Sound3D
// is silent beyond the outer distance.
class PositionalSound : public Sound {
public:
    PositionalSound(int32_t count, uint32_t type, int32_t inner, int32_t outer);
};

class Sound3D : public Sound {
public:
    Sound3D(int32_t count, uint32_t type, int32_t inner, int32_t outer);
    bool ApplyPosition(int32_t instance, int32_t x, int32_t y, int32_t z) override;
};

// Every sound without a sound device: reads nothing, plays nothing.
class SilentSound final : public Sound {
public:
    SilentSound(const char* file, int32_t count, uint32_t type, int32_t inner, int32_t outer);
    HRESULT LoadWaveFile(const char*, bool) override { return 0; }
    HRESULT Play(int32_t, int32_t, int32_t) override { return 0; }
    void Stop(int32_t) override {}
    bool IsPlaying(int32_t) override { return false; }
    int32_t CountPlaying(bool) override { return 0; }
    int32_t CountPlayingOlderThan(uint32_t, int32_t*, bool) override { return 0; }
};

// The factory behind `load-sound` (defaults count 3, type 0, inner 14,
// outer 40): null, after an error box that ends the program, for a type
// outside 0..10 or a file that will not load.
Sound* CreateSound(const char* file, int32_t count, int32_t type, int32_t inner, int32_t outer);

}  // namespace qvr
