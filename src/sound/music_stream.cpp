// (Placeholder of the shared base; to be replaced.)
#include "sound/music_stream.h"

namespace qvr {

const char kMenuTrack[] = "data\\music\\menu\\m1.wav";
const char kAmbientTracks[3][40] = {"data\\music\\ambiental\\a1.wav", "data\\music\\ambiental\\a1.wav",
                                    "data\\music\\ambiental\\a1.wav"};
const char kBattleTracks[2][40] = {"data\\music\\battle\\b1.wav", "data\\music\\battle\\b1.wav"};

MusicStream::MusicStream() = default;
MusicStream::~MusicStream() = default;
HRESULT MusicStream::OnNotify() { return 0; }
HRESULT MusicStream::Open(const char*, uint32_t) { return E_FAIL; }
HRESULT MusicStream::Stop(uint8_t) { return 0; }
HRESULT MusicStream::Play(uint8_t) { return E_FAIL; }
HRESULT MusicStream::ApplyVolume() { return 0; }
void MusicStream::MarkStopped() {}
HRESULT MusicStream::StopAndReset() { return 0; }

}  // namespace qvr
