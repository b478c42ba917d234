#include "sound/sound.h"

#include "shell/log.h"

namespace qvr {

Sound::Sound(const char* file, int32_t count, int32_t type, int32_t inner, int32_t outer)
    : fileName_(file),
      innerDistance_(static_cast<float>(inner)),
      outerDistance_(static_cast<float>(outer)),
      instanceCount_(count),
      soundType_(static_cast<uint32_t>(type)) {}

Sound::~Sound() = default;

Sound* CreateSound(const char* file, int32_t count, int32_t type, int32_t inner, int32_t outer) {
    if (type < 0 || type > 10) {
        LogPrintf(&g_log, "Wrong id in loading %d...", type);
        return nullptr;
    }
    return new Sound(file, count, type, inner, outer);
}

}  // namespace qvr
