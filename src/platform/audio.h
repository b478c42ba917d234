// The sound device: one output, buffers of PCM samples mixed into it.
//
// A device (DirectSoundCreate) makes sound buffers. The primary buffer
// stands for the mix itself: its format is the mix's, 22,050 Hz 16-bit
// stereo, and playing it opens SDL's output, whose callback then mixes
// 512 frames at a time. Secondary buffers hold PCM (8 or 16 bits, 1 or 2
// channels) at any rate; the mixer resamples them to the mix, applies their
// volume and pan and adds them, clamped to 16 bits. Duplicates share their
// original's samples but have their own cursor, status, volume and pan.
//
// Volume is in hundredths of a decibel, 0 (full) down to -10000 (silent):
// the gain is 10^(v / 2000). Pan p > 0 attenuates the left channel by p,
// p < 0 the right by -p; a mono buffer feeds both channels.
//
// Every buffer call takes the device's one lock, the one the mixer holds
// while it mixes; Lock keeps it until Unlock, so a writer never races the
// mixer. The mixer's thread does nothing else than mix and set events
// (sync.h): position notifications fire as the play cursor passes their
// offsets, the stop notification when a playing buffer stops (Stop, or a
// one-shot buffer reaching its end), never for a Stop of a stopped one.
//
// When SDL's output is lost (unplugged, or it will not start), the device
// keeps its buffers moving by the tick (clock.h), so notifications still
// come and the game's music logic goes on, silently.
//
// The recording device (CreateRecordingSoundDevice) mixes only on demand,
// into memory (MixSoundDevice): tests and headless recording use it.
//
// Headless with --audio-out FILE (settings.h), DirectSoundCreate gives a
// recording device whose output is that file: playing its primary buffer
// creates it, a 22,050 Hz 16-bit stereo WAV file; every main-loop pass
// (harness.h) then mixes into it exactly the frames the tick advanced, the
// remainder carried, so its length follows the stepped clock; releasing
// the device, or the program's exit, finishes its header.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/wave_format.h"
#include "platform/window.h"

namespace qvr {

struct Event;

enum : HRESULT {
    DS_OK = 0,
    DSERR_INVALIDPARAM = -3001,
    DSERR_BADFORMAT = -3002,
    DSERR_NODRIVER = -3003,
    DSERR_OUTOFMEMORY = -3004,
    DSERR_INVALIDCALL = -3005,
    DSERR_CONTROLUNAVAIL = -3006,
    DSERR_PRIOLEVELNEEDED = -3007,
};


// The mix the device plays.
constexpr uint32_t kMixRate = 22050;
constexpr uint32_t kMixChannels = 2;
constexpr uint32_t kMixFramesPerCallback = 512;

// Whether `format` is PCM a buffer takes: 8 or 16 bits, 1 or 2 channels,
// a rate of 1..192,000, block align = channels x bits / 8 and byte rate
// = block align x rate.
bool IsPlayablePcm(const WAVEFORMATEX& format);

// How many outputs the machine has, as the sound system's start asks: 0
// with --no-sound; headless 1 with --audio-out (the file) and 0 without;
// with a display 1 when SDL's default output opens, else 0.
uint32_t waveOutGetNumDevs();

// Mixes the frames the tick advanced since the last call into the
// --audio-out file (the per-pass hook calls it; nothing without one). A
// file that cannot be written is said once on stderr and closed; the
// device goes on mixing.
void RecordAudioPass();
// Finishes the --audio-out file's header and closes it (at exit).
void FinishAudioOut();

// A device's identity as enumeration gives it.
struct DeviceGuid {
    uint8_t bytes[16];
};

// Lists the outputs: first the default one (null identity, "Primary Sound
// Driver"), then each output SDL names, the one SDL says is the default
// first among them. While recording (--audio-out) only the default one.
// The callback returns false to stop.
using DSEnumCallback = bool (*)(const DeviceGuid* guid, const char* description,
                                const char* module, void* context);
HRESULT DirectSoundEnumerate(DSEnumCallback callback, void* context);

// Buffer description flags.
enum : uint32_t {
    DSBCAPS_PRIMARYBUFFER = 0x1,
    DSBCAPS_STATIC = 0x2,
    DSBCAPS_LOCSOFTWARE = 0x8,
    DSBCAPS_CTRL3D = 0x10,
    DSBCAPS_CTRLPAN = 0x40,
    DSBCAPS_CTRLVOLUME = 0x80,
    DSBCAPS_CTRLPOSITIONNOTIFY = 0x100,
    DSBCAPS_GETCURRENTPOSITION2 = 0x10000,
};

struct DSBUFFERDESC {
    uint32_t flags;
    uint32_t bufferBytes;          // secondary buffers only: 1 .. 64 MiB
    const WAVEFORMATEX* format;    // secondary buffers only
};

// Play flags and status bits.
enum : uint32_t { DSBPLAY_LOOPING = 0x1 };
enum : uint32_t { DSBSTATUS_PLAYING = 0x1, DSBSTATUS_LOOPING = 0x4 };

enum : int32_t { DSBVOLUME_MIN = -10000, DSBVOLUME_MAX = 0 };
enum : int32_t { DSBPAN_LEFT = -10000, DSBPAN_CENTER = 0, DSBPAN_RIGHT = 10000 };

// Cooperative levels (accepted; the device is never shared differently).
enum : uint32_t { DSSCL_NORMAL = 1, DSSCL_PRIORITY = 2 };

// What the device offers: software mixing only, no hardware 3D buffers.
struct DSCAPS {
    uint32_t flags;
    uint32_t minSecondarySampleRate, maxSecondarySampleRate;
    uint32_t maxHwMixingAllBuffers;
    uint32_t maxHw3DAllBuffers;
};
enum : uint32_t {
    DSCAPS_PRIMARYMONO = 0x1,
    DSCAPS_PRIMARYSTEREO = 0x2,
    DSCAPS_PRIMARY8BIT = 0x4,
    DSCAPS_PRIMARY16BIT = 0x8,
    DSCAPS_SECONDARYMONO = 0x100,
    DSCAPS_SECONDARYSTEREO = 0x200,
    DSCAPS_SECONDARY8BIT = 0x400,
    DSCAPS_SECONDARY16BIT = 0x800,
};

// A position notification: `event` is set as the play cursor passes the
// byte `offset`, or when the buffer stops for DSBPN_OFFSETSTOP.
struct DSBPOSITIONNOTIFY {
    uint32_t offset;
    Event* event;
};
constexpr uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFFu;

class DirectSound;

class SoundBuffer {
public:
    HRESULT GetCaps(DSBUFFERDESC* desc) const;
    HRESULT GetFormat(WAVEFORMATEX* format) const;
    // The primary buffer takes only the mix's format.
    HRESULT SetFormat(const WAVEFORMATEX* format);
    HRESULT SetVolume(int32_t volume);
    HRESULT GetVolume(int32_t* volume) const;
    HRESULT SetPan(int32_t pan);
    HRESULT GetPan(int32_t* pan) const;
    // Plays from the current position, once or looping (DSBPLAY_LOOPING);
    // playing the primary buffer opens the output.
    HRESULT Play(uint32_t flags);
    HRESULT Stop();
    HRESULT GetStatus(uint32_t* status) const;
    HRESULT SetCurrentPosition(uint32_t offset);
    // The play cursor; the write cursor is the same byte (nothing is ahead).
    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // `bytes` (at most the buffer's size) from `offset`: the first region up
    // to the end of the buffer, the rest, wrapped, in the second (null, 0
    // when none). The device stays locked until Unlock.
    HRESULT Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                 void** region2, uint32_t* bytes2);
    HRESULT Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2);
    // Replaces the notifications; offsets inside the buffer or
    // DSBPN_OFFSETSTOP; only while stopped.
    HRESULT SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions);
    // Frees the buffer (a duplicate's samples stay with the others).
    void Release();

    // The device's own: buffers are made and freed only through it.
    DirectSound* device_ = nullptr;
    struct State* state_ = nullptr;
};

class DirectSound {
public:
    HRESULT SetCooperativeLevel(NativeWindow* window, uint32_t level);
    HRESULT GetCaps(DSCAPS* caps) const;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, SoundBuffer** buffer);
    HRESULT DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** duplicate);
    // Closes the output and frees every buffer still held.
    void Release();

    // The device's own: made by DirectSoundCreate or
    // CreateRecordingSoundDevice, freed by Release.
    struct DeviceState* state_ = nullptr;
};

// Opens the output `guid` names (null: the default one). DSERR_NODRIVER
// when SDL has no audio or no such output.
HRESULT DirectSoundCreate(const DeviceGuid* guid, DirectSound** device);

// The device that mixes only when asked (never opens an output).
DirectSound* CreateRecordingSoundDevice();

// Mixes the next `frames` frames of the device (stereo 16-bit, 22,050 Hz)
// into `out`, advancing every playing buffer and firing its notifications.
void MixSoundDevice(DirectSound* device, int16_t* out, uint32_t frames);

// Moves a lost output's buffers on by the tick since the last call (the
// device's own timer calls it; nothing for a device whose output plays).
void AdvanceLostSoundDevice(DirectSound* device);

// Closes SDL's output as a removed device would (tests).
void LoseSoundDevice(DirectSound* device);

// The mix frames the tick advanced since `*lastTick`, carrying the part
// frame left over in `*carry` (thousandths of a frame); both move on.
uint32_t MixFramesSince(uint32_t now, uint32_t* lastTick, uint32_t* carry);

// The gain of a volume: 10^(v / 2000), 0 at -10000 and below.
float VolumeGain(int32_t volume);

}  // namespace qvr
