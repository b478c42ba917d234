// The ninety-nine system functions: their table, the dispatcher and the
// functions that are not special forms.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "script/lisp.h"
#include "script/special_forms.h"

namespace qvr {

// A name's index is its function number, the value EvalSysFunction switches on: "car" stands at 1
// and is handled by case 1. Inserting or moving a name therefore means renumbering the cases and
// shifting g_sysFunctionArity with it.
const char* const g_sysFunctionNames[kSysFunctionCount] = {
    "print", "car", "cdr", "length", "list", "cons", "quote", "eq", "+", "-",
    "if", "setf", "symbol-list", "assoc", "null", "acons", "pairlis", "let", "defun", "atom",
    "not", "and", "or", "progn", "equal", "concatenate", "char-code", "code-char", "*", "/",
    "cond", "select", "function", "mapcar", "funcall", ">", "<", "tmp-space", "perm-space", "symbol-name",
    "trace", "untrace", "digstr", "compile-file", "abs", "min", "max", ">=", "<=", "backquote",
    "comma", "nth", "resize-tmp", "resize-perm", "cos", "sin", "atan2", "enum", "quit", "eval",
    "break", "mod", "write_profile", "define", "for", "open_file", "load", "bit-and", "bit-or", "bit-xor",
    "make-array", "aref", "if-1progn", "if-2progn", "if-12progn", "eq0", "preport", "search", "elt", "listp",
    "numberp", "do", "gc", "schar", "symbolp", "num2str", "nconc", "first", "second", "third",
    "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth", "substr", "local_load",
};

constexpr int16_t kAny = -1;
// Least and greatest argument count, row for row with g_sysFunctionNames; kAny leaves a bound
// open. "if" at index 10 has {2, 3}, its third argument being optional. EvalSysFunction does not
// consult this table.
const int16_t g_sysFunctionArity[kSysFunctionCount][2] = {
    {1, kAny}, {1, 1}, {1, 1}, {0, kAny}, {0, kAny}, {2, 2}, {1, 1}, {2, 2}, {0, kAny}, {1, kAny},
    {2, 3}, {2, 2}, {0, 0}, {2, 2}, {1, 1}, {2, 2}, {2, 2}, {1, kAny}, {2, kAny}, {1, 1},
    {1, 1}, {kAny, kAny}, {kAny, kAny}, {kAny, kAny}, {2, 2}, {1, kAny}, {1, 1}, {1, 1}, {kAny, kAny}, {1, kAny},
    {kAny, kAny}, {1, kAny}, {1, 1}, {2, kAny}, {1, kAny}, {2, 2}, {2, 2}, {0, 0}, {0, 0}, {1, 1},
    {0, kAny}, {0, kAny}, {2, 2}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {1, 1},
    {1, 1}, {2, 2}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 2}, {1, kAny}, {0, 0}, {1, 1},
    {0, 0}, {2, 2}, {1, 1}, {2, 2}, {4, kAny}, {2, kAny}, {1, 1}, {1, kAny}, {1, kAny}, {1, kAny},
    {1, kAny}, {2, 2}, {2, 3}, {2, 3}, {2, 3}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 1},
    {1, 1}, {2, 3}, {0, 0}, {2, 2}, {1, 1}, {1, 1}, {2, kAny}, {1, 1}, {1, 1}, {1, 1},
    {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {3, 3}, {1, 1},
};

// --- shared operations

bool Eql(LispObj a, LispObj b) {
    // Null has no cell to read a kind from, so it is settled before CellWord and equals only null.
    if (!a || !b) return a == b;
    uint32_t kind = CellWord(a, 0);
    if (kind != CellWord(b, 0)) return false;
    // Numbers and characters compare by value, since two cells can hold the same one. Other kinds
    // fall through to identity, so two strings with the same text are not Eql although Equal
    // accepts them.
    if (kind == CELL_NUMBER) return NumberOf(a) == NumberOf(b);
    if (kind == CELL_CHARACTER) return CharCodeOf(a) == CharCodeOf(b);
    return a == b;
}

// Recurses into the cars but loops along the cdrs, so native stack depth grows with the nesting of
// a list and not with its length. The walk ends at the first tail that is not a pair of conses.
bool Equal(LispObj a, LispObj b) {
    CheckNativeStack();
    for (;;) {
        CountStep();
        if (IsCons(a) && IsCons(b)) {
            if (!Equal(Car(a), Car(b))) return false;
            a = Cdr(a);
            b = Cdr(b);
            continue;
        }
        if (IsCons(a) || IsCons(b)) return false;
        if (IsString(a) && IsString(b)) return std::strcmp(StringChars(a), StringChars(b)) == 0;
        return Eql(a, b);
    }
}

// Counts the cells of the top level: null gives 0, and a final cdr that is not a cons is ignored,
// so (1 2 . 3) counts 2. Only an atom passed as the list itself is an error.
int32_t ListLength(LispObj list) {
    if (list && !IsCons(list)) {
        LispPrint(list);
        LispError(" is not a sequence\n");
    }
    int32_t n = 0;
    for (; IsCons(list); list = Cdr(list)) {
        CountStep();
        ++n;
    }
    return n;
}

// The arguments' values as a fresh list, evaluated left to right.
LispObj EvaluatedList(LispObj args) {
    // LispEval can run script code that allocates and collects. The guard registers the address of
    // args, so the variable stays a valid reference for the next pass.
    GcRefGuard g(&args);
    ListBuilder list;
    for (; IsCons(args); args = Cdr(args)) list.Append(LispEval(Car(args)));
    return list.List();
}

// Takes an already evaluated length but unevaluated options: an option name followed by its value
// form. Without options the new array is returned as NewArrayCell made it. The array is allocated
// first and guarded, because evaluating the options can trigger a collection.
LispObj NewLispArray(uint32_t length, LispObj options) {
    if (length < 1 || length > 65535) LispError("bad array size %d\n", static_cast<int>(length));
    GcRefGuard g1(&options);
    LispObj array = NewArrayCell(length);
    GcRefGuard g2(&array);
    if (!IsCons(options)) return array;
    LispObj option = LispEval(Car(options));
    if (option == g_symbolInitialContents) {
        LispObj list = LispEval(LispCar(Cdr(options)));
        int32_t n = 0;
        LispObj p = list;
        for (; IsCons(p); p = Cdr(p)) {
            CountStep();
            ++n;
        }
        // A leftover p means the list ended in something other than null, so a dotted list is
        // refused even when its cell count matches the length.
        if (p || n != static_cast<int32_t>(length)) {
            LispPrint(options);
            LispError("(make-array) incorrect list length\n");
        }
        for (uint32_t i = 0; i < length; ++i, list = Cdr(list)) SetArrayElement(array, i, Car(list));
    } else if (option == g_symbolInitialElement) {
        // The value form is evaluated once and the same reference goes into each element. If it is
        // a list, a change made to it through one element shows in the others.
        LispObj value = LispEval(LispCar(Cdr(options)));
        for (uint32_t i = 0; i < length; ++i) SetArrayElement(array, i, value);
    } else {
        LispPrint(option);
        LispError("Bad option argument to make-array\n");
    }
    return array;
}

namespace {

LispObj Truth(bool b) { return b ? g_symbolTrue : kNil; }
// Returns the argument form at zero-based position i, still unevaluated.
LispObj Arg(LispObj args, int i) {
    while (i-- > 0) args = LispCdr(args);
    return LispCar(args);
}
// Each call evaluates the form again, side effects included, so callers fetch an argument once and
// keep the result. The args passed in are not protected here; a caller that reads them afterwards
// needs its own guard.
LispObj EvalArg(LispObj args, int i) { return LispEval(Arg(args, i)); }
int32_t NumberArg(LispObj args, int i) { return LispNumberValue(EvalArg(args, i)); }

// 32-bit wrapping arithmetic.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Evaluates two arguments, the first kept on the user stack meanwhile.
void EvalTwo(LispObj args, LispObj* a, LispObj* b) {
    GcRefGuard g(&args);
    // The second evaluation may collect, so the first value is read back from the stack only after
    // it. Both results are handed over unguarded: a caller that goes on to evaluate or allocate
    // while using them must guard them itself, as Pairlis does.
    UserPush(EvalArg(args, 0));
    *b = EvalArg(args, 1);
    *a = g_userStack[--g_userStackCount];
}

// Calls `fold` with each argument's number in turn.
template <typename F>
void ForEachNumber(LispObj args, F fold) {
    // Evaluation and folding alternate from left to right. The callers accumulate in a plain
    // int32_t, which is no Lisp reference and so needs no guard.
    GcRefGuard g(&args);
    for (; IsCons(args); args = Cdr(args)) fold(LispNumberValue(LispEval(Car(args))));
}

// Evaluates and prints one argument at a time, so output made while evaluating a later argument
// appears after the earlier values. The last value is the result.
LispObj Print(LispObj args) {
    GcRefGuard g(&args);
    LispObj value = kNil;
    for (; IsCons(args); args = Cdr(args)) {
        value = LispEval(Car(args));
        LispPrint(value);
    }
    return value;
}

// Looks at the first argument only. A string counts its bytes up to the terminator, a list its
// top-level cells; a call without arguments gives 0.
LispObj Length(LispObj args) {
    if (!IsCons(args)) return NewLispNumber(0);
    LispObj v = EvalArg(args, 0);
    if (IsString(v)) return NewLispNumber(static_cast<int32_t>(std::strlen(StringChars(v))));
    if (v && !IsCons(v)) {
        LispPrint(v);
        LispError("length : type not supported\n");
    }
    return NewLispNumber(ListLength(v));
}


LispObj Cons(LispObj args) {
    GcRefGuard g(&args);
    LispObj cell = NewCons();
    GcRefGuard gc(&cell);
    // The value is held in a local before SetCar. In a single call C++ could read cell before
    // evaluating the argument, and a collection during that evaluation would leave SetCar with the
    // earlier reference.
    LispObj car = EvalArg(args, 0);
    SetCar(cell, car);
    LispObj cdr = EvalArg(args, 1);
    SetCdr(cell, cdr);
    return cell;
}

// The addition is done in 64 bits and then reduced, because signed 32-bit overflow is undefined in
// C++: 2147483647 plus 1 gives -2147483648. No arguments give 0.
LispObj Plus(LispObj args) {
    int32_t sum = 0;
    ForEachNumber(args, [&](int32_t v) { sum = Wrap(int64_t{sum} + v); });
    return NewLispNumber(sum);
}

// The first number starts the result and the others are taken from it in order: (- 10 3 2) gives
// 5, and a lone argument comes back unchanged.
LispObj Minus(LispObj args) {
    GcRefGuard g(&args);
    int32_t result = NumberArg(args, 0);
    ForEachNumber(Cdr(args), [&](int32_t v) { result = Wrap(int64_t{result} - v); });
    return NewLispNumber(result);
}

// The first argument's kind decides the arithmetic for the whole call: fixed-point if it is a
// fixed cell, otherwise wrapping integers. No arguments give the integer 1.
LispObj Times(LispObj args) {
    GcRefGuard g(&args);
    if (!IsCons(args)) return NewLispNumber(1);
    LispObj first = EvalArg(args, 0);
    if (KindOf(first) == CELL_FIXED && first) {
        int32_t product = 65536;
        // Fixed values carry 16 fraction bits, so 65536 is 1.0. Dropping 8 bits from each factor
        // keeps the product at that scale: 1.5 times 2.0 is 384 * 512 = 196608, which is 3.0. The
        // low 8 bits of each factor are lost, so a positive factor below 256 gives 0.
        auto step = [&](int32_t f) { product = Wrap(int64_t{product >> 8} * (f >> 8)); };
        step(LispFixedValue(first));
        for (LispObj a = Cdr(args); IsCons(a); a = Cdr(a)) {
            GcRefGuard ga(&a);
            step(LispFixedValue(LispEval(Car(a))));
        }
        return NewLispFixed(product);
    }
    int32_t product = LispNumberValue(first);
    ForEachNumber(Cdr(args), [&](int32_t v) { product = Wrap(int64_t{product} * v); });
    return NewLispNumber(product);
}

// LispError does not come back, which is why no return follows it.
int32_t DivisionNumber(LispObj v) {
    if (IsNumber(v)) return NumberOf(v);
    LispPrint(v);
    LispError("/ only defined for numbers, cannot divide ");
}

// Divides from left to right and truncates toward zero at each step: (/ 7 2 2) goes 7, 3, 1. A
// single argument is returned as it is.
LispObj Divide(LispObj args) {
    GcRefGuard g(&args);
    int32_t result = DivisionNumber(EvalArg(args, 0));
    for (LispObj a = Cdr(args); IsCons(a); a = Cdr(a)) {
        GcRefGuard ga(&a);
        int32_t d = DivisionNumber(LispEval(Car(a)));
        if (d == 0) LispError("/ : division by zero\n");
        // The quotient 2147483648 does not fit in int32_t, and C++ leaves that division undefined,
        // so it is stopped before the operator runs, as is a zero divisor.
        if (d == -1 && result == INT_MIN) LispError("/ : division overflow\n");
        result /= d;
    }
    return NewLispNumber(result);
}

// The remainder takes the sign of the first number, as C++ defines it: -7 and 3 give -1. The
// INT_MIN by -1 check is needed here too, since the remainder is undefined whenever the quotient
// overflows.
LispObj Mod(LispObj args) {
    GcRefGuard g(&args);
    int32_t a = NumberArg(args, 0);
    int32_t b = NumberArg(args, 1);
    if (b == 0) LispError("mod : division by zero\n");
    if (b == -1 && a == INT_MIN) LispError("mod : division overflow\n");
    return NewLispNumber(a % b);
}

LispObj Compare(LispObj args, int op) {
    GcRefGuard g(&args);
    int32_t a = NumberArg(args, 0);
    int32_t b = NumberArg(args, 1);
    // The dispatcher passes 0 to 3 for ">", "<", ">=" and "<=".
    switch (op) {
        case 0: return Truth(a > b);
        case 1: return Truth(a < b);
        case 2: return Truth(a >= b);
        default: return Truth(a <= b);
    }
}

LispObj MinMax(LispObj args, bool max) {
    GcRefGuard g(&args);
    int32_t a = NumberArg(args, 0);
    int32_t b = NumberArg(args, 1);
    return NewLispNumber(max ? (a > b ? a : b) : (a < b ? a : b));
}

// Op 0 is and, 1 is or, anything else exclusive or: 12 and 10 give 8, 14 and 6. A single argument
// is returned unchanged.
LispObj Bits(LispObj args, int op) {
    GcRefGuard g(&args);
    int32_t result = NumberArg(args, 0);
    ForEachNumber(Cdr(args), [&](int32_t v) { result = op == 0 ? result & v : op == 1 ? result | v : result ^ v; });
    return NewLispNumber(result);
}

// C++ keeps the sign in a remainder, so -90 stays -90 and needs the added 360 to become table
// index 270. The 64-bit parameter lets the cosine case add 90 to any script number without
// overflow.
LispObj Sine(int64_t degrees) {
    int64_t i = degrees % 360;
    if (i < 0) i += 360;
    return NewLispFixed(g_sinTable[i]);
}

// Returns whole degrees, with 0 along positive x and 90 along positive y. The axes are answered
// first, which keeps zero out of the divisor below; the point (0, 0) yields 180.
int32_t Atan2(int64_t y, int64_t x) {
    if (y == 0) return x > 0 ? 0 : 180;
    if (x == 0) return y > 0 ? 90 : 270;
    int64_t ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    bool steep = ax <= ay;
    // The larger side over the smaller, scaled by 29, so i is at least 29. From 1662 on, a ratio
    // of about 57, the table is not read and the angle snaps to the nearest axis: y = 100, x = 1
    // gives 2900 and thus 90.
    int64_t i = 29 * (steep ? ay : ax) / (steep ? ax : ay);
    bool limit = i >= 1662;
    int32_t t = limit ? 0 : g_atanTable[i];
    // The table value is an offset from the quadrant's diagonal at 45, 135, 225 or 315. Its sign
    // depends on which axis is nearer: with y > 0 and x < 0 a steep direction leans toward 90,
    // hence 135 - t, and a shallow one toward 180, hence 135 + t.
    if (y > 0 && x > 0) return limit ? (steep ? 90 : 0) : (steep ? 45 + t : 45 - t);
    if (y > 0) return limit ? (steep ? 90 : 180) : (steep ? 135 - t : 135 + t);
    if (x < 0) return limit ? (steep ? 270 : 180) : (steep ? 225 + t : 225 - t);
    return limit ? (steep ? 270 : 0) : (steep ? 315 - t : 315 + t);
}

// Returns the whole matching pair, not just its value, and null when there is none. Entries that
// are not pairs are skipped. Keys match by Eql, so a string key is found only through the very
// same string object.
LispObj Assoc(LispObj args) {
    LispObj key, list;
    EvalTwo(args, &key, &list);
    for (; IsCons(list); list = Cdr(list)) {
        CountStep();
        LispObj pair = Car(list);
        if (IsCons(pair) && Eql(Car(pair), key)) return pair;
    }
    return kNil;
}

LispObj Acons(LispObj args) {
    LispObj key, value;
    EvalTwo(args, &key, &value);
    return NewCons(key, value);
}

LispObj Pairlis(LispObj args) {
    LispObj keys, values;
    EvalTwo(args, &keys, &values);
    // An atom in place of either list quietly gives null, whereas two lists of different length
    // are an error.
    if ((keys && !IsCons(keys)) || (values && !IsCons(values))) return kNil;
    GcRefGuard g1(&keys), g2(&values);
    int32_t nk = 0, nv = 0;
    for (LispObj p = keys; IsCons(p); p = Cdr(p)) ++nk, CountStep();
    for (LispObj p = values; IsCons(p); p = Cdr(p)) ++nv, CountStep();
    if (nk != nv) {
        LispPrint(keys);
        LispPrint(values);
        LispError("... are not the same length (pairlis)\n");
    }
    ListBuilder pairs;
    for (; IsCons(keys) && IsCons(values); keys = Cdr(keys), values = Cdr(values))
        pairs.Append(NewCons(Car(keys), Car(values)));
    return pairs.List();
}

// Positions count from 0. The countdown stops early when the list runs out, so a positive n left
// over means the index lies beyond the end: 5 in a list of three leaves 2 and gives null.
LispObj Nth(LispObj args) {
    GcRefGuard g(&args);
    int32_t n = NumberArg(args, 0);
    if (n < 0) LispError("NTH: %d is not a nonnegative fixnum and therefore not a valid index\n", n);
    LispObj list = EvalArg(args, 1);
    for (; n > 0 && IsCons(list); --n) {
        CountStep();
        list = Cdr(list);
    }
    return n > 0 ? kNil : LispCar(list);
}

// Joins the lists by changing their cells, without copying, so variables that hold an earlier
// argument see the joined list. Null arguments before the first list are skipped.
LispObj Nconc(LispObj args) {
    LispObj result = kNil, last = kNil;
    GcRefGuard g1(&args), g2(&result), g3(&last);
    for (; IsCons(args); args = Cdr(args)) {
        LispObj v = LispEval(Car(args));
        if (!result) {
            if (!v) continue;
            if (!IsCons(v)) {
                LispPrint(v);
                LispError("first arg should be a list\n");
            }
            result = last = v;
            continue;
        }
        // Finds the end of what is joined so far, starting at last rather than at the head so that
        // cells already passed are not walked again. With (1 2) and then (3), last moves to the
        // cell of 2, whose cdr becomes (3).
        while (IsCons(Cdr(last))) {
            CountStep();
            last = Cdr(last);
        }
        SetCdr(last, v);
    }
    return result;
}

LispObj Concatenate(LispObj args) {
    GcRefGuard g(&args);
    if (EvalArg(args, 0) != g_symbolString) {
        LispPrint(args);
        LispError("concat operation not supported, try 'string\n");
    }
    // The text grows outside the Lisp heap, so collections set off by later arguments do not
    // affect it.
    std::string text;
    for (LispObj a = Cdr(args); IsCons(a); a = Cdr(a)) {
        GcRefGuard ga(&a);
        LispObj v = LispEval(Car(a));
        if (IsString(v)) {
            text += StringChars(v);
        } else if (!v || IsCons(v)) {
            for (LispObj p = v; IsCons(p); p = Cdr(p)) {
                CountStep();
                if (KindOf(Car(p)) != CELL_CHARACTER || !Car(p)) {
                    LispPrint(v);
                    LispError(" is not a character\n");
                }
                // Only the low byte is kept. This undoes the sign extension of CharAt: a character
                // read from byte 0xE9 has code 0xFFE9 and is written back as 0xE9.
                text += static_cast<char>(CharCodeOf(Car(p)) & 0xFF);
            }
        } else {
            LispPrint(args);
            LispError("type not supported\n");
        }
    }
    return NewLispString(text.c_str());
}

LispObj CharCode(LispObj args) {
    LispObj v = EvalArg(args, 0);
    if (v && CellWord(v, 0) == CELL_CHARACTER) return NewLispNumber(CharCodeOf(v));
    // A string gives the code of its first byte, read as signed: 0xE9 yields -23. An empty string
    // yields 0, its terminator.
    if (IsString(v)) return NewLispNumber(static_cast<int8_t>(StringChars(v)[0]));
    LispPrint(v);
    LispError(" is not character type\n");
}

LispObj CodeChar(LispObj args) {
    LispObj v = EvalArg(args, 0);
    if (!IsNumber(v)) {
        LispPrint(v);
        LispError(" is not number type\n");
    }
    // Character codes have 16 bits, so larger numbers lose their upper half: 65601 becomes 65, and
    // -1 becomes 65535.
    return NewLispChar(static_cast<uint16_t>(NumberOf(v)));
}

LispObj SymbolNameOf(LispObj args) {
    LispObj v = EvalArg(args, 0);
    if (!IsSymbol(v)) {
        LispPrint(v);
        LispError(" is not a symbol (symbol-name)\n");
    }
    return SymbolName(v);
}

// Writes the number padded with zeros to the given width, the sign counting toward it: -42 at
// width 6 gives -00042. A number longer than the width is written in full. Zero has no digits of
// its own, so width 3 gives 000 and width 0 an empty string.
LispObj Digstr(LispObj args) {
    GcRefGuard g(&args);
    int32_t n = NumberArg(args, 0);
    int32_t width = NumberArg(args, 1);
    char digits[16] = "";
    if (n != 0) std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n < 0 ? -int64_t{n} : n));
    int64_t length = static_cast<int64_t>(std::strlen(digits)) + (n < 0 ? 1 : 0);
    int64_t pad = width > length ? width - length : 0;
    // Checked before the buffer is built, so a huge width from a script fails here instead of
    // allocating that much native memory first.
    if (pad > int64_t{g_spaceSize[g_currentSpace]}) LispError("digstr : width %d too large\n", width);
    std::string text(static_cast<size_t>(pad + length), '0');
    size_t at = 0;
    if (n < 0) text[at++] = '-';
    // The buffer is already filled with zeros, so only the sign and the digits are written. For
    // -42 at width 6 the digits start at 1 + 3 = 4.
    std::memcpy(&text[at + static_cast<size_t>(pad)], digits, std::strlen(digits));
    return NewLispString(text.c_str());
}

// The text to find comes first and the text to look through second. The result is a byte offset
// from 0: "lo" in "hello" gives 3; null means not found.
LispObj Search(LispObj args) {
    LispObj needle, hay;
    EvalTwo(args, &needle, &hay);
    const char* n = LispStringValue(needle);
    const char* h = LispStringValue(hay);
    const char* at = std::strstr(h, n);
    return at ? NewLispNumber(static_cast<int32_t>(at - h)) : kNil;
}

LispObj CharAt(LispObj s, int32_t i) {
    // The byte is sign-extended to 16 bits, so bytes from 0x80 up become codes from 0xFF80 up:
    // 0xE9 gives 0xFFE9.
    return NewLispChar(static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(StringChars(s)[i]))));
}

LispObj Elt(LispObj args) {
    GcRefGuard g(&args);
    LispObj s = EvalArg(args, 0);
    // The string must survive the evaluation of the index, hence its own guard. Its length is
    // measured only afterwards.
    GcRefGuard gs(&s);
    int32_t i = NumberArg(args, 1);
    int32_t length = static_cast<int32_t>(std::strlen(LispStringValue(s)));
    if (i < 0 || i >= length) LispError("elt : out of range of string\n");
    return CharAt(s, i);
}

LispObj Schar(LispObj args) {
    GcRefGuard g(&args);
    LispObj s = EvalArg(args, 0);
    GcRefGuard gs(&s);
    int32_t i = NumberArg(args, 1);
    int32_t length = static_cast<int32_t>(std::strlen(LispStringValue(s)));
    // The terminator is not a valid position, so for a string of length 5 the last index is 4.
    if (i >= length) LispError("SCHAR: index %d should be less than the length of the string\n", i);
    if (i < 0) LispError("SCHAR: index should not be negative\n");
    return CharAt(s, i);
}

LispObj Substr(LispObj args) {
    GcRefGuard g(&args);
    int32_t x1 = NumberArg(args, 0);
    int32_t x2 = NumberArg(args, 1);
    LispObj s = EvalArg(args, 2);
    std::string text = LispStringValue(s);
    // Both ends are included: 1 and 3 on "hello" give 3 - 1 + 1 = 3 characters, "ell". An empty
    // result cannot be asked for, and an empty source string fails for any range.
    if (x1 < 0 || x1 > x2 || x2 >= static_cast<int32_t>(text.size())) LispError("substr : bad x1 or x2 value");
    return NewLispString(text.substr(static_cast<size_t>(x1), static_cast<size_t>(x2 - x1 + 1)).c_str());
}

LispObj Aref(LispObj args) {
    GcRefGuard g(&args);
    // The index is evaluated before the array although it is written second. The array reference
    // is thus obtained last and no evaluation follows that would call for a guard; side effects in
    // the two forms happen in this order.
    int32_t i = NumberArg(args, 1);
    LispObj a = EvalArg(args, 0);
    if (KindOf(a) != CELL_ARRAY || !a) {
        LispPrint(a);
        LispError("is not an array\n");
    }
    if (i < 0 || i >= ArrayLength(a)) LispError("array refrence out of bounds (%d)\n", i);
    return ArrayElement(a, static_cast<uint32_t>(i));
}

LispObj ResizeTmp(LispObj args) {
    int32_t n = NumberArg(args, 0);
    // This also turns away a negative n, since the space in use is never below 0; the unsigned
    // cast in the next test relies on that.
    if (n < static_cast<int32_t>(SpaceInUse(SPACE_TMP)))
        LispError("resize tmp : %d is to small to hold current heap\n", n);
    if (static_cast<uint32_t>(n) > g_spaceSize[SPACE_TMP]) {
        LispPrintf("Only smaller resizes allowed for now.\n");
        LispExit(1);
    }
    // The block is about to be released, and cells still in it would go with it, so the space has
    // to be empty.
    if (SpaceInUse(SPACE_TMP) != 0) {
        LispPrintf("Lisp :tmp not empty, cannot resize\n");
        return kNil;
    }
    // FreeBlock is given the old size, so g_spaceSize is updated only after this call. Base and
    // free pointer then both start at the new block, which marks the space as empty.
    FreeBlock(g_spaceBase[SPACE_TMP], g_spaceSize[SPACE_TMP]);
    LispObj block = AllocBlock(static_cast<uint32_t>(n));
    g_spaceBase[SPACE_TMP] = g_spaceFree[SPACE_TMP] = block;
    g_spaceSize[SPACE_TMP] = static_cast<uint32_t>(n);
    LispPrintf("Lisp : tmp space resized to %d\n", n);
    return kNil;
}

LispObj ResizePerm(LispObj args) {
    int32_t n = NumberArg(args, 0);
    if (n < static_cast<int32_t>(SpaceInUse(SPACE_PERM)))
        LispError("resize perm : %d is to small to hold current heap\n", n);
    if (static_cast<uint32_t>(n) > g_spaceSize[SPACE_PERM]) LispError("Only smaller resizes allowed for now.\n");
    LispPrintf("doesn't work yet!\n");
    return kNil;
}

LispObj NthOfList(LispObj args, int n) {
    LispObj list = EvalArg(args, 0);
    while (n-- > 0) list = LispCdr(list);
    return LispCar(list);
}

}  // namespace

// The arguments arrive unevaluated and each case evaluates what it needs, which lets the special
// forms leave some of them alone. Nothing is guarded at this level, so a case that reads args
// again after an evaluation sets up its own guard.
LispObj EvalSysFunction(LispObj function, LispObj args) {
    int number = CellHalf(function, kFnNumber);
    switch (number) {
        case 0: return Print(args);
        case 1: return LispCar(EvalArg(args, 0));
        case 2: return LispCdr(EvalArg(args, 0));
        case 3: return Length(args);
        case 4: return EvaluatedList(args);
        case 5: return Cons(args);
        case 6: return Car(args);
        // Quote hands back its argument form without evaluating it.
        case 7: {
            LispObj a, b;
            EvalTwo(args, &a, &b);
            return Truth(Eql(a, b));
        }
        case 8: return Plus(args);
        case 9: return Minus(args);
        case 10: return FormIf(args);
        case 11: return FormSetf(args);
        case 12: return kNil;
        case 13: return Assoc(args);
        case 14: return Truth(!EvalArg(args, 0));
        case 15: return Acons(args);
        case 16: return Pairlis(args);
        case 17: return FormLet(args);
        case 18: return FormDefun(args);
        // Null is not an atom here, while case 79 counts it as a list.
        case 19: {
            LispObj v = EvalArg(args, 0);
            return Truth(v && !IsCons(v));
        }
        case 20: return Truth(!EvalArg(args, 0));
        case 21: return FormAnd(args);
        case 22: return FormOr(args);
        case 23: return EvalBody(args);
        case 24: {
            LispObj a, b;
            EvalTwo(args, &a, &b);
            return Truth(Equal(a, b));
        }
        case 25: return Concatenate(args);
        case 26: return CharCode(args);
        case 27: return CodeChar(args);
        case 28: return Times(args);
        case 29: return Divide(args);
        case 30: return FormCond(args);
        case 31: return FormSelect(args);
        case 32: return FormFunction(args);
        case 33: return FormMapcar(args);
        case 34: return FormFuncall(args);
        case 35: return Compare(args, 0);
        case 36: return Compare(args, 1);
        // The switch lasts until the other function is called. The current space is also the one
        // case 82 collects and the one whose size limits the padding in Digstr.
        case 37: g_currentSpace = SPACE_TMP; return g_symbolTrue;
        case 38: g_currentSpace = SPACE_PERM; return g_symbolTrue;
        case 39: return SymbolNameOf(args);
        case 40: return FormTrace(args);
        case 41: return FormUntrace(args);
        case 42: return Digstr(args);
        case 43:
        case 66:
        case 98: return LoadFile(args);
        case 44: {
            int32_t v = NumberArg(args, 0);
            // The most negative number has no positive counterpart in 32 bits and wraps back to
            // itself.
            return NewLispNumber(v < 0 ? Wrap(-int64_t{v}) : v);
        }
        case 45: return MinMax(args, false);
        case 46: return MinMax(args, true);
        case 47: return Compare(args, 2);
        case 48: return Compare(args, 3);
        case 49: return FormBackquote(args);
        case 50: return FormComma(args);
        case 51: return Nth(args);
        case 52: return ResizeTmp(args);
        case 53: return ResizePerm(args);
        // The cosine is the sine a quarter turn ahead; widening before the addition keeps
        // 2147483647 + 90 from overflowing.
        case 54: return Sine(int64_t{NumberArg(args, 0)} + 90);
        case 55: return Sine(NumberArg(args, 0));
        case 56: {
            GcRefGuard g(&args);
            int32_t y = NumberArg(args, 0);
            int32_t x = NumberArg(args, 1);
            return NewLispNumber(Atan2(y, x));
        }
        case 57: return FormEnum(args);
        case 58: LispExit(0);
        // Evaluates twice: once to obtain the form from the argument, then the form itself.
        case 59: return LispEval(EvalArg(args, 0));
        case 60: LispError("User break");
        case 61: return Mod(args);
        case 62: LispPrintf("Undefined system function number %d\n", 62); return kNil;
        case 63: return FormSetf(args);
        case 64: return FormFor(args);
        case 65: return FormOpenFile(args);
        case 67: return Bits(args, 0);
        case 68: return Bits(args, 1);
        case 69: return Bits(args, 2);
        case 70: {
            GcRefGuard g(&args);
            int32_t n = NumberArg(args, 0);
            // Tested while still signed, so the message shows a negative size as the script gave
            // it. The options go on unevaluated to NewLispArray.
            if (n < 1 || n > 65535) LispError("bad array size %d\n", n);
            return NewLispArray(static_cast<uint32_t>(n), Cdr(args));
        }
        case 71: return Aref(args);
        case 72: return FormIf1Progn(args);
        case 73: return FormIf2Progn(args);
        case 74: return FormIf12Progn(args);
        case 75: {
            LispObj v = EvalArg(args, 0);
            // Anything that is not a number gives null rather than an error, because the kind is
            // tested before the value is read.
            return Truth(IsNumber(v) && NumberOf(v) == 0);
        }
        case 76: return kNil;
        case 77: return Search(args);
        case 78: return Elt(args);
        case 79: {
            LispObj v = EvalArg(args, 0);
            return Truth(!v || IsCons(v));
        }
        case 80: {
            LispObj v = EvalArg(args, 0);
            return Truth(v && (CellWord(v, 0) == CELL_NUMBER || CellWord(v, 0) == CELL_FIXED));
        }
        case 81: return FormDo(args);
        case 82: CollectSpace(g_currentSpace); return kNil;
        case 83: return Schar(args);
        case 84: return Truth(IsSymbol(EvalArg(args, 0)));
        case 85: return NewLispString(std::to_string(NumberArg(args, 0)).c_str());
        case 86: return Nconc(args);
        case 97: return Substr(args);
        default:
            // "first" to "tenth" have consecutive numbers, so the difference is the zero-based
            // position: "third" is 89 and takes two cdrs.
            if (number >= 87 && number <= 96) return NthOfList(args, number - 87);
            LispPrintf("Undefined system function number %d\n", number);
            return kNil;
    }
}

}  // namespace qvr
