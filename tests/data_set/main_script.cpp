// Evaluates "data/script/main.def" once per test program, with the real
// bitmaps behind the script's loads.
#include <cstdlib>
#include <map>

#include "data_set.h"
#include "lisp/lisp.h"
#include "script/definitions.h"
#include "script/resources.h"
#include "script/tables.h"

namespace qvr {
namespace {

// Bitmaps are decoded for real; their surfaces stand in as their sizes.
struct LoadedBitmap {
    uint32_t width, height;
};
std::map<std::string, LoadedBitmap> g_bitmaps;
uint16_t g_palette[256];
std::vector<std::string> g_boxes;

Surface* LoadBitmap(const char* file) {
    DecodedImage img;
    std::string error;
    if (!LoadBmpFile(GameFile(file), &img, &error)) return nullptr;
    LoadedBitmap& b = g_bitmaps[file];
    b = {static_cast<uint32_t>(img.width), static_cast<uint32_t>(img.height)};
    return reinterpret_cast<Surface*>(&b);
}
Palette* LoadPalette(const char* file) {
    Surface* s = LoadBitmap(file);
    return s && reinterpret_cast<LoadedBitmap*>(s)->width >= 256 ? reinterpret_cast<Palette*>(g_palette) : nullptr;
}
void ColourKey(Surface*, uint32_t) {}
void Size(Surface* s, uint32_t* w, uint32_t* h) {
    *w = reinterpret_cast<LoadedBitmap*>(s)->width;
    *h = reinterpret_cast<LoadedBitmap*>(s)->height;
}

struct ExitSignal {
    int code;
};

}  // namespace

void BitmapSize(Surface* s, uint32_t* w, uint32_t* h) { Size(s, w, h); }

const MainScriptRun& LoadMainScript() {
    static MainScriptRun run = [] {
        MainScriptRun r;
        SetDataRoot(QVR_GAME_DIR);
        InstallGameScriptHooks();
        g_lispHost.showBox = [](const char* text, const char* caption) { g_boxes.push_back(std::string(caption) + ": " + text); };
        g_lispHost.writeOutput = [](const char*, size_t) {};
        g_lispHost.onExit = [](int code) { throw ExitSignal{code}; };
        g_scriptBitmapLoaders = {LoadPalette, LoadBitmap, ColourKey, Size};
        LispInit(5120000, 5120000);
        try {
            r.loaded = LoadScriptFile("data/script/main.def");
            if (r.loaded) ResolveDeferredScriptValues();
        } catch (const ExitSignal& e) {
            r.exitCode = e.code;
        }
        LispShutdown();
        r.boxes = g_boxes;
        // The tables keep what they loaded until the program ends; free it
        // then, so that the leak checker sees nothing left over.
        std::atexit(ClearGameTables);
        return r;
    }();
    return run;
}

}  // namespace qvr
