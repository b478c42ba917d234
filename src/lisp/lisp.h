// The interpreter's embedding interface: start and end, symbols, function
// registration, checked accessors, reading, printing, evaluation, loading
// and the fatal error. The host (the game, or the command-line runner)
// supplies its functions and its input/output through g_lispHost.
#pragma once

#include <cstdint>

#include "lisp/cell.h"

namespace qvr {

struct LispHost {
    // Called by LispInit with perm space current.
    void (*registerGameFunctions)() = nullptr;
    // Functions registered with add_c_function / add_c_bool_fun get their
    // arguments evaluated, as a list; add_external_lisp_function ones get
    // them unevaluated.
    int32_t (*callNumberFunction)(int number, LispObj arguments) = nullptr;
    LispObj (*callExternalFunction)(int number, LispObj arguments) = nullptr;
    LispObj (*objectVarGet)(int32_t index) = nullptr;
    void (*objectVarSet)(int32_t index, LispObj value) = nullptr;
    void (*objectVarPrint)(int32_t index) = nullptr;
    // Where standard output goes (null: stdout).
    void (*writeOutput)(const char* text, size_t length) = nullptr;
    // Shows a message box (null: the platform's MessageBox).
    void (*showBox)(const char* text, const char* caption) = nullptr;
    // Ends the program (null: exit). Fatal errors end with 1, `quit` with 0.
    // A host that returns from it gets exit as well.
    void (*onExit)(int code) = nullptr;
};
extern LispHost g_lispHost;

// Interpreter life.
void LispInit(uint32_t permSize, uint32_t tmpSize);
void LispShutdown();

// Symbols.
extern LispObj g_symbolRoot;
extern int32_t g_symbolCount;
extern int32_t g_preCompiledFunctionCount;
extern int32_t g_lispErrorCount;
extern LispObj g_undefinedSymbol, g_symbolTrue, g_symbolQuote, g_symbolBackquote, g_symbolComma;
extern LispObj g_symbolIn, g_symbolDo, g_symbolCar, g_symbolCdr, g_symbolAref;
extern LispObj g_symbolInitialContents, g_symbolInitialElement, g_symbolString;
extern LispObj g_symbolIf, g_symbolProgn, g_symbolNot, g_symbolIf1Progn, g_symbolIf2Progn, g_symbolIf12Progn;
extern LispObj g_symbolLoadWarning, g_symbolFunction;

LispObj InternSymbol(const char* name);
LispObj FindSymbol(const char* name);
LispObj SymbolName(LispObj symbol);
LispObj SymbolValue(LispObj symbol);
void SetSymbolValue(LispObj symbol, LispObj value);
void SetSymbolNumber(LispObj symbol, int32_t value);
LispObj SymbolFunction(LispObj symbol);
inline LispObj SymValue(LispObj s) { return CellWord(s, kSymValue); }
[[noreturn]] void NoValueError(LispObj symbol);
inline LispObj SymbolValueOrError(LispObj s) {
    LispObj v = SymValue(s);
    if (v == g_undefinedSymbol) NoValueError(s);
    return v;
}
inline void SetSymbolValueRaw(LispObj s, LispObj v) { SetCellWord(s, kSymValue, v); }
inline LispObj SymFunction(LispObj s) { return CellWord(s, kSymFunction); }
inline void SetSymFunction(LispObj s, LispObj f) { SetCellWord(s, kSymFunction, f); }
inline const char* SymbolNameChars(LispObj s) { return StringChars(CellWord(s, kSymName)); }
void PushOntoList(LispObj value, LispObj* list);

// Registration (perm space must be current).
LispObj add_sys_function(const char* name, int16_t min, int16_t max, int16_t number);
LispObj add_c_function(const char* name, int16_t min, int16_t max, int16_t number);
LispObj add_c_bool_fun(const char* name, int16_t min, int16_t max, int16_t number);
LispObj add_external_lisp_function(const char* name, int16_t min, int16_t max, int16_t number);
LispObj add_c_object(LispObj symbol, int16_t index);

// Checked accessors; each prints the offending cell before its fatal error.
int32_t LispNumberConvert(LispObj cell);  // the kinds other than numbers
inline int32_t LispNumberValue(LispObj cell) { return IsNumber(cell) ? NumberOf(cell) : LispNumberConvert(cell); }
int32_t LispFixedValue(LispObj cell);
const char* LispStringValue(LispObj cell);
uint16_t LispCharValue(LispObj cell);
void* LispPointerValue(LispObj cell);
inline LispObj LispCar(LispObj c) { return IsCons(c) ? Car(c) : kNil; }
inline LispObj LispCdr(LispObj c) { return IsCons(c) ? Cdr(c) : kNil; }

// The fatal error: an "ERROR" box with the formatted text (at most 299
// bytes), then the program ends with exit code 1.
[[noreturn]] void LispError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Ends the program through the host.
[[noreturn]] void LispExit(int code);
// A message box through the host.
void LispMessageBox(const char* text, const char* caption);
// printf to standard output (through the host).
void LispPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LispWrite(const char* text, size_t length);

// When non-zero, the evaluations and list steps left before the fatal error
// "lisp : step limit reached" (a bound for untrusted input, as in fuzzing).
extern uint64_t g_lispStepBudget;
[[noreturn]] void LispStepLimit();
inline void CountStep() {
    if (g_lispStepBudget && --g_lispStepBudget == 0) LispStepLimit();
}

// Native recursion guard: a fatal error before the native stack runs out.
extern const char* g_lispStackLimit;
[[noreturn]] void LispStackOverflow();
// The address of a local stands for the stack pointer: unlike the frame
// address, it does not make every caller set up a frame pointer. Under the
// address sanitizer locals may live on its separate fake stack, so there the
// frame address is used.
#if defined(__SANITIZE_ADDRESS__)
#define QVR_LISP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVR_LISP_ASAN 1
#endif
#endif
inline void CheckNativeStack() {
#ifdef QVR_LISP_ASAN
    const char* position = static_cast<const char*>(__builtin_frame_address(0));
#else
    char probe;
    const char* position = &probe;
#endif
    if (position < g_lispStackLimit) LispStackOverflow();
}

// Reader and printer.
LispObj LispRead(const char** cursor);
// The reader's fatal error. The program text from `location` (when given)
// and the message go to standard output; the "ERROR" box names the file and
// the line of `at` (or of `location`) and adds `detail` to the message.
[[noreturn]] void ReaderError(const char* location, const char* message, const char* at = nullptr,
                              const char* detail = nullptr);
// The text being read and the file it came from, for the reader's errors.
struct ScriptSource {
    const char* name = nullptr;
    const char* text = nullptr;
};
// Makes `source` the one being read; returns the one before.
ScriptSource SetScriptSource(ScriptSource source);
bool AtEnd(const char* cursor);
LispObj RewriteIfForms(LispObj form);
void LispPrint(LispObj cell);
void PrintText(const char* text);
extern int32_t g_printDepth;
void SetOutputFile(void* file);  // a FILE*, or null for standard output
void* OutputFile();

// Clears what an evaluation ended through the host's onExit leaves behind:
// the stacks' counts, tracing, the print depth, the output file and the
// step budget. For hosts that go on after such an end (tests, fuzzing).
void LispResetState();

// Evaluator.
extern int32_t g_traceLevel;
extern int32_t g_traceMaxDepth;
LispObj EvalFunction(LispObj f, LispObj args);
// Evaluates what the inline front of LispEval leaves to it: traced
// evaluation, nil, object variables, unbound symbols and the rarer kinds.
LispObj EvalOther(LispObj x);
// The value of a form that evaluates without allocating and without
// calling anything: a number, or a symbol's plain value (not an object
// variable, not unbound). Anything else gives false. Tracing shows every
// evaluation, so callers take this path only when it is off.
inline bool QuickValue(LispObj x, LispObj* value) {
    uint32_t kind = CellWord(x, 0);
    if (kind == CELL_NUMBER) {
        *value = x;
        return true;
    }
    if (kind != CELL_SYMBOL || x == g_symbolTrue) return false;
    LispObj v = SymValue(x);
    if (v == g_undefinedSymbol || CellWord(v, 0) == CELL_OBJECT_VAR) return false;
    *value = v;
    return true;
}
// Every evaluation is one step. The common cases, a call, a symbol's plain
// value and a number, are handled here, inline in the callers, because they
// are most of what a script does. The native stack is checked where
// evaluation recurses, in EvalFunction.
// A call, or whatever EvalOther handles (everything, while tracing).
inline LispObj EvalCallOrOther(LispObj x) {
    if (!g_traceLevel && IsCons(x)) return EvalFunction(Car(x), Cdr(x));
    return EvalOther(x);
}
inline LispObj LispEval(LispObj x) {
    CountStep();
    LispObj v;
    if (!g_traceLevel && QuickValue(x, &v)) return v;
    return EvalCallOrOther(x);
}
// The rest of EvalHolding: evaluates x, its step counted, with `held`
// registered.
LispObj EvalRegistered(LispObj x, LispObj* held);
// Evaluates a form while the caller's `held` cell stays registered; a form
// that can neither allocate nor call (QuickValue) needs no registration.
inline LispObj EvalHolding(LispObj x, LispObj* held) {
    CountStep();
    LispObj v;
    if (!g_traceLevel && QuickValue(x, &v)) return v;
    return EvalRegistered(x, held);
}
// A body of forms, the value of the last. EvalForms takes two or more; a
// body of one form (the usual case) has nothing to hold.
LispObj EvalForms(LispObj forms);
inline LispObj EvalBody(LispObj forms) {
    if (!IsCons(forms)) return kNil;
    if (IsCons(Cdr(forms))) return EvalForms(forms);
    return LispEval(Car(forms));
}

// Built-ins used by the special forms and the game functions.
constexpr int kSysFunctionCount = 99;
extern const char* const g_sysFunctionNames[kSysFunctionCount];
extern const int16_t g_sysFunctionArity[kSysFunctionCount][2];
// The system functions by number; each takes its unevaluated arguments.
using SysFunction = LispObj (*)(LispObj args);
extern const SysFunction g_sysFunctions[kSysFunctionCount];
// What a system function cell outside the table does: says so, gives nil.
LispObj UndefinedSysFunction(int number);
inline LispObj EvalSysFunction(LispObj function, LispObj args) {
    int number = CellHalf(function, kFnNumber);
    if (number < 0 || number >= kSysFunctionCount) return UndefinedSysFunction(number);
    return g_sysFunctions[number](args);
}
bool Eql(LispObj a, LispObj b);
bool Equal(LispObj a, LispObj b);
int32_t ListLength(LispObj list);
// The values of the arguments, evaluated left to right, as a fresh list.
LispObj EvaluatedList(LispObj args);
LispObj NewLispArray(uint32_t length, LispObj options);
extern const int32_t g_sinTable[360];
extern const uint16_t g_atanTable[1662];

// Loading.
bool LoadScriptFile(const char* name);
LispObj LoadFile(LispObj args);  // compile-file, load, local_load
// Reads and evaluates every top-level form of a NUL-terminated text, with
// tmp space reset after each form, as a loaded file is; the reader's errors
// name the file `name` (none when null).
void EvalScriptText(const char* text, const char* name = nullptr);

}  // namespace qvr
