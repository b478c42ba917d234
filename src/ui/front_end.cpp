// Stand-in until the front end is built: a black screen titled "Qvr".
#include "ui/front_end.h"

#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/font.h"
#include "shell/globals.h"
#include "shell/screen.h"
#include "ui/draw.h"

namespace qvr {

void InitFrontEnd() { g_gameState = GAME_STATE_FRONT_END; }

// The draw surface is set before the null test, so without a back surface the toolkit is left with
// null, not with an earlier surface.
void RunFrontEnd() {
    SetDrawSurface(g_backSurface);
    if (!g_backSurface) return;
    // Zeroed effects give a fill colour of 0, which is black in either 16-bit pixel format.
    DDBltFx fx = {};
    g_backSurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    Rect screen;
    MarkDirtyRect(MakeRect(&screen, 0, 0, kScreenWidth, kScreenHeight));
    FlushDirtyTiles();
    ClearDirtyTiles();
    TextWriter writer;
    writer.Printf(384, 294, "%s", g_appName);
}

void EnterGame() { g_gameState = GAME_STATE_IN_GAME; }

void ReloadCursorBitmap() {}

}  // namespace qvr
