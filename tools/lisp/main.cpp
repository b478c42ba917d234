// qvr-lisp FILE...: evaluates script files with the game's interpreter and
// its script functions, as the game does at start-up (message boxes are
// written to stderr, paths are taken from the current folder).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "lisp/lisp.h"
#include "platform/files.h"
#include "script/definitions.h"
#include "shell/display.h"

namespace {

void BoxToStderr(const char* text, const char* caption) { std::fprintf(stderr, "%s: %s\n", caption, text); }

void WriteStdout(const char* text, size_t length) { std::fwrite(text, 1, length, stdout); }

}  // namespace

int main(int argc, char** argv) {
    using namespace qvr;
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvr-lisp FILE...\n");
        return 2;
    }
    char cwd[4096];
    SetDataRoot(getcwd(cwd, sizeof cwd) ? cwd : ".");
    // A display object without a screen, so that bitmaps and palettes load.
    CreateDirectDraw();
    InstallGameScriptHooks();
    g_lispHost.showBox = BoxToStderr;
    g_lispHost.writeOutput = WriteStdout;
    LispInit(5120000, 5120000);
    bool loaded = true;
    for (int i = 1; i < argc && loaded; ++i) loaded = LoadScriptFile(argv[i]);
    if (loaded) ResolveDeferredScriptValues();
    LispShutdown();
    std::fflush(stdout);
    return loaded ? 0 : 1;
}
