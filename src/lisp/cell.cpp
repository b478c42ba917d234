/*
 * Carves the interpreter's memory out of one large mapping and builds cells in it. AllocBlock
 * hands out page-rounded blocks, CreateSpaces and UseUserBlock turn them into spaces, and the
 * constructors bump a space's free pointer through LispAlloc, which falls back to CollectingAlloc
 * when the space is full. CreateSpaces therefore has to succeed before the first perm or tmp cell
 * is made. Because that fallback can move cells, a native variable that holds a reference across
 * an allocation must be registered in the root arrays. All this state is global and unlocked, so
 * it belongs to one thread.
 */
#include "lisp/cell.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lisp/lisp.h"

namespace qvr {

namespace {

// The range covers every 32-bit offset plus the largest cell extent (an array
// of 65535 elements), so no reference can reach past it.
constexpr uint64_t kRangeBytes = (uint64_t{1} << 32) + (1u << 20);
constexpr uint64_t kPage = 4096;
// Offsets below this are never handed out: 0 is nil, and a small offset is
// never a cell.
constexpr uint64_t kFirstBlock = 1u << 16;

// Both fields count from the start of the range; bytes is the page-rounded size, not the size
// asked for.
struct Block {
    uint64_t base;
    uint64_t bytes;
};
std::vector<Block> g_blocks;  // in use, sorted by base

// 5000 becomes 8192 and 4096 stays 4096. Zero stays 0, which is why the callers turn a request of
// 0 into 1.
uint64_t RoundToPage(uint64_t n) { return (n + kPage - 1) / kPage * kPage; }

void MapRange() {
    void* p = mmap(nullptr, kRangeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    if (p == MAP_FAILED) {
        std::fprintf(stderr, "lisp : cannot map the interpreter's memory\n");
        std::exit(1);
    }
    // Nil's "cell" at offset 0 reads as zeros for good: a bad cell whose
    // car and cdr are nil, so a kind test needs no separate nil test.
    mprotect(p, kFirstBlock, PROT_READ);
    g_lispMemory = static_cast<uint8_t*>(p);
}

// A cell has only 32 bits for its value, so it stores an index into this table. Entries stay until
// FreeSpaces, since live cells refer to them by position.
std::vector<void*> g_nativePointers;  // what pointer cells stand for

}  // namespace

uint8_t* g_lispMemory;
LispObj g_spaceBase[kSpaceCount];
LispObj g_spaceFree[kSpaceCount];
uint32_t g_spaceSize[kSpaceCount];
int32_t g_currentSpace = SPACE_TMP;
uint32_t g_tmpCollections;
uint32_t g_tmpInUseAfterCollection;

// First fit: start walks past each block in use until the gap before the next one is large enough.
// With blocks at 0x10000 and 0x13000, each 0x1000 long, a request for 5000 bytes needs 0x2000 and
// gets 0x11000.
LispObj AllocBlock(uint64_t bytes) {
    if (!g_lispMemory) MapRange();
    uint64_t need = RoundToPage(bytes ? bytes : 1);
    uint64_t start = kFirstBlock;
    size_t at = 0;
    for (; at < g_blocks.size(); ++at) {
        // The list is sorted and its blocks don't overlap, so base is never below start and the
        // unsigned difference cannot wrap.
        if (g_blocks[at].base - start >= need) break;
        start = g_blocks[at].base + g_blocks[at].bytes;
    }
    // A block must lie below 4 GiB so that its offsets fit a reference.
    if (start + need > (uint64_t{1} << 32)) return 0;
    // Inserting at the gap keeps the list sorted, which the search above depends on.
    g_blocks.insert(g_blocks.begin() + static_cast<long>(at), Block{start, need});
    return static_cast<LispObj>(start);
}

// The caller passes the size it asked AllocBlock for, as that decides how many pages are given
// back. A zero or unknown base is ignored.
void FreeBlock(LispObj base, uint64_t bytes) {
    if (!base) return;
    for (size_t i = 0; i < g_blocks.size(); ++i) {
        if (g_blocks[i].base != base) continue;
        // Gives the pages back; they read as zeros from now on.
        madvise(g_lispMemory + base, RoundToPage(bytes ? bytes : 1), MADV_DONTNEED);
        g_blocks.erase(g_blocks.begin() + static_cast<long>(i));
        return;
    }
}

// After a false return the perm space may already exist; FreeSpaces releases it.
bool CreateSpaces(uint32_t permSize, uint32_t tmpSize) {
    uint32_t sizes[2] = {permSize, tmpSize};
    for (int s = SPACE_PERM; s <= SPACE_TMP; ++s) {
        LispObj base = AllocBlock(sizes[s]);
        if (!base) return false;
        g_spaceBase[s] = g_spaceFree[s] = base;
        g_spaceSize[s] = sizes[s];
    }
    return true;
}

void FreeSpaces() {
    for (int s = SPACE_PERM; s <= SPACE_GC; ++s) {
        FreeBlock(g_spaceBase[s], g_spaceSize[s]);
        // A base of 0 makes FreeBlock do nothing, so spaces never created and repeated calls do no
        // harm.
        g_spaceBase[s] = g_spaceFree[s] = 0;
        g_spaceSize[s] = 0;
    }
    g_nativePointers.clear();
}

// The sum is 64-bit so that a huge request cannot wrap and seem to fit. With a size of 100, 96 in
// use and 12 wanted, 108 forces a collection; if 40 bytes survive, 52 fits. User and GC spaces are
// not collected and fail at once.
LispObj CollectingAlloc(uint32_t bytes, int space) {
#ifdef QVR_GC_STRESS
    if (space == SPACE_PERM || space == SPACE_TMP) CollectSpace(space);
#endif
    uint64_t used = uint64_t{SpaceInUse(space)} + bytes;
    if (used > g_spaceSize[space] && (space == SPACE_PERM || space == SPACE_TMP)) {
        CollectSpace(space);
        // Collecting changes the base and free pointer, so the use must be computed again.
        used = uint64_t{SpaceInUse(space)} + bytes;
    }
    if (used > g_spaceSize[space]) LispError("lisp : cannot malloc %d bytes in space #%d\n", bytes, space);
    LispObj cell = g_spaceFree[space];
    g_spaceFree[space] += bytes;
    return cell;
}

LispObj SpaceFreePointer(int space) { return g_spaceFree[space]; }
// Putting back an earlier pointer drops every cell made since. It is only meaningful while the
// space still has the same block.
void SetSpaceFreePointer(LispObj pointer, int space) { g_spaceFree[space] = pointer; }

void UseUserBlock(uint32_t size) {
    // Released before the new block is sought, so its room can be reused. References into the old
    // user block are dead from here on.
    FreeBlock(g_spaceBase[SPACE_USER], g_spaceSize[SPACE_USER]);
    LispObj base = AllocBlock(size);
    if (!base) LispError("lisp : cannot malloc %d bytes in space #%d\n", size, SPACE_USER);
    g_spaceBase[SPACE_USER] = g_spaceFree[SPACE_USER] = base;
    g_spaceSize[SPACE_USER] = size;
    g_currentSpace = SPACE_USER;
}

// --- constructors

static LispObj NewCell(uint32_t kind, uint32_t bytes) {
    LispObj c = LispAlloc(bytes, g_currentSpace);
    SetCellWord(c, 0, kind);
    return c;
}

LispObj NewCons() {
    LispObj c = NewCell(CELL_CONS, 12);
    SetCdr(c, kNil);
    SetCar(c, kNil);
    return c;
}

LispObj NewCons(LispObj car, LispObj cdr) {
    // The guards register the parameters themselves, so a collection inside NewCell can update
    // them before they are stored.
    GcRefGuard g1(&car), g2(&cdr);
    LispObj c = NewCell(CELL_CONS, 12);
    SetCdr(c, cdr);
    SetCar(c, car);
    return c;
}

static LispObj NewWordCell(uint32_t kind, uint32_t value) {
    LispObj c = NewCell(kind, 8);
    SetCellWord(c, 4, value);
    return c;
}

LispObj NewLispFixed(int32_t value) { return NewWordCell(CELL_FIXED, static_cast<uint32_t>(value)); }
LispObj NewLispChar(uint16_t code) { return NewWordCell(CELL_CHARACTER, code); }
LispObj NewObjectVariable(int16_t index) { return NewWordCell(CELL_OBJECT_VAR, static_cast<uint32_t>(int32_t{index})); }

LispObj NewLispPointer(void* pointer) {
    if (!pointer) return kNil;
    LispObj c = NewWordCell(CELL_POINTER, static_cast<uint32_t>(g_nativePointers.size()));
    g_nativePointers.push_back(pointer);
    return c;
}

// The tag is not tested, so x must be known to be a pointer cell.
void* PointerOf(LispObj x) {
    uint32_t i = CellWord(x, 4);
    return i < g_nativePointers.size() ? g_nativePointers[i] : nullptr;
}

// The room includes the closing NUL. "hello" needs room 6 and takes 10 bytes; "abc" needs room 4
// and takes the minimum of 8.
LispObj NewBlankString(uint32_t room) {
    uint32_t bytes = room + 4 < 8 ? 8 : room + 4;
    LispObj c = NewCell(CELL_STRING, bytes);
    StringBytes(c)[0] = 0;
    return c;
}

LispObj NewLispString(const char* text) {
    size_t length = std::strlen(text);
    if (length > 0x7FFFFFF0u) LispError("lisp : cannot malloc %d bytes in space #%d\n", -1, g_currentSpace);
    // A text inside interpreter memory may move with the allocation.
    std::vector<char> copy;
    if (text >= reinterpret_cast<const char*>(g_lispMemory) &&
        text < reinterpret_cast<const char*>(g_lispMemory) + kRangeBytes) {
        copy.assign(text, text + length);
        text = copy.data();
    }
    LispObj c = NewBlankString(static_cast<uint32_t>(length) + 1);
    if (length) std::memcpy(StringBytes(c), text, length);
    StringBytes(c)[length] = 0;
    return c;
}

LispObj NewUserFunction(LispObj parameters, LispObj body) {
    GcRefGuard g1(&parameters), g2(&body);
    LispObj c = NewCell(CELL_USER_FUNCTION, 12);
    SetCellWord(c, kUserParams, parameters);
    SetCellWord(c, kUserBody, body);
    return c;
}

LispObj NewArrayCell(uint32_t length) {
    uint32_t bytes = 4 * length + 6 < 8 ? 8 : 4 * length + 6;
    LispObj c = NewCell(CELL_ARRAY, bytes);
    // Lengths go up to 65535: 40000 is stored as -25536 and ArrayLength's unsigned cast restores
    // it.
    SetCellHalf(c, kArrayLength, static_cast<int16_t>(length));
    for (uint32_t i = 0; i < length; ++i) SetArrayElement(c, i, kNil);
    return c;
}

// Function cells live in perm space, or in the to-space while a collection
// runs.
static LispObj NewFunctionCell(uint32_t kind, int16_t min, int16_t max, int16_t number) {
    int space = g_currentSpace == SPACE_GC ? SPACE_GC : SPACE_PERM;
    LispObj c = LispAlloc(10, space);
    SetCellWord(c, 0, kind);
    SetCellHalf(c, kFnMin, min);
    SetCellHalf(c, kFnMax, max);
    SetCellHalf(c, kFnNumber, number);
    return c;
}

LispObj NewSysFunctionCell(int16_t min, int16_t max, int16_t n) { return NewFunctionCell(CELL_SYS_FUNCTION, min, max, n); }
LispObj NewCFunctionCell(int16_t min, int16_t max, int16_t n) { return NewFunctionCell(CELL_C_FUNCTION, min, max, n); }
LispObj NewCBoolFunctionCell(int16_t min, int16_t max, int16_t n) {
    return NewFunctionCell(CELL_C_BOOL_FUNCTION, min, max, n);
}
LispObj NewExternalFunctionCell(int16_t min, int16_t max, int16_t n) {
    return NewFunctionCell(CELL_EXTERNAL_FUNCTION, min, max, n);
}

// --- roots

LispObj* g_userStack;
uint32_t g_userStackCount;
uint32_t g_userStackCapacity;
LispObj** g_gcRefStack;
uint32_t g_gcRefStackCount;
uint32_t g_gcRefStackCapacity;
LispObj** g_registeredPointers;
uint32_t g_registeredPointerCount;
uint32_t g_registeredPointerCapacity;

// A null array works too, since realloc then allocates. Only the array moves, not the variables
// its entries point to.
template <typename T>
static void Grow(T*& array, uint32_t& capacity, uint32_t first, uint32_t step) {
    uint32_t next = capacity ? capacity + step : first;
    T* grown = static_cast<T*>(std::realloc(array, sizeof(T) * next));
    if (!grown) LispError("lisp : out of memory for the interpreter's stacks\n");
    array = grown;
    capacity = next;
}

// Passing the capacity as the step doubles the stack: 150, 300, 600.
void GrowUserStack() { Grow(g_userStack, g_userStackCapacity, 150, g_userStackCapacity ? g_userStackCapacity : 150); }
void GrowGcRefStack() {
    Grow(g_gcRefStack, g_gcRefStackCapacity, 1500, g_gcRefStackCapacity ? g_gcRefStackCapacity : 1500);
}

void GcRefUnderflow() { LispError("stack underflow\n"); }

void RegisterPointer(LispObj* variable) {
    if (g_registeredPointerCount == g_registeredPointerCapacity) Grow(g_registeredPointers, g_registeredPointerCapacity, 256, 256);
    g_registeredPointers[g_registeredPointerCount++] = variable;
}

// Removes the first match only, so a variable registered twice must be unregistered twice.
void UnregisterPointer(LispObj* variable) {
    for (uint32_t i = 0; i < g_registeredPointerCount; ++i) {
        if (g_registeredPointers[i] != variable) continue;
        std::memmove(g_registeredPointers + i, g_registeredPointers + i + 1,
                     sizeof(LispObj*) * (g_registeredPointerCount - i - 1));
        --g_registeredPointerCount;
        return;
    }
    std::fputs("Unable to locate ptr to unregister", stderr);
}

}  // namespace qvr
