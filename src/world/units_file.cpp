/*
 * Turns the placed content of a map into a byte stream and back into live objects. Saving gathers
 * the map cells and player slots into UnitsFileContents, encodes that and replaces the file;
 * loading decodes the bytes into the same structure and places its records one by one. The stream
 * carries no tags or record lengths, so encoder and decoder must agree on every field's width and
 * order. Players are created before the objects registered with them, and records read ahead of a
 * damaged spot are still placed.
 */
#include "world/units_file.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/message_box.h"
#include "script/tables.h"
#include "shell/globals.h"
#include "shell/loaders.h"
#include "shell/log.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/factory.h"
#include "world/objects/game_object.h"
#include "world/objects/ladder.h"
#include "world/objects/unit.h"
#include "world/player.h"

namespace qvr {

namespace {

// Encoder and decoder both ask this whether a variant byte follows, so changing the range shifts
// every later record. Kind 128 takes six bytes, kind 129 only five.
bool IsWallKind(uint8_t kind) { return kind >= 1 && kind <= kUnitsFileLastWallKind; }

// The cast keeps the low byte only, which the wider writers rely on: Put16 of 0x1234 pushes 0x34,
// then 0x12.
void Put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    Put8(out, v);
    Put8(out, v >> 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

// Little-endian reads that fail, and keep failing, at the end of the data.
struct Reader {
    const uint8_t* data;
    size_t size;
    // Never passes size, so the subtraction in Bytes cannot wrap.
    size_t at = 0;

    bool Bytes(size_t n, uint32_t* v) {
        if (size - at < n) {
            // Without this jump to the end, a later one-byte read could succeed on the leftovers
            // of a failed four-byte read.
            at = size;
            return false;
        }
        *v = 0;
        // Built byte by byte, so the host's byte order and the data's alignment do not matter. The
        // result has 32 bits, so n must not exceed 4.
        for (size_t i = 0; i < n; ++i) *v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
        at += n;
        return true;
    }
    // The width of the destination decides how many bytes are consumed: changing a record field's
    // type changes the format read here. On failure the destination keeps its value.
    template <typename T>
    bool Read(T* out) {
        uint32_t v = 0;
        if (!Bytes(sizeof(T), &v)) return false;
        *out = static_cast<T>(v);
        return true;
    }
};

bool ReadObject(Reader& in, UnitsFileObject* o) {
    *o = UnitsFileObject{};
    // The operands run left to right, so their order is the field order in the stream. These
    // fields take 16 bytes; the class then adds 1 for a building, 2 for a ladder or 4 for the
    // rest.
    if (!in.Read(&o->aiClass) || !in.Read(&o->type) || !in.Read(&o->frame) || !in.Read(&o->x) || !in.Read(&o->y) ||
        !in.Read(&o->aggressive)) {
        return false;
    }
    if (o->aiClass == AI_BUILDING) return in.Read(&o->mirrored);
    if (o->aiClass == AI_LADDER) return in.Read(&o->mirrored) && in.Read(&o->drift);
    return in.Read(&o->directionRow);
}

}  // namespace

std::vector<uint8_t> EncodeUnitsFile(const UnitsFileContents& contents) {
    std::vector<uint8_t> out;
    for (const UnitsFileFeature& f : contents.features) {
        Put8(out, f.kind);
        Put16(out, f.col);
        Put16(out, f.row);
        if (IsWallKind(f.kind)) Put8(out, f.variant);
    }
    // The features have no count, so this byte alone ends them and no feature may use it as its
    // kind.
    Put8(out, kUnitsFileEndOfFeatures);
    // Must agree with the blocks that follow, since the decoder expects exactly this number plus
    // two.
    Put16(out, contents.otherPlayers);
    for (const UnitsFileBlock& block : contents.blocks) {
        Put16(out, block.slot);
        Put16(out, static_cast<uint32_t>(block.objects.size()));
        for (const UnitsFileObject& o : block.objects) {
            Put8(out, o.aiClass);
            Put16(out, o.type);
            Put32(out, o.frame);
            Put32(out, o.x);
            Put32(out, o.y);
            Put8(out, o.aggressive);
            if (o.aiClass == AI_BUILDING) {
                Put8(out, o.mirrored);
            } else if (o.aiClass == AI_LADDER) {
                Put8(out, o.mirrored);
                Put8(out, o.drift);
            } else {
                Put32(out, o.directionRow);
            }
        }
    }
    return out;
}

namespace {

// Reads the records; null when the data is a whole units file, else why
// not.
const char* DecodeRecords(Reader& in, UnitsFileContents* contents) {
    for (;;) {
        UnitsFileFeature f{};
        if (!in.Read(&f.kind)) return "it ends inside the map features";
        if (f.kind == kUnitsFileEndOfFeatures) break;
        if (!in.Read(&f.col) || !in.Read(&f.row) || (IsWallKind(f.kind) && !in.Read(&f.variant)))
            return "it ends inside the map features";
        // Appended only once all its fields are read, so a record cut short leaves nothing behind.
        contents->features.push_back(f);
    }
    if (!in.Read(&contents->otherPlayers)) return "it ends before the player count";
    // The local and the nature player's blocks follow the others'.
    const uint32_t blocks = contents->otherPlayers + 2u;
    // The sum is 32 bits wide, so even a count of 65535 gives 65537 blocks instead of wrapping.
    for (uint32_t b = 0; b < blocks; ++b) {
        UnitsFileBlock block{};
        uint16_t count = 0;
        if (!in.Read(&block.slot) || !in.Read(&count)) return "it ends inside a player block";
        // The block goes in before its objects, so those read ahead of a cut stay in the contents.
        contents->blocks.push_back(block);
        std::vector<UnitsFileObject>& objects = contents->blocks.back().objects;
        for (uint16_t i = 0; i < count; ++i) {
            UnitsFileObject o;
            if (!ReadObject(in, &o)) return "it ends inside an object record";
            objects.push_back(o);
        }
    }
    // More bytes than the counts account for: the counts are wrong.
    return in.at == in.size ? nullptr : "bytes follow the last player block";
}

}  // namespace

bool DecodeUnitsFile(const uint8_t* data, size_t size, UnitsFileContents* contents, const char** reason) {
    *contents = UnitsFileContents{};
    // Null data counts as empty and is refused. The smallest whole file has 11 bytes: the end
    // marker, a zero count and two empty blocks of four bytes each.
    Reader in{data, data ? size : 0};
    const char* why = DecodeRecords(in, contents);
    if (reason) *reason = why;
    return why == nullptr;
}

bool WriteUnitsFile(const char* path, const UnitsFileContents& contents) {
    const std::vector<uint8_t> bytes = EncodeUnitsFile(contents);
    return ReplaceFile(ResolvePath(path), bytes.data(), bytes.size());
}

namespace {

void PlaceFeature(const UnitsFileFeature& f) {
    // Must come first, because the record's 16-bit column and row can lie far outside the grid.
    // Failures are silent here; FeaturePlaced finds them.
    if (!InGrid(f.col, f.row)) return;
    if (IsWallKind(f.kind)) {
        // Placing keeps the variant's low three bits.
        if (f.kind < kWallTypeCount) PlaceWall(f.kind, f.row, f.col, f.variant);
        return;
    }
    // Wraps to a huge number for a kind below the first decor kind, which is why the next line
    // tests the kind as well as the id.
    const uint32_t decorId = f.kind - kFeatureDecorFirst;
    if (f.kind < kFeatureDecorFirst || decorId >= kDecorTypeCount) return;
    if (f.kind < kUnitsFileFirstGadgetKind) {
        PlaceTree(decorId, f.row, f.col);
    } else {
        PlaceGadget(decorId, f.row, f.col);
    }
}

// A record is taken only when it fits the grid and the tables: its type is
// defined with the class the record names, and a unit's direction row is
// one of the type's rows.
bool IsValidObject(const UnitsFileObject& o) {
    // The type is checked before it indexes the table. Positions are pixels at 32 per cell, so
    // these limits also keep the cell that PlaceObject derives inside the grid.
    if (o.type == 0 || o.type >= kObjectTypeCount || o.x >= kMapColumns * 32u || o.y >= kMapRows * 32u) return false;
    const ObjectType& type = g_objectTypes[o.type];
    // PlaceObject casts the created object by the record's class, so the class has to match the
    // type and be a building, ladder or unit class.
    if (type.ai_type != o.aiClass) return false;
    if (o.aiClass == AI_BUILDING || o.aiClass == AI_LADDER) return true;
    return IsUnitAiType(o.aiClass) && o.directionRow < type.directions;
}

bool PlaceObject(Player* player, const UnitsFileObject& o) {
    if (!IsValidObject(o)) return false;
    // A pixel splits into cell and offset: x = 100 gives column 3, and the unit branch below
    // passes the remaining 4 as offset.
    const int col = static_cast<int>(o.x >> 5), row = static_cast<int>(o.y >> 5);
    const ObjectType& type = g_objectTypes[o.type];
    if (o.aiClass == AI_BUILDING || o.aiClass == AI_LADDER) {
        // Buildings never overlap: their footprints share one chain link.
        if (!IsFootprintFree(col, row, type.size_x, type.size_y, type.terrain)) return false;
        GameObject* site = CreateObjectForAiType(o.aiClass);
        // PlaceBuilding is given no type id, so the object must have its type by now.
        site->SetType(o.type);
        const uint16_t id = PlaceBuilding(player, site, col, row, static_cast<int>(o.frame & 0x1FF), o.mirrored != 0, 2);
        if (id == 0) return false;
        // The file stores no hit points, so a loaded building stands at its type's full armor.
        // This needs the id and therefore follows the placement.
        g_objectPos[id].setHitPoints(type.armor);
        if (o.aiClass == AI_LADDER) static_cast<Ladder*>(site)->driftRight = o.drift;
        site->aggressive = o.aggressive;
        return true;
    }
    Unit* unit = static_cast<Unit*>(CreateObjectForAiType(o.aiClass));
    unit->SetType(o.type);
    // Computed from the direction row; the frame stored in a unit's record is not used.
    const uint32_t frame = AnimRowFrame(TypeAnimRow(type, 0, o.directionRow), 0, 0);
    if (AddUnit(player, unit, col, row, static_cast<int>(o.x & 31), static_cast<int>(o.y & 31),
                static_cast<int>(frame), 0) == 0) {
        return false;
    }
    unit->directionRow = o.directionRow;
    // The file holds no animation progress, so the unit starts its timers at the current time and
    // its state and animation at zero.
    unit->animTime = unit->waitTime = g_now;
    unit->state = 0;
    unit->animation = 0;
    unit->frameIndex = 0;
    unit->aggressive = o.aggressive;
    return true;
}

// Whether a feature record left its kind on its cell.
bool FeaturePlaced(const UnitsFileFeature& f) {
    // PlaceFeature returns nothing, so success is read back from the cell. A cell that holds this
    // kind counts as placed even if the call changed nothing.
    PlaceFeature(f);
    return InGrid(f.col, f.row) && map[f.row][f.col].feature() == f.kind;
}

}  // namespace

UnitsFileLoad LoadUnitsFromMemory(const uint8_t* data, size_t size) {
    AddLocalPlayer();
    CreateNaturePlayer();
    UnitsFileLoad load{};
    UnitsFileContents contents;
    // The return value is not needed, since load.refused carries the same verdict. Whatever was
    // decoded is placed below in either case.
    DecodeUnitsFile(data, size, &contents, &load.refused);
    for (const UnitsFileFeature& f : contents.features) load.skipped += !FeaturePlaced(f);
    load.records = static_cast<uint32_t>(contents.features.size());
    // At most seven others fit beside the local player: a file naming 20 still adds seven. If the
    // data ended before the count, it is 0 and none is added.
    const uint32_t others = contents.otherPlayers < kMaxPlayers - 1 ? contents.otherPlayers : kMaxPlayers - 1;
    for (uint32_t i = 0; i < others; ++i) AddOtherPlayer();
    for (const UnitsFileBlock& block : contents.blocks) {
        // The slot is checked before it indexes the array. Without a player there, all objects of
        // the block count as skipped.
        Player* player = block.slot < kPlayerSlots ? g_players[block.slot] : nullptr;
        load.records += static_cast<uint32_t>(block.objects.size());
        for (const UnitsFileObject& o : block.objects) load.skipped += !(player && PlaceObject(player, o));
    }
    return load;
}

UnitsFileStatus LoadUnitsFile(const char* path) {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(path, &size);
    if (!data) {
        AddLocalPlayer();
        CreateNaturePlayer();
        // Starts at 1 because the local player already holds slot 0.
        for (int i = 1; i < kMaxPlayers; ++i) AddOtherPlayer();
        return UNITS_FILE_MISSING;
    }
    const UnitsFileLoad load = LoadUnitsFromMemory(data, size);
    // The result stays usable after this, as load.refused points to a string literal and not into
    // the data.
    std::free(data);
    const std::string file = ResolvePath(path);
    if (load.refused) {
        LogPrintf(&g_log, "Units file %s refused: %s\n", file.c_str(), load.refused);
        const std::string text = "The units file " + file + " is damaged: " + load.refused + ".";
        MessageBox(g_hWnd, text.c_str(), g_appName, MB_OK | MB_ICONEXCLAMATION);
        return UNITS_FILE_REFUSED;
    }
    if (load.skipped) {
        LogPrintf(&g_log, "Units file %s: %u of %u records skipped\n", file.c_str(), load.skipped, load.records);
    }
    return UNITS_FILE_LOADED;
}

namespace {

// The object classes a units file can hold.
bool IsSavedClass(uint8_t aiType) { return aiType == AI_BUILDING || aiType == AI_LADDER || IsUnitAiType(aiType); }

// The object's class must have passed IsSavedClass, because every class but building and ladder is
// cast to Unit here.
UnitsFileObject RecordOf(const GameObject& object) {
    const ObjectPos& pos = object.Pos();
    UnitsFileObject o{};
    o.aiClass = object.Type().ai_type;
    o.type = static_cast<uint16_t>(object.typeId);
    o.frame = pos.frame();
    o.x = pos.x();
    o.y = pos.y();
    o.aggressive = object.aggressive;
    if (o.aiClass == AI_BUILDING || o.aiClass == AI_LADDER) {
        o.mirrored = pos.mirrored();
        if (o.aiClass == AI_LADDER) o.drift = static_cast<const Ladder&>(object).driftRight;
    } else {
        o.directionRow = static_cast<const Unit&>(object).directionRow;
    }
    return o;
}

}  // namespace

UnitsFileContents GatherUnitsFile() {
    UnitsFileContents contents;
    const int lastRow = g_mapHeight < kMapRows ? g_mapHeight : kMapRows - 1;
    const int lastCol = g_mapWidth - 1 < kMapColumns ? g_mapWidth - 1 : kMapColumns - 1;
    for (int row = 1; row <= lastRow; ++row) {
        for (int col = 1; col <= lastCol; ++col) {
            const MapCell& cell = map[row][col];
            const uint32_t feature = cell.feature();
            if (feature < 1 || feature > kFeatureDecorLast) continue;
            const uint8_t kind = static_cast<uint8_t>(feature);
            contents.features.push_back(UnitsFileFeature{kind, static_cast<uint16_t>(col), static_cast<uint16_t>(row),
                                                         static_cast<uint8_t>(IsWallKind(kind) ? cell.variant() : 0)});
        }
    }
    // The count includes the local player, and the test keeps an empty game from wrapping. Three
    // players give 2, matching the four blocks of slots 0, 1, 2 and 8.
    contents.otherPlayers = static_cast<uint16_t>(g_playerCount > 0 ? g_playerCount - 1 : 0);
    for (int slot = 0; slot < kPlayerSlots; ++slot) {
        const Player* player = g_players[slot];
        if (!player) continue;
        UnitsFileBlock block{static_cast<uint16_t>(slot), {}};
        for (uint32_t id = player->firstId; id <= player->endId && id < kMaxObjects; ++id) {
            // Dying objects are on their way out and are not kept.
            const GameObject* object = g_objects[id];
            if (object && !object->dead && IsSavedClass(object->Type().ai_type)) block.objects.push_back(RecordOf(*object));
        }
        // Written even when the player has no objects, because the decoder counts blocks and not
        // objects.
        contents.blocks.push_back(std::move(block));
    }
    return contents;
}

bool SaveUnitsFile(const char* path) { return WriteUnitsFile(path, GatherUnitsFile()); }

}  // namespace qvr
