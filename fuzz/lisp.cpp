// Arbitrary bytes as a script: read and evaluated form by form. Every input
// must end normally or in one of the interpreter's fatal errors, never in a
// crash or a hang (the step budget bounds loops and cyclic structure).
#include <cstdint>
#include <cstring>
#include <string>

#include "lisp/lisp.h"

namespace {

struct Ended {};

void Discard(const char*, size_t) {}
void NoBox(const char*, const char*) {}
void End(int) { throw Ended{}; }

// Inputs that could touch files (writing them, or reading devices) are left
// out; everything else of the dialect is fair game.
bool TouchesFiles(const std::string& text) {
    for (const char* word : {"open_file", "load", "compile-file"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvr;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (TouchesFiles(text)) return 0;
    g_lispHost = LispHost{};
    g_lispHost.writeOutput = Discard;
    g_lispHost.showBox = NoBox;
    g_lispHost.onExit = End;
    try {
        LispInit(256 * 1024, 256 * 1024);
        g_lispStepBudget = 200000;
        EvalScriptText(text.c_str());
    } catch (const Ended&) {
    }
    LispShutdown();
    LispResetState();
    return 0;
}
