// The game's data tables, filled by the script's definition functions while
// "data/script/main.def" loads at game start and only read afterwards. Every
// table is a fixed-size global array indexed by the number the script gives
// (type id, wall id, decor id) or by order of definition (menus, icons, sound
// sets, sounds). Records are byte-packed.
#pragma once

#include <cstdint>

#include "lisp/cell_ref.h"

namespace qvr {

struct Grp;      // a sprite file as loaded (shell/sprite.h)
struct Palette;  // 256 colours in the display's format (shell)
class Surface;   // a bitmap surface (platform)
class Sound;     // a loaded sound effect (sound)

constexpr int kObjectTypeCount = 512;
constexpr int kWallTypeCount = 64;
constexpr int kDecorTypeCount = 64;
constexpr int kCommandMenuCount = 77;
constexpr int kIconCount = 256;
constexpr int kSoundSetCount = 64;
constexpr int kSoundCount = 256;

constexpr int kAnimationCount = 20;     // animation numbers 0..19
constexpr int kAnimRowFrames = 30;      // frames in one direction row
// The largest footprint a type may have: the map grid (world/map.h).
constexpr int kFootprintMostColumns = 1024;
constexpr int kFootprintMostRows = 800;
constexpr int kDecorFootprintMost = 255;  // a decor size is one byte
constexpr int kMenuButtons = 16;        // buttons in one command menu
constexpr int kSoundSlots = 15;         // slots in one sound set
constexpr int kSoundsPerSlot = 10;      // sounds in one slot

constexpr uint16_t kNoIndex = 65535;    // `menu` / `sounds`: none
constexpr uint8_t kAiTypeUnset = 255;

// ai_type: the class of object a type makes.
enum : uint8_t {
    AI_BUILDING = 1,
    AI_UNIT = 2,
    AI_WORKER = 3,
    AI_FAST_GAIT_SOLDIER = 4,
    AI_TOWER = 5,
    AI_IDLE_ANIM_SOLDIER = 6,
    AI_LADDER = 7,
    AI_SOLDIER = 8,
    AI_PROJECTILE = 9,  // projectile or effect type
    AI_ANIMAL = 10,
    AI_NO_CLASS = 11,
    AI_DEPLOYABLE_SOLDIER = 12,
    AI_GENERIC_UNIT = 13,
};

// ObjectType.options bits. Bits 0..11 carry the names the toolbar prints.
enum : uint16_t {
    OPTION_STAY = 1 << 0,          // idle stay animation / deposit building / has a trail
    OPTION_BUILD = 1 << 1,         // building smoke / has an impact effect
    OPTION_CHOP = 1 << 2,
    OPTION_JOY = 1 << 3,
    OPTION_DIE = 1 << 4,
    OPTION_LADD = 1 << 5,
    OPTION_GROUND_ATACK = 1 << 6,
    OPTION_DIE_HARD = 1 << 7,
    OPTION_THROW_ROCK = 1 << 8,
    OPTION_THROW_WEAPON = 1 << 9,
    OPTION_HAS_ALPHA = 1 << 10,
    OPTION_FLANK = 1 << 11,
    OPTION_BOARD_TOWER = 1 << 12,
};
extern const char* const g_optionNames[12];  // "STAY", "BUILD", ... "FLANK"

// Sound set slots, in the order of their script keywords.
enum : int {
    SOUND_SELECTION = 0,
    SOUND_RESELECTION = 1,
    SOUND_READY = 2,
    SOUND_GO = 3,
    SOUND_BUILD = 4,
    SOUND_CHOP = 5,
    SOUND_ATACK = 6,
    SOUND_FIGHT = 7,
    SOUND_FIGHT2 = 8,
    SOUND_WORK = 9,
    SOUND_WORK2 = 10,
    SOUND_DIE = 11,
    SOUND_ANOTHER = 12,
    SOUND_GROUP = 13,
    SOUND_GROUP_MAKE = 14,
};
extern const char* const g_soundSlotNames[kSoundSlots];  // "selection", ... "group-make"

// Command codes of menu buttons that the deferred pass completes.
enum : uint16_t {
    COMMAND_THROW_A = 12,
    COMMAND_THROW_B = 13,
    COMMAND_STOP = 100,
    COMMAND_TRAIN = 1000,
    COMMAND_PLACE_BUILDING = 1001,
    COMMAND_SUBMENU = 2000,
};

// Fixed indices the game assumes of the script.
enum : int {
    SOUND_SET_PEACE_ACK = 0,
    SOUND_SET_BATTLE_ACK = 1,
    SOUND_SET_CROWD = 2,
    SOUND_SET_AMBIENT = 3,
    SOUND_SET_CLICK = 4,
    TYPE_START_ANIMAL = 20,
    TYPE_DEBUG_UNIT_FIRST = 1,
    TYPE_DEBUG_UNIT_LAST = 11,
    TYPE_DEBUG_PROJECTILE_A = 351,
    TYPE_DEBUG_PROJECTILE_B = 352,
    TYPE_DUST_EFFECT = 380,
    TYPE_PICK_BY_BOX_END = 300,  // ids below are picked by their sprite box
    TYPE_AIRBORNE_FIRST = 350,
    TYPE_AIRBORNE_LAST = 399,
    TYPE_BUILDING_FIRST = 400,
};

#pragma pack(push, 1)

// One direction row of one animation: sprite frame numbers counted from 0.
struct AnimRow {
    uint16_t frames[kAnimRowFrames];
    uint8_t count;
};

struct ObjectType {
    Grp* grp;
    Palette* palette;
    Surface* portrait;             // 132 x 132 frames stacked vertically; null = none
    uint16_t icon;                 // g_icons index
    uint8_t ai_type;
    uint16_t spriteWidth;          // the sprite header's box
    uint16_t spriteHeight;
    char* name;                    // own copy (malloc)
    uint16_t options;
    uint16_t sounds;               // g_soundSets index, kNoIndex = none
    uint16_t menu;                 // g_commandMenus index, kNoIndex = none
    uint8_t directions;            // direction rows per animation
    AnimRow* animation[kAnimationCount];  // each a block of `directions` rows, or null
    uint8_t size;
    uint16_t size_x;               // footprint width; ai_type 9: trail effect type
    uint16_t size_y;               // footprint height; ai_type 9: impact effect type
    uint16_t* mirrorFrameMap;      // indexed by sprite frame
    uint8_t* terrain;              // size_y rows of size_x bytes, 0 = footprint cell
    uint16_t price1;
    uint16_t price2;
    uint16_t price3;
    uint8_t view;
    int32_t speed;
    uint8_t armor;
    uint8_t damage;
    uint16_t build_time;           // also a projectile's gravity x 10
    int8_t smokeX;
    int8_t smokeY;
    int8_t smokeHeight;
    uint16_t smokeType;
    uint16_t weapon1;
    uint16_t weapon2;
    uint8_t min_range;
    uint8_t max_range;
    uint8_t radius;
    // Entries in mirrorFrameMap, so that a reader can check a frame against it.
    uint16_t mirrorFrameCount;
};

struct WallType {
    Surface* top;
    Surface* left;
    Surface* back_left;
    Surface* crenel_left;
    Surface* right;
    Surface* back_right;
    Surface* crenel_right;
    uint16_t height;               // (height & 7) is the wall-top cells' height
    uint16_t leftHeight;
    uint16_t backLeftHeight;
    uint16_t crenelLeftHeight;
    uint16_t rightHeight;
    uint16_t backRightHeight;
    uint16_t crenelRightHeight;
    uint8_t type;
    char* name;
};

// A tree or gadget kind; the map stores decor id d as feature d + 129.
struct DecorType {
    char* name;
    Grp* grp;
    Palette* palette;
    uint8_t size_x;
    uint8_t size_y;
    uint8_t* terrain;              // size_y rows of size_x bytes, 0 = blocked
};

struct CommandButton {
    uint16_t command;
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;               // the icon's height / 4 (four state frames)
    uint16_t icon;
    uint8_t state;                 // 0 normal, 1 hover, 2 pressed, 3 disabled, 4 hidden
    uint8_t type;                  // 0 push, 1 toggle, 2 repeats while held
    LispObj arg;                   // unevaluated `upgrade` / `object` clause
    uint16_t value;                // evaluated from `arg` by the deferred pass
};

struct CommandMenu {
    uint32_t buttonCount;
    CommandButton buttons[kMenuButtons];
};

struct IconEntry {
    Surface* surface;
    char* fileName;                // own copy, kept to reload the bitmap
};

struct SoundVariants {
    uint16_t sounds[kSoundsPerSlot];  // g_sounds indices
    uint8_t count;
};

struct SoundSet {
    SoundVariants* slots[kSoundSlots];
};

#pragma pack(pop)

// The unevaluated `info1` / `info2` clauses of a type, kept for the deferred
// pass (they are collector roots while kept).
struct ObjectTypeInfo {
    LispObj info1;
    LispObj info2;
};

extern ObjectType g_objectTypes[kObjectTypeCount];
extern ObjectTypeInfo g_objectTypeInfo[kObjectTypeCount];
extern WallType g_wallTypes[kWallTypeCount];
extern DecorType g_decorTypes[kDecorTypeCount];
extern CommandMenu g_commandMenus[kCommandMenuCount];
extern uint32_t g_commandMenuCount;
extern IconEntry g_icons[kIconCount];
extern uint16_t g_iconCount;
extern SoundSet g_soundSets[kSoundSetCount];
extern uint16_t g_soundSetCount;
extern Sound* g_sounds[kSoundCount];
extern uint16_t g_soundCount;

// Frees what the tables own (names, animation blocks, frame maps, footprint
// masks, sound slots, sprite images, icon file names, sounds) and zero-fills
// every table and counter. Surfaces and palettes belong to their loaders and
// are only forgotten.
void ClearGameTables();

}  // namespace qvr
