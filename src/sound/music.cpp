// The music operations of the sound system: which track plays, in which
// mode, and what happens when a track ends.
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "shell/globals.h"
#include "shell/random.h"
#include "sound/ambient_sounds.h"
#include "sound/music_stream.h"
#include "sound/sound_system.h"

namespace qvr {

namespace {

void SetTrackName(char (&name)[kTrackNameBytes], const char* path) {
    std::snprintf(name, sizeof name, "%s", path);
}

// Another track: the stream forgets the one it holds, and Update loads the
// new one a piece a pass, then plays it.
void QueueTrack(SoundSystem* system, const char* path) {
    system->stream->StopAndReset();
    system->trackOpenPending = 1;
    SetTrackName(system->trackName, path);
}

}  // namespace

HRESULT SoundSystem::StartMenuMusic(int32_t) {
    musicMode = MUSIC_MODE_MENU;
    if (!stream) stream = new (std::nothrow) MusicStream;
    if (!stream) return DSERR_OUTOFMEMORY;
    SetTrackName(trackName, kMenuTrack);
    return stream->Open(trackName, 0);
}

HRESULT SoundSystem::StartAmbientMusic(int32_t) {
    musicMode = MUSIC_MODE_AMBIENT;
    SetTrackName(trackName, kAmbientTracks[0]);
    if (!stream) return E_FAIL;
    // The stream may still hold the menu track (the game was entered
    // without waiting for its fade): read the ambient track anew.
    stream->StopAndReset();
    return stream->Open(trackName, 0);
}

HRESULT SoundSystem::OnStreamNotify() { return stream ? stream->OnNotify() : 0; }

HRESULT SoundSystem::OnTrackEnd() {
    trackChangeAllowed = 0;
    trackStartTick = 0;
    if (!stream) return 0;
    stream->MarkStopped();
    switch (musicMode) {
    case MUSIC_MODE_AMBIENT: {
        battleTrack = 0;
        SetMusicVolume(GetMusicVolume());
        const char* pick = kAmbientTracks[NextRandom(g_soundRandSeed) % 3];
        if (std::strcmp(pick, trackName) != 0) {
            QueueTrack(this, pick);
            return 0;
        }
        break;
    }
    case MUSIC_MODE_BATTLE: {
        battleTrack = 1;
        UseBattleMusicVolume();
        const char* pick = kBattleTracks[NextRandom(g_soundRandSeed) % 2];
        if (std::strcmp(pick, trackName) != 0) {
            // Played once: the music then goes back to the ambient tracks.
            QueueTrack(this, pick);
            musicMode = MUSIC_MODE_AMBIENT;
            return 0;
        }
        g_ambientSounds.ShortenChannelC();
        break;
    }
    case MUSIC_MODE_MENU:
        battleTrack = 0;
        SetTrackName(trackName, kMenuTrack);
        break;
    case MUSIC_MODE_START_GAME:
        battleTrack = 0;
        stream->StopAndReset();
        trackOpenPending = 0;
        g_gameState = GAME_STATE_ENTER_GAME;
        return 0;
    case MUSIC_MODE_PAUSED:
        battleTrack = 0;
        trackOpenPending = 0;
        trackChangeAllowed = 1;
        return 0;
    default:
        return 0;
    }
    return PlayTrackFromStart();
}

HRESULT SoundSystem::PlayTrackFromStart() {
    const HRESULT r = stream->Play(0);
    if (SUCCEEDED(r)) {
        trackChangeAllowed = 0;
        trackStartTick = GetTickCount();
    }
    return r;
}

void SoundSystem::SetMusicMode(uint8_t mode) {
    if (musicMode != MUSIC_MODE_MENU) {
        if (!trackChangeAllowed && mode != MUSIC_MODE_PAUSED) return;
        previousMusicMode = musicMode;
    }
    musicMode = mode;
    if (IsMusicPlaying()) stream->Stop(2);
}

HRESULT SoundSystem::ResumeMusic() {
    switch (musicMode) {
    case MUSIC_MODE_MENU:
        SetMusicVolume(100);
        break;
    case MUSIC_MODE_PAUSED:
        musicMode = previousMusicMode;
        break;
    default:
        if (firstGameResume) {
            SetMusicVolume(88);
            firstGameResume = 0;
        } else if (musicMode == MUSIC_MODE_AMBIENT) {
            SetMusicVolume(GetMusicVolume());
        } else if (musicMode == MUSIC_MODE_BATTLE) {
            UseBattleMusicVolume();
        }
        break;
    }
    if (!stream) return E_FAIL;
    return PlayTrackFromStart();
}

HRESULT SoundSystem::PauseMusic() {
    previousMusicMode = musicMode;
    musicMode = MUSIC_MODE_PAUSED;
    if (IsMusicPlaying()) stream->Stop(0);
    return 0;
}

bool SoundSystem::IsMusicPlaying() { return stream && stream->playing; }

}  // namespace qvr
