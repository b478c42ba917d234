// Runs scripts in-process through the interpreter's loader and records what
// they print, with message boxes and the program's exit in the same record.
#pragma once

#include <cstdint>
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
    uint32_t spaceBytes = 5120000;  // perm and tmp space each
};

// An interpreter started for one test with its output recorded in `run`;
// shut down again (and every global reset) when it goes out of scope.
class LispSession {
public:
    explicit LispSession(ScriptRun* run, const RunOptions& options = {});
    ~LispSession();
    LispSession(const LispSession&) = delete;
    LispSession& operator=(const LispSession&) = delete;

    // Runs `body`, turning the end of the program into run->exitCode.
    template <typename F>
    void Run(F body) {
        try {
            body();
        } catch (const ExitSignal& e) {
            run_->exitCode = e.code;
        }
    }

    struct ExitSignal {
        int code;
    };

private:
    ScriptRun* run_;
};

// Writes `text` to a file in a fresh folder and loads it with
// LoadScriptFile, between LispInit and LispShutdown.
ScriptRun RunScript(const std::string& text, const RunOptions& options = {});

// The folder scripts are written to; other files a script loads may be
// put there too.
std::string ScriptFolder();
void WriteFile(const std::string& path, const std::string& text);

}  // namespace qvr::test
