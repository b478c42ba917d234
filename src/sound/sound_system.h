// The sound system: the one object through which the game makes sound, and
// the two music-stream events the main loop polls.
//
// This is the stand-in until the sound system is built: it plays nothing,
// but owns the two events as the real one does, so the main loop's polling
// and the window's final destruction run their real course.
//
// Tests hear what the game asks for by deriving from SoundSystem, overriding
// the virtual operation they follow (PlayVoice for the units' voices, the
// music operations for the front end) and setting g_soundSystem to it.
#pragma once

#include <cstdint>

#include "platform/sync.h"
#include "platform/window.h"

namespace qvr {

class Sound;

class SoundSystem {
public:
    // Creates the two music events.
    SoundSystem();
    // Closes them.
    virtual ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // A music segment has played: refill the stream. Negative on failure.
    virtual int32_t OnStreamNotify();
    // The music buffer has stopped.
    virtual void OnTrackEnd();
    // Once per in-game pass.
    virtual void Update();
    // Starts the menu music again (the front end has been built).
    virtual void ResumeMusic();
    // Stand-in: the music operations the front end calls. Mode 3 fades the
    // menu music out before the game starts.
    virtual void SetMusicMode(uint8_t mode);
    virtual bool IsMusicPlaying();
    // Opens the first ambient track as the game starts; 0 or a failure.
    virtual int32_t StartAmbientMusic(int32_t unused);
    // Stand-in: the volumes the in-game keys change (0..100) and the music
    // pause.
    uint8_t GetMusicVolume() const { return musicVolume_; }
    void SetMusicVolume(uint8_t volume);
    uint8_t GetEffectsVolume() const { return effectsVolume_; }
    void SetEffectsVolume(uint8_t volume);
    virtual void PauseMusic();
    // The voice channel: the acknowledgement `first` (null: none), then
    // `voice`, at the map cell (x, y); `alternative` stands in for a voice
    // asked for three times in a row. 0 played or nothing to play, 1
    // refused, negative on failure. Stand-in: plays nothing (0).
    virtual int32_t PlayVoice(Sound* first, Sound* voice, int32_t x, int32_t y, int32_t z, Sound* alternative);

private:
    uint8_t musicVolume_ = 100;
    uint8_t effectsVolume_ = 100;
};

// Stand-in: 1 when a sound device exists. There is none yet, so the front
// end goes straight into the game without waiting for the music to fade.
extern uint8_t g_soundEnabled;

extern SoundSystem* g_soundSystem;
// [0] a music segment has played, [1] the music buffer has stopped.
extern HANDLE g_musicEvents[2];

// Creates g_soundSystem; 0 on success, negative on failure.
int32_t InitSoundSystem(HWND window);

}  // namespace qvr
