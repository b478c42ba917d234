// Arbitrary bytes as the game's script: evaluated with the definition
// functions bound, as at game start, then the tables they filled go through
// what the game start does with them: the animation-frame check of every
// type, and one object of every defined type, tree and gadget placed on a
// small map through the units-file loader, with a few simulation ticks.
// Every input must end normally or in a fatal script error, never in a
// crash, a leak or a hang.
#include <cstdint>
#include <string>

#include "lisp/lisp.h"
#include "platform/files.h"
#include "script/definitions.h"
#include "script/resources.h"
#include "script/tables.h"
#include "shell/globals.h"
#include "shell/sprite.h"
#include "world/id_queue.h"
#include "world/map.h"
#include "world/objects/game_object.h"
#include "world/objects/unit.h"
#include "world/units_file.h"

#include "small_world.h"

namespace {

using namespace qvr;

static_assert(kFootprintMostColumns == kMapColumns && kFootprintMostRows == kMapRows,
              "the script's footprint limit is the map grid");

struct Ended {};

void Discard(const char*, size_t) {}
void NoBox(const char*, const char*) {}
void End(int) { throw Ended{}; }

// No pictures are loaded; sprites are read from the data root when one is
// named (QVR_DATA), else none is found.
Palette* NoPalette(const char*) { return nullptr; }
Surface* NoBitmap(const char*) { return nullptr; }

// What reaches outside the process (a shell, files, the console) is taken
// away: a call to one of them is then an ordinary fatal error.
void UnbindOutsideFunctions() {
    for (const char* name : {"system", "readkey", "load", "compile-file", "local_load", "open_file"})
        SetSymFunction(InternSymbol(name), g_undefinedSymbol);
}

void Evaluate(const std::string& text) {
    g_lispHost = LispHost{};
    InstallGameScriptHooks();
    g_lispHost.writeOutput = Discard;
    g_lispHost.showBox = NoBox;
    g_lispHost.onExit = End;
    try {
        LispInit(1024 * 1024, 1024 * 1024);
        UnbindOutsideFunctions();
        g_lispStepBudget = 400000;
        EvalScriptText(text.c_str(), "fuzz.def");
        ResolveDeferredScriptValues();
    } catch (const Ended&) {
    }
    LispShutdown();
    LispResetState();
}

// One record of every defined type and decor kind, spread over the map.
UnitsFileContents OneOfEach() {
    UnitsFileContents contents;
    uint32_t slot = 0;
    auto next = [&slot](uint16_t* col, uint16_t* row) {
        *col = static_cast<uint16_t>(8 + (slot * 13) % 104);
        *row = static_cast<uint16_t>(8 + (slot * 13 / 104 * 11) % 84);
        ++slot;
    };
    for (int d = 0; d < kDecorTypeCount; ++d) {
        const DecorType& decor = g_decorTypes[d];
        if (!decor.name && !decor.grp && !decor.size_x && !decor.size_y) continue;
        UnitsFileFeature f{};
        f.kind = static_cast<uint8_t>(d + kFeatureDecorFirst);
        next(&f.col, &f.row);
        contents.features.push_back(f);
    }
    UnitsFileBlock block{};
    for (uint16_t t = 1; t < kObjectTypeCount; ++t) {
        const ObjectType& type = g_objectTypes[t];
        if (type.ai_type == 0 || type.ai_type == kAiTypeUnset) continue;
        UnitsFileObject o{};
        o.aiClass = type.ai_type;
        o.type = t;
        uint16_t col, row;
        next(&col, &row);
        o.x = col * 32u + 15;
        o.y = row * 32u + 15;
        block.objects.push_back(o);
    }
    contents.blocks.push_back(block);
    return contents;
}

void StartGame() {
    for (uint32_t t = 0; t < kObjectTypeCount; ++t) {
        const Grp* grp = g_objectTypes[t].grp;
        CheckAnimationFrames(t, grp ? grp->frameCount : 65535);
    }
    fuzz::ResetSmallWorld();
    std::vector<uint8_t> units = EncodeUnitsFile(OneOfEach());
    LoadUnitsFromMemory(units.data(), units.size());
    for (int tick = 0; tick < 4; ++tick) {
        g_now += 25;
        for (Player* player : g_players) {
            if (player) UpdateObjects(player);
        }
        DrainDeleteQueue();
    }
    fuzz::ResetSmallWorld();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static ScriptBitmapLoaders none = {NoPalette, NoBitmap, nullptr, nullptr, nullptr, nullptr};
    g_scriptBitmapLoaders = none;
    if (const char* data = std::getenv("QVR_DATA")) SetDataRoot(data);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Evaluate(std::string(reinterpret_cast<const char*>(data), size));
    StartGame();
    ReleaseGameTables();
    return 0;
}
