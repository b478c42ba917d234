// Interpreter cells and the memory spaces they are carved from.
//
// How a reference maps to memory: at first use the interpreter maps one
// address range of 4 GiB plus a margin (anonymous, not reserved, so untouched
// pages cost nothing and read as zeros). A reference (LispObj) is the byte
// offset of a cell from the start of that range, so it fits 32 bits on any
// machine and every cell keeps the size the dialect gives it; nil is 0. The
// memory spaces and the symbol store are blocks inside the range. Because any
// 32-bit value plus a cell's largest extent stays inside the range, even a
// reference to discarded memory (a script that kept a tmp-space value past
// its form) reads and writes only interpreter memory, never the process's.
//
// Cells are packed and unaligned (a string takes its length + 5 bytes), so
// every field is read and written through memcpy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lisp/cell_ref.h"

namespace qvr {

enum : uint32_t {
    CELL_BAD = 0,
    CELL_CONS = 1,             // cdr, car                          12 bytes
    CELL_NUMBER = 2,           // i32                               8
    CELL_SYMBOL = 3,           // value, function, name, left, right 24 (symbol store)
    CELL_SYS_FUNCTION = 4,     // i16 min, i16 max, i16 number      10
    CELL_USER_FUNCTION = 5,    // parameters, body                  12
    CELL_STRING = 6,           // characters and NUL                max(8, L + 5)
    CELL_CHARACTER = 7,        // u16 code                          8
    CELL_C_FUNCTION = 8,       // as 4; returns a number            10
    CELL_C_BOOL_FUNCTION = 9,  // as 4; returns a truth value       10
    CELL_EXTERNAL_FUNCTION = 10,  // as 4; unevaluated arguments    10
    CELL_POINTER = 11,         // index into the native pointer table 8
    CELL_OBJECT_VAR = 12,      // i32 object-variable index         8
    CELL_ARRAY = 13,           // u16 length, elements              max(8, 4n + 6)
    CELL_FIXED = 14,           // i32 16.16                         8
    CELL_FORWARD = 15,         // new address of a moved cell
};

enum : int32_t {
    SPACE_PERM = 0,
    SPACE_TMP = 1,
    SPACE_USER = 2,
    SPACE_GC = 3,
};
constexpr int kSpaceCount = 4;

// Byte offsets of the fields after the kind tag.
constexpr uint32_t kConsCdr = 4, kConsCar = 8;
constexpr uint32_t kSymValue = 4, kSymFunction = 8, kSymName = 12, kSymLeft = 16, kSymRight = 20;
constexpr uint32_t kFnMin = 4, kFnMax = 6, kFnNumber = 8;
constexpr uint32_t kUserParams = 4, kUserBody = 8;
constexpr uint32_t kArrayLength = 4, kArrayElements = 6;
constexpr uint32_t kSymbolBytes = 24;

extern uint8_t* g_lispMemory;  // start of the interpreter's address range

inline uint8_t* CellAddress(LispObj x) { return g_lispMemory + x; }
inline uint32_t CellWord(LispObj x, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, g_lispMemory + x + at, 4);
    return v;
}
inline void SetCellWord(LispObj x, uint32_t at, uint32_t v) { std::memcpy(g_lispMemory + x + at, &v, 4); }
inline int16_t CellHalf(LispObj x, uint32_t at) {
    int16_t v;
    std::memcpy(&v, g_lispMemory + x + at, 2);
    return v;
}
inline void SetCellHalf(LispObj x, uint32_t at, int16_t v) { std::memcpy(g_lispMemory + x + at, &v, 2); }

// The kind of a value; nil counts as a list.
inline uint32_t KindOf(LispObj x) { return x ? CellWord(x, 0) : CELL_CONS; }
// Nil's cell reads as a bad cell (cell.cpp keeps its page read-only and
// zero), so these need no nil test.
inline bool IsCons(LispObj x) { return CellWord(x, 0) == CELL_CONS; }
inline bool IsSymbol(LispObj x) { return CellWord(x, 0) == CELL_SYMBOL; }
inline bool IsNumber(LispObj x) { return CellWord(x, 0) == CELL_NUMBER; }
inline bool IsString(LispObj x) { return CellWord(x, 0) == CELL_STRING; }

inline LispObj Car(LispObj c) { return CellWord(c, kConsCar); }
inline LispObj Cdr(LispObj c) { return CellWord(c, kConsCdr); }
inline void SetCar(LispObj c, LispObj v) { SetCellWord(c, kConsCar, v); }
inline void SetCdr(LispObj c, LispObj v) { SetCellWord(c, kConsCdr, v); }
inline int32_t NumberOf(LispObj x) { return static_cast<int32_t>(CellWord(x, 4)); }
inline void SetNumberOf(LispObj x, int32_t v) { SetCellWord(x, 4, static_cast<uint32_t>(v)); }
inline const char* StringChars(LispObj x) { return reinterpret_cast<const char*>(g_lispMemory + x + 4); }
inline char* StringBytes(LispObj x) { return reinterpret_cast<char*>(g_lispMemory + x + 4); }
inline uint16_t CharCodeOf(LispObj x) { return static_cast<uint16_t>(CellHalf(x, 4)); }
inline uint16_t ArrayLength(LispObj a) { return static_cast<uint16_t>(CellHalf(a, kArrayLength)); }
inline LispObj ArrayElement(LispObj a, uint32_t i) { return CellWord(a, kArrayElements + 4 * i); }
inline void SetArrayElement(LispObj a, uint32_t i, LispObj v) { SetCellWord(a, kArrayElements + 4 * i, v); }
inline bool IsFunctionCellKind(uint32_t k) {
    return k == CELL_SYS_FUNCTION || k == CELL_C_FUNCTION || k == CELL_C_BOOL_FUNCTION ||
           k == CELL_EXTERNAL_FUNCTION;
}

// Memory spaces: each a block of the range, as offsets.
extern LispObj g_spaceBase[kSpaceCount];
extern LispObj g_spaceFree[kSpaceCount];
extern uint32_t g_spaceSize[kSpaceCount];
extern int32_t g_currentSpace;
// Tmp-space collections so far, and the bytes in use right after the last.
extern uint32_t g_tmpCollections;
extern uint32_t g_tmpInUseAfterCollection;

inline uint32_t SpaceInUse(int space) { return g_spaceFree[space] - g_spaceBase[space]; }
inline bool InSpace(LispObj x, int space) {
    return x >= g_spaceBase[space] && x < g_spaceBase[space] + g_spaceSize[space];
}

// Blocks of the address range (the spaces' storage). Zero-filled when handed
// out; 0 when no room is left.
LispObj AllocBlock(uint64_t bytes);
void FreeBlock(LispObj base, uint64_t bytes);

// Allocation is a bounds test and a bump of the free pointer; a space that
// is full is collected first (CollectingAlloc).
LispObj CollectingAlloc(uint32_t bytes, int space);
inline LispObj LispAlloc(uint32_t bytes, int space) {
#ifndef QVR_GC_STRESS
    if (uint64_t{g_spaceFree[space] - g_spaceBase[space]} + bytes <= g_spaceSize[space]) {
        LispObj cell = g_spaceFree[space];
        g_spaceFree[space] += bytes;
        return cell;
    }
#endif
    return CollectingAlloc(bytes, space);
}
LispObj SpaceFreePointer(int space);
void SetSpaceFreePointer(LispObj pointer, int space);
// Makes a fresh block of `size` bytes space 2 and selects it.
void UseUserBlock(uint32_t size);
// Frees the perm, tmp and user blocks (interpreter shutdown).
void FreeSpaces();
bool CreateSpaces(uint32_t permSize, uint32_t tmpSize);

// Constructors; all but the function cells are made in the current space.
LispObj NewCons();
LispObj NewCons(LispObj car, LispObj cdr);  // both registered while allocating
inline LispObj NewLispNumber(int32_t value) {
    LispObj c = LispAlloc(8, g_currentSpace);
    SetCellWord(c, 0, CELL_NUMBER);
    SetCellWord(c, 4, static_cast<uint32_t>(value));
    return c;
}
LispObj NewLispFixed(int32_t value);
LispObj NewLispChar(uint16_t code);
LispObj NewObjectVariable(int16_t index);
LispObj NewLispPointer(void* pointer);
LispObj NewLispString(const char* text);
LispObj NewBlankString(uint32_t room);
LispObj NewUserFunction(LispObj parameters, LispObj body);
LispObj NewArrayCell(uint32_t length);
LispObj NewSysFunctionCell(int16_t min, int16_t max, int16_t number);
LispObj NewCFunctionCell(int16_t min, int16_t max, int16_t number);
LispObj NewCBoolFunctionCell(int16_t min, int16_t max, int16_t number);
LispObj NewExternalFunctionCell(int16_t min, int16_t max, int16_t number);
void* PointerOf(LispObj x);  // the native pointer of a pointer cell (null if unknown)

// Roots. The user stack holds saved bindings and evaluated arguments; the GC
// reference stack the addresses of native variables that hold a cell across
// an allocation; the registered pointers long-lived host variables. The
// stacks grow as needed (the native depth limit bounds them).
extern LispObj* g_userStack;
extern uint32_t g_userStackCount;
extern LispObj** g_gcRefStack;
extern uint32_t g_gcRefStackCount;
extern LispObj** g_registeredPointers;
extern uint32_t g_registeredPointerCount;
extern uint32_t g_registeredPointerCapacity;
extern uint32_t g_userStackCapacity;
extern uint32_t g_gcRefStackCapacity;

void GrowUserStack();
void GrowGcRefStack();
inline void UserPush(LispObj v) {
    if (g_userStackCount == g_userStackCapacity) GrowUserStack();
    g_userStack[g_userStackCount++] = v;
}
inline void GcRefPush(LispObj* variable) {
    if (g_gcRefStackCount == g_gcRefStackCapacity) GrowGcRefStack();
    g_gcRefStack[g_gcRefStackCount++] = variable;
}
[[noreturn]] void GcRefUnderflow();
inline void GcRefPop() {
    if (g_gcRefStackCount < 1) GcRefUnderflow();
    --g_gcRefStackCount;
}
void RegisterPointer(LispObj* variable);
void UnregisterPointer(LispObj* variable);

// Keeps a native variable registered for its scope.
class GcRefGuard {
public:
    explicit GcRefGuard(LispObj* variable) { GcRefPush(variable); }
    ~GcRefGuard() { GcRefPop(); }
    GcRefGuard(const GcRefGuard&) = delete;
    GcRefGuard& operator=(const GcRefGuard&) = delete;
};

// Builds a list front to back in the current space; both ends stay
// registered while it is built.
class ListBuilder {
public:
    ListBuilder() : guardFirst_(&first_), guardLast_(&last_) {}
    ListBuilder(const ListBuilder&) = delete;
    ListBuilder& operator=(const ListBuilder&) = delete;

    void Append(LispObj value) {
        LispObj cell = NewCons(value, kNil);
        if (first_)
            SetCdr(last_, cell);
        else
            first_ = cell;
        last_ = cell;
    }
    // Ends the list with a tail other than nil (a dotted list).
    void SetTail(LispObj tail) { SetCdr(last_, tail); }
    bool Empty() const { return !first_; }
    LispObj List() const { return first_; }

private:
    LispObj first_ = kNil;
    LispObj last_ = kNil;
    GcRefGuard guardFirst_, guardLast_;
};

// Compacts a space (0 or 1) by copying its live cells into a fresh block.
void CollectSpace(int space);

// The size a cell takes, from its contents.
uint32_t CellBytes(LispObj x);

}  // namespace qvr
