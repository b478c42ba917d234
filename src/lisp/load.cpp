// Script loading: a whole file read into memory, then read and evaluated one
// top-level form after the other, with tmp space reset after each form.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "lisp/lisp.h"
#include "platform/files.h"

namespace qvr {

namespace {

// Loads nest (a form may load another file); a file that loads itself ends
// in this error instead of exhausting memory.
constexpr int kMaxLoadDepth = 64;
int g_loadDepth;

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

// Reads a whole file and terminates it with a NUL byte.
// Only a regular file has a size to measure; a folder or a device is
// refused like a failed size query.
Buffer ReadWholeFile(FILE* file, const char* name, size_t* size) {
    struct stat st;
    long length = -1;
    bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    if (regular && std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        LispError("Unable to read script file %s\n", name);
    }
    Buffer buffer(static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1)));
    if (!buffer) {
        std::fclose(file);
        LispPrintf("Malloc error in load_script\n");
        LispExit(1);
    }
    size_t got = std::fread(buffer.get(), 1, static_cast<size_t>(length), file);
    std::fclose(file);
    if (got != static_cast<size_t>(length)) LispError("Unable to read script file %s\n", name);
    buffer.get()[length] = 0;
    *size = static_cast<size_t>(length);
    return buffer;
}

// Discards what the form made in tmp space. A collection during the form
// may have moved older live cells up to the in-use size it left, so the
// reset never goes below that.
void ResetTmpSpace(uint32_t noted, uint32_t collectionsBefore) {
    uint32_t keep = noted;
    if (g_tmpCollections != collectionsBefore && g_tmpInUseAfterCollection > keep) keep = g_tmpInUseAfterCollection;
    if (keep < SpaceInUse(SPACE_TMP)) SetSpaceFreePointer(g_spaceBase[SPACE_TMP] + keep, SPACE_TMP);
}

// The text the reader's errors refer to while it is read; loads nest.
class SourceScope {
public:
    SourceScope(const char* name, const char* text) : previous_(SetScriptSource({name, text})) {}
    ~SourceScope() { SetScriptSource(previous_); }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;

private:
    ScriptSource previous_;
};

}  // namespace

LispObj LoadFile(LispObj args) {
    LispObj name = LispEval(Car(args));
    GcRefGuard g(&name);
    LispStringValue(name);
    FILE* file = OpenGameFile(StringChars(name), "rb");
    if (!file) {
        LispObj warn = SymValue(g_symbolLoadWarning);
        if (warn && warn != g_undefinedSymbol) LispPrintf("Warning : file %s does not exists\n", StringChars(name));
        return kNil;
    }
    if (g_loadDepth >= kMaxLoadDepth) {
        std::fclose(file);
        LispError("load : files nested too deeply (%s)\n", StringChars(name));
    }
    size_t length = 0;
    Buffer text = ReadWholeFile(file, StringChars(name), &length);
    struct DepthGuard {
        DepthGuard() { ++g_loadDepth; }
        ~DepthGuard() { --g_loadDepth; }
    } depth;
    // The file's name is copied: the string cell may move while it loads.
    std::string fileName = StringChars(name);
    // A NUL byte would end the text there and drop the rest unseen.
    if (const char* nul = static_cast<const char*>(std::memchr(text.get(), 0, length))) {
        SourceScope source(fileName.c_str(), text.get());
        ReaderError(nullptr, "NUL byte in the script", nul, "a script is text");
    }
    EvalScriptText(text.get(), fileName.c_str());
    return name;
}

void EvalScriptText(const char* text, const char* name) {
    SourceScope source(name, text);
    const char* cursor = text;
    while (!AtEnd(cursor)) {
        uint32_t noted = SpaceInUse(SPACE_TMP);
        uint32_t collections = g_tmpCollections;
        LispObj form = LispRead(&cursor);
        GcRefGuard gf(&form);
        LispEval(form);
        ResetTmpSpace(noted, collections);
    }
}

bool LoadScriptFile(const char* name) {
    LispObj form = NewLispString(name);
    GcRefGuard g(&form);
    form = NewCons(form, kNil);
    form = NewCons(InternSymbol("compile-file"), form);
    if (LispEval(form)) return true;
    LispMessageBox("Unable to open script!", "");
    return false;
}

}  // namespace qvr
