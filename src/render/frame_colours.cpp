#include "render/frame_colours.h"

#include <cstring>

#include "shell/sprite.h"

namespace qvr {

namespace {

constexpr int kSlots = 4096;  // a power of two
constexpr int kMaxEntries = kSlots / 4 * 3;

constexpr size_t kAlign = 16;

// One converted frame, followed in the block by its colours (one u16 per
// byte of the frame data) and a copy of the frame data itself.
struct alignas(kAlign) Entry {
    const uint8_t* frameData;
    const uint16_t* palette;
    uint16_t row[kPlayerColoursPerRow];
    uint16_t paletteCopy[256];
    uint32_t bytes;  // the frame data's size

    uint16_t* Colours() { return reinterpret_cast<uint16_t*>(this + 1); }
    uint8_t* Source() { return reinterpret_cast<uint8_t*>(Colours() + bytes); }
};

constexpr size_t EntrySize(size_t bytes) { return (sizeof(Entry) + 3 * bytes + kAlign - 1) / kAlign * kAlign; }
static_assert(EntrySize(65535) < kFrameColoursBytes / 8, "a frame's entry fits many times over");

struct FrameCache {
    alignas(kAlign) uint8_t block[kFrameColoursBytes];
    size_t used;
    int entries;
    Entry* slots[kSlots];
};

FrameCache g_frameCache;

void DropAll() {
    g_frameCache.used = 0;
    g_frameCache.entries = 0;
    std::memset(g_frameCache.slots, 0, sizeof g_frameCache.slots);
}

// The frame data's size: its last row ends the frame (a checked sprite's
// row offsets never go down).
size_t FrameBytes(const uint8_t* frameData) { return FrameRowOffset(frameData, FrameRowCount(frameData)); }

uint32_t SlotOf(const uint8_t* frameData, const uint16_t* palette, const uint16_t* row) {
    uint64_t r0, r1;
    std::memcpy(&r0, row, 8);
    std::memcpy(&r1, row + 4, 8);
    uint64_t h = reinterpret_cast<uintptr_t>(frameData) * 0x9E3779B97F4A7C15ull;
    h = (h ^ reinterpret_cast<uintptr_t>(palette) ^ h >> 29) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ r0 ^ h >> 31) * 0x94D049BB133111EBull;
    h = (h ^ r1 ^ h >> 29) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32) & (kSlots - 1);
}

bool SameKey(const Entry& e, const uint8_t* frameData, const uint16_t* palette, const uint16_t* row) {
    return e.frameData == frameData && e.palette == palette && std::memcmp(e.row, row, sizeof e.row) == 0;
}

// Whether the palette and the frame's bytes are still those it was made from.
bool StillTrue(Entry& e, const uint16_t* palette, const uint8_t* frameData, size_t bytes) {
    return e.bytes == bytes && std::memcmp(e.paletteCopy, palette, sizeof e.paletteCopy) == 0 &&
           std::memcmp(e.Source(), frameData, bytes) == 0;
}

void Convert(Entry& e, const uint8_t* frameData, const uint16_t* palette, const uint16_t* row) {
    uint16_t* colours = e.Colours();
    int rows = FrameRowCount(frameData);
    for (int r = 0; r < rows; ++r) {
        const uint8_t* p = frameData + FrameRowOffset(frameData, r);
        const uint8_t* end = frameData + FrameRowOffset(frameData, r + 1);
        while (p < end) {
            int op = *p >> 6;
            int n = *p & kRunMaxCount;
            ++p;
            if (op != kRunPalette && op != kRunPlayer) continue;
            const uint16_t* lut = op == kRunPalette ? palette : row;
            uint16_t* out = colours + (p - frameData);
            for (int i = 0; i < n; ++i) out[i] = lut[p[i]];
            p += n;
        }
    }
}

// The slot holding the key, or the empty one where it goes (the index is
// never more than three quarters full).
Entry** Find(const uint8_t* frameData, const uint16_t* palette, const uint16_t* row) {
    uint32_t slot = SlotOf(frameData, palette, row);
    while (g_frameCache.slots[slot] && !SameKey(*g_frameCache.slots[slot], frameData, palette, row))
        slot = (slot + 1) & (kSlots - 1);
    return &g_frameCache.slots[slot];
}

bool Room(size_t size) { return kFrameColoursBytes - g_frameCache.used >= size && g_frameCache.entries < kMaxEntries; }

// A new entry at the end of the block, converted.
Entry* Add(const uint8_t* frameData, const uint16_t* palette, const uint16_t* row, size_t bytes) {
    Entry* e = reinterpret_cast<Entry*>(g_frameCache.block + g_frameCache.used);
    g_frameCache.used += EntrySize(bytes);
    e->frameData = frameData;
    e->palette = palette;
    std::memcpy(e->row, row, sizeof e->row);
    std::memcpy(e->paletteCopy, palette, sizeof e->paletteCopy);
    e->bytes = static_cast<uint32_t>(bytes);
    std::memcpy(e->Source(), frameData, bytes);
    Convert(*e, frameData, palette, row);
    return e;
}

}  // namespace

const uint16_t* FrameColours(const uint8_t* frameData, const uint16_t* palette, const uint16_t* playerRow) {
    size_t bytes = FrameBytes(frameData);
    Entry** slot = Find(frameData, palette, playerRow);
    if (*slot && StillTrue(**slot, palette, frameData, bytes)) return (*slot)->Colours();
    // A new key, or one whose palette, colour row or bytes changed.
    if (!Room(EntrySize(bytes))) {
        DropAll();
        slot = Find(frameData, palette, playerRow);
    }
    if (!*slot) ++g_frameCache.entries;
    *slot = Add(frameData, palette, playerRow, bytes);
    return (*slot)->Colours();
}

size_t FrameColoursInUse() { return g_frameCache.used; }

}  // namespace qvr
