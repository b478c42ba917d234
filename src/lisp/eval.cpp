// The evaluator: how a cell evaluates, calls of every function kind, user
// functions with dynamic binding, and the special forms. Every cell held in
// a native variable across an evaluation or an allocation is on the user
// stack or the GC reference stack, because a collection moves cells.
#include <cstdio>

#include "lisp/lisp.h"
#include "lisp/special_forms.h"
#include "platform/files.h"

namespace qvr {

// Non-zero means tracing is on. FormTrace raises it by one, and TracedEval raises it by one more
// for each evaluation under way, so it doubles as the depth shown. Any non-zero value also turns
// off the inline paths of LispEval and EvalHolding.
int32_t g_traceLevel;
// Evaluations deeper than this still run traced, but print nothing.
int32_t g_traceMaxDepth = 1000;

namespace {

// Built on the checked accessors, so a list that is too short gives nil instead of a read through
// a cell that is not a cons.
LispObj Second(LispObj list) { return LispCar(LispCdr(list)); }
LispObj Third(LispObj list) { return LispCar(LispCdr(LispCdr(list))); }

// The three numbers in parentheses are the free bytes of perm space, the free bytes of tmp space
// and the count of registered GC references.
void TraceLine(const char* what) {
    LispPrintf("%d (%d,%d,%d) TRACE %s", g_traceLevel,
               static_cast<int>(g_spaceSize[SPACE_PERM] - SpaceInUse(SPACE_PERM)),
               static_cast<int>(g_spaceSize[SPACE_TMP] - SpaceInUse(SPACE_TMP)),
               static_cast<int>(g_gcRefStackCount), what);
}

LispObj EvalCell(LispObj x) {
    // Nil is given the number kind so that it evaluates to itself; reading its kind from memory
    // would give a bad cell and end in the error below.
    switch (x ? CellWord(x, 0) : CELL_NUMBER) {
        case CELL_CONS:
            return EvalFunction(Car(x), Cdr(x));
        case CELL_NUMBER:
        case CELL_STRING:
        case CELL_CHARACTER:
        case CELL_POINTER:
        case CELL_FIXED:
            return x;
        case CELL_SYMBOL: {
            if (x == g_symbolTrue) return x;
            LispObj v = SymbolValueOrError(x);
            // A symbol bound to an object variable holds an index cell, not the value, so the
            // value is fetched from the host at each evaluation. Without that callback it reads as
            // nil.
            if (v && CellWord(v, 0) == CELL_OBJECT_VAR)
                return g_lispHost.objectVarGet ? g_lispHost.objectVarGet(NumberOf(v)) : kNil;
            return v;
        }
        case CELL_BAD:
            LispError("error : eval on a bad cell\n");
        default:
            std::fputs("shouldn't happen\n", stderr);
            return kNil;
    }
}

[[noreturn, gnu::noinline, gnu::cold]] void ArityError(LispObj f, LispObj args, bool tooFew) {
    LispPrint(args);
    LispPrint(SymbolName(f));
    LispError("%s", tooFew ? "\nToo few parameters to function\n" : "\nToo many parameters to function\n");
}

// The limits are checked against the number of conses in the argument
// list, counted only as far as the limits need.
inline void CheckArity(LispObj f, LispObj fn, LispObj args) {
    // A minimum of -1 turns off both checks, and a maximum of -1 leaves the count open. With
    // limits 2 and 3 and four arguments, the first loop stops at n = 2, the second passes the
    // third argument, then finds a fourth cons at n = 3 and fails.
    int16_t min = CellHalf(fn, kFnMin), max = CellHalf(fn, kFnMax);
    if (min == -1) return;
    LispObj a = args;
    int32_t n = 0;
    for (; n < min; ++n, a = Cdr(a))
        if (!IsCons(a)) ArityError(f, args, true);
    if (max == -1) return;
    for (; IsCons(a); ++n, a = Cdr(a))
        if (n == max) ArityError(f, args, false);
}

// `fn` is f's function cell, a user function. Its frame on the user stack:
// the function cell itself (so that it survives a collection), the
// parameters' saved values, then the arguments' values until they are bound.
[[gnu::noinline]] LispObj EvalUserFunction(LispObj f, LispObj fn, LispObj args) {
    // With two parameters and base 10, the function cell is in slot 10, the saved values in 11 and
    // 12, and the arguments in 13 and 14, so argBase is 13. f itself needs no slot, because the
    // collector never moves a symbol.
    uint32_t base = g_userStackCount;
    UserPush(fn);
    // The raw value is saved, without the unbound check, so a parameter that had no value before
    // the call is unbound again after it.
    for (LispObj p = CellWord(fn, kUserParams); IsCons(p); p = Cdr(p)) UserPush(SymValue(Car(p)));
    uint32_t argBase = g_userStackCount;
    // The arguments are evaluated in the caller's bindings.
    for (uint32_t k = base + 1; k < argBase; ++k) {
        if (!IsCons(args)) {
            LispPrint(f);
            LispError("too few parameter to function\n");
        }
        // args is registered during the evaluation and comes back updated if its cell moved, so
        // the step to the next argument is valid.
        LispObj value = EvalHolding(Car(args), &args);
        UserPush(value);
        args = Cdr(args);
    }
    uint32_t i = argBase;
    // The parameter list is read again through the stack slot: evaluating the arguments may have
    // moved the function cell, which leaves fn stale.
    for (LispObj p = CellWord(g_userStack[base], kUserParams); IsCons(p); p = Cdr(p))
        SetSymbolValueRaw(Car(p), g_userStack[i++]);
    // The argument slots can go now, since the symbols hold the values and the collector updates
    // those. The saved values below argBase stay for the whole body.
    g_userStackCount = argBase;
    if (IsCons(args)) {
        LispPrint(f);
        LispError("too many parameter to function\n");
    }
    LispObj result = EvalBody(CellWord(g_userStack[base], kUserBody));
    // All the old values were saved before any parameter was bound, so the order of restoring does
    // not matter. Nothing here allocates, which is why result can stay unregistered.
    i = base + 1;
    for (LispObj p = CellWord(g_userStack[base], kUserParams); IsCons(p); p = Cdr(p))
        SetSymbolValueRaw(Car(p), g_userStack[i++]);
    g_userStackCount = base;
    return result;
}

}  // namespace

void LispResetState() {
    SetOutputFile(nullptr);
    // Zeroing the count is enough to drop the old entries, because a collection reads the stack
    // only up to its count. The same holds for the GC reference stack.
    g_userStackCount = 0;
    g_gcRefStackCount = 0;
    g_traceLevel = 0;
    g_traceMaxDepth = 1000;
    g_printDepth = 0;
    // Zero means no limit, not that no steps are left.
    g_lispStepBudget = 0;
}

namespace {

LispObj TracedEval(LispObj x) {
    LispObj result = kNil;
    GcRefGuard g(&result), gx(&x);
    if (g_traceLevel <= g_traceMaxDepth) {
        TraceLine(": ");
        LispPrint(x);
        LispPrintf("\n");
    }
    ++g_traceLevel;
    result = EvalCell(x);
    // The form may itself have lowered the level. Starting at 1, a traced progn with two untrace
    // calls goes to 2, the first call brings it to 1, the second to 0, and there is nothing left
    // to take off here.
    if (g_traceLevel > 0) --g_traceLevel;
    if (g_traceLevel <= g_traceMaxDepth) {
        TraceLine("==> ");
        LispPrint(result);
        LispPrintf("\n");
    }
    return result;
}

}  // namespace

LispObj EvalOther(LispObj x) { return g_traceLevel ? TracedEval(x) : EvalCell(x); }

LispObj EvalRegistered(LispObj x, LispObj* held) {
    GcRefGuard g(held);
    return EvalCallOrOther(x);
}

namespace {

[[noreturn]] void NotAFunction(LispObj f, const char* text) {
    LispPrint(f);
    LispError("%s", text);
}

// Functions the host registered: with their arguments unevaluated, or
// evaluated into a list and giving a number or a truth value.
[[gnu::noinline]] LispObj EvalHostFunction(LispObj f, LispObj fn, uint32_t kind, LispObj args) {
    // A symbol without a function also ends here, since nil's kind is that of a bad cell. The test
    // must come before CheckArity, which reads limits out of the cell.
    if (!IsFunctionCellKind(kind)) NotAFunction(f, " is not a function name");
    CheckArity(f, fn, args);
    // Read before any argument is evaluated: fn is not registered, so its cell may have moved by
    // the time the host is called.
    int number = CellHalf(fn, kFnNumber);
    if (kind == CELL_EXTERNAL_FUNCTION) {
        GcRefGuard g(&args);
        return g_lispHost.callExternalFunction ? g_lispHost.callExternalFunction(number, args) : kNil;
    }
    LispObj list = EvaluatedList(args);
    GcRefGuard g1(&args), g2(&list);
    // Without a host callback the value is 1, so a number function gives 1 and a truth function
    // gives true.
    int32_t value = g_lispHost.callNumberFunction ? g_lispHost.callNumberFunction(number, list) : 1;
    if (kind == CELL_C_FUNCTION) return NewLispNumber(value);
    return value ? g_symbolTrue : kNil;
}

}  // namespace

// Kept small: the user and system function calls, nearly every call, leave
// it by a tail call.
LispObj EvalFunction(LispObj f, LispObj args) {
    CheckNativeStack();
    // A function cell is refused too; calls go through the symbol, so a redefinition takes effect
    // at the next call.
    if (!IsSymbol(f)) NotAFunction(f, "EVAL : is not a function name (not symbol either)");
    LispObj fn = SymFunction(f);
    uint32_t kind = CellWord(fn, 0);  // a bad cell for nil
    if (kind == CELL_USER_FUNCTION) return EvalUserFunction(f, fn, args);
    if (kind == CELL_SYS_FUNCTION) {
        CheckArity(f, fn, args);
        return EvalSysFunction(fn, args);
    }
    return EvalHostFunction(f, fn, kind, args);
}

// The last form is evaluated after the list of forms is let go.
LispObj EvalForms(LispObj forms) {
    {
        GcRefGuard g(&forms);
        // The caller guarantees at least one cons, so Cdr is valid here. For (a b c) the loop
        // evaluates a and b for their effects and stops with forms at c.
        for (; IsCons(Cdr(forms)); forms = Cdr(forms)) LispEval(Car(forms));
    }
    return LispEval(Car(forms));
}

// --- conditionals: the arguments are held while the test runs, then the
// chosen branch is evaluated

namespace {

// The argument list is its own held cell, so after the test the caller's args points at the moved
// copy and the branch is picked from that.
bool Test(LispObj* args) { return EvalHolding(Car(*args), args) != kNil; }

}  // namespace

LispObj FormIf(LispObj args) { return Test(&args) ? LispEval(Second(args)) : LispEval(Third(args)); }
// The branch named by the digit is a list of forms run in order, while the other is a single form.
// A missing branch gives nil in all four.
LispObj FormIf1Progn(LispObj args) { return Test(&args) ? EvalBody(Second(args)) : LispEval(Third(args)); }
LispObj FormIf2Progn(LispObj args) { return Test(&args) ? LispEval(Second(args)) : EvalBody(Third(args)); }
LispObj FormIf12Progn(LispObj args) { return Test(&args) ? EvalBody(Second(args)) : EvalBody(Third(args)); }

// Stops at the first nil. The result is the true symbol, not the last value, and an empty list
// counts as true.
LispObj FormAnd(LispObj args) {
    GcRefGuard g(&args);
    for (; IsCons(args); args = Cdr(args))
        if (!LispEval(Car(args))) return kNil;
    return g_symbolTrue;
}

// Stops at the first true value but gives the true symbol in its place; an empty list gives nil.
LispObj FormOr(LispObj args) {
    GcRefGuard g(&args);
    for (; IsCons(args); args = Cdr(args))
        if (LispEval(Car(args))) return g_symbolTrue;
    return kNil;
}

// Every clause is tested; the last true one's first form gives the value.
LispObj FormCond(LispObj args) {
    LispObj result = kNil;
    GcRefGuard g1(&args), g2(&result);
    for (; IsCons(args); args = Cdr(args)) {
        LispObj clause = Car(args);
        // The clause is fetched again from args after the test, since the test may have moved it.
        // With (cond (1 5) (1 6)) both values are evaluated and the result is 6.
        if (LispEval(LispCar(clause))) result = LispEval(Second(Car(args)));
    }
    return result;
}

LispObj FormSelect(LispObj args) {
    LispObj key = LispEval(Car(args));
    GcRefGuard g1(&args), g2(&key);
    for (LispObj clauses = Cdr(args); IsCons(clauses); clauses = Cdr(clauses)) {
        GcRefGuard g3(&clauses);
        // Clause keys are evaluated, one at a time, until one matches; the keys after it are not
        // evaluated. No match gives nil.
        LispObj k = LispEval(LispCar(Car(clauses)));
        if (Equal(k, key)) return EvalBody(LispCdr(Car(clauses)));
    }
    return kNil;
}

// --- assignment

namespace {

LispObj SetfSymbol(LispObj place, LispObj value) {
    LispObj current = SymValue(place);
    uint32_t kind = KindOf(current);
    // Suppose a and b share one cell holding 5: setting a to 6 writes into that cell, so b reads 6
    // as well. If either the old or the new value is not a number, only this symbol's binding
    // changes.
    if (current && kind == CELL_NUMBER && IsNumber(value)) {
        // Every holder of the number cell sees the new value.
        SetNumberOf(current, NumberOf(value));
    } else if (current && kind == CELL_OBJECT_VAR) {
        if (g_lispHost.objectVarSet) g_lispHost.objectVarSet(NumberOf(current), value);
    } else {
        SetSymbolValueRaw(place, value);
    }
    // For an object variable this is its index cell, not the value just passed to the host.
    return SymValue(place);
}

LispObj SetfPlace(LispObj place, LispObj value) {
    // The new value was computed before the place is evaluated, so it has to survive the
    // evaluations of the list, array and index below.
    GcRefGuard g1(&place), g2(&value);
    LispObj head = Car(place);
    if (head == g_symbolCar || head == g_symbolCdr) {
        LispObj x = LispEval(Second(place));
        if (!IsCons(x)) {
            LispPrint(x);
            LispError(head == g_symbolCar ? "define car : evaled object is not a cons cell\n"
                                          : "define cdr : evaled object is not a cons cell\n");
        }
        if (head == g_symbolCar)
            SetCar(x, value);
        else
            SetCdr(x, value);
        return value;
    }
    if (head == g_symbolAref) {
        LispObj a = LispEval(Second(place));
        GcRefGuard g3(&a);
        if (KindOf(a) != CELL_ARRAY || !a) {
            LispPrint(a);
            LispError("is not an array (aref)\n");
        }
        // Evaluating the index may collect, which is why the array is registered first. For an
        // array of length 4 the accepted indexes are 0 to 3.
        int32_t i = LispNumberValue(LispEval(Third(place)));
        if (i < 0 || i >= ArrayLength(a)) LispError("aref : value of bounds (%d)\n", i);
        SetArrayElement(a, static_cast<uint32_t>(i), value);
        return value;
    }
    LispError("expected (aref, car, cdr, or symbol) in define\n");
}

}  // namespace

LispObj FormSetf(LispObj args) {
    GcRefGuard g(&args);
    // The value comes first and the place is read from args afterwards, so a collection during the
    // evaluation cannot leave place stale.
    LispObj value = LispEval(Second(args));
    LispObj place = Car(args);
    if (!place || IsCons(place)) {
        if (!place) LispError("expected (aref, car, cdr, or symbol) in define\n");
        return SetfPlace(place, value);
    }
    if (IsSymbol(place)) return SetfSymbol(place, value);
    LispPrint(place);
    LispError("define/setf only defined for symbols and arrays now..\n");
}

// --- binding

LispObj FormLet(LispObj args) {
    GcRefGuard g(&args);
    uint32_t base = g_userStackCount;
    for (LispObj b = Car(args); IsCons(b); b = Cdr(b)) {
        GcRefGuard gb(&b);
        LispObj var = LispCar(Car(b));
        if (!IsSymbol(var)) {
            LispPrint(var);
            LispError("should be a symbol (let)\n");
        }
        // Each variable is bound before the next initial value is evaluated, so later ones see
        // earlier ones: (let ((a 1) (b a)) b) gives 1. The old value waits on the user stack,
        // where a collection updates it.
        UserPush(SymValue(var));
        SetSymbolValueRaw(var, LispEval(Second(Car(b))));
    }
    LispObj result = EvalBody(Cdr(args));
    uint32_t i = base;
    for (LispObj b = Car(args); IsCons(b) && i < g_userStackCount; b = Cdr(b)) {
        LispObj var = LispCar(Car(b));
        if (IsSymbol(var)) SetSymbolValueRaw(var, g_userStack[i]);
        ++i;
    }
    g_userStackCount = base;
    return result;
}

LispObj FormDefun(LispObj args) {
    LispObj name = Car(args), params = Second(args);
    if (!IsSymbol(name)) {
        LispPrint(name);
        LispError(" is not a symbol! (DEFUN)\n");
    }
    bool lambdaList = !params || IsCons(params);
    // EvalUserFunction writes to each parameter's value slot without checking its kind, so
    // anything but symbols is refused here. A dotted list such as (a b . c) fails at b, whose tail
    // is neither a cons nor nil.
    for (LispObj p = params; lambdaList && IsCons(p); p = Cdr(p)) lambdaList = IsSymbol(Car(p)) && (IsCons(Cdr(p)) || !Cdr(p));
    if (!lambdaList) {
        LispPrint(params);
        LispError("is not a lambda list (DEFUN)\n");
    }
    SetSymFunction(name, NewUserFunction(params, LispCdr(LispCdr(args))));
    return name;
}

LispObj FormFunction(LispObj args) {
    LispObj s = LispEval(Car(args));
    // The argument is evaluated and must give a symbol. The result is the symbol's function cell,
    // or nil when it has none.
    if (!IsSymbol(s)) {
        LispPrint(s);
        LispError("is not a symbol\n");
    }
    return SymFunction(s);
}

LispObj FormFuncall(LispObj args) {
    GcRefGuard g(&args);
    LispObj f = LispEval(Car(args));
    // The remaining arguments are passed on unevaluated, and the called function treats them as in
    // a direct call.
    return EvalFunction(f, Cdr(args));
}

LispObj FormMapcar(LispObj args) {
    GcRefGuard g(&args);
    LispObj f = LispEval(Car(args));
    uint32_t kind = KindOf(f);
    if (!f || (kind != CELL_SYMBOL && kind != CELL_SYS_FUNCTION && kind != CELL_USER_FUNCTION)) {
        LispPrint(f);
        LispError(" is not a function\n");
    }
    uint32_t base = g_userStackCount;
    bool empty = false;
    for (LispObj a = Cdr(args); IsCons(a); a = Cdr(a)) {
        GcRefGuard ga(&a);
        LispObj list = LispEval(Car(a));
        // One list that is empty from the start means no calls at all, though the remaining list
        // arguments are still evaluated.
        empty |= !IsCons(list);
        UserPush(list);
    }
    uint32_t count = g_userStackCount - base;
    ListBuilder results;
    LispObj call = kNil;
    GcRefGuard gc(&call);
    while (count && !empty) {
        call = kNil;
        // Going from the last list to the first puts the elements in argument order. Lists (1 2)
        // and (3 4) give the calls (1 3) and (2 4), and the shortest list ends the loop.
        for (uint32_t i = count; i-- > 0;) {
            LispObj& list = g_userStack[base + i];
            call = NewCons(Car(list), call);
            // Read from the stack slot after NewCons, which may have collected and moved the list.
            list = Cdr(g_userStack[base + i]);
            empty |= !IsCons(g_userStack[base + i]);
        }
        results.Append(EvalFunction(f, call));
    }
    g_userStackCount = base;
    return results.List();
}

// --- templates

namespace {

LispObj Expand(LispObj x) {
    // Nested templates recurse here without passing through EvalFunction, so the native stack
    // needs its own check.
    CheckNativeStack();
    if (!IsCons(x)) return x;
    if (Car(x) == g_symbolComma) return LispEval(Second(x));
    GcRefGuard g(&x);
    ListBuilder copy;
    for (; IsCons(x); x = Cdr(x)) {
        // Copying plain elements evaluates nothing, so the step is counted here to keep a circular
        // template within the budget.
        CountStep();
        // A comma in tail position shows up as two further elements of the list. With x bound to
        // (2 3), the template (1 comma x) gives (1 2 3): the value becomes the tail instead of an
        // element.
        if (!copy.Empty() && Car(x) == g_symbolComma) {
            copy.SetTail(LispEval(Second(x)));
            return copy.List();
        }
        copy.Append(Expand(Car(x)));
    }
    if (x) copy.SetTail(x);
    return copy.List();
}

}  // namespace

LispObj FormBackquote(LispObj args) { return Expand(Car(args)); }

LispObj FormComma(LispObj args) {
    // Expand handles the commas of a template itself, so a comma gets here only when it is
    // evaluated as an ordinary call.
    LispPrint(args);
    LispError("comma is illegal outside of backquote\n");
}

LispObj FormEnum(LispObj args) {
    GcRefGuard g(&args);
    int32_t saved = g_currentSpace;
    g_currentSpace = SPACE_PERM;
    int32_t counter = 0;
    for (; IsCons(args); args = Cdr(args)) {
        LispObj item = LispEval(Car(args));
        GcRefGuard gi(&item);
        if (IsSymbol(item)) {
            // A fresh cell is bound instead of writing into the old number as setf does, so other
            // holders of the old value are not affected.
            SetSymbolValueRaw(item, NewLispNumber(counter));
        } else if (IsCons(item)) {
            LispObj s = LispEval(Car(item));
            if (!IsSymbol(s)) {
                LispPrint(args);
                LispError("expecting (sybmol value) for enum\n");
            }
            // An explicit value also restarts the count. Items for a, for b with 5, and for c give
            // 0, 5 and 6.
            counter = LispNumberValue(LispEval(Second(item)));
            SetSymbolValueRaw(s, NewLispNumber(counter));
        } else {
            LispPrint(args);
            LispError("expecting symbol or (symbol value) in enum\n");
        }
        // Adding as unsigned lets the largest value wrap to the smallest without signed overflow.
        counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1);
    }
    g_currentSpace = saved;
    return kNil;
}

// --- iteration

LispObj FormFor(LispObj args) {
    GcRefGuard g(&args);
    LispObj var = Car(args);
    if (!IsSymbol(var)) LispError("expecting for iterator to be a symbol\n");
    // The words in and do are compared as symbols and never evaluated.
    if (Second(args) != g_symbolIn) LispError("expecting in after 'for iterator'\n");
    LispObj list = LispEval(Third(args));
    GcRefGuard gl(&list);
    LispObj rest = LispCdr(LispCdr(LispCdr(args)));
    if (LispCar(rest) != g_symbolDo) LispError("expecting do after 'for iterator in list'\n");
    uint32_t base = g_userStackCount;
    UserPush(SymValue(var));
    for (; IsCons(list); list = Cdr(list)) {
        SetSymbolValueRaw(var, Car(list));
        // The body is looked up from args in each round, because the round before may have moved
        // it.
        EvalBody(LispCdr(LispCdr(LispCdr(LispCdr(args)))));
    }
    SetSymbolValueRaw(var, g_userStack[base]);
    g_userStackCount = base;
    return kNil;
}

LispObj FormDo(LispObj args) {
    GcRefGuard g(&args);
    uint32_t base = g_userStackCount;
    uint32_t n = 0;
    for (LispObj s = Car(args); IsCons(s); s = Cdr(s), ++n) {
        LispObj var = LispCar(Car(s));
        if (!IsSymbol(var)) LispError("expecting symbol name for iteration var\n");
        UserPush(SymValue(var));
    }
    // All initial values are evaluated before any variable is set, so unlike in let they see the
    // outer bindings. With n = 2 the old values take slots base and base + 1, the new ones base +
    // 2 and base + 3.
    for (LispObj s = Car(args); IsCons(s); s = Cdr(s)) {
        GcRefGuard gs(&s);
        LispObj value = LispEval(Second(Car(s)));
        UserPush(value);
    }
    uint32_t i = 0;
    for (LispObj s = Car(args); IsCons(s) && i < n; s = Cdr(s), ++i)
        SetSymbolValueRaw(LispCar(Car(s)), g_userStack[base + n + i]);
    g_userStackCount = base + n;
    LispObj result = kNil;
    for (;;) {
        // The end test runs before the body, so the body may not run at all. The result form is
        // evaluated while the loop variables are still bound.
        if (LispEval(LispCar(Second(args)))) {
            result = LispEval(Second(Second(args)));
            break;
        }
        EvalBody(LispCdr(LispCdr(args)));
        for (LispObj s = Car(args); IsCons(s); s = Cdr(s)) {
            GcRefGuard gs(&s);
            // The value of a step form is dropped; it has to change the variable itself, as (setf
            // i (+ i 1)) does.
            LispEval(Third(Car(s)));
        }
    }
    i = 0;
    for (LispObj s = Car(args); IsCons(s) && i < n; s = Cdr(s), ++i) {
        LispObj var = LispCar(Car(s));
        if (IsSymbol(var)) SetSymbolValueRaw(var, g_userStack[base + i]);
    }
    g_userStackCount = base;
    return result;
}

// --- tracing and output files

LispObj FormTrace(LispObj args) {
    // Raised before the depth argument is evaluated, so that evaluation is already traced.
    ++g_traceLevel;
    if (IsCons(args)) g_traceMaxDepth = LispNumberValue(LispEval(Car(args)));
    return g_symbolTrue;
}

LispObj FormUntrace(LispObj) {
    if (g_traceLevel < 1) return kNil;
    --g_traceLevel;
    return g_symbolTrue;
}

LispObj FormOpenFile(LispObj args) {
    GcRefGuard g(&args);
    LispObj name = LispEval(Car(args));
    GcRefGuard gn(&name);
    LispObj mode = LispEval(Second(args));
    FILE* file = OpenGameFile(LispStringValue(name), LispStringValue(mode));
    if (!file) return kNil;
    // Remembering the previous file lets these forms nest: when the inner one ends, output goes
    // back to the outer file.
    void* previous = OutputFile();
    SetOutputFile(file);
    LispObj result = EvalBody(LispCdr(LispCdr(args)));
    std::fclose(file);
    SetOutputFile(previous);
    return result;
}

}  // namespace qvr
