#include "shell/sprite.h"

#include <cstdlib>
#include <cstring>

#include "shell/loaders.h"
#include "shell/log.h"

namespace qvr {

// Whether any of `count` player-colour bytes is above 7: a word at a time.
// A short run with a word's room before `end` is one word, its bytes past
// the run masked off.
static bool AnyPlayerByteAbove7(const uint8_t* p, int count, const uint8_t* end) {
    if (count < 8 && end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return (word & ((uint64_t(1) << (8 * count)) - 1) & 0xF8F8F8F8F8F8F8F8ull) != 0;
    }
    uint64_t seen = 0;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        seen |= word;
    }
    for (; i < count; ++i) seen |= p[i];
    return (seen & 0xF8F8F8F8F8F8F8F8ull) != 0;
}

// One row: every run and its bytes end inside [p, end), and the pixels of
// the row add up to at most the frame's width.
static const char* ValidateRow(const uint8_t* p, const uint8_t* end, int width) {
    int columns = 0;
    while (p < end) {
        const uint8_t control = *p++;
        const int count = control & kRunMaxCount;
        columns += count;
        if (columns > width) return "row longer than its frame";
        // The palette and player-colour runs (ops 1 and 3) carry a byte a pixel.
        if (!(control & 0x40)) continue;
        if (end - p < count) return "run past the end of its row";
        if (control >> 6 == kRunPlayer && AnyPlayerByteAbove7(p, count, end)) return "player-colour byte above 7";
        p += count;
    }
    return nullptr;
}

static const char* ValidateFrame(const uint8_t* data, size_t size, const GrpFrame& frame) {
    size_t base = frame.dataOffset;
    if (base > size || size - base < 2) return "frame data outside the file";
    const uint8_t* frameData = data + base;
    size_t room = size - base;
    uint16_t tableBytes = FrameRowOffset(frameData, 0);
    if (tableBytes < 2) return "empty row table";
    if (tableBytes > room) return "row table outside the file";
    int rows = FrameRowCount(frameData);
    for (int r = 0; r < rows; ++r) {
        uint16_t start = FrameRowOffset(frameData, r);
        uint16_t end = FrameRowOffset(frameData, r + 1);
        if (end < start) return "row offsets out of order";
        if (end > room) return "row outside the file";
        if (const char* why = ValidateRow(frameData + start, frameData + end, frame.width)) return why;
    }
    return nullptr;
}

const char* ValidateGrp(const uint8_t* data, size_t size) {
    if (!data || size < sizeof(Grp)) return "file shorter than its header";
    const Grp* grp = reinterpret_cast<const Grp*>(data);
    if ((size - sizeof(Grp)) / sizeof(GrpFrame) < grp->frameCount) return "frame table outside the file";
    for (int f = 0; f < grp->frameCount; ++f) {
        if (const char* why = ValidateFrame(data, size, grp->Frame(f))) return why;
    }
    return nullptr;
}

Grp* LoadGrp(const char* gamePath) {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(gamePath, &size);
    if (!data) {
        LogPrintf(&g_log, "Cannot read sprite file %s", gamePath);
        return nullptr;
    }
    if (const char* why = ValidateGrp(data, size)) {
        LogPrintf(&g_log, "Invalid sprite file %s: %s", gamePath, why);
        std::free(data);
        return nullptr;
    }
    return reinterpret_cast<Grp*>(data);
}

}  // namespace qvr
