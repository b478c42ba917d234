#include "render/build_preview.h"

#include "platform/keys.h"
#include "render/blit.h"
#include "render/view.h"
#include "script/tables.h"
#include "shell/input.h"
#include "shell/screen.h"
#include "world/map.h"

namespace qvr {

uint8_t g_placementAllowed = 0;

void DrawBuildPreview(const MapView& view, const ViewInput& input) {
    g_placementAllowed = 0;
    if (input.pendingCommand != COMMAND_PLACE_BUILDING || input.viewCursorY > kViewHeight - 1 || !input.pendingButton)
        return;
    uint16_t typeId = input.pendingButton->value;
    if (typeId >= kObjectTypeCount) return;
    const ObjectType& type = g_objectTypes[typeId];
    bool ladder = type.ai_type == AI_LADDER;
    bool shift = (g_input.keys[DIK_LSHIFT] & 0x80) != 0;

    // The verdict is for the map cell under the cursor, in either view.
    int col = (g_viewX + input.viewCursorX) / kCellPixels;
    int row = (g_viewY + input.viewCursorY) / kCellPixels;
    bool allowed = ladder ? IsLadderSiteFree(col, row, shift, g_rotatedView != 0)
                          : IsFootprintFree(col, row, type.size_x, type.size_y, type.terrain);
    g_placementAllowed = allowed ? 1 : 0;

    // The picture stands on the cell under the screen cursor: an odd size
    // centred on it, an even one on its last pixel.
    int x = ((g_viewX + g_cursorX) & ~(kCellPixels - 1)) + (type.size_x % 2 ? 15 : 31);
    int y = ((g_viewY + g_cursorY) & ~(kCellPixels - 1)) + (type.size_y % 2 ? 15 : 31);
    int frame = 2;
    bool mirrored = shift;
    if (g_rotatedView) {
        frame = TurnedFrame(type, ladder ? 3 : 2);
        if (ladder) mirrored = !shift;
    }
    (mirrored ? DrawSpriteTintedMirrored : DrawSpriteTinted)(x, y, frame, type.grp, type.palette,
                                                             allowed ? g_greenMask : g_redMask, view.playerColour[0]);
}

}  // namespace qvr
