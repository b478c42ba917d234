// Object ids and the per-id tables. Every object on the map is known by a
// 16-bit id; the id indexes the object pointer, a packed placement record, a
// packed flag word and the link of the cells' occupant chains, so that the
// renderer, the selection code and the chains need not touch the object.
// Ids fall into nine blocks of 900, one per player slot (slot 8 the nature
// player); id 0 means none.
#pragma once

#include <cstdint>

namespace qvr {

class GameObject;

constexpr int kMaxObjects = 8100;
constexpr int kIdsPerPlayer = 900;
constexpr int kPlayerSlots = 9;
constexpr int kNaturePlayerSlot = 8;

// Placement record, 8 bytes.
//   pos:  bits 0-14 x (pixel; 0-4 offset in the cell, 5-14 column),
//         bits 15-29 y (pixel; 15-19 offset, the chains' sort key, 20-29 row),
//         bit 30 onMap (id in use, object on the map), bit 31 mirrored
//   frameWord: bits 0-8 frame
//   hitPointWord: bits 0-14 hitPoints (effects: height above ground); bit 15
//         is never changed by these accessors
struct ObjectPos {
    uint32_t pos;
    uint16_t frameWord;
    uint16_t hitPointWord;

    uint32_t x() const { return pos & 0x7FFF; }
    uint32_t y() const { return (pos >> 15) & 0x7FFF; }
    uint32_t cellX() const { return x() >> 5; }
    uint32_t cellY() const { return y() >> 5; }
    uint32_t xOffset() const { return pos & 31; }
    uint32_t yOffset() const { return (pos >> 15) & 31; }
    bool onMap() const { return (pos >> 30) & 1; }
    bool mirrored() const { return (pos >> 31) & 1; }
    uint32_t frame() const { return frameWord & 0x1FF; }
    uint32_t hitPoints() const { return hitPointWord & 0x7FFF; }

    void setX(uint32_t v) { pos = (pos & ~0x7FFFu) | (v & 0x7FFF); }
    void setY(uint32_t v) { pos = (pos & ~(0x7FFFu << 15)) | ((v & 0x7FFF) << 15); }
    void setCell(uint32_t col, uint32_t row, uint32_t xOffset, uint32_t yOffset) {
        setX(col * 32 + (xOffset & 31));
        setY(row * 32 + (yOffset & 31));
    }
    void setOnMap(bool v) { pos = (pos & ~(1u << 30)) | (uint32_t{v} << 30); }
    void setMirrored(bool v) { pos = (pos & ~(1u << 31)) | (uint32_t{v} << 31); }
    void setFrame(uint32_t v) { frameWord = static_cast<uint16_t>((frameWord & ~0x1FFu) | (v & 0x1FF)); }
    void setHitPoints(uint32_t v) {
        hitPointWord = static_cast<uint16_t>((hitPointWord & 0x8000u) | (v & 0x7FFF));
    }
};
static_assert(sizeof(ObjectPos) == 8);

// Flag word, 16 bits: bit 0 selected, bits 1-9 typeId, bit 10 effect (not
// selectable, no minimap dot, no fog work), bit 11 changed, bit 12
// groundOnly, bit 13 translucent.
struct ObjectFlags {
    uint16_t bits;

    bool selected() const { return bits & 1; }
    uint32_t typeId() const { return (bits >> 1) & 0x1FF; }
    bool effect() const { return (bits >> 10) & 1; }
    bool changed() const { return (bits >> 11) & 1; }
    bool groundOnly() const { return (bits >> 12) & 1; }
    bool translucent() const { return (bits >> 13) & 1; }

    void SetBit(int bit, bool v) {
        bits = static_cast<uint16_t>((bits & ~(1u << bit)) | (uint32_t{v} << bit));
    }
    void setSelected(bool v) { SetBit(0, v); }
    void setTypeId(uint32_t v) {
        bits = static_cast<uint16_t>((bits & ~(0x1FFu << 1)) | ((v & 0x1FF) << 1));
    }
    void setEffect(bool v) { SetBit(10, v); }
    void setChanged(bool v) { SetBit(11, v); }
    void setGroundOnly(bool v) { SetBit(12, v); }
    void setTranslucent(bool v) { SetBit(13, v); }
};
static_assert(sizeof(ObjectFlags) == 2);

extern GameObject* g_objects[kMaxObjects];
extern ObjectPos g_objectPos[kMaxObjects];
extern ObjectFlags g_objectFlags[kMaxObjects];
// Next id in the same cell's occupant chain, 0 at the end.
extern uint16_t g_cellNext[kMaxObjects];

// An empty world: every map cell and every per-id entry zero. Only the
// tables are cleared; the objects they pointed to are the caller's.
void ClearWorldTables();

}  // namespace qvr
