// Runs scripts in-process through the interpreter's loader and records what
// they print, with message boxes and the program's exit in the same record.
#pragma once

#include <string>

namespace qvr::test {

struct ScriptRun {
    // Standard output and boxes in order. "DEBUG" boxes (the printer's) are
    // written as their text, other boxes as "[CAPTION:text]".
    std::string out;
    // The exit code when the script ended the program, else -1.
    int exitCode = -1;
    // The text of the last "ERROR" box.
    std::string error;
};

struct RunOptions {
    bool gameFunctions = true;
    bool showDebugBoxes = false;  // write "DEBUG" boxes as [DEBUG:text] too
    bool keepTables = false;      // leave the game tables as the script left them
    bool resolveDeferred = false; // run the deferred pass after the load
};

// Writes `text` to a file in a fresh folder and loads it with
// LoadScriptFile, between LispInit and LispShutdown.
ScriptRun RunScript(const std::string& text, const RunOptions& options = {});

// The folder scripts are written to; other files a script loads may be
// put there too.
std::string ScriptFolder();
void WriteFile(const std::string& path, const std::string& text);

}  // namespace qvr::test
