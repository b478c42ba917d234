/*
 * Holds the game's tables and the one function that empties them. ClearGameTables goes over the
 * tables twice, first freeing what the records point to, then zeroing the records and counters, so
 * a second call meets only null pointers.
 */
#include "script/tables.h"

#include <cstdlib>
#include <cstring>

#include "sound/sound.h"

namespace qvr {

// The index is the bit number in ObjectType.options: OPTION_CHOP is 1 << 2, so its name is entry
// 2.
const char* const g_optionNames[12] = {
    "STAY", "BUILD", "CHOP", "JOY", "DIE", "LADD",
    "GROUND_ATACK", "DIE HARD(2)", "THROW_ROCK", "THROW_WEAPON", "has ALPHA", "FLANK",
};

const char* const g_soundSlotNames[kSoundSlots] = {
    "selection", "re-selection", "ready", "go", "build", "chop", "atack", "fight",
    "fight2", "work", "work2", "die", "another", "group", "group-make",
};

ObjectType g_objectTypes[kObjectTypeCount];
ObjectTypeInfo g_objectTypeInfo[kObjectTypeCount];
WallType g_wallTypes[kWallTypeCount];
DecorType g_decorTypes[kDecorTypeCount];
CommandMenu g_commandMenus[kCommandMenuCount];
uint32_t g_commandMenuCount;
IconEntry g_icons[kIconCount];
uint16_t g_iconCount;
SoundSet g_soundSets[kSoundSetCount];
uint16_t g_soundSetCount;
Sound* g_sounds[kSoundCount];
uint16_t g_soundCount;

void ClearGameTables() {
    for (ObjectType& t : g_objectTypes) {
        std::free(t.grp);
        std::free(t.name);
        // Animations a type lacks are null, which free ignores; one free releases all direction
        // rows of an animation.
        for (int a = 0; a < kAnimationCount; ++a) std::free(t.animation[a]);
        std::free(t.mirrorFrameMap);
        std::free(t.terrain);
    }
    for (WallType& w : g_wallTypes) std::free(w.name);
    for (DecorType& d : g_decorTypes) {
        std::free(d.name);
        std::free(d.grp);
        std::free(d.terrain);
    }
    for (IconEntry& i : g_icons) std::free(i.fileName);
    for (SoundSet& s : g_soundSets)
        for (int slot = 0; slot < kSoundSlots; ++slot) std::free(s.slots[slot]);
    // Sounds are C++ objects and need delete, unlike the malloc blocks above. Sound sets refer to
    // them by index, so neither order of freeing leaves a pointer in use.
    for (Sound* s : g_sounds) delete s;
    // Must follow the loops above, which need the pointers this erases.
    std::memset(g_objectTypes, 0, sizeof g_objectTypes);
    std::memset(g_objectTypeInfo, 0, sizeof g_objectTypeInfo);
    std::memset(g_wallTypes, 0, sizeof g_wallTypes);
    std::memset(g_decorTypes, 0, sizeof g_decorTypes);
    std::memset(g_commandMenus, 0, sizeof g_commandMenus);
    std::memset(g_icons, 0, sizeof g_icons);
    std::memset(g_soundSets, 0, sizeof g_soundSets);
    std::memset(g_sounds, 0, sizeof g_sounds);
    g_commandMenuCount = 0;
    g_iconCount = 0;
    g_soundSetCount = 0;
    g_soundCount = 0;
}

}  // namespace qvr

namespace qvr {

// Packed sizes: 30 frames of 2 bytes plus a count byte make 61, and 10 sounds of 2 bytes plus a
// count byte make 21.
static_assert(sizeof(AnimRow) == 61);
static_assert(sizeof(SoundVariants) == 21);
static_assert(sizeof(CommandButton) == 28);
static_assert(sizeof(CommandMenu) == 4 + 16 * 28);

}  // namespace qvr
