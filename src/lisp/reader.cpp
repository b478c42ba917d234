// The reader: script text into cells, one expression per call, with the
// read-time rewriting of `if` forms.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lisp/lisp.h"

namespace qvr {

namespace {

// The current token. It grows to fit any word, so no token is cut.
std::string g_token;

// The text being read and the file it came from, named in the reader's errors.
ScriptSource g_source;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 26; }
// The NUL must be in this set, or a word at the end of the text would be scanned past it. Quote
// marks and commas are not, so a'b is one word.
bool EndsWord(char c) {
    return c == 0 || c == '(' || c == ')' || c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ';' || c == 26;
}

const char* SkipBlanksAndComments(const char* p) {
    for (;;) {
        while (IsBlank(*p)) ++p;
        if (*p == ';') {
            while (*p && *p != '\n' && *p != '\r' && *p != 26) ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            p += 2;
            // Block comments nest, so a comment holding another ends at the outer closing mark.
            // One that is never closed runs to the end of the text, which then counts as
            // exhausted.
            for (int depth = 1; *p && depth > 0;) {
                if (p[0] == '/' && p[1] == '*') {
                    ++depth;
                    p += 2;
                } else if (p[0] == '*' && p[1] == '/') {
                    --depth;
                    p += 2;
                } else {
                    ++p;
                }
            }
        } else {
            return p;
        }
    }
}

// Reads the next token into g_token; false when the text is exhausted.
bool ReadToken(const char** cursor) {
    const char* p = SkipBlanksAndComments(*cursor);
    if (!*p) {
        *cursor = p;
        return false;
    }
    const char* start = p;
    char c = *p;
    // Only the opening quote of a string becomes a token; ReadString takes the contents directly
    // from the text after it.
    if (c == '(' || c == ')' || c == '\'' || c == '`' || c == ',' || c == '"') {
        ++p;
    } else if (c == '#') {
        // A hash takes the next character, unless that is a quote (#'x) or
        // the end of the text.
        ++p;
        if (*p && *p != '\'') ++p;
    } else {
        while (!EndsWord(*p)) ++p;
    }
    // The token is shared by all reads, so a caller must be done with it before it calls LispRead
    // or AtEnd, which both overwrite it.
    g_token.assign(start, static_cast<size_t>(p - start));
    *cursor = p;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading integer of a number token, wrapped to 32 bits as the C
// library's "%d" conversion gives it.
int32_t ParseNumber(const std::string& token) {
    errno = 0;
    long long v = std::strtoll(token.c_str(), nullptr, 10);
    // Keeps the low 32 bits, so 4294967297 becomes 1. strtoll has already stopped at the first
    // character that is no digit, so 12ab gives 12.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}

// Builds (head x), the long form of a shorthand: 'a becomes (quote a). The callers pass a symbol
// as head, and symbols never move, so it needs no guard while the tail is allocated.
LispObj List2(LispObj head, LispObj x) {
    GcRefGuard g(&x);
    LispObj tail = NewCons(x, kNil);
    return NewCons(head, tail);
}

LispObj ReadList(const char** cursor) {
    // LispRead has just consumed the parenthesis, so it lies one character back. Keeping its place
    // lets the error name the line where the list was opened, not the end of the text.
    const char* open = *cursor - 1;
    ListBuilder list;
    bool dotted = false;
    for (;;) {
        // The token is read through a copy of the cursor. If it turns out to start an element, the
        // real cursor still stands before it and LispRead can read it again.
        const char* peek = *cursor;
        if (!ReadToken(&peek)) ReaderError(nullptr, "unexpected end of program", open, "a list opened here is not closed");
        if (g_token == ")") {
            *cursor = peek;
            // Inner lists are finished first, so the parts of an `if` have already been rewritten
            // when the form around them is.
            return RewriteIfForms(list.List());
        }
        if (g_token == ".") {
            if (list.Empty()) ReaderError(*cursor, "token '.' not allowed here\n");
            if (dotted) ReaderError(*cursor, "illegal end of dotted list\n");
            *cursor = peek;
            // Exactly one expression may follow the dot. In (a . b c) the flag makes c an error,
            // and in (a . ) the nested LispRead meets the parenthesis and reports it.
            list.SetTail(LispRead(cursor));
            dotted = true;
            continue;
        }
        if (dotted) ReaderError(*cursor, "illegal end of dotted list\n");
        list.Append(LispRead(cursor));
    }
}

LispObj ReadString(const char** cursor) {
    const char* p = *cursor;
    uint32_t count = 0;
    const char* q = p;
    // This first pass only counts the decoded characters; the second one writes them. Both must
    // step over doubled quotes and backslash pairs alike, or the cell would not fit: a""b counts
    // as three characters and gives a"b.
    while (*q) {
        if (q[0] == '"' && q[1] == '"') {
            q += 2;
        } else if (q[0] == '"') {
            break;
        } else if (q[0] == '\\' && q[1]) {
            q += 2;
        } else {
            ++q;
        }
        ++count;
    }
    // A string the text ends in would swallow the rest of the script.
    if (!*q) ReaderError(nullptr, "unterminated string", p - 1, "no closing double quote");
    LispObj s = NewBlankString(count + 1);
    // A raw pointer into the cell is usable because nothing is allocated until the string is
    // complete, so the cell cannot move meanwhile.
    char* out = StringBytes(s);
    while (*p) {
        if (p[0] == '"' && p[1] == '"') {
            *out++ = '"';
            p += 2;
        } else if (p[0] == '"') {
            ++p;
            break;
        } else if (p[0] == '\\' && p[1]) {
            // A character other than n, r or t stands for itself, which is how a backslash puts a
            // quote or another backslash into a string.
            char e = p[1];
            *out++ = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            p += 2;
        } else {
            *out++ = *p++;
        }
    }
    *out = 0;
    *cursor = p;
    return s;
}

LispObj ReadCharacter(const char** cursor) {
    if (!ReadToken(cursor)) ReaderError(nullptr, "unexpected end of program");
    if (g_token == "newline") return NewLispChar(10);
    if (g_token == "space") return NewLispChar(32);
    // Only the first character of the token counts. The unsigned cast keeps bytes above 127
    // positive, so 0xE4 gives 228.
    return NewLispChar(static_cast<uint8_t>(g_token[0]));
}

// A name is interned to one symbol only, so comparing references is enough to compare names.
bool IsFormOf(LispObj x, LispObj head) { return IsCons(x) && Car(x) == head; }
LispObj Nth(LispObj list, int n) {
    while (n-- > 0) list = LispCdr(list);
    return LispCar(list);
}

// Builds (head a b c) in the current space.
LispObj List4(LispObj head, LispObj a, LispObj b, LispObj c) {
    LispObj list = kNil;
    LispObj items[4] = {head, a, b, c};
    // Each push allocates and may collect, so the items still waiting and the list so far must all
    // be known to the collector.
    GcRefGuard g0(&items[0]), g1(&items[1]), g2(&items[2]), g3(&items[3]), gl(&list);
    for (int i = 3; i >= 0; --i) PushOntoList(items[i], &list);
    return list;
}

}  // namespace

LispObj LispRead(const char** cursor) {
    CheckNativeStack();
    // Nil is a valid result and cannot signal the end of the text, so running out is an error
    // here. EvalScriptText asks AtEnd before each call.
    if (!ReadToken(cursor)) ReaderError(nullptr, "unexpected end of program", *cursor, "an expression is missing");
    if (g_token == "nil") return kNil;
    if (g_token == "t" || g_token == "T") return g_symbolTrue;
    char c = g_token[0];
    if (g_token.size() == 1) {
        if (c == '\'') return List2(g_symbolQuote, LispRead(cursor));
        if (c == '`') return List2(g_symbolBackquote, LispRead(cursor));
        if (c == ',') return List2(g_symbolComma, LispRead(cursor));
        if (c == '(') return ReadList(cursor);
        if (c == ')') ReaderError(*cursor, "mismatched )");
        if (c == '"') return ReadString(cursor);
        // ReadToken leaves the quote of #'x unread, so the nested read returns (quote x) and the
        // result is (function (quote x)).
        if (c == '#') return List2(g_symbolFunction, LispRead(cursor));
    }
    // A minus sign needs a digit after it to start a number; - and -x are symbols.
    if (IsDigit(c) || (c == '-' && g_token.size() > 1 && IsDigit(g_token[1]))) {
        LispObj n = NewLispNumber(0);
        SetNumberOf(n, ParseNumber(g_token));
        return n;
    }
    if (c == '#' && g_token.size() == 2) {
        if (g_token[1] == '\\') return ReadCharacter(cursor);
        LispError("Unknown #\\ notation : %s\n", g_token.c_str());
    }
    return InternSymbol(g_token.c_str());
}

// Works on its own copy of the cursor, so the caller's position stays, though g_token is
// overwritten.
bool AtEnd(const char* cursor) { return !ReadToken(&cursor); }

ScriptSource SetScriptSource(ScriptSource source) {
    ScriptSource previous = g_source;
    g_source = source;
    return previous;
}

// The line of a place in the text being read, counted from 1; 0 when the
// place lies outside it.
int SourceLine(const char* at) {
    if (!g_source.text || !at) return 0;
    // The place may belong to some other text, and ordering unrelated pointers is not defined by
    // the language, so the addresses are compared as integers.
    uintptr_t begin = reinterpret_cast<uintptr_t>(g_source.text), place = reinterpret_cast<uintptr_t>(at);
    if (place < begin || place > begin + std::strlen(g_source.text)) return 0;
    int line = 1;
    for (const char* p = g_source.text; p < at; ++p) line += *p == '\n';
    return line;
}

void ReaderError(const char* location, const char* message, const char* at, const char* detail) {
    if (location) {
        const char* p = location;
        // Shows the text from the location on, at most ten lines of it.
        for (int lines = 0; *p && lines < 10; ++p) {
            if (*p == '\n') ++lines;
        }
        LispWrite(location, static_cast<size_t>(p - location));
        LispPrintf("\nPROGRAM LOCATION : \n");
    }
    if (message) LispPrintf("ERROR MESSAGE : %s\n", message);
    // The box says what is wrong and where: file, line, and what was found.
    std::string text = message ? message : "syntax error";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (detail) text.append(" (").append(detail).append(")");
    int line = SourceLine(at ? at : location);
    std::string where = g_source.name ? g_source.name : "";
    if (line) where.append(where.empty() ? "" : ", ").append("line ").append(std::to_string(line));
    if (!where.empty()) text = where + ": " + text;
    LispError("%s\n", text.c_str());
}

// Swaps the branches to remove a `not`, looping because the new condition may be one too, then
// picks a variant that holds the progn bodies directly. For example (if (not x) 5 (progn a b))
// becomes (if x (progn a b) 5) and then (if-1progn x (a b) 5).
LispObj RewriteIfForms(LispObj form) {
    while (IsFormOf(form, g_symbolIf)) {
        LispObj c = Nth(form, 1), t = Nth(form, 2), e = Nth(form, 3);
        if (IsFormOf(c, g_symbolNot)) {
            form = List4(g_symbolIf, Nth(c, 1), e, t);
            continue;
        }
        bool tProgn = IsFormOf(t, g_symbolProgn), eProgn = IsFormOf(e, g_symbolProgn);
        // A progn in the first branch is unpacked only when the other is an atom or also a progn;
        // with (f) as the second branch the form stays a plain `if`.
        if (tProgn && !IsCons(e)) return List4(g_symbolIf1Progn, c, Cdr(t), e);
        if (tProgn && eProgn) return List4(g_symbolIf12Progn, c, Cdr(t), Cdr(e));
        if (eProgn) return List4(g_symbolIf2Progn, c, t, Cdr(e));
        return form;
    }
    return form;
}

}  // namespace qvr
