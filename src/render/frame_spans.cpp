#include "render/frame_spans.h"

#include <cstring>
#include <new>

#include "shell/sprite.h"

namespace qvr {

namespace {

constexpr int kSlots = 4096;  // a power of two
constexpr int kMaxEntries = kSlots / 4 * 3;
constexpr size_t kAlign = 16;

// One prepared frame, followed in the block by its row starts, its spans,
// its colours and a copy of the frame data.
struct alignas(kAlign) Entry {
    const uint8_t* frameData;
    const uint16_t* palette;  // null for the shape rule
    uint16_t row[kPlayerColoursPerRow];
    uint16_t paletteCopy[256];
    uint64_t checked;  // the steady stretch it was last compared in
    uint32_t bytes;    // the frame data's size
    uint32_t rows, spanCount, colourCount;
    SpanRule rule;

    uint32_t* RowStart() { return reinterpret_cast<uint32_t*>(this + 1); }
    FrameSpan* Spans() { return reinterpret_cast<FrameSpan*>(RowStart() + rows + 1); }
    uint16_t* Colours() { return reinterpret_cast<uint16_t*>(Spans() + spanCount); }
    uint8_t* Source() { return reinterpret_cast<uint8_t*>(Colours() + colourCount); }
    PreparedFrame Prepared() { return {RowStart(), Spans(), Colours()}; }
};

constexpr size_t EntrySize(size_t rows, size_t spans, size_t colours, size_t bytes) {
    size_t size = sizeof(Entry) + 4 * (rows + 1) + sizeof(FrameSpan) * spans + 2 * colours + bytes;
    return (size + kAlign - 1) / kAlign * kAlign;
}
// A frame of 64 KiB has fewer rows, runs and pixels than bytes.
static_assert(EntrySize(65535, 65535, 65535, 65535) < kFrameSpansBytes / 2, "the largest entry fits twice");

struct FrameCache {
    alignas(kAlign) uint8_t block[kFrameSpansBytes];
    size_t used;
    int entries;
    Entry* slots[kSlots];
    uint64_t stretch;  // the steady stretch open now, or the last one
    bool steady;       // a steady stretch is open
};

FrameCache g_frameCache;

constexpr uint16_t kNoRow[kPlayerColoursPerRow] = {};

void DropAll() {
    g_frameCache.used = 0;
    g_frameCache.entries = 0;
    std::memset(g_frameCache.slots, 0, sizeof g_frameCache.slots);
}

// Joins a row's runs into spans: a run continuing a span of its own kind
// lengthens it. With null outputs it only counts.
struct SpanMaker {
    uint32_t* rowStart = nullptr;
    FrameSpan* spans = nullptr;
    uint16_t* colours = nullptr;
    uint32_t spanCount = 0, colourCount = 0;
    int lastEnd = -1;  // the column after the row's last span; -1 before the first
    bool lastHalves = false;

    void Row(int r) {
        if (rowStart) rowStart[r] = spanCount;
        lastEnd = -1;
    }
    void Add(int col, int n, bool halves) {
        if (col == lastEnd && halves == lastHalves) {
            if (spans) spans[spanCount - 1].len = static_cast<uint16_t>(spans[spanCount - 1].len + n);
        } else {
            if (spans)
                spans[spanCount] = {static_cast<uint16_t>(col), static_cast<uint16_t>(n),
                                    halves ? kHalveSpan : colourCount};
            ++spanCount;
        }
        lastEnd = col + n;
        lastHalves = halves;
    }
    void Copy(int col, int n, const uint8_t* bytes, const uint16_t* lut) {
        if (colours)
            for (int i = 0; i < n; ++i) colours[colourCount + i] = lut[bytes[i]];
        Add(col, n, false);
        colourCount += static_cast<uint32_t>(n);
    }
};

void MakeSpans(const uint8_t* frameData, SpanRule rule, const uint16_t* palette, const uint16_t* row,
               SpanMaker& m) {
    int rows = FrameRowCount(frameData);
    for (int r = 0; r < rows; ++r) {
        m.Row(r);
        const uint8_t* p = frameData + FrameRowOffset(frameData, r);
        const uint8_t* end = frameData + FrameRowOffset(frameData, r + 1);
        int col = 0;
        while (p < end) {
            int op = *p >> 6;
            int n = *p & kRunMaxCount;
            ++p;
            if (n > 0 && op != kRunSkip) {
                if (rule == SpanRule::kShape || op == kRunShadow) m.Add(col, n, true);
                else if (op == kRunPalette) m.Copy(col, n, p, palette);
                else if (rule == SpanRule::kAllColours) m.Copy(col, n, p, row);
            }
            if (op == kRunPalette || op == kRunPlayer) p += n;
            col += n;
        }
    }
    m.Row(rows);
}

// The frame data's size: its last row ends the frame (a checked sprite's
// row offsets never go down).
size_t FrameBytes(const uint8_t* frameData) { return FrameRowOffset(frameData, FrameRowCount(frameData)); }

uint32_t SlotOf(const uint8_t* frameData, SpanRule rule, const uint16_t* palette, const uint16_t* row) {
    uint64_t r0, r1;
    std::memcpy(&r0, row, 8);
    std::memcpy(&r1, row + 4, 8);
    uint64_t h = (reinterpret_cast<uintptr_t>(frameData) + static_cast<uint64_t>(rule)) * 0x9E3779B97F4A7C15ull;
    h = (h ^ reinterpret_cast<uintptr_t>(palette) ^ h >> 29) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ r0 ^ h >> 31) * 0x94D049BB133111EBull;
    h = (h ^ r1 ^ h >> 29) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32) & (kSlots - 1);
}

bool SameKey(const Entry& e, const uint8_t* frameData, SpanRule rule, const uint16_t* palette,
             const uint16_t* row) {
    return e.frameData == frameData && e.rule == rule && e.palette == palette &&
           std::memcmp(e.row, row, sizeof e.row) == 0;
}

// Whether the palette and the frame's bytes are still those it was made from.
bool StillTrue(Entry& e, const uint16_t* palette, const uint8_t* frameData, size_t bytes) {
    return e.bytes == bytes && (!palette || std::memcmp(e.paletteCopy, palette, sizeof e.paletteCopy) == 0) &&
           std::memcmp(e.Source(), frameData, bytes) == 0;
}

// Whether an entry still holds: compared already in the steady stretch
// open now, or equal to the palette and bytes now.
bool Holds(Entry& e, const uint16_t* palette, const uint8_t* frameData, size_t bytes) {
    if (g_frameCache.steady && e.checked == g_frameCache.stretch) return true;
    if (!StillTrue(e, palette, frameData, bytes)) return false;
    e.checked = g_frameCache.stretch;
    return true;
}

// The slot holding the key, or the empty one where it goes (the index is
// never more than three quarters full).
Entry** Find(const uint8_t* frameData, SpanRule rule, const uint16_t* palette, const uint16_t* row) {
    uint32_t slot = SlotOf(frameData, rule, palette, row);
    while (g_frameCache.slots[slot] && !SameKey(*g_frameCache.slots[slot], frameData, rule, palette, row))
        slot = (slot + 1) & (kSlots - 1);
    return &g_frameCache.slots[slot];
}

}  // namespace

PreparedFrame PrepareFrame(const uint8_t* frameData, SpanRule rule, const uint16_t* palette,
                           const uint16_t* playerRow) {
    // What a rule does not read is not part of its key.
    if (rule == SpanRule::kShape) palette = nullptr;
    const uint16_t* row = rule == SpanRule::kAllColours ? playerRow : kNoRow;
    size_t bytes = FrameBytes(frameData);
    Entry** slot = Find(frameData, rule, palette, row);
    if (*slot && Holds(**slot, palette, frameData, bytes)) return (*slot)->Prepared();

    // A new key, or one whose palette, colour row or bytes changed.
    SpanMaker count;
    MakeSpans(frameData, rule, palette, row, count);
    int rows = FrameRowCount(frameData);
    size_t size = EntrySize(size_t(rows), count.spanCount, count.colourCount, bytes);
    if (kFrameSpansBytes - g_frameCache.used < size || g_frameCache.entries >= kMaxEntries) {
        DropAll();
        slot = Find(frameData, rule, palette, row);
    }
    if (!*slot) ++g_frameCache.entries;
    Entry* e = new (g_frameCache.block + g_frameCache.used) Entry;
    g_frameCache.used += size;
    e->frameData = frameData;
    e->palette = palette;
    std::memcpy(e->row, row, sizeof e->row);
    if (palette) std::memcpy(e->paletteCopy, palette, sizeof e->paletteCopy);
    e->checked = g_frameCache.stretch;
    e->bytes = static_cast<uint32_t>(bytes);
    e->rows = static_cast<uint32_t>(rows);
    e->spanCount = count.spanCount;
    e->colourCount = count.colourCount;
    e->rule = rule;
    SpanMaker make{e->RowStart(), e->Spans(), e->Colours()};
    MakeSpans(frameData, rule, palette, row, make);
    std::memcpy(e->Source(), frameData, bytes);
    *slot = e;
    return e->Prepared();
}

void BeginSteadyDraws() {
    ++g_frameCache.stretch;
    g_frameCache.steady = true;
}

void EndSteadyDraws() { g_frameCache.steady = false; }

size_t FrameSpansInUse() { return g_frameCache.used; }

}  // namespace qvr
