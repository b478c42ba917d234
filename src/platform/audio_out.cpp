// The --audio-out file: a headless run's mix, written as the stepped tick
// advances, so a test hears what a player would have heard.
#include "platform/audio_out.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/settings.h"

namespace qvr {

namespace {

constexpr uint32_t kHeaderBytes = 44;
constexpr uint32_t kFrameBytes = kMixChannels * 2;
// A RIFF size is 32 bits: the data stops growing before it overflows.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

struct AudioOut {
    DirectSound* device = nullptr;  // the device mixed each pass
    FILE* file = nullptr;           // null once a write failed
    uint64_t dataBytes = 0;
    uint32_t lastTick = 0;
    uint32_t carry = 0;             // thousandths of a frame not mixed yet
    std::vector<int16_t> mix;
    std::vector<uint8_t> bytes;
};

AudioOut g_out;

// The 44-byte header of a PCM WAV file holding `dataBytes` of the mix.
void MakeHeader(uint8_t* h, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    StoreLe32(h + 4, dataBytes + kHeaderBytes - 8);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    StoreLe32(h + 16, 16);
    StoreLe16(h + 20, WAVE_FORMAT_PCM);
    StoreLe16(h + 22, kMixChannels);
    StoreLe32(h + 24, kMixRate);
    StoreLe32(h + 28, kMixRate * kFrameBytes);
    StoreLe16(h + 32, kFrameBytes);
    StoreLe16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    StoreLe32(h + 40, dataBytes);
}

bool WriteHeader(FILE* f, uint64_t dataBytes) {
    uint8_t header[kHeaderBytes];
    MakeHeader(header, uint32_t(dataBytes));
    return std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(header, 1, kHeaderBytes, f) == kHeaderBytes &&
           std::fseek(f, 0, SEEK_END) == 0;
}

void Complain(const char* what) {
    std::fprintf(stderr, "qvr: audio out %s: %s (%s)\n", g_settings.audioOut.c_str(), what,
                 errno ? std::strerror(errno) : "no reason given");
}

// Writes the header's final sizes and closes the file; false when that
// failed.
bool CloseFile() {
    FILE* f = g_out.file;
    g_out.file = nullptr;
    if (!f) return true;
    errno = 0;
    bool ok = WriteHeader(f, g_out.dataBytes);
    if (std::fclose(f) != 0) ok = false;
    if (!ok) Complain("cannot finish the file");
    return ok;
}

// Appends the mixed frames; a failure closes the file, said once.
void Append(const int16_t* samples, size_t count) {
    if (!g_out.file) return;
    g_out.bytes.resize(count * 2);
    for (size_t i = 0; i < count; i++) StoreLe16(&g_out.bytes[2 * i], uint16_t(samples[i]));
    if (g_out.dataBytes + g_out.bytes.size() > kMaxDataBytes) {
        errno = 0;
        Complain("the file is full; the rest is not recorded");
        CloseFile();
        return;
    }
    errno = 0;
    if (std::fwrite(g_out.bytes.data(), 1, g_out.bytes.size(), g_out.file) != g_out.bytes.size()) {
        Complain("cannot write; the rest is not recorded");
        std::fclose(g_out.file);
        g_out.file = nullptr;
        return;
    }
    g_out.dataBytes += g_out.bytes.size();
}

}  // namespace

bool RecordingToFile() { return g_settings.headless && !g_settings.audioOut.empty(); }

HRESULT OpenAudioOut(DirectSound* device) {
    if (g_out.device) return g_out.device == device ? DS_OK : DSERR_INVALIDCALL;
    errno = 0;
    FILE* f = std::fopen(g_settings.audioOut.c_str(), "wb");
    if (!f || !WriteHeader(f, 0)) {
        Complain("cannot create the file");
        if (f) std::fclose(f);
        return DSERR_NODRIVER;
    }
    g_out.device = device;
    g_out.file = f;
    g_out.dataBytes = 0;
    g_out.lastTick = GetTickCount();
    g_out.carry = 0;
    return DS_OK;
}

void CloseAudioOut(DirectSound* device) {
    if (!device || device != g_out.device) return;
    CloseFile();
    g_out.device = nullptr;
}

void FinishAudioOut() { CloseAudioOut(g_out.device); }

void RecordAudioPass() {
    if (!g_out.device) return;
    const uint32_t frames = MixFramesSince(GetTickCount(), &g_out.lastTick, &g_out.carry);
    if (frames == 0) return;
    g_out.mix.resize(size_t(frames) * kMixChannels);
    MixSoundDevice(g_out.device, g_out.mix.data(), frames);
    Append(g_out.mix.data(), g_out.mix.size());
}

}  // namespace qvr
