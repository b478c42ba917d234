// The units file ("maps\map1\units.dat"): the placed content of a map,
// read at game start right after the map file. A flat little-endian stream
// of packed records without header or version:
//
//   section 1, map features, until a kind byte 0xFF:
//     kind u8 (1-128 wall kind, 129-149 tree, 150-199 gadget: decor id
//     kind - 129), col u16, row u16, and for walls a variant u8
//   section 2: the number of players besides the local one (u16), then one
//     block per player slot in ascending order (0 .. count, then 8):
//     slot u16, object count u16, and the object records:
//       class u8 (the type's ai_type), type u16, frame u32, x u32, y u32,
//       aggressive u8, then for class 1 mirrored u8, for class 7 mirrored
//       u8 and drift u8, for every other class the direction row u32
//
// The records and their encoder are plain so that the data generator writes
// the file with the same code as the game's save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvr {

constexpr uint8_t kUnitsFileEndOfFeatures = 0xFF;
constexpr uint8_t kUnitsFileLastWallKind = 128;
constexpr uint8_t kUnitsFileFirstGadgetKind = 150;

struct UnitsFileFeature {
    uint8_t kind;
    uint16_t col, row;
    uint8_t variant;  // walls only
};

struct UnitsFileObject {
    uint8_t aiClass;
    uint16_t type;
    uint32_t frame;
    uint32_t x, y;
    uint8_t aggressive;
    uint8_t mirrored;       // classes 1 and 7
    uint8_t drift;          // class 7
    uint32_t directionRow;  // every other class
};

struct UnitsFileBlock {
    uint16_t slot;
    std::vector<UnitsFileObject> objects;
};

struct UnitsFileContents {
    std::vector<UnitsFileFeature> features;
    uint16_t otherPlayers = 0;
    std::vector<UnitsFileBlock> blocks;
};

// The bytes of a units file.
std::vector<uint8_t> EncodeUnitsFile(const UnitsFileContents& contents);

// Reads the records of a units file. Reading stops at the end of the data:
// a truncated file yields the records that are whole, and false. So does a
// file with bytes after its last block (its counts are wrong). `reason`,
// when given, receives why the data is not a whole file (null when it is).
bool DecodeUnitsFile(const uint8_t* data, size_t size, UnitsFileContents* contents,
                     const char** reason = nullptr);

// Writes the file through a temporary file beside it that replaces the old
// one only once every byte is written; false (the old file untouched) on
// any failure. `path` is a game path.
bool WriteUnitsFile(const char* path, const UnitsFileContents& contents);

// What loading a file image came to: why it is not a whole units file
// (null when it is), and how many of its records were read and how many of
// them fit no cell, table or player and were skipped.
struct UnitsFileLoad {
    const char* refused;
    uint32_t records, skipped;
};

enum UnitsFileStatus : uint8_t {
    UNITS_FILE_LOADED,   // read whole; records that do not fit were skipped
    UNITS_FILE_MISSING,  // no file: eight players and nothing placed
    UNITS_FILE_REFUSED,  // not a whole units file
};

// Game start: creates the local and the nature player, then the other
// players the file names (seven when it cannot be read), places the
// features and registers every player's objects. Records that do not fit
// the map or the data tables are skipped, and the log says how many. A file
// that is not whole is refused with a message box naming it and the reason
// (what it held up to the damage is placed all the same).
UnitsFileStatus LoadUnitsFile(const char* path);
// The same for a file image in memory (players created, objects placed),
// without messages.
UnitsFileLoad LoadUnitsFromMemory(const uint8_t* data, size_t size);

// The current features and every player's objects, as the save writes them.
UnitsFileContents GatherUnitsFile();
// Writes the current state; false when the file could not be written.
bool SaveUnitsFile(const char* path);

}  // namespace qvr
