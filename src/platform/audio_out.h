// Inside the platform: the --audio-out file of a recording device (audio.h).
#pragma once

#include "platform/types.h"

namespace qvr {

class DirectSound;

// Whether DirectSoundCreate gives the file's recording device.
bool RecordingToFile();
// Creates the file for `device`, which the per-pass hook then mixes into:
// DSERR_NODRIVER (and a line on stderr) when it cannot be created,
// DSERR_INVALIDCALL while another device records.
HRESULT OpenAudioOut(DirectSound* device);
// Finishes and closes the file when `device` records into it.
void CloseAudioOut(DirectSound* device);

}  // namespace qvr
