#include "world/objects.h"

namespace qvr {

GameObject* g_objects[kMaxObjects];
ObjectPos g_objectPos[kMaxObjects];
ObjectFlags g_objectFlags[kMaxObjects];
uint16_t g_cellNext[kMaxObjects];

}  // namespace qvr
