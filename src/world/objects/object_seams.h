// Where the object classes meet what is not theirs: the map view (to mark
// the screen box of a removed object, and whether it is turned), the
// toolbar (to drop a dying unit or a destroyed building from the
// selection) and the sound system (to play an object's sound at its cell).
// The layers above reach the objects through the one record g_worldHost,
// filled once at game start, so that wiring in a real service changes one
// field.
#pragma once

#include <cstdint>

#include "shell/dirty.h"

namespace qvr {

class Sound;

// What the map view knows of an object type's sprite: where the view
// stands, whether it is turned, and the sprite's box with its hot spot.
struct ObjectSpriteView {
    int32_t viewX, viewY;
    bool rotated;
    SpriteBox box;
};

// What the world must ask the layers above it. An empty field does the
// least: nothing is drawn, selected or heard.
struct WorldHost {
    // Set by the layer that draws the map; fills `out` for the type and
    // returns false when it cannot (no view yet, no sprite). Null: nothing
    // is drawn, so nothing needs redrawing.
    bool (*objectSpriteQuery)(uint32_t typeId, ObjectSpriteView* out) = nullptr;
    // Set by the toolbar: takes the id out of the local player's selection.
    // Null: there is no selection to leave.
    void (*removeFromSelection)(uint16_t id) = nullptr;
    // Plays `sound` at the cell (tileX, tileY) at height z: 0 played, 1
    // refused or not played, negative failure. Set by the game start to the
    // sound system's PlaySoundAt. Null plays nothing.
    int32_t (*playSoundAt)(Sound* sound, int32_t tileX, int32_t tileY, int32_t z) = nullptr;
};
extern WorldHost g_worldHost;

// The map view is turned by 180 degrees (toggled by the view's SPACE key).
// Climbers then climb downward on the screen, flying projectiles take their
// turned frames, flank poses swap sides and a new ladder leans the other way.
extern uint8_t g_rotatedView;

}  // namespace qvr
