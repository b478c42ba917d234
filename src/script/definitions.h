// The game's script functions: the definition functions that fill the data
// tables (script/tables.h), the utilities `seq`, `message-box`, `system`
// and `readkey`, the number function `random` and the symbol `platform`.
#pragma once

#include <cstdint>

#include "lisp/cell_ref.h"

namespace qvr {

// Makes the interpreter register the game's functions at LispInit and
// dispatch to them, and release the tables when a fatal script error ends
// the program; call once before LispInit.
void InstallGameScriptHooks();

// Releases every picture and palette the tables hold through the script's
// loaders, then clears the tables (ClearGameTables).
void ReleaseGameTables();

// Called by LispInit: sets `platform` and registers the functions.
void RegisterGameFunctions();
int32_t CallNumberFunction(int number, LispObj arguments);
LispObj CallExternalLispFunction(int number, LispObj arguments);
int32_t GetPlatformIndex();

// Completes the menu buttons' values and the effect types of projectiles
// from the clauses kept while the script loaded, then lets those go. Runs
// after the script has loaded and before the interpreter shuts down.
void ResolveDeferredScriptValues();

}  // namespace qvr
