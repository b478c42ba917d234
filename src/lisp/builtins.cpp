// The ninety-nine system functions: their table, the dispatcher and the
// functions that are not special forms.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "lisp/lisp.h"
#include "lisp/special_forms.h"

namespace qvr {

// Built-in Lisp calls are served here from three parallel tables, indexed by function number, that
// hold the name, the allowed argument count and the handler. A handler receives its arguments as
// unevaluated list cells and evaluates them itself, so it decides their order and how often they
// run. Evaluation can start a collection, so a list or value still needed afterwards is registered
// by address with GcRefGuard, held through EvalHolding or pushed on the user stack. Bad input
// usually prints the offending value and then calls LispError, which does not return.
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
// Row k belongs to function number k and gives the fewest and the most arguments. Row 10 (`if`) is
// {2, 3}: a condition, a branch and an optional second branch. kAny as the second number means no
// upper limit, as for `list`.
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
    // Null equals only null, and must be settled here because the next line reads the cell's kind
    // word.
    if (!a || !b) return a == b;
    uint32_t kind = CellWord(a, 0);
    if (kind != CellWord(b, 0)) return false;
    // Numbers and characters compare by value, since two separate cells can hold the same one. The
    // remaining kinds compare by identity: two strings with the same text in different cells are
    // not eql.
    if (kind == CELL_NUMBER) return NumberOf(a) == NumberOf(b);
    if (kind == CELL_CHARACTER) return CharCodeOf(a) == CharCodeOf(b);
    return a == b;
}

// Recurses on the cars but loops along the cdrs, so a long flat list costs no native stack; only
// nesting does, which is why the stack is checked once per call.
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
        // Exactly one side is a cons here, so the shapes differ. Lists of unequal length end this
        // way too: for (1 2) and (1) the loop reaches (2) against nil.
        if (IsCons(a) || IsCons(b)) return false;
        // Strings are compared by text here, unlike in Eql.
        if (IsString(a) && IsString(b)) return std::strcmp(StringChars(a), StringChars(b)) == 0;
        return Eql(a, b);
    }
}

// Null has length 0. A dotted tail is not counted, so (1 2 . 3) gives 2; only a non-list at the
// very start is an error.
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
    // The guard covers the loop variable itself, so the walk can go on from `args` even if
    // evaluating an element starts a collection.
    GcRefGuard g(&args);
    ListBuilder list;
    for (; IsCons(args); args = Cdr(args)) list.Append(LispEval(Car(args)));
    return list.List();
}

// `options` is the unevaluated rest of the make-array call: a keyword expression and then its
// value expression. Without it the new array is returned as NewArrayCell made it, and anything
// after the first pair is not looked at.
LispObj NewLispArray(uint32_t length, LispObj options) {
    if (length < 1 || length > 65535) LispError("bad array size %d\n", static_cast<int>(length));
    GcRefGuard g1(&options);
    // The array is allocated before the option expressions run, so it has to be registered while
    // they are evaluated.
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
        // The list must be proper and match the length exactly. For length 3, (1 2 . 3) stops with
        // n = 2 and p = 3 and fails; (1 2 3 4) fails with n = 4. Checking first means the store
        // loop below cannot run off the list.
        if (p || n != static_cast<int32_t>(length)) {
            LispPrint(options);
            LispError("(make-array) incorrect list length\n");
        }
        for (uint32_t i = 0; i < length; ++i, list = Cdr(list)) SetArrayElement(array, i, Car(list));
    } else if (option == g_symbolInitialElement) {
        // The expression is evaluated once, so all elements refer to the same object; changing a
        // list through one element shows in the others.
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
// Counts from 0 and returns the argument expression unevaluated.
LispObj Arg(LispObj args, int i) {
    while (i-- > 0) args = LispCdr(args);
    return LispCar(args);
}
// Does not keep `args` registered. A caller that reads its list again afterwards needs its own
// guard or NumberArgHolding.
LispObj EvalArg(LispObj args, int i) { return LispEval(Arg(args, i)); }
int32_t NumberArg(LispObj args, int i) { return LispNumberValue(EvalArg(args, i)); }
// The same for a caller that goes on using its argument list: `*args` stays
// registered while the argument is evaluated.
int32_t NumberArgHolding(LispObj* args, int i) { return LispNumberValue(EvalHolding(Arg(*args, i), args)); }

// 32-bit wrapping arithmetic.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Evaluates two arguments, the first kept on the user stack meanwhile.
void EvalTwo(LispObj args, LispObj* a, LispObj* b) {
    GcRefGuard g(&args);
    // A plain local would be unknown to a collection started by the second evaluation. The pop
    // takes whatever is on top, so that evaluation must leave the user stack at the depth it
    // found.
    UserPush(EvalArg(args, 0));
    *b = EvalArg(args, 1);
    *a = g_userStack[--g_userStackCount];
}

// Calls `fold` with each argument's number in turn.
template <typename F>
void ForEachNumber(LispObj args, F fold) {
    // EvalHolding registers the loop's own copy of the list, so callers need no guard. On an empty
    // list `fold` is not called and the caller's starting value stands.
    for (; IsCons(args); args = Cdr(args)) fold(LispNumberValue(EvalHolding(Car(args), &args)));
}

// Evaluates and prints one argument at a time, so output made while evaluating the second comes
// after the first has been printed. The last value is the result.
LispObj Print(LispObj args) {
    GcRefGuard g(&args);
    LispObj value = kNil;
    for (; IsCons(args); args = Cdr(args)) {
        value = LispEval(Car(args));
        LispPrint(value);
    }
    return value;
}

// Accepts strings and lists: a string's length runs up to its terminating zero, and nil counts as
// the empty list. A call without arguments gives 0.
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
    // The cell exists before its parts are evaluated. Storing the car at once in the registered
    // cell keeps it reachable while the cdr is evaluated.
    LispObj cell = NewCons();
    GcRefGuard gc(&cell);
    LispObj car = EvalArg(args, 0);
    SetCar(cell, car);
    LispObj cdr = EvalArg(args, 1);
    SetCdr(cell, cdr);
    return cell;
}

// Each addition wraps to 32 bits: 2147483647 + 1 gives -2147483648. Without arguments the sum is
// 0.
LispObj Plus(LispObj args) {
    int32_t sum = 0;
    ForEachNumber(args, [&](int32_t v) { sum = Wrap(int64_t{sum} + v); });
    return NewLispNumber(sum);
}

// A single argument is returned as it is, not negated: (- 5) gives 5, and (- 10 3 2) gives 5.
LispObj Minus(LispObj args) {
    int32_t result = NumberArgHolding(&args, 0);
    ForEachNumber(LispCdr(args), [&](int32_t v) { result = Wrap(int64_t{result} - v); });
    return NewLispNumber(result);
}

// The first argument's kind picks the arithmetic for the whole call: a fixed-point first reads the
// rest as fixed-point too, anything else reads them as integers. No arguments give 1.
LispObj Times(LispObj args) {
    GcRefGuard g(&args);
    if (!IsCons(args)) return NewLispNumber(1);
    LispObj first = EvalArg(args, 0);
    if (KindOf(first) == CELL_FIXED && first) {
        // 65536 stands for 1.0. Both factors drop their low 8 bits so that the product keeps the
        // same scale: 1.5 * 2.0 is (98304 >> 8) * (131072 >> 8) = 384 * 512 = 196608, which is
        // 3.0. Those dropped bits are lost precision.
        int32_t product = 65536;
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

// Relies on LispError not returning, hence no return statement after it.
int32_t DivisionNumber(LispObj v) {
    if (IsNumber(v)) return NumberOf(v);
    LispPrint(v);
    LispError("/ only defined for numbers, cannot divide ");
}

// Divides from left to right and truncates toward zero at each step: (/ 7 2 2) goes 7, 3, 1. A
// single argument comes back unchanged.
LispObj Divide(LispObj args) {
    GcRefGuard g(&args);
    int32_t result = DivisionNumber(EvalArg(args, 0));
    for (LispObj a = Cdr(args); IsCons(a); a = Cdr(a)) {
        GcRefGuard ga(&a);
        int32_t d = DivisionNumber(LispEval(Car(a)));
        if (d == 0) LispError("/ : division by zero\n");
        // The quotient 2147483648 does not fit in 32 bits and the C++ division would be undefined.
        // It is an error here, whereas + and * wrap.
        if (d == -1 && result == INT_MIN) LispError("/ : division overflow\n");
        result /= d;
    }
    return NewLispNumber(result);
}

// The result takes the sign of the dividend, as C++ % does: (mod -7 3) gives -1. INT_MIN with -1
// is refused because computing that remainder is undefined in C++.
LispObj Mod(LispObj args) {
    int32_t a = NumberArgHolding(&args, 0);
    int32_t b = NumberArgHolding(&args, 1);
    if (b == 0) LispError("mod : division by zero\n");
    if (b == -1 && a == INT_MIN) LispError("mod : division overflow\n");
    return NewLispNumber(a % b);
}

// `op` is fixed by the entries in g_sysFunctions: 0 is >, 1 is <, 2 is >= and the rest is <=.
LispObj Compare(LispObj args, int op) {
    int32_t a = NumberArgHolding(&args, 0);
    int32_t b = NumberArgHolding(&args, 1);
    switch (op) {
        case 0: return Truth(a > b);
        case 1: return Truth(a < b);
        case 2: return Truth(a >= b);
        default: return Truth(a <= b);
    }
}

LispObj MinMax(LispObj args, bool max) {
    int32_t a = NumberArgHolding(&args, 0);
    int32_t b = NumberArgHolding(&args, 1);
    return NewLispNumber(max ? (a > b ? a : b) : (a < b ? a : b));
}

// `op` 0 is and, 1 is or, 2 is xor, applied from left to right; a single argument is returned
// unchanged.
LispObj Bits(LispObj args, int op) {
    int32_t result = NumberArgHolding(&args, 0);
    ForEachNumber(LispCdr(args), [&](int32_t v) { result = op == 0 ? result & v : op == 1 ? result | v : result ^ v; });
    return NewLispNumber(result);
}

// The parameter is 64 bits wide because cos passes its angle plus 90, which could overflow 32
// bits.
LispObj Sine(int64_t degrees) {
    int64_t i = degrees % 360;
    // C++ % keeps the sign, so -30 stays -30 and becomes index 330. For cos 300 the angle is 390
    // and the index 30.
    if (i < 0) i += 360;
    return NewLispFixed(g_sinTable[i]);
}

// Gives whole degrees from 0 up to, but not including, 360. The axes are answered first, which
// also keeps zero out of the divisor below; y = 0 with x = 0 gives 180.
int32_t Atan2(int64_t y, int64_t x) {
    if (y == 0) return x > 0 ? 0 : 180;
    if (x == 0) return y > 0 ? 90 : 270;
    int64_t ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    bool steep = ax <= ay;
    // The index is 29 times the longer side over the shorter, so it is at least 29. Working in 64
    // bits keeps the product and the negation of INT_MIN from overflowing.
    int64_t i = 29 * (steep ? ay : ax) / (steep ? ax : ay);
    // From 1662 on, a ratio of about 57, the direction snaps to the nearest axis and the table is
    // not read. For y = 100, x = 1 the index is 2900 and the answer 90.
    bool limit = i >= 1662;
    int32_t t = limit ? 0 : g_atanTable[i];
    // The table value is the offset from the quadrant's diagonal (45, 135, 225 or 315). `steep`
    // decides its sign, so that the result moves toward the vertical axis when y is the longer
    // side and toward the horizontal one otherwise.
    if (y > 0 && x > 0) return limit ? (steep ? 90 : 0) : (steep ? 45 + t : 45 - t);
    if (y > 0) return limit ? (steep ? 90 : 180) : (steep ? 135 - t : 135 + t);
    if (x < 0) return limit ? (steep ? 270 : 180) : (steep ? 225 + t : 225 - t);
    return limit ? (steep ? 270 : 0) : (steep ? 315 - t : 315 + t);
}

// Keys are matched with Eql, so a string key is found only if it is the same object. Elements that
// are not pairs are skipped, and the stored pair itself is returned, not a copy.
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

// Takes two arguments and returns just the pair (key . value); it does not put it in front of a
// list.
LispObj Acons(LispObj args) {
    LispObj key, value;
    EvalTwo(args, &key, &value);
    return NewCons(key, value);
}

// Keys (a b) with values (1 2) give ((a . 1) (b . 2)). An argument that is not a list gives nil
// quietly, while lists of different lengths are an error.
LispObj Pairlis(LispObj args) {
    LispObj keys, values;
    EvalTwo(args, &keys, &values);
    if ((keys && !IsCons(keys)) || (values && !IsCons(values))) return kNil;
    // Building the pairs allocates, so both lists stay registered while they are walked.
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

LispObj Nth(LispObj args) {
    GcRefGuard g(&args);
    int32_t n = NumberArg(args, 0);
    if (n < 0) LispError("NTH: %d is not a nonnegative fixnum and therefore not a valid index\n", n);
    LispObj list = EvalArg(args, 1);
    for (; n > 0 && IsCons(list); --n) {
        CountStep();
        list = Cdr(list);
    }
    // A positive n means the list ran out first: index 5 on (1 2) stops with n = 3 and gives nil.
    return n > 0 ? kNil : LispCar(list);
}

// Joins the lists in place by changing their last cells, so the argument lists themselves are
// altered and the result shares their cells.
LispObj Nconc(LispObj args) {
    LispObj result = kNil, last = kNil;
    GcRefGuard g1(&args), g2(&result), g3(&last);
    for (; IsCons(args); args = Cdr(args)) {
        LispObj v = LispEval(Car(args));
        if (!result) {
            // Leading nils are skipped; the first non-nil value must be a list and becomes the
            // head of the result.
            if (!v) continue;
            if (!IsCons(v)) {
                LispPrint(v);
                LispError("first arg should be a list\n");
            }
            result = last = v;
            continue;
        }
        // `last` is kept between arguments, so each search for the end goes on from the previous
        // join. A non-list argument becomes a dotted tail, and a further argument replaces it,
        // because this loop stops in front of it.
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
    // The text is gathered outside the Lisp heap, so evaluating later arguments cannot disturb it.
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
                // Only the low byte is kept, which restores the original byte of a character that
                // CharAt has sign-extended.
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
    // A string answers with its first byte taken as signed: byte 0xE9 gives -23.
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
    // The code is cut to 16 bits, so 65537 becomes 1.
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

// Pads with zeros between sign and digits: (digstr -5 4) has length 2 and pad 2 and gives "-005".
// A number wider than `width` is not shortened.
LispObj Digstr(LispObj args) {
    GcRefGuard g(&args);
    int32_t n = NumberArg(args, 0);
    int32_t width = NumberArg(args, 1);
    char digits[16] = "";
    // Zero gets no digits of its own, only padding: (digstr 0 3) gives "000" and width 0 gives an
    // empty string. Negating in 64 bits makes INT_MIN printable.
    if (n != 0) std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n < 0 ? -int64_t{n} : n));
    int64_t length = static_cast<int64_t>(std::strlen(digits)) + (n < 0 ? 1 : 0);
    int64_t pad = width > length ? width - length : 0;
    // Checked before the text is built, so that a huge width does not first claim that much native
    // memory.
    if (pad > int64_t{g_spaceSize[g_currentSpace]}) LispError("digstr : width %d too large\n", width);
    std::string text(static_cast<size_t>(pad + length), '0');
    size_t at = 0;
    if (n < 0) text[at++] = '-';
    std::memcpy(&text[at + static_cast<size_t>(pad)], digits, std::strlen(digits));
    return NewLispString(text.c_str());
}

// Gives the position of the first match, counted from 0, or nil: "lo" in "hello" gives 3.
LispObj Search(LispObj args) {
    LispObj needle, hay;
    EvalTwo(args, &needle, &hay);
    const char* n = LispStringValue(needle);
    const char* h = LispStringValue(hay);
    const char* at = std::strstr(h, n);
    return at ? NewLispNumber(static_cast<int32_t>(at - h)) : kNil;
}

// Sign-extends the byte into the 16-bit code, so 0xE9 becomes 0xFFE9. It does not check the index;
// Elt and Schar do that first.
LispObj CharAt(LispObj s, int32_t i) {
    return NewLispChar(static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(StringChars(s)[i]))));
}

LispObj Elt(LispObj args) {
    GcRefGuard g(&args);
    LispObj s = EvalArg(args, 0);
    // The string has to stay registered while the index expression is evaluated; its characters
    // are read only afterwards.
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
    if (i >= length) LispError("SCHAR: index %d should be less than the length of the string\n", i);
    if (i < 0) LispError("SCHAR: index should not be negative\n");
    return CharAt(s, i);
}

// Both ends are inclusive and count from 0: (substr 1 3 "hello") gives "ell", and x1 = x2 gives
// one character.
LispObj Substr(LispObj args) {
    GcRefGuard g(&args);
    int32_t x1 = NumberArg(args, 0);
    int32_t x2 = NumberArg(args, 1);
    LispObj s = EvalArg(args, 2);
    std::string text = LispStringValue(s);
    if (x1 < 0 || x1 > x2 || x2 >= static_cast<int32_t>(text.size())) LispError("substr : bad x1 or x2 value");
    return NewLispString(text.substr(static_cast<size_t>(x1), static_cast<size_t>(x2 - x1 + 1)).c_str());
}

// The index is evaluated before the array, the reverse of the written order, so side effects
// happen that way round. The array comes last and needs no guard.
LispObj Aref(LispObj args) {
    GcRefGuard g(&args);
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
    if (n < static_cast<int32_t>(SpaceInUse(SPACE_TMP)))
        LispError("resize tmp : %d is to small to hold current heap\n", n);
    if (static_cast<uint32_t>(n) > g_spaceSize[SPACE_TMP]) {
        LispPrintf("Only smaller resizes allowed for now.\n");
        LispExit(1);
    }
    // Moving to a new block copies nothing, so any object still in the old one would be lost; a
    // space in use is left alone and nil returned.
    if (SpaceInUse(SPACE_TMP) != 0) {
        LispPrintf("Lisp :tmp not empty, cannot resize\n");
        return kNil;
    }
    FreeBlock(g_spaceBase[SPACE_TMP], g_spaceSize[SPACE_TMP]);
    LispObj block = AllocBlock(static_cast<uint32_t>(n));
    // Base and free pointer must both move to the new block, which leaves the space empty.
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

// `n` counts from 0, so `third` passes 2.
LispObj NthOfList(LispObj args, int n) {
    LispObj list = EvalArg(args, 0);
    while (n-- > 0) list = LispCdr(list);
    return LispCar(list);
}

}  // namespace

// The system functions by number, in the order of g_sysFunctionNames. Each
// gets its unevaluated argument list, already checked against its arity.
using Args = LispObj;
// The position in this table is the function number, so a new entry needs its name and its arity
// at the same index in the other two tables.
const SysFunction g_sysFunctions[kSysFunctionCount] = {
    /* 0 print */ Print,
    /* 1 car */ [](Args a) { return LispCar(EvalArg(a, 0)); },
    /* 2 cdr */ [](Args a) { return LispCdr(EvalArg(a, 0)); },
    /* 3 length */ Length,
    /* 4 list */ EvaluatedList,
    /* 5 cons */ Cons,
    /* 6 quote */ [](Args a) { return Car(a); },
    /* 7 eq */ [](Args a) {
        LispObj x, y;
        EvalTwo(a, &x, &y);
        return Truth(Eql(x, y));
    },
    /* 8 + */ Plus,
    /* 9 - */ Minus,
    /* 10 if */ FormIf,
    /* 11 setf */ FormSetf,
    /* 12 symbol-list */ [](Args) { return kNil; },
    /* 13 assoc */ Assoc,
    /* 14 null */ [](Args a) { return Truth(!EvalArg(a, 0)); },
    /* 15 acons */ Acons,
    /* 16 pairlis */ Pairlis,
    /* 17 let */ FormLet,
    /* 18 defun */ FormDefun,
    /* 19 atom */ [](Args a) {
        // Nil counts as a list here and not as an atom; `listp` below answers true for it.
        LispObj v = EvalArg(a, 0);
        return Truth(v && !IsCons(v));
    },
    /* 20 not */ [](Args a) { return Truth(!EvalArg(a, 0)); },
    /* 21 and */ FormAnd,
    /* 22 or */ FormOr,
    /* 23 progn */ EvalBody,
    /* 24 equal */ [](Args a) {
        LispObj x, y;
        EvalTwo(a, &x, &y);
        return Truth(Equal(x, y));
    },
    /* 25 concatenate */ Concatenate,
    /* 26 char-code */ CharCode,
    /* 27 code-char */ CodeChar,
    /* 28 * */ Times,
    /* 29 / */ Divide,
    /* 30 cond */ FormCond,
    /* 31 select */ FormSelect,
    /* 32 function */ FormFunction,
    /* 33 mapcar */ FormMapcar,
    /* 34 funcall */ FormFuncall,
    /* 35 > */ [](Args a) { return Compare(a, 0); },
    /* 36 < */ [](Args a) { return Compare(a, 1); },
    /* 37 tmp-space */ [](Args) {
        // The choice stays in force until perm-space is called; `gc` and the width limit of digstr
        // follow it too.
        g_currentSpace = SPACE_TMP;
        return g_symbolTrue;
    },
    /* 38 perm-space */ [](Args) {
        g_currentSpace = SPACE_PERM;
        return g_symbolTrue;
    },
    /* 39 symbol-name */ SymbolNameOf,
    /* 40 trace */ FormTrace,
    /* 41 untrace */ FormUntrace,
    /* 42 digstr */ Digstr,
    /* 43 compile-file */ LoadFile,
    /* 44 abs */ [](Args a) {
        // The most negative number has no positive counterpart in 32 bits and wraps back to
        // itself.
        int32_t v = NumberArg(a, 0);
        return NewLispNumber(v < 0 ? Wrap(-int64_t{v}) : v);
    },
    /* 45 min */ [](Args a) { return MinMax(a, false); },
    /* 46 max */ [](Args a) { return MinMax(a, true); },
    /* 47 >= */ [](Args a) { return Compare(a, 2); },
    /* 48 <= */ [](Args a) { return Compare(a, 3); },
    /* 49 backquote */ FormBackquote,
    /* 50 comma */ FormComma,
    /* 51 nth */ Nth,
    /* 52 resize-tmp */ ResizeTmp,
    /* 53 resize-perm */ ResizePerm,
    /* 54 cos */ [](Args a) { return Sine(int64_t{NumberArg(a, 0)} + 90); },
    /* 55 sin */ [](Args a) { return Sine(NumberArg(a, 0)); },
    /* 56 atan2 */ [](Args a) {
        int32_t y = NumberArgHolding(&a, 0);
        int32_t x = NumberArgHolding(&a, 1);
        return NewLispNumber(Atan2(y, x));
    },
    /* 57 enum */ FormEnum,
    /* 58 quit */ [](Args) -> LispObj { LispExit(0); },
    /* 59 eval */ [](Args a) { return LispEval(EvalArg(a, 0)); },
    /* 60 break */ [](Args) -> LispObj { LispError("User break"); },
    /* 61 mod */ Mod,
    /* 62 write_profile */ [](Args) { return UndefinedSysFunction(62); },
    /* 63 define */ FormSetf,
    /* 64 for */ FormFor,
    /* 65 open_file */ FormOpenFile,
    /* 66 load */ LoadFile,
    /* 67 bit-and */ [](Args a) { return Bits(a, 0); },
    /* 68 bit-or */ [](Args a) { return Bits(a, 1); },
    /* 69 bit-xor */ [](Args a) { return Bits(a, 2); },
    /* 70 make-array */ [](Args a) {
        // The list is read again after the size has been evaluated, to pass on the options behind
        // it.
        GcRefGuard g(&a);
        int32_t n = NumberArg(a, 0);
        if (n < 1 || n > 65535) LispError("bad array size %d\n", n);
        return NewLispArray(static_cast<uint32_t>(n), Cdr(a));
    },
    /* 71 aref */ Aref,
    /* 72 if-1progn */ FormIf1Progn,
    /* 73 if-2progn */ FormIf2Progn,
    /* 74 if-12progn */ FormIf12Progn,
    /* 75 eq0 */ [](Args a) {
        // A value that is not a number gives nil instead of an error.
        LispObj v = EvalArg(a, 0);
        return Truth(IsNumber(v) && NumberOf(v) == 0);
    },
    /* 76 preport */ [](Args) { return kNil; },
    /* 77 search */ Search,
    /* 78 elt */ Elt,
    /* 79 listp */ [](Args a) {
        LispObj v = EvalArg(a, 0);
        return Truth(!v || IsCons(v));
    },
    /* 80 numberp */ [](Args a) {
        LispObj v = EvalArg(a, 0);
        // Fixed-point values count as numbers as well as integers.
        return Truth(v && (CellWord(v, 0) == CELL_NUMBER || CellWord(v, 0) == CELL_FIXED));
    },
    /* 81 do */ FormDo,
    /* 82 gc */ [](Args) {
        // Collects only the space last chosen by tmp-space or perm-space.
        CollectSpace(g_currentSpace);
        return kNil;
    },
    /* 83 schar */ Schar,
    /* 84 symbolp */ [](Args a) { return Truth(IsSymbol(EvalArg(a, 0))); },
    /* 85 num2str */ [](Args a) { return NewLispString(std::to_string(NumberArg(a, 0)).c_str()); },
    /* 86 nconc */ Nconc,
    /* 87 first */ [](Args a) { return NthOfList(a, 0); },
    /* 88 second */ [](Args a) { return NthOfList(a, 1); },
    /* 89 third */ [](Args a) { return NthOfList(a, 2); },
    /* 90 fourth */ [](Args a) { return NthOfList(a, 3); },
    /* 91 fifth */ [](Args a) { return NthOfList(a, 4); },
    /* 92 sixth */ [](Args a) { return NthOfList(a, 5); },
    /* 93 seventh */ [](Args a) { return NthOfList(a, 6); },
    /* 94 eighth */ [](Args a) { return NthOfList(a, 7); },
    /* 95 ninth */ [](Args a) { return NthOfList(a, 8); },
    /* 96 tenth */ [](Args a) { return NthOfList(a, 9); },
    /* 97 substr */ Substr,
    /* 98 local_load */ LoadFile,
};

// Reports the number and returns nil, so the program goes on; write_profile is answered this way.
LispObj UndefinedSysFunction(int number) {
    LispPrintf("Undefined system function number %d\n", number);
    return kNil;
}

}  // namespace qvr
