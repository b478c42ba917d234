#include "world/objects/object_seams.h"

namespace qvr {

bool (*g_objectSpriteQuery)(uint32_t typeId, ObjectSpriteView* out) = nullptr;
void (*g_removeFromSelection)(uint16_t id) = nullptr;
uint8_t g_rotatedView = 0;

}  // namespace qvr
