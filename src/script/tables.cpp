#include "script/tables.h"

namespace qvr {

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

}  // namespace qvr

namespace qvr {

static_assert(sizeof(AnimRow) == 61);
static_assert(sizeof(SoundVariants) == 21);
static_assert(sizeof(CommandButton) == 28);
static_assert(sizeof(CommandMenu) == 4 + 16 * 28);

}  // namespace qvr
