// Start-up, device, volumes and message boxes of the sound system.
#include "sound/sound_system.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/message_box.h"
#include "shell/globals.h"
#include "sound/music_stream.h"
#include "sound/sound_host.h"

namespace qvr {

const int32_t kSoundListCapacity[kSoundTypeCount] = {3, 3, 3, 3, 3, 2, 1, 6, 2, 2, 1};

// g_soundEnabled stays 0 until CheckWaveOutDevice finds a device, so the
// script tests and the script runner load silent sounds.
uint8_t g_soundEnabled = 0;
uint8_t g_hardware3D = 0;
uint8_t g_usePannedSound = 1;
uint8_t g_usePositionalSound = 1;
SoundSystem* g_soundSystem = nullptr;
DirectSound* g_directSound = nullptr;
HANDLE g_musicEvents[2] = {};
int32_t g_listenerTileX = 0;
int32_t g_listenerTileY = 0;
uint32_t g_soundRandSeed = 500;
uint16_t g_battleMode = 0;
SoundHost g_soundHost;

static const char* const kBoxCaption = "Kervano 1.0";
constexpr size_t kBoxTextBytes = 128;

// ---- construction ----------------------------------------------------------

SoundSystem::SoundSystem(HWND owner) : window(owner) { g_soundRandSeed = 500; }

SoundSystem::SoundSystem(SilentTag) {}

SilentSoundSystem::SilentSoundSystem() : SoundSystem(SilentTag{}) {}

SoundSystem::~SoundSystem() {
    for (SoundDevice& device : devices) {
        delete device.guid;
        device.guid = nullptr;
    }
    if (!g_soundEnabled) return;
    delete stream;
    stream = nullptr;
    ReleaseDirectSound();
    for (HANDLE& event : g_musicEvents) {
        if (event) CloseHandle(event);
        event = nullptr;
    }
}

// ---- volumes ---------------------------------------------------------------

// The factor is held in single precision, a little below 0.01, and the
// product is taken wider and truncated: every level below 100 comes out one
// hundredth of a decibel above the exact scale (0 -> -9999, 50 -> -4999).
// A product in single precision would round back to the exact values.
int32_t LevelAttenuation(int32_t level) {
    const float factor = 0.01f;
    return static_cast<int32_t>((100 - level) * double(factor) * -10000.0);
}

void SoundSystem::SetMusicVolume(uint8_t level) {
    musicLevel = std::min<uint8_t>(level, 100);
    musicAttenuation = LevelAttenuation(musicLevel);
}

void SoundSystem::SetEffectsVolume(uint8_t level) {
    effectsLevel = std::min<uint8_t>(level, 100);
    effectsAttenuation = LevelAttenuation(effectsLevel);
}

uint8_t SoundSystem::GetMusicVolume() { return musicLevel; }
uint8_t SoundSystem::GetEffectsVolume() { return effectsLevel; }

void SoundSystem::UseBattleMusicVolume() { musicAttenuation = LevelAttenuation(std::min(musicLevel + 7, 100)); }

// Ten levels down, signed, then clamped: level 5 gives 0 (silent), not a
// wrapped 251.
void SoundSystem::UseQuietEffectsVolume() {
    effectsAttenuation = LevelAttenuation(std::clamp(int32_t(effectsLevel) - 10, 0, 100));
}

// ---- devices and capabilities ------------------------------------------------

// The default output (no identity) is never stored: selectedDevice 0
// opens it anyway.
bool EnumSoundDeviceCallback(const DeviceGuid* guid, const char* description, const char*,
                             void* context) {
    auto* system = static_cast<SoundSystem*>(context);
    if (!guid || system->deviceCount >= kSoundDeviceSlots) return true;
    DeviceGuid* copy = new (std::nothrow) DeviceGuid(*guid);
    if (!copy) return true;
    SoundDevice& device = system->devices[system->deviceCount++];
    device.guid = copy;
    std::snprintf(device.description, sizeof device.description, "%s", description ? description : "");
    return true;
}

HRESULT SoundSystem::EnumerateDevices() {
    for (int i = 0; i < deviceCount; ++i) {
        delete devices[i].guid;
        devices[i] = SoundDevice();
    }
    deviceCount = 0;
    return DirectSoundEnumerate(EnumSoundDeviceCallback, this) == DS_OK ? 0 : E_FAIL;
}

HRESULT SoundSystem::SelectDevice(int32_t index) {
    selectedDevice = nullptr;
    if (index == -1) return 0;
    if (index < 0 || index >= kSoundDeviceSlots || !devices[index].guid) return E_FAIL;
    selectedDevice = devices[index].guid;
    return 0;
}

HRESULT SoundSystem::DetectCaps() {
    DirectSound* probe = nullptr;
    HRESULT r = DirectSoundCreate(selectedDevice, &probe);
    if (r < 0) return r;
    r = probe->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (r < 0) {
        probe->Release();
        return r;
    }
    g_hardware3D = 0;
    g_usePannedSound = 1;
    DSCAPS caps{};
    if (probe->GetCaps(&caps) == DS_OK) g_hardware3D = caps.maxHw3DAllBuffers != 0;
    if (g_hardware3D) g_usePannedSound = 0;
    probe->Release();
    return 0;
}

bool SoundSystem::SetPanFlag(bool value) {
    bool old = g_usePannedSound != 0;
    g_usePannedSound = value;
    return old;
}

bool SoundSystem::SetPlainPositionalFlag(bool value) {
    bool old = g_usePositionalSound != 0;
    g_usePositionalSound = value;
    return old;
}

// ---- the music codec ---------------------------------------------------------

bool IsAdpcmCodecName(const char* upper) {
    auto has = [upper](const char* part) { return std::strstr(upper, part) != nullptr; };
    return has("MS-ADPCM") || has("MS ADPCM") || (has("MS") && has("ADPCM")) ||
           (has("MICROSOFT") && has("ADPCM"));
}

namespace {

constexpr size_t kAdpcmFormatBytes = 50;
constexpr size_t kPcmFormatBytes = 18;

// What the music tracks hold: stereo MS-ADPCM at 44,100 Hz in 2,048-byte
// blocks, with the seven standard coefficient pairs.
void MakeReferenceAdpcmFormat(uint8_t* p) {
    static const int16_t kCoefficients[7][2] = {{256, 0},  {512, -256}, {0, 0},     {192, 64},
                                                {240, 0},  {460, -208}, {392, -232}};
    StoreWaveFormat(p, {WAVE_FORMAT_ADPCM, 2, 44100, 44359, 2048, 4, 32});
    StoreLe16(p + 18, 2036);
    StoreLe16(p + 20, 7);
    for (int i = 0; i < 7; ++i) {
        StoreLe16(p + 22 + 4 * i, uint16_t(kCoefficients[i][0]));
        StoreLe16(p + 24 + 4 * i, uint16_t(kCoefficients[i][1]));
    }
}

void MakeTargetPcmFormat(uint8_t* p) { StoreWaveFormat(p, {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0}); }

struct CodecSearch {
    SoundSystem* system;
    const uint8_t* source;
    const uint8_t* target;
};

// Whether the driver opens and would convert the reference format; the
// driver is closed again after the question.
bool ConvertsReference(CodecDriverId id, const CodecSearch& search) {
    CodecDriver* opened = nullptr;
    if (CodecOpenDriver(id, &opened) != kCodecOk) return false;
    CodecDriverPtr driver(opened);
    return CodecOpenStream(driver.get(), search.source, kAdpcmFormatBytes, search.target, kPcmFormatBytes,
                           kCodecOpenQuery, nullptr) == kCodecOk;
}

// Takes a codec that converts the reference format and whose short name
// says MS-ADPCM; asks for every driver, so the last one taken wins.
bool AdpcmDriverEnumCallback(CodecDriverId id, uint32_t support, void* context) {
    const auto& search = *static_cast<CodecSearch*>(context);
    CodecDriverDetails details{};
    if (CodecGetDriverDetails(id, &details) != kCodecOk) return true;
    details.shortName[sizeof details.shortName - 1] = '\0';
    for (char& c : details.shortName) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!(support & kCodecSupportCodec) || !ConvertsReference(id, search)) return true;
    if (IsAdpcmCodecName(details.shortName)) {
        search.system->adpcmFound = 1;
        search.system->adpcmDriverId = id;
    }
    return true;
}

}  // namespace

HRESULT SoundSystem::FindAdpcmCodec() {
    uint8_t source[kAdpcmFormatBytes], target[kPcmFormatBytes];
    MakeReferenceAdpcmFormat(source);
    MakeTargetPcmFormat(target);
    CodecSearch search = {this, source, target};
    if (CodecEnumDrivers(AdpcmDriverEnumCallback, &search) != kCodecOk) return E_FAIL;
    return adpcmFound ? 0 : E_FAIL;
}

bool SoundSystem::HasAdpcmCodec() { return adpcmFound != 0; }
CodecDriverId SoundSystem::GetAdpcmDriverId() { return adpcmDriverId; }

// ---- the device --------------------------------------------------------------

HRESULT SoundSystem::Init() {
    for (HANDLE& event : g_musicEvents)
        if (!event) event = CreateEvent(nullptr, false, false, nullptr);
    HRESULT r = InitDirectSound(this);
    if (r < 0) return ErrorBox(window, r, "Init Direct Sound failed...");
    bool listsMade = true;
    for (int type = 0; type < kSoundTypeCount; ++type)
        if (!lists[type].Init(kSoundListCapacity[type])) listsMade = false;
    // A list that cannot be made is a failure, whatever step 2 returned.
    if (!listsMade) return ErrorBox(window, E_FAIL, "Init Sound List for Ai failed...");
    return 0;
}

// The device has no 3D listener: positioned sounds are panned (sound.h),
// so the primary buffer is made without 3D control and no listener is
// asked for.
HRESULT InitDirectSound(SoundSystem* system) {
    HRESULT r = DirectSoundCreate(system->selectedDevice, &g_directSound);
    if (r < 0) return r;
    r = g_directSound->SetCooperativeLevel(system->window, DSSCL_PRIORITY);
    if (r < 0) return r;
    DSBUFFERDESC desc = {DSBCAPS_PRIMARYBUFFER, 0, nullptr};
    SoundBuffer* primary = nullptr;
    r = g_directSound->CreateSoundBuffer(&desc, &primary);
    if (r < 0) return r;
    const WAVEFORMATEX mix = {WAVE_FORMAT_PCM, kMixChannels, kMixRate, kMixRate * 4, 4, 16, 0};
    r = primary->SetFormat(&mix);
    // Playing the primary buffer opens the output.
    if (r >= 0) r = primary->Play(DSBPLAY_LOOPING);
    primary->Release();
    return r;
}

void ReleaseDirectSound() {
    if (g_directSound) g_directSound->Release();
    g_directSound = nullptr;
}

// ---- start-up ----------------------------------------------------------------

HRESULT CheckWaveOutDevice() {
    g_soundEnabled = waveOutGetNumDevs() > 0;
    return g_soundEnabled ? 0 : E_FAIL;
}

HRESULT InitSoundSystem(HWND window) {
    CheckWaveOutDevice();
    if (!g_soundEnabled) {
        g_soundSystem = new (std::nothrow) SilentSoundSystem();
        return 0;
    }
    SoundSystem* system = new SoundSystem(window);
    g_soundSystem = system;
    system->EnumerateDevices();
    system->SelectDevice(0);
    system->DetectCaps();
    system->SetPlainPositionalFlag(false);
    system->FindAdpcmCodec();
    // Without the codec the music cannot play, and the music operations
    // need it: the program ends, as the text tells the user.
    if (!system->HasAdpcmCodec())
        return ErrorBox(window, E_FAIL,
                        "No MS-ADPCM driver in your system \n You won't hear the music \n"
                        " (Please install this CODEC)... ");
    if (system->Init() < 0) return ErrorBox(window, E_FAIL, "Couldn't initialize Direct Sound... ");
    if (system->StartMenuMusic(0) < 0) return ErrorBox(window, E_FAIL, "Load Devadazidadi fail ...");
    return 0;
}

// ---- message boxes -------------------------------------------------------------

// The text of a box, formatted into 128 bytes: a longer one is cut.
static int ShowBox(HWND owner, unsigned flags, const char* format, va_list args) {
    char text[kBoxTextBytes];
    if (std::vsnprintf(text, sizeof text, format ? format : "", args) < 0) text[0] = '\0';
    return MessageBox(owner, text, kBoxCaption, flags);
}

// The owner is not destroyed at once: the caller may still be drawing on
// its surfaces. The close message ends the program in order, with the sound
// exit code.
HRESULT ErrorBox(HWND owner, HRESULT code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ShowBox(owner, MB_ICONHAND | MB_OK, format, args);
    va_end(args);
    if (owner) CloseAfterFailure(EXIT_CODE_SOUND);
    return code;
}

int InfoBox(HWND owner, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int answer = ShowBox(owner, MB_ICONINFORMATION | MB_OK, format, args);
    va_end(args);
    return answer;
}

int ConfirmBox(HWND owner, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int answer = ShowBox(owner, MB_ICONWARNING | MB_OKCANCEL, format, args);
    va_end(args);
    if (answer == IDCANCEL && owner) CloseAfterFailure(EXIT_CODE_SOUND);
    return answer;
}

}  // namespace qvr
