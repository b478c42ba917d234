// The play rules, the voice channel and the per-frame update.
//
// Each sound type has its play list (sound_list.h), which admits a sound
// only while fewer of its instances play than the list's capacity. On top
// of that: types 2 to 6 share a ceiling of five playing instances; types 8
// to 10 are admitted only when everything playing in their list is past
// 75 % of its length; a type-1 sound plays alone while the last census saw
// other sounds playing. A refused sound is lost, not queued.
#include <cstdint>

#include "platform/clock.h"
#include "shell/globals.h"
#include "shell/log.h"
#include "sound/ambient_sounds.h"
#include "sound/music_stream.h"
#include "sound/sound.h"
#include "sound/sound_host.h"
#include "sound/sound_system.h"

namespace qvr {

constexpr uint32_t kCensusPeriodMs = 1000;
constexpr uint32_t kTrackChangeAfterMs = 30000;
constexpr uint32_t kTrackLoadBytesPerPass = 25600;
constexpr int32_t kVoiceRepeatsBeforeAlternative = 3;
constexpr int kAcknowledgementList = 10;
constexpr int kVoiceList = 8;

// The full effects volume for the next sound.
static void UseFullEffectsVolume(SoundSystem* system) { system->SetEffectsVolume(system->GetEffectsVolume()); }

// The playing instances of every list from `first` to `last`.
static int32_t RecountLists(SoundSystem* system, int first, int last) {
    int32_t playing = 0;
    for (int type = first; type <= last; ++type) playing += system->lists[type].Recount(false);
    return playing;
}

HRESULT SoundSystem::PlaySoundAt(Sound* sound, int32_t tileX, int32_t tileY, int32_t z) {
    if (!sound) return 0;
    const uint32_t type = sound->soundType;
    if (type >= kSoundTypeCount) return 1;
    SoundList& list = lists[type];
    if (type == 1) {
        UseQuietEffectsVolume();
        if (list.Acquire(sound) == -1) return 1;
        if (playingCensus - list.playing > 0 && list.playing != 0) return 1;
    } else if (type >= 2 && type <= 6) {
        UseFullEffectsVolume(this);
        if (RecountLists(this, 2, 6) >= 5) return 1;
        if (list.Acquire(sound) == -1) return 1;
    } else if (type >= 8) {
        UseFullEffectsVolume(this);
        if (list.AcquireWhenMostlyDone(sound, false) == -1) return 1;
    } else {
        UseFullEffectsVolume(this);
        if (list.Acquire(sound) == -1) return 1;
    }
    return sound->Play(tileX, tileY, z);
}

// The voice to speak: the same voice asked for the third time in a row
// gives way to the alternative, which then counts as the last voice.
static Sound* ChooseVoice(SoundSystem* system, Sound* voice, Sound* alternative) {
    if (voice != system->lastVoice) {
        system->lastVoice = voice;
        system->voiceRepeatCount = 1;
        return voice;
    }
    if (++system->voiceRepeatCount < kVoiceRepeatsBeforeAlternative) return voice;
    LogPrintf(&g_log, "play d:%d", kVoiceRepeatsBeforeAlternative);
    if (alternative) voice = alternative;
    system->voiceRepeatCount = 1;
    system->lastVoice = voice;
    return voice;
}

// With an acknowledgement (`first`) the voice waits until it has ended
// (Update plays it then); when the acknowledgement cannot play now, the
// voice is tried alone under the rule of its own list.
HRESULT SoundSystem::PlayVoice(Sound* first, Sound* voice, int32_t x, int32_t y, int32_t z, Sound* alternative) {
    if (!voice) return 0;
    if (first) {
        UseFullEffectsVolume(this);
        voice = ChooseVoice(this, voice, alternative);
        int32_t older = 0;
        if (lists[kAcknowledgementList].Acquire(first) != -1 &&
            lists[kVoiceList].RecountOlder(&older, true) == older) {
            pendingVoice = voice;
            pendingX = x;
            pendingY = y;
            pendingZ = z;
            return first->Play(x, y, z);
        }
    }
    if (voice->soundType >= kSoundTypeCount) return 1;
    if (lists[voice->soundType].AcquireWhenMostlyDone(voice, false) == -1) return 1;
    pendingVoice = nullptr;
    return voice->Play(x, y, z);
}

// The pending voice, once its acknowledgement has ended: played if the
// voices' list admits it now, else dropped.
static HRESULT PlayPendingVoice(SoundSystem* system) {
    if (!system->pendingVoice || system->lists[kAcknowledgementList].Recount(true) != 0) return 0;
    Sound* voice = system->pendingVoice;
    system->pendingVoice = nullptr;
    if (system->lists[kVoiceList].AcquireWhenMostlyDone(voice, false) == -1) return 0;
    const HRESULT r = voice->Play(system->pendingX, system->pendingY, system->pendingZ);
    return r < 0 ? r : 0;
}

// The listener stands on the tile under the middle of the 25 x 14-tile
// map view.
static void MoveListener() {
    int32_t x = 0, y = 0;
    if (g_soundHost.viewPosition) g_soundHost.viewPosition(&x, &y);
    g_listenerTileX = (x >> 5) + 12;
    g_listenerTileY = (y >> 5) + 7;
}

// Loads the next stretch of the pending track; once it is all in memory,
// starts it. A track that cannot be loaded ends the program.
static HRESULT LoadPendingTrack(SoundSystem* system) {
    MusicStream* stream = system->stream;
    if (!system->trackOpenPending || !stream) return 0;
    if (FAILED(stream->Open(system->trackName, kTrackLoadBytesPerPass))) {
        system->trackOpenPending = 0;  // one box, not one a pass until the window closes
        return ErrorBox(g_hWnd, E_FAIL, "%s", system->trackName);
    }
    if (!stream->loaded) return 0;
    system->trackOpenPending = 0;
    if (system->battleTrack) g_ambientSounds.ShortenChannelC();
    return system->PlayTrackFromStart();
}

HRESULT SoundSystem::Update() {
    if (!updateStarted) {
        updateStarted = true;
        streamAttenuation = musicAttenuation;
    }
    HRESULT result = PlayPendingVoice(this);
    const uint32_t now = GetTickCount();
    if (now - lastCensusTick > kCensusPeriodMs) {
        playingCensus = RecountLists(this, 0, kSoundTypeCount - 1);
        lastCensusTick = now;
    }
    if (now - trackStartTick > kTrackChangeAfterMs) trackChangeAllowed = 1;
    if (musicAttenuation != streamAttenuation) {
        streamAttenuation = musicAttenuation;
        if (stream) {
            const HRESULT r = stream->ApplyVolume();
            if (FAILED(r) && SUCCEEDED(result)) result = r;
        }
    }
    MoveListener();
    g_ambientSounds.Tick();
    const HRESULT r = LoadPendingTrack(this);
    return FAILED(r) ? r : result;
}

}  // namespace qvr
