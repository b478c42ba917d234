// The copying collector. A collection of space s copies every cell of s that
// the roots reach into a fresh block and leaves a forwarding cell behind, so
// shared and cyclic structures are copied once. It works breadth first over
// the to-space (each copy is scanned after it is made) and keeps its own
// work list for the cells of other spaces that it passes through, so it uses
// no native recursion however deep a structure is.
#include <cstring>
#include <unordered_set>
#include <vector>

#include "lisp/lisp.h"

namespace qvr {

uint32_t CellBytes(LispObj x) {
    switch (CellWord(x, 0)) {
        case CELL_CONS:
        case CELL_USER_FUNCTION:
            return 12;
        case CELL_SYMBOL:
            return kSymbolBytes;
        case CELL_SYS_FUNCTION:
        case CELL_C_FUNCTION:
        case CELL_C_BOOL_FUNCTION:
        case CELL_EXTERNAL_FUNCTION:
            return 10;
        case CELL_STRING: {
            uint32_t length = static_cast<uint32_t>(std::strlen(StringChars(x)));
            return length + 5 < 8 ? 8 : length + 5;
        }
        case CELL_ARRAY: {
            uint32_t bytes = 4u * ArrayLength(x) + 6;
            return bytes < 8 ? 8 : bytes;
        }
        default:
            return 8;
    }
}

namespace {

class Collector {
public:
    Collector(int space) : space_(space), from_(g_spaceBase[space]), fromEnd_(g_spaceFree[space]) {}

    void Run() {
        WalkSymbols();
        for (uint32_t i = 0; i < g_userStackCount; ++i) g_userStack[i] = Forward(g_userStack[i]);
        for (uint32_t i = 0; i < g_gcRefStackCount; ++i) UpdateRoot(g_gcRefStack[i]);
        for (uint32_t i = 0; i < g_registeredPointerCount; ++i) UpdateRoot(g_registeredPointers[i]);
        Scan();
    }

private:
    bool InFrom(LispObj x) const { return x >= from_ && x < fromEnd_; }
    bool InTo(LispObj x) const { return x >= g_spaceBase[SPACE_GC] && x < g_spaceFree[SPACE_GC]; }

    // Roots may be fields of packed records, so they are read and written
    // bytewise.
    void UpdateRoot(LispObj* variable) {
        LispObj x;
        std::memcpy(&x, variable, sizeof x);
        x = Forward(x);
        std::memcpy(variable, &x, sizeof x);
    }

    void WalkSymbols() {
        std::vector<LispObj> pending{g_symbolRoot};
        int32_t visited = 0;
        while (!pending.empty()) {
            LispObj s = pending.back();
            pending.pop_back();
            if (!s) continue;
            if (++visited > g_symbolCount || !IsSymbol(s)) LispError("error : GC corrupted cell\n");
            SetCellWord(s, kSymValue, Forward(CellWord(s, kSymValue)));
            SetCellWord(s, kSymFunction, Forward(CellWord(s, kSymFunction)));
            SetCellWord(s, kSymName, Forward(CellWord(s, kSymName)));
            pending.push_back(CellWord(s, kSymRight));
            pending.push_back(CellWord(s, kSymLeft));
        }
    }

    LispObj Forward(LispObj x) {
        if (!x || InTo(x)) return x;
        if (!InFrom(x)) {
            NoteOutside(x);
            return x;
        }
        uint32_t kind = CellWord(x, 0);
        if (kind == CELL_FORWARD) return CellWord(x, 4);
        if (kind == CELL_BAD) LispError("error : GC corrupted cell\n");
        if (kind == CELL_SYMBOL || kind > CELL_FORWARD) LispError("shouldn't happen. collecting bad object\n");
        uint32_t bytes = SourceBytes(x, kind);
        LispObj copy = LispAlloc(bytes, SPACE_GC);
        std::memcpy(CellAddress(copy), CellAddress(x), bytes);
        SetCellWord(x, 0, CELL_FORWARD);
        SetCellWord(x, 4, copy);
        return copy;
    }

    // The size of a from-space cell; a cell that runs past the space's used
    // bytes is corrupt.
    uint32_t SourceBytes(LispObj x, uint32_t kind) {
        uint32_t room = fromEnd_ - x;
        if (kind == CELL_STRING) {
            if (room < 5 || !std::memchr(StringChars(x), 0, room - 4)) LispError("error : GC corrupted cell\n");
            uint32_t length = static_cast<uint32_t>(std::strlen(StringChars(x)));
            return length + 5 < 8 ? 8 : length + 5;
        }
        uint32_t bytes = CellBytes(x);
        if (bytes > room) LispError("error : GC corrupted cell\n");
        return bytes;
    }

    // Cells of the other spaces are not moved, but those that hold references
    // are scanned once each, since they may point into the collected space.
    void NoteOutside(LispObj x) {
        bool inSpace = false;
        for (int s = SPACE_PERM; s <= SPACE_USER; ++s) inSpace |= s != space_ && InSpace(x, s);
        if (!inSpace) return;
        uint32_t kind = CellWord(x, 0);
        if (kind != CELL_CONS && kind != CELL_USER_FUNCTION && kind != CELL_ARRAY) return;
        if (visited_.insert(x).second) outside_.push_back(x);
    }

    void UpdateFields(LispObj x) {
        switch (CellWord(x, 0)) {
            case CELL_CONS:
                SetCar(x, Forward(Car(x)));
                SetCdr(x, Forward(Cdr(x)));
                break;
            case CELL_USER_FUNCTION:
                SetCellWord(x, kUserParams, Forward(CellWord(x, kUserParams)));
                SetCellWord(x, kUserBody, Forward(CellWord(x, kUserBody)));
                break;
            case CELL_ARRAY:
                for (uint32_t i = 0, n = ArrayLength(x); i < n; ++i) SetArrayElement(x, i, Forward(ArrayElement(x, i)));
                break;
            default:
                break;
        }
    }

    void Scan() {
        LispObj scan = g_spaceBase[SPACE_GC];
        for (;;) {
            if (scan < g_spaceFree[SPACE_GC]) {
                UpdateFields(scan);
                scan += CellBytes(scan);
            } else if (!outside_.empty()) {
                LispObj x = outside_.back();
                outside_.pop_back();
                UpdateFields(x);
            } else {
                break;
            }
        }
    }

    int space_;
    LispObj from_, fromEnd_;
    std::unordered_set<LispObj> visited_;
    std::vector<LispObj> outside_;
};

}  // namespace

void CollectSpace(int space) {
    if (space != SPACE_PERM && space != SPACE_TMP) return;
    uint32_t size = g_spaceSize[space];
    LispObj block = AllocBlock(size);
    if (!block) LispError("lisp : cannot malloc %d bytes in space #%d\n", static_cast<int>(size), SPACE_GC);
    g_spaceBase[SPACE_GC] = g_spaceFree[SPACE_GC] = block;
    g_spaceSize[SPACE_GC] = size;
    int32_t saved = g_currentSpace;
    g_currentSpace = SPACE_GC;

    Collector(space).Run();

    FreeBlock(g_spaceBase[space], size);
    g_spaceBase[space] = block;
    g_spaceFree[space] = g_spaceFree[SPACE_GC];
    g_spaceBase[SPACE_GC] = g_spaceFree[SPACE_GC] = 0;
    g_spaceSize[SPACE_GC] = 0;
    g_currentSpace = saved;
    if (space == SPACE_TMP) {
        ++g_tmpCollections;
        g_tmpInUseAfterCollection = SpaceInUse(SPACE_TMP);
    }
}

}  // namespace qvr
