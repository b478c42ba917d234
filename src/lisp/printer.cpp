// The printer: cells as text, into the file `open_file` set or to standard
// output and "DEBUG" boxes.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "lisp/lisp.h"

namespace qvr {

// Writes cells as text by a recursive walk: LispPrint picks a routine by the cell's type word, and
// lists and arrays call back into it for their elements. PrintText sends characters to the output
// file if one is set and to LispWrite otherwise; without a file, strings and characters go to
// message boxes instead. The depth counter rises and falls with each LispPrint call, so only the
// outermost call ends the output.
int32_t g_printDepth;

namespace {

FILE* g_outputFile;

void DebugBox(const char* text) { LispMessageBox(text, "DEBUG"); }

void PrintString(LispObj s) {
    if (g_outputFile) {
        PrintText(StringChars(s));
        return;
    }
    std::string quoted = "\"";
    quoted += StringChars(s);
    quoted += '"';
    DebugBox(quoted.c_str());
}

// A file gets only the low byte of the 16-bit code, so 0x141 is written as 0x41, the letter A.
void PrintCharacter(LispObj c) {
    uint16_t code = CharCodeOf(c);
    if (g_outputFile) {
        std::fputc(code & 0xFF, g_outputFile);
        return;
    }
    DebugBox("#\\");
    char one[2] = {static_cast<char>(code), 0};
    DebugBox(code == 10 ? "newline" : code == 32 ? "space" : one);
}

void PrintArray(LispObj a) {
    DebugBox("#(");
    for (uint32_t i = 0, n = ArrayLength(a); i < n; ++i) {
        if (i) DebugBox(" ");
        LispPrint(ArrayElement(a, i));
    }
    DebugBox(")");
}

void PrintList(LispObj x) {
    PrintText("(");
    for (bool firstItem = true; IsCons(x); x = Cdr(x), firstItem = false) {
        CountStep();
        if (!firstItem) PrintText(" ");
        LispPrint(Car(x));
    }
    // What is left after the last cons is nil for a proper list; anything else is a dotted tail,
    // so a pair of 1 and 2 prints as (1 . 2).
    if (x) {
        PrintText(" . ");
        LispPrint(x);
    }
    PrintText(")");
}

void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Printf(const char* format, ...) {
    char buffer[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    PrintText(buffer);
}

}  // namespace

void SetOutputFile(void* file) { g_outputFile = static_cast<FILE*>(file); }
void* OutputFile() { return g_outputFile; }

void PrintText(const char* text) {
    if (g_outputFile) {
        for (const char* p = text; *p; ++p) std::fputc(*p, g_outputFile);
    } else {
        LispWrite(text, std::strlen(text));
    }
}

void LispPrint(LispObj x) {
    CheckNativeStack();
    CountStep();
    ++g_printDepth;
    // Nil has no cell to read a type from, so it shares CELL_BAD, and that case tests x again to
    // tell them apart.
    switch (x ? CellWord(x, 0) : CELL_BAD) {
        case CELL_BAD:
            if (x)
                DebugBox("Shouldn't happen\n");
            else
                PrintText("nil");
            break;
        case CELL_CONS:
            PrintList(x);
            break;
        case CELL_NUMBER:
            Printf("%d", NumberOf(x));
            break;
        case CELL_SYMBOL:
            PrintText(SymbolNameChars(x));
            break;
        case CELL_SYS_FUNCTION:
        case CELL_USER_FUNCTION:
            PrintText("err... function?");
            break;
        case CELL_STRING:
            PrintString(x);
            break;
        case CELL_CHARACTER:
            PrintCharacter(x);
            break;
        case CELL_C_FUNCTION:
            PrintText("C function, returns number\n");
            break;
        case CELL_C_BOOL_FUNCTION:
            PrintText("C boolean function\n");
            break;
        case CELL_EXTERNAL_FUNCTION:
            PrintText("External lisp function\n");
            break;
        case CELL_POINTER:
            Printf("%p", PointerOf(x));
            break;
        case CELL_OBJECT_VAR:
            if (g_lispHost.objectVarPrint) g_lispHost.objectVarPrint(NumberOf(x));
            break;
        case CELL_ARRAY:
            PrintArray(x);
            break;
        case CELL_FIXED: {
            int32_t v = NumberOf(x);
            // The shift rounds down and the low 16 bits add the fraction back, which also holds
            // below zero: -98304 gives -2 + 0.5 = -1.5.
            Printf("%g", (v >> 16) + (v & 0xFFFF) / 65536.0);
            break;
        }
        case CELL_FORWARD:
            PrintText("GC_refrence->");
            LispPrint(CellWord(x, 4));
            break;
        default:
            DebugBox("Shouldn't happen\n");
            break;
    }
    if (--g_printDepth == 0 && !g_outputFile) DebugBox("\n");
}

}  // namespace qvr
