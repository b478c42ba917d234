// The sound system: the one object through which the game makes sound.
//
// InitSoundSystem makes it at start-up and stores it in g_soundSystem; the
// window's final destruction deletes it. It owns the sound device, the
// music and effects volumes, the streamed music with its modes
// (music_stream.h), the eleven play lists of the effects (sound_list.h) and
// the voice channel. Without a sound device a SilentSoundSystem stands in:
// every operation exists and does nothing.
//
// Where the code lives: start-up, volumes and boxes in sound_system.cpp,
// the play rules, the voices and the per-frame update in play_rules.cpp,
// the music operations in music.cpp.
#pragma once

#include <cstdint>

#include "platform/audio.h"
#include "platform/codec.h"
#include "platform/sync.h"
#include "platform/types.h"
#include "platform/window.h"
#include "sound/sound_list.h"

namespace qvr {

class Sound;
class MusicStream;

// Music modes (SoundSystem::musicMode).
enum : uint8_t {
    MUSIC_MODE_AMBIENT = 0,
    MUSIC_MODE_BATTLE = 1,
    MUSIC_MODE_MENU = 2,
    MUSIC_MODE_START_GAME = 3,  // fade the menu music out, then start the game
    MUSIC_MODE_PAUSED = 4,
};

constexpr int kSoundTypeCount = 11;    // sound types 0..10, one play list each
constexpr int kSoundDeviceSlots = 3;   // enumerated devices kept
constexpr int kTrackNameBytes = 50;

// The play lists' capacities in playing instances, by sound type.
extern const int32_t kSoundListCapacity[kSoundTypeCount];

// One enumerated output: a copy of its identity and its description, cut
// to 29 characters.
struct SoundDevice {
    DeviceGuid* guid = nullptr;
    char description[30] = {};
};

class SoundSystem {
public:
    explicit SoundSystem(HWND window);
    virtual ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Volumes: a level 0..100 (above 100 taken as 100) and the attenuation
    // it gives, in hundredths of a decibel.
    virtual void SetMusicVolume(uint8_t level);
    virtual void SetEffectsVolume(uint8_t level);
    virtual uint8_t GetMusicVolume();
    virtual uint8_t GetEffectsVolume();

    // The start-up sequence of InitSoundSystem.
    virtual HRESULT EnumerateDevices();
    virtual HRESULT SelectDevice(int32_t index);  // -1: the default device
    virtual HRESULT DetectCaps();
    virtual bool SetPanFlag(bool value);              // the old value
    virtual bool SetPlainPositionalFlag(bool value);  // the old value
    virtual HRESULT Init();
    virtual HRESULT FindAdpcmCodec();
    virtual bool HasAdpcmCodec();
    virtual CodecDriverId GetAdpcmDriverId();

    // Music (music.cpp).
    virtual HRESULT StartMenuMusic(int32_t unused);
    virtual HRESULT StartAmbientMusic(int32_t unused);
    virtual HRESULT OnStreamNotify();   // event 0: a segment has played
    virtual HRESULT OnTrackEnd();       // event 1: the music buffer stopped

    // Effects (play_rules.cpp). 0 played, 1 refused or not played,
    // negative on failure.
    virtual HRESULT PlayVoice(Sound* first, Sound* voice, int32_t x, int32_t y, int32_t z, Sound* alternative);
    virtual HRESULT PlaySoundAt(Sound* sound, int32_t tileX, int32_t tileY, int32_t z);
    // Once per in-game pass, after the game frame.
    virtual HRESULT Update();

    // Music (music.cpp).
    virtual void SetMusicMode(uint8_t mode);
    virtual HRESULT ResumeMusic();
    virtual HRESULT PauseMusic();
    virtual bool IsMusicPlaying();

    // The battle music, 7 levels louder; the quiet effects, 10 levels
    // softer. The levels stay as they are.
    void UseBattleMusicVolume();
    void UseQuietEffectsVolume();
    // Plays the stream's track from its start; on success the 30-second
    // wait before a track change starts again (music.cpp).
    HRESULT PlayTrackFromStart();

    int32_t musicAttenuation = 0;
    int32_t effectsAttenuation = 0;
    SoundDevice devices[kSoundDeviceSlots];
    int32_t deviceCount = 0;
    const DeviceGuid* selectedDevice = nullptr;  // null: the default device
    HWND window = nullptr;
    CodecDriverId adpcmDriverId = 0;
    uint8_t adpcmFound = 0;
    uint8_t musicLevel = 100;
    uint8_t effectsLevel = 100;
    uint8_t firstGameResume = 1;
    uint8_t trackChangeAllowed = 0;
    uint8_t musicMode = MUSIC_MODE_MENU;
    uint8_t previousMusicMode = MUSIC_MODE_MENU;
    uint8_t battleTrack = 0;
    MusicStream* stream = nullptr;
    uint8_t trackOpenPending = 0;
    char trackName[kTrackNameBytes] = {};
    SoundList lists[kSoundTypeCount];
    int32_t playingCensus = 0;
    uint32_t voiceRepeatCount = 0;
    Sound* lastVoice = nullptr;
    Sound* pendingVoice = nullptr;
    int32_t pendingX = 0, pendingY = 0, pendingZ = 0;
    uint32_t lastCensusTick = 0;
    uint32_t trackStartTick = 0;
    // Update's memory of the music attenuation it last gave the stream.
    bool updateStarted = false;
    int32_t streamAttenuation = 0;

protected:
    // The silent system's: only the empty play lists, nothing else set.
    struct SilentTag {};
    explicit SoundSystem(SilentTag);
};

// Without a sound device: every operation exists and does nothing.
class SilentSoundSystem final : public SoundSystem {
public:
    SilentSoundSystem();
    void SetMusicVolume(uint8_t) override {}
    void SetEffectsVolume(uint8_t) override {}
    uint8_t GetMusicVolume() override { return 0; }
    uint8_t GetEffectsVolume() override { return 0; }
    HRESULT Init() override { return 0; }
    bool HasAdpcmCodec() override { return false; }
    HRESULT StartMenuMusic(int32_t) override { return 0; }
    HRESULT StartAmbientMusic(int32_t) override { return 0; }
    HRESULT OnStreamNotify() override { return 0; }
    HRESULT OnTrackEnd() override { return 0; }
    HRESULT PlayVoice(Sound*, Sound*, int32_t, int32_t, int32_t, Sound*) override { return 0; }
    HRESULT PlaySoundAt(Sound*, int32_t, int32_t, int32_t) override { return 0; }
    HRESULT Update() override { return 0; }
    void SetMusicMode(uint8_t) override {}
    HRESULT ResumeMusic() override { return 0; }
    HRESULT PauseMusic() override { return 0; }
    bool IsMusicPlaying() override { return false; }
};

// The option flags, set at start-up.
extern uint8_t g_soundEnabled;         // a sound device was found
extern uint8_t g_hardware3D;           // the device has hardware 3D buffers
extern uint8_t g_usePannedSound;       // positioned sounds are PannedSound
extern uint8_t g_usePositionalSound;   // with hardware 3D: PositionalSound

extern SoundSystem* g_soundSystem;
extern DirectSound* g_directSound;
// [0] a music segment has played, [1] the music buffer has stopped.
extern HANDLE g_musicEvents[2];
// The tile under the middle of the map view, set by Update.
extern int32_t g_listenerTileX;
extern int32_t g_listenerTileY;
// The sound system's own generator (shell/random.h's rule), set to 500
// when the sound system is made.
extern uint32_t g_soundRandSeed;
// 1 after the player asked for battle music, 0 after asking for ambient.
extern uint16_t g_battleMode;

// Makes g_soundSystem: the silent one without a device. 0 or E_FAIL.
HRESULT InitSoundSystem(HWND window);
// Whether an output exists: sets g_soundEnabled. 0 or E_FAIL.
HRESULT CheckWaveOutDevice();
HRESULT InitDirectSound(SoundSystem* system);
void ReleaseDirectSound();

// The attenuation of a level 0..100.
int32_t LevelAttenuation(int32_t level);

// The enumeration's visitor (context: the sound system): keeps a copy of
// each output with an identity, at most kSoundDeviceSlots, the description
// cut to 29 characters; always asks for the next one.
bool EnumSoundDeviceCallback(const DeviceGuid* guid, const char* description, const char* module,
                             void* context);

// Whether a codec's short name, in upper case, says MS-ADPCM: it holds
// "MS-ADPCM" or "MS ADPCM", or both "MS" and "ADPCM", or both "MICROSOFT"
// and "ADPCM".
bool IsAdpcmCodecName(const char* upperName);

// The subsystem's message boxes, caption "Kervano 1.0". The text is
// formatted into 128 bytes, cut to fit. ErrorBox returns `code` and, with
// an owner, ends the program: it closes the owner window with the sound
// exit code. ConfirmBox's Cancel ends it the same way.
// The compiler checks the arguments against the format.
HRESULT ErrorBox(HWND owner, HRESULT code, const char* format, ...) __attribute__((format(printf, 3, 4)));
int InfoBox(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
int ConfirmBox(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace qvr
