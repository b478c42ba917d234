/*
 * Routes the interpreter's output, message boxes and exit through hooks into one ScriptRun,
 * reached by a file-level pointer because the hooks are plain functions. That pointer allows one
 * LispSession at a time. The constructor sets the data root, tables and hooks before LispInit, and
 * the destructor shuts the interpreter down before it clears them. RunScript wraps a single load
 * in such a session.
 */
#include "lisp_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "lisp/lisp.h"
#include "platform/files.h"
#include "script/definitions.h"
#include "script/tables.h"

namespace qvr::test {

namespace {

ScriptRun* g_run;
bool g_showDebug;

void Write(const char* text, size_t length) { g_run->out.append(text, length); }

void Box(const char* text, const char* caption) {
    if (!g_showDebug && std::string(caption) == "DEBUG") {
        g_run->out += text;
        return;
    }
    g_run->out.append("[").append(caption).append(":").append(text).append("]");
    if (std::string(caption) == "ERROR") g_run->error = text;
}

// Throwing unwinds the interpreter back to LispSession::Run, which records the code, so the test
// process lives on.
void Exit(int code) { throw LispSession::ExitSignal{code}; }

}  // namespace

// Made once per process, so every script shares the folder and main.lisp is overwritten by each
// RunScript.
std::string ScriptFolder() {
    static std::string folder = [] {
        char name[] = "/tmp/qvr-lisp-test-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

void WriteFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

LispSession::LispSession(ScriptRun* run, const RunOptions& options) : run_(run) {
    g_run = run;
    g_showDebug = options.showDebugBoxes;
    SetDataRoot(ScriptFolder());
    if (!options.keepTables) ClearGameTables();
    g_lispHost = LispHost{};
    if (options.gameFunctions) InstallGameScriptHooks();
    // Set after InstallGameScriptHooks, so that the recording hooks win over whatever it installs.
    g_lispHost.writeOutput = Write;
    g_lispHost.showBox = Box;
    g_lispHost.onExit = Exit;
    Run([&] { LispInit(options.spaceBytes, options.spaceBytes); });
}

LispSession::~LispSession() {
    LispShutdown();
    LispResetState();
    g_lispHost = LispHost{};
    g_run = nullptr;
}

ScriptRun RunScript(const std::string& text, const RunOptions& options) {
    ScriptRun run;
    WriteFile(ScriptFolder() + "/main.lisp", text);
    LispSession session(&run, options);
    run.out.clear();  // the start line
    session.Run([&] {
        if (LoadScriptFile("main.lisp") && options.resolveDeferred) ResolveDeferredScriptValues();
    });
    return run;
}

}  // namespace qvr::test
