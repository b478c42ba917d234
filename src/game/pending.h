// What the game calls of pieces other developers are building now: the
// player slots and the formation groups of the world, the units-file
// loader, the projectile launch, the map view and the sound system's
// volume and pause operations. Each stand-in is one declaration here, so
// that switching to the real piece changes this file pair and one line at
// each call.
#pragma once

#include <cstdint>

#include "world/objects.h"

namespace qvr {

class GameObject;
class Group;
class Player;

// The player slots: 0..7 in creation order (slot 0 the local player), 8 the
// nature player.
extern Player* g_players[kPlayerSlots];

// The formation groups, null = free slot.
constexpr int kMaxGroups = 64;
extern Group* g_groups[kMaxGroups];

// Control groups 0..9: the members and their offsets from the centre of
// the group's box when stored, and the offset from the selection's mean
// point to the first formation move's point.
constexpr int kControlGroups = 10;
constexpr int kControlGroupEntries = 36;
struct ControlGroupEntry {
    uint16_t id;
    uint8_t used;
    int16_t dx, dy;
};
struct ControlGroup {
    uint8_t stored;
    ControlGroupEntry entries[kControlGroupEntries];
    int16_t orderOffsetX, orderOffsetY;
};
extern ControlGroup g_controlGroups[kControlGroups];

// Stand-in for the group's formation set-up: kind, columns and centre.
void SetGroupFormation(Group* group, double x, double y, uint8_t kind, int32_t columns);
// Stand-in for the group's command: every member stops and gets the message.
void CommandGroup(Group* group, uint16_t code, uint32_t argument);
// Stand-in for the group's tick: every member's own update.
void UpdateGroup(Group* group);

// Stand-in for the units-file loader: creates the local player and the
// nature player, reads nothing.
bool LoadUnitsFileStandIn(const char* path);

// Stand-in for launching a projectile toward the map pixel (x, y).
void LaunchProjectileStandIn(GameObject* projectile, int32_t x, int32_t y, uint32_t frameTime);

// Stand-in for the map view: the terrain cache, rebuilt when asked, copied
// under the frame; no sprites.
void DrawMapViewStandIn(bool rotated);

// Stand-ins for the sound system's volumes (0..100) and music pause, and
// the interface click.
uint8_t GetMusicVolume();
void SetMusicVolume(uint8_t volume);
uint8_t GetEffectsVolume();
void SetEffectsVolume(uint8_t volume);
void PauseMusic();
void PlayInterfaceSound();

}  // namespace qvr

namespace qvr {

struct CommandButton;

// Globals the map view reads, kept here until the view holds them: the
// turned view, the cursor in view pixels, the panel command waiting for a
// map click with its button, and the building preview's verdict.
extern uint8_t g_rotatedView;
extern int32_t g_viewCursorX, g_viewCursorY;
extern uint16_t g_pendingCommand;
extern CommandButton* g_pendingButton;
extern uint8_t g_placementAllowed;

}  // namespace qvr
