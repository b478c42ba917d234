/*
 * The interpreter's host callbacks are plain functions, so they reach the record through g_run,
 * which points at RunScript's local for the length of that call. Write and Box append to it, and
 * Exit throws ExitSignal to get back to RunScript. As this state is global, runs must not overlap
 * or nest.
 */
#include "lisp_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "script/definitions.h"
#include "script/lisp.h"
#include "script/tables.h"

namespace qvr::test {

namespace {

ScriptRun* g_run;
bool g_showDebug;

struct ExitSignal {
    int code;
};

void Write(const char* text, size_t length) { g_run->out.append(text, length); }

void Box(const char* text, const char* caption) {
    if (!g_showDebug && std::string(caption) == "DEBUG") {
        g_run->out += text;
        return;
    }
    g_run->out += "[" + std::string(caption) + ":" + text + "]";
    if (std::string(caption) == "ERROR") g_run->error = text;
}

void Exit(int code) { throw ExitSignal{code}; }

}  // namespace

std::string ScriptFolder() {
    // Made once per process, so all runs share the folder and overwrite main.lisp; /tmp itself
    // serves when mkdtemp fails.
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

ScriptRun RunScript(const std::string& text, const RunOptions& options) {
    ScriptRun run;
    g_run = &run;
    g_showDebug = options.showDebugBoxes;
    SetDataRoot(ScriptFolder());
    WriteFile(ScriptFolder() + "/main.lisp", text);
    if (!options.keepTables) ClearGameTables();
    g_lispHost = LispHost{};
    if (options.gameFunctions) InstallGameScriptHooks();
    // Set after InstallGameScriptHooks, so the recording callbacks replace whatever it put in
    // these three fields.
    g_lispHost.writeOutput = Write;
    g_lispHost.showBox = Box;
    g_lispHost.onExit = Exit;
    try {
        LispInit(5120000, 5120000);
        run.out.clear();  // the start line
        if (LoadScriptFile("main.lisp") && options.resolveDeferred) ResolveDeferredScriptValues();
    } catch (const ExitSignal& e) {
        run.exitCode = e.code;
    }
    // Reached after a load and after a script's exit. The throw can leave the stack counts
    // part-way, so they are put back by hand.
    LispShutdown();
    SetOutputFile(nullptr);
    g_userStackCount = 0;
    g_gcRefStackCount = 0;
    g_traceLevel = 0;
    g_traceMaxDepth = 1000;
    g_printDepth = 0;
    g_lispStepBudget = 0;
    g_lispHost = LispHost{};
    g_run = nullptr;
    return run;
}

}  // namespace qvr::test
