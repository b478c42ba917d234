/*
 * Defines the shared host record, its fields null, and the unturned view.
 */
#include "world/objects/object_seams.h"

namespace qvr {

WorldHost g_worldHost;
uint8_t g_rotatedView = 0;

}  // namespace qvr
