// The sprite file check as it was before its rows were scanned a word at a
// time: the tests compare the check's answers against it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/sprite.h"

namespace qvr::test {

// One row: every run and its bytes end inside [p, end), and the pixels of
// the row add up to at most the frame's width.
inline const char* ReferenceValidateRow(const uint8_t* p, const uint8_t* end, int width) {
    int columns = 0;
    while (p < end) {
        uint8_t op = *p >> 6;
        int count = *p & kRunMaxCount;
        ++p;
        columns += count;
        if (columns > width) return "row longer than its frame";
        if (op != kRunPalette && op != kRunPlayer) continue;
        if (end - p < count) return "run past the end of its row";
        if (op == kRunPlayer) {
            for (int i = 0; i < count; ++i) {
                if (p[i] >= kPlayerColoursPerRow) return "player-colour byte above 7";
            }
        }
        p += count;
    }
    return nullptr;
}

inline const char* ReferenceValidateFrame(const uint8_t* data, size_t size, const GrpFrame& frame) {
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
        if (const char* why = ReferenceValidateRow(frameData + start, frameData + end, frame.width)) return why;
    }
    return nullptr;
}

inline const char* ReferenceValidateGrp(const uint8_t* data, size_t size) {
    if (!data || size < sizeof(Grp)) return "file shorter than its header";
    const Grp* grp = reinterpret_cast<const Grp*>(data);
    if ((size - sizeof(Grp)) / sizeof(GrpFrame) < grp->frameCount) return "frame table outside the file";
    for (int f = 0; f < grp->frameCount; ++f) {
        if (const char* why = ReferenceValidateFrame(data, size, grp->Frame(f))) return why;
    }
    return nullptr;
}

}  // namespace qvr::test
