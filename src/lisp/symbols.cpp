// Symbols, the interpreter's life, function registration, the checked
// accessors and the fatal error.
#include <pthread.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lisp/lisp.h"
#include "platform/message_box.h"

namespace qvr {

// Holds the interpreter's shared state and takes it from start to exit. LispInit has to run first:
// it sets the stack limit, creates the spaces, interns the built-in names and registers functions
// while permanent space is current, then switches to tmp space. Names live in one binary tree
// ordered by strcmp, which InternSymbol extends and FindSymbol only searches. The accessors check
// a cell's type before they unpack it, and a failed check prints the cell and ends the process
// through LispError.
LispHost g_lispHost;
LispObj g_symbolRoot;
int32_t g_symbolCount;
int32_t g_preCompiledFunctionCount;
int32_t g_lispErrorCount;
LispObj g_undefinedSymbol, g_symbolTrue, g_symbolQuote, g_symbolBackquote, g_symbolComma;
LispObj g_symbolIn, g_symbolDo, g_symbolCar, g_symbolCdr, g_symbolAref;
LispObj g_symbolInitialContents, g_symbolInitialElement, g_symbolString;
LispObj g_symbolIf, g_symbolProgn, g_symbolNot, g_symbolIf1Progn, g_symbolIf2Progn, g_symbolIf12Progn;
LispObj g_symbolLoadWarning, g_symbolFunction;
// Stays null when SetStackLimit cannot find the stack or finds it too small to spare the margin.
const char* g_lispStackLimit;

namespace {

// Symbols are never moved or freed singly: they live in blocks of their own
// until the interpreter shuts down.
constexpr uint32_t kSymbolChunkBytes = 64 * 1024;
std::vector<LispObj> g_symbolChunks;
// Starting as full makes the first allocation fetch a chunk, so back() is never called on an empty
// vector.
uint32_t g_symbolChunkUsed = kSymbolChunkBytes;

LispObj AllocSymbolCell() {
    if (g_symbolChunkUsed + kSymbolBytes > kSymbolChunkBytes) {
        LispObj chunk = AllocBlock(kSymbolChunkBytes);
        if (!chunk) LispError("lisp : cannot malloc %d bytes in space #%d\n", kSymbolBytes, g_currentSpace);
        g_symbolChunks.push_back(chunk);
        g_symbolChunkUsed = 0;
    }
    LispObj s = g_symbolChunks.back() + g_symbolChunkUsed;
    g_symbolChunkUsed += kSymbolBytes;
    return s;
}

// The native stack may be used down to this margin above its end.
constexpr size_t kStackMargin = 256 * 1024;

// The main thread's stack: its mapping ends just above the exec file's name
// (the kernel puts that string last, then one null word), and it may grow
// to its limit below that, whole pages. This is the stack pthread_getattr_np
// gives the main thread, which it finds by reading /proc/self/maps (most of
// the interpreter's start); false when the stack has no limit, where that
// reading is needed.
static bool MainThreadStack(const char** low, size_t* size) {
    rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    const char* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (!name) return false;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Steps over the name, its NUL and the null word behind it; the next line rounds up to a whole
    // page. With 4096-byte pages 0x12ff8 becomes 0x13000, and 0x13000 stays as it is.
    const uintptr_t end = uintptr_t(name) + std::strlen(name) + 1 + sizeof(void*);
    const uintptr_t top = (end + page - 1) & ~(page - 1);
    *size = size_t(limit.rlim_cur) & ~(page - 1);
    // A limit as large as the address itself would make the subtraction below wrap around.
    if (*size >= top) return false;
    *low = reinterpret_cast<const char*>(top - *size);
    return true;
}

static bool ThreadStack(const char** low, size_t* size) {
    pthread_attr_t attr;
    void* start = nullptr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    bool known = pthread_attr_getstack(&attr, &start, size) == 0;
    // The attribute object may own memory, so it is released whether or not the query succeeded.
    pthread_attr_destroy(&attr);
    *low = static_cast<const char*>(start);
    return known;
}

void SetStackLimit() {
    const char* low = nullptr;
    size_t size = 0;
    // On Linux the main thread's id equals the process id.
    const bool mainThread = getpid() == gettid();
    // The quick calculation serves the main thread only; other threads, or a main thread where it
    // fails, take the pthread query. If that fails too, the limit keeps its old value.
    if (!(mainThread && MainThreadStack(&low, &size)) && !ThreadStack(&low, &size)) return;
    // A stack of 512 KB or less gets no limit, as the margin would take half of it or more. With 8
    // MB the limit lies 256 KB above the low end, leaving 7.75 MB for use.
    if (size > 2 * kStackMargin) g_lispStackLimit = low + kStackMargin;
}

// Returns the symbol called name, or nil with the place where it belongs: the last node visited
// and the field of its missing child. In an empty tree parent is nil and side is not written, so a
// caller must test parent first.
LispObj Descend(const char* name, LispObj* parent, int* side) {
    LispObj node = g_symbolRoot;
    *parent = kNil;
    for (int32_t steps = 0; node; ++steps) {
        // A path cannot visit more nodes than there are symbols, so a longer one means the links
        // form a loop, which would otherwise never end.
        if (steps > g_symbolCount) LispError("error : GC corrupted cell\n");
        int c = std::strcmp(name, SymbolNameChars(node));
        if (c == 0) return node;
        *parent = node;
        *side = c < 0 ? kSymLeft : kSymRight;
        node = CellWord(node, static_cast<uint32_t>(*side));
    }
    return kNil;
}

// Tmp space is reset after each top-level form of a script, so a function cell made there would be
// lost while its symbol still refers to it.
void RequirePermSpace(const char* what) {
    if (g_currentSpace != SPACE_PERM && g_currentSpace != SPACE_GC)
        LispError("%s : action requires permanant space\n", what);
}

LispObj AddFunction(const char* name, LispObj (*make)(int16_t, int16_t, int16_t), const char* what, int16_t min,
                    int16_t max, int16_t number) {
    RequirePermSpace(what);
    LispObj s = InternSymbol(name);
    // Registration never replaces a function: a second one under the same name is fatal.
    if (SymFunction(s) != g_undefinedSymbol) LispError("add_sys_fucntion -> symbol %s already has a function\n", name);
    // Making the cell allocates, but s stays valid without a guard because symbols do not move.
    SetSymFunction(s, make(min, max, number));
    return s;
}

// The tree is not rebalanced, so the order of these names helps to fix its shape and thus the
// length of later searches.
const char* const kBuiltinSymbols[] = {
    ":UNDEFINED", "T", "list", "string", "quote", "backquote", "comma", "in", "do", "aref",
    ":initial-contents", ":initial-element", "if-1progn", "if-2progn", "if-12progn", "if", "progn",
    "not", "eq", "eq0", "car", "cdr", "load_warning",
};

void InitBuiltinSymbols() {
    // InternSymbol fills a new symbol's value and function with g_undefinedSymbol, so this one
    // must exist before the others. Clearing it first keeps a reference from an earlier run out of
    // the new cell.
    g_undefinedSymbol = kNil;
    g_undefinedSymbol = InternSymbol(":UNDEFINED");
    // The leading colon made InternSymbol use the symbol as its own value; nil replaces that.
    SetSymbolValueRaw(g_undefinedSymbol, kNil);
    SetSymFunction(g_undefinedSymbol, kNil);
    for (const char* name : kBuiltinSymbols) InternSymbol(name);
    g_symbolTrue = InternSymbol("T");
    g_symbolString = InternSymbol("string");
    g_symbolQuote = InternSymbol("quote");
    g_symbolBackquote = InternSymbol("backquote");
    g_symbolComma = InternSymbol("comma");
    g_symbolIn = InternSymbol("in");
    g_symbolDo = InternSymbol("do");
    g_symbolAref = InternSymbol("aref");
    g_symbolInitialContents = InternSymbol(":initial-contents");
    g_symbolInitialElement = InternSymbol(":initial-element");
    g_symbolIf1Progn = InternSymbol("if-1progn");
    g_symbolIf2Progn = InternSymbol("if-2progn");
    g_symbolIf12Progn = InternSymbol("if-12progn");
    g_symbolIf = InternSymbol("if");
    g_symbolProgn = InternSymbol("progn");
    g_symbolNot = InternSymbol("not");
    g_symbolCar = InternSymbol("car");
    g_symbolCdr = InternSymbol("cdr");
    g_symbolLoadWarning = InternSymbol("load_warning");
}

}  // namespace

// --- life

void LispInit(uint32_t permSize, uint32_t tmpSize) {
    SetStackLimit();
    g_symbolRoot = kNil;
    g_preCompiledFunctionCount = 0;
    if (!CreateSpaces(permSize, tmpSize))
        LispError("lisp : cannot malloc %d bytes in space #%d\n", static_cast<int>(permSize), SPACE_PERM);
    g_tmpCollections = 0;
    g_tmpInUseAfterCollection = 0;
    // What is registered from here on must outlive single forms, and RequirePermSpace insists on
    // this space until the switch at the end.
    g_currentSpace = SPACE_PERM;
    InitBuiltinSymbols();
    // The index doubles as the function's number, so the name and arity tables must keep the same
    // order.
    for (int i = 0; i < kSysFunctionCount; ++i)
        add_sys_function(g_sysFunctionNames[i], g_sysFunctionArity[i][0], g_sysFunctionArity[i][1],
                         static_cast<int16_t>(i));
    g_symbolFunction = InternSymbol("function");
    // The host's hook runs before the switch to tmp space because the add_ functions refuse to
    // work there.
    if (g_lispHost.registerGameFunctions) g_lispHost.registerGameFunctions();
    g_currentSpace = SPACE_TMP;
    LispPrintf("Lisp : %d symbols defined, %d system functions, %d pre-compiled functions\n", g_symbolCount,
               kSysFunctionCount, g_preCompiledFunctionCount);
}

// Symbol chunks lie outside the spaces and are freed one by one. The count and the chunk state are
// reset here because LispInit does not do it, and a later start relies on both.
void LispShutdown() {
    FreeSpaces();
    for (LispObj chunk : g_symbolChunks) FreeBlock(chunk, kSymbolChunkBytes);
    g_symbolChunks.clear();
    g_symbolChunkUsed = kSymbolChunkBytes;
    g_symbolRoot = kNil;
    g_symbolCount = 0;
}

// --- symbols

LispObj InternSymbol(const char* name) {
    LispObj parent;
    // Descend leaves side alone when the tree is empty, so it gets a defined value here.
    int side = kSymLeft;
    LispObj found = Descend(name, &parent, &side);
    if (found) return found;
    int32_t saved = g_currentSpace;
    // A name first met while a script runs would otherwise be stored in tmp space and vanish with
    // the form. The collector's own space is left in force.
    if (g_currentSpace != SPACE_GC) g_currentSpace = SPACE_PERM;
    LispObj text = NewLispString(name);
    LispObj s = AllocSymbolCell();
    SetCellWord(s, 0, CELL_SYMBOL);
    // A name that starts with a colon evaluates to itself; any other symbol starts out undefined.
    SetSymbolValueRaw(s, StringChars(text)[0] == ':' ? s : g_undefinedSymbol);
    SetSymFunction(s, g_undefinedSymbol);
    SetCellWord(s, kSymName, text);
    SetCellWord(s, kSymLeft, kNil);
    SetCellWord(s, kSymRight, kNil);
    if (parent)
        SetCellWord(parent, static_cast<uint32_t>(side), s);
    else
        g_symbolRoot = s;
    ++g_symbolCount;
    g_currentSpace = saved;
    return s;
}

LispObj FindSymbol(const char* name) {
    LispObj parent;
    int side;
    return Descend(name, &parent, &side);
}

static void RequireSymbol(LispObj s) {
    if (IsSymbol(s)) return;
    // The offending value is printed first so that it stands before the message; LispError does
    // not return.
    LispPrint(s);
    LispError("is not a symbol\n");
}

// Makes no check of its own, so s must already be known to be a symbol.
LispObj SymbolName(LispObj s) { return CellWord(s, kSymName); }
LispObj SymbolValue(LispObj s) {
    RequireSymbol(s);
    return SymValue(s);
}
void SetSymbolValue(LispObj s, LispObj value) {
    RequireSymbol(s);
    SetSymbolValueRaw(s, value);
}
void SetSymbolNumber(LispObj s, int32_t value) {
    RequireSymbol(s);
    // A number already in place is changed inside its cell, without allocating, so anything else
    // that refers to that cell sees the new value as well.
    if (IsNumber(SymValue(s)))
        SetNumberOf(SymValue(s), value);
    else
        SetSymbolValueRaw(s, NewLispNumber(value));
}
LispObj SymbolFunction(LispObj s) {
    RequireSymbol(s);
    return SymFunction(s);
}
void NoValueError(LispObj s) {
    LispPrint(s);
    LispError(" has no value\n");
}

void PushOntoList(LispObj value, LispObj* list) {
    // The caller's variable is guarded because NewCons may collect. Values go in front: pushing a
    // and then b gives (b a), which is why List4 starts with its last item.
    GcRefGuard g(list);
    *list = NewCons(value, *list);
}

// --- registration

LispObj add_sys_function(const char* name, int16_t min, int16_t max, int16_t number) {
    return AddFunction(name, NewSysFunctionCell, "add_sys_function", min, max, number);
}
LispObj add_c_function(const char* name, int16_t min, int16_t max, int16_t number) {
    ++g_preCompiledFunctionCount;
    return AddFunction(name, NewCFunctionCell, "add_c_function", min, max, number);
}
LispObj add_c_bool_fun(const char* name, int16_t min, int16_t max, int16_t number) {
    ++g_preCompiledFunctionCount;
    return AddFunction(name, NewCBoolFunctionCell, "add_c_bool_fun", min, max, number);
}
LispObj add_external_lisp_function(const char* name, int16_t min, int16_t max, int16_t number) {
    ++g_preCompiledFunctionCount;
    return AddFunction(name, NewExternalFunctionCell, "add_c_bool_fun", min, max, number);
}
LispObj add_c_object(LispObj symbol, int16_t index) {
    RequirePermSpace("add_c_object");
    RequireSymbol(symbol);
    // Only a symbol without a value can be bound to a host object; a second binding is fatal.
    if (SymValue(symbol) != g_undefinedSymbol)
        LispError("add_c_object -> symbol %s already has a value\n", SymbolNameChars(symbol));
    GcRefGuard g(&symbol);
    SetSymbolValueRaw(symbol, NewObjectVariable(index));
    return kNil;
}

// --- checked accessors

int32_t LispNumberConvert(LispObj c) {
    // Nil has no type word, so it is sent to the default case and reported like any other cell
    // that holds no number.
    switch (c ? CellWord(c, 0) : CELL_BAD) {
        case CELL_NUMBER:
            return NumberOf(c);
        case CELL_STRING:
            // A string counts as the code of its first byte, so "A" gives 65; the cast keeps bytes
            // above 127 positive.
            return static_cast<uint8_t>(StringChars(c)[0]);
        case CELL_CHARACTER:
            return CharCodeOf(c);
        case CELL_FIXED:
            // The shift rounds down, not towards zero: 2.75 gives 2 and -1.5 gives -2.
            return NumberOf(c) >> 16;
        default:
            LispPrint(c);
            LispError(" is not a number\n");
    }
}

int32_t LispFixedValue(LispObj c) {
    // Shifting as unsigned keeps negative numbers well defined: 3 becomes 196608. Whole numbers
    // outside -32768 to 32767 wrap, so 32768 comes out as -32768.
    if (IsNumber(c)) return static_cast<int32_t>(static_cast<uint32_t>(NumberOf(c)) << 16);
    if (c && CellWord(c, 0) == CELL_FIXED) return NumberOf(c);
    LispPrint(c);
    LispError(" is not a number\n");
}

const char* LispStringValue(LispObj c) {
    // The pointer leads into the cell and is good only until the cell moves; LoadFile copies the
    // name for that reason.
    if (IsString(c)) return StringChars(c);
    LispPrint(c);
    LispError(" is not a string\n");
}

uint16_t LispCharValue(LispObj c) {
    if (c && CellWord(c, 0) == CELL_CHARACTER) return CharCodeOf(c);
    LispPrint(c);
    LispError("is not a character\n");
}

void* LispPointerValue(LispObj c) {
    // Nil is accepted and stands for the null pointer.
    if (!c) return nullptr;
    if (CellWord(c, 0) == CELL_POINTER) return PointerOf(c);
    LispPrint(c);
    LispError(" is not a pointer\n");
}

// --- host input and output, the fatal error

void LispWrite(const char* text, size_t length) {
    if (g_lispHost.writeOutput)
        g_lispHost.writeOutput(text, length);
    else
        std::fwrite(text, 1, length, stdout);
}

void LispPrintf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, which may exceed the buffer. A
    // 600-character result is therefore written as the 511 that were kept; an error or an empty
    // text writes nothing.
    if (n > 0) LispWrite(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

void LispMessageBox(const char* text, const char* caption) {
    if (g_lispHost.showBox)
        g_lispHost.showBox(text, caption);
    else
        MessageBox(nullptr, text, caption, MB_OK);
}

void LispError(const char* format, ...) {
    ++g_lispErrorCount;
    // Output is taken off the script's file first, so anything printed on the way out does not
    // land in it. The file is not closed here.
    SetOutputFile(nullptr);
    char text[300];
    va_list args;
    va_start(args, format);
    // Messages longer than 299 characters are cut.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LispMessageBox(text, "ERROR");
    LispExit(1);
}

void LispExit(int code) {
    // The host's hook runs before the process ends. std::exit does not unwind the stack, so
    // destructors of local objects in the calling functions do not run.
    if (g_lispHost.onExit) g_lispHost.onExit(code);
    std::exit(code);
}

uint64_t g_lispStepBudget;

void LispStepLimit() { LispError("lisp : step limit reached\n"); }

void LispStackOverflow() {
    // Room for the error's own calls is left below the limit.
    g_lispStackLimit = nullptr;
    // This call does not return, so the cleared limit never has to be restored.
    LispError("lisp : nesting too deep, native stack exhausted\n");
}

}  // namespace qvr
