#include "render/map_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/keys.h"
#include "render/blit.h"
#include "render/build_preview.h"
#include "render/draw.h"
#include "render/fog_overlay.h"
#include "render/frame_spans.h"
#include "render/shade.h"
#include "render/view.h"
#include "script/tables.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/input.h"
#include "shell/loaders.h"
#include "shell/screen.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/game_object.h"
#include "world/objects/object_seams.h"

namespace qvr {

MapView::MapView()
    : drawQueues{IdQueue(kDrawQueueCapacity), IdQueue(kDrawQueueCapacity), IdQueue(kDrawQueueCapacity),
                 IdQueue(kDrawQueueCapacity), IdQueue(kDrawQueueCapacity), IdQueue(kDrawQueueCapacity),
                 IdQueue(kPlaceQueueCapacity)} {
    std::copy(std::begin(kStartColourRows), std::end(kStartColourRows), playerColour);
}

int TurnedFrame(const ObjectType& type, int frame) {
    if (!type.mirrorFrameMap || frame < 0 || frame >= type.mirrorFrameCount) return frame;
    int turned = type.mirrorFrameMap[frame];
    bool drawable = !type.grp || turned < type.grp->frameCount;
    return drawable ? turned : frame;
}

namespace {

// Building cells other than the anchor, whose chain the anchor draws.
constexpr uint32_t kVariantBuildingPart = 7;

bool KeyHeld(int code) { return (g_input.keys[code] & 0x80) != 0; }

// Visible: fog below explored. Cells outside the grid are never visible.
bool CellVisible(int col, int row) { return InGrid(col, row) && map[row][col].fog() < FOG_EXPLORED; }

bool ObjectVisible(uint16_t id) {
    const ObjectPos& p = g_objectPos[id];
    return CellVisible(int(p.cellX()), int(p.cellY()));
}

const ObjectType& TypeOf(uint16_t id) { return g_objectTypes[g_objectFlags[id].typeId()]; }

bool OnWallTop(uint16_t id) { return g_objects[id] && g_objects[id]->layer == LAYER_WALL_TOP; }

// The occupants of walls (and of kind 129) and of wall-top cells are the
// wall pass's to draw, or nobody's.
bool CellShowsOccupants(const MapCell& cell) {
    uint32_t f = cell.feature();
    return (f == 0 || f > kFeatureDecorFirst) && cell.layer() != LAYER_WALL_TOP;
}

// Follows a cell's occupant chain; an id beyond the tables ends it, and so
// does a chain longer than there are ids (a broken, circular one).
template <class Fn>
void ForEachOccupant(const MapCell& cell, Fn&& fn) {
    uint32_t id = cell.id_unit_1();
    for (int n = 0; id != 0 && id < uint32_t(kMaxObjects) && n < kMaxObjects; ++n, id = g_cellNext[id])
        fn(static_cast<uint16_t>(id));
}

// The frame an object is drawn with, and whether mirrored.
struct Pose {
    int frame;
    bool mirrored;
};

// One frame of the view, normal or turned; the passes in the order they
// draw.
template <bool Turned>
struct ViewPass {
    MapView& view;
    const ViewInput& input;

    // The point handed to the blitters for map pixel (x, y): itself, or in
    // the turned view mirrored about the view's centre, so that once the
    // blitter takes off the view position it lands at (g_viewX + 800 - x,
    // g_viewY + 448 - y).
    static int PointX(int x) { return Turned ? 2 * g_viewX + kViewWidth - x : x; }
    static int PointY(int y) { return Turned ? 2 * g_viewY + kViewHeight - y : y; }

    IdQueue& Queue(int i) { return view.drawQueues[i]; }
    uint8_t RowOf(uint16_t id) const { return ColourRowOfId(view.playerColour, id); }

    // The turned view shows every object from the other side: the mapped
    // frame, facing the other way, but for a building whose mapped frame
    // is a picture of its own.
    static Pose ObjectPose(uint16_t id) {
        const ObjectPos& p = g_objectPos[id];
        int f = int(p.frame());
        if (!Turned) return {f, p.mirrored()};
        uint32_t type = g_objectFlags[id].typeId();
        int g = TurnedFrame(g_objectTypes[type], f);
        bool keep = type >= TYPE_BUILDING_FIRST && g != f;
        return {g, keep ? p.mirrored() : !p.mirrored()};
    }

    // Nothing the passes do loads a sprite or changes a palette: one
    // steady stretch of draws.
    void Run() {
        BeginSteadyDraws();
        Passes();
        EndSteadyDraws();
    }

    void Passes() {
        view.visible = VisibleCellsOfView(g_viewX, g_viewY);
        Terrain();
        g_drawPixels = g_backBufferBits;
        if (KeyHeld(DIK_G)) DrawCellGrid(g_backBufferBits, g_backBufferPitch);
        if (g_fogEnabled) SmoothFogEdges(view.visible);
        for (IdQueue& q : view.drawQueues) q.Clear();
        ScanCells();
        Shadows();
        Markers();
        Painter();
        NearCursor();
        DrawBuildPreview(view, input);
        HealthBars();
        if (!g_fogEnabled) return;
        if (Turned)
            g_is555 ? DrawFogRotated555() : DrawFogRotated565();
        else
            g_is555 ? DrawFog555() : DrawFog565();
    }

    // The cache is rebuilt when dirty or when the view moved, then copied
    // whole (800 x 600) under everything else. A view that only moved, by
    // less than its size, moves the cache instead and builds the edges.
    void Terrain() {
        g_drawPixels = g_terrainBits;
        if (!g_terrainBits) return;
        size_t bytes = size_t(g_backBufferPitch) * kScreenHeight;
        if (g_terrainBits != view.clearedCache) {
            std::memset(g_terrainBits, 0, bytes);
            view.clearedCache = g_terrainBits;
            view.terrainDirty = 1;
        }
        TerrainCacheKey key = {g_terrainBits, view.tiles, view.cliffSprite, view.cliffPalette, g_playMaxX, g_playMaxY,
                               g_backBufferPitchPixels, uint8_t(Turned), view.shadingOn, g_is555};
        bool moved = view.fullRedraw && !view.terrainDirty && key == view.built &&
                     (g_viewX != view.builtX || g_viewY != view.builtY);
        if (view.fullRedraw) view.terrainDirty = 1;
        if (view.terrainDirty) {
            view.terrainDirty = 0;
            if (!moved || !ScrollCache()) {
                DrawTerrainParts(Turned, view.tiles, view.visible, view.cliffSprite, view.cliffPalette, &kWholeView, 1);
                if (view.shadingOn) ShadeRect(g_terrainBits, kWholeView);
            }
            view.built = key;
            view.builtX = g_viewX;
            view.builtY = g_viewY;
        }
        if (g_backBufferBits) std::memcpy(g_backBufferBits, g_terrainBits, bytes);
    }

    // New cache pixel p shows what old pixel p + (sx, sy) showed: the view
    // moved by (sx, sy) map pixels, or by the opposite in the turned view.
    // False when the move uncovers the whole view, or there are no tiles
    // to build the edges from.
    bool ScrollCache() {
        int sx = Turned ? view.builtX - g_viewX : g_viewX - view.builtX;
        int sy = Turned ? view.builtY - g_viewY : g_viewY - view.builtY;
        if (!view.tiles || std::abs(sx) >= kViewWidth || std::abs(sy) >= kViewHeight) return false;
        MoveCache(sx, sy);
        CacheRect parts[2];
        int count = 0;
        if (sx != 0) parts[count++] = sx > 0 ? CacheRect{kViewWidth - sx, 0, kViewWidth, kViewHeight}
                                             : CacheRect{0, 0, -sx, kViewHeight};
        // The rows uncovered, beside the columns uncovered: each pixel is
        // shaded once.
        int keptX0 = std::max(0, -sx), keptX1 = std::min(kViewWidth, kViewWidth - sx);
        if (sy != 0) parts[count++] = sy > 0 ? CacheRect{keptX0, kViewHeight - sy, keptX1, kViewHeight}
                                             : CacheRect{keptX0, 0, keptX1, -sy};
        // The edges are built in the scratch, where the cliff pieces may
        // spill beyond them, then copied in.
        size_t pixels = size_t(g_backBufferPitchPixels) * kViewHeight;
        if (view.edgePixels != pixels) {
            view.edge = std::make_unique_for_overwrite<uint16_t[]>(pixels);
            view.edgePixels = pixels;
        }
        uint16_t* cache = g_terrainBits;
        uint16_t* edge = view.edge.get();
        g_terrainBits = g_drawPixels = edge;
        DrawTerrainParts(Turned, view.tiles, view.visible, view.cliffSprite, view.cliffPalette, parts, count);
        g_terrainBits = g_drawPixels = cache;
        for (int i = 0; i < count; ++i) {
            if (view.shadingOn) ShadeRect(edge, parts[i]);
            CopyRect(edge, cache, parts[i]);
        }
        return true;
    }

    static uint16_t* CacheRow(uint16_t* bits, int y) {
        return bits + static_cast<ptrdiff_t>(y) * g_backBufferPitchPixels;
    }

    // Moves the cache's pixels that stay in view; rows are taken in the
    // order that reads each before it is overwritten.
    static void MoveCache(int sx, int sy) {
        int x0 = std::max(0, -sx), x1 = std::min(kViewWidth, kViewWidth - sx);
        int y0 = std::max(0, -sy), y1 = std::min(kViewHeight, kViewHeight - sy);
        size_t n = sizeof(uint16_t) * size_t(x1 - x0);
        auto move = [&](int y) {
            std::memmove(CacheRow(g_terrainBits, y) + x0, CacheRow(g_terrainBits, y + sy) + x0 + sx, n);
        };
        if (sy > 0)
            for (int y = y0; y < y1; ++y) move(y);
        else
            for (int y = y1 - 1; y >= y0; --y) move(y);
    }

    static void CopyRect(uint16_t* from, uint16_t* to, const CacheRect& r) {
        size_t n = sizeof(uint16_t) * size_t(r.x1 - r.x0);
        for (int y = r.y0; y < r.y1; ++y) std::memcpy(CacheRow(to, y) + r.x0, CacheRow(from, y) + r.x0, n);
    }

    void ShadeRect(uint16_t* bits, const CacheRect& r) { g_is555 ? Shade<Rgb555>(bits, r) : Shade<Rgb565>(bits, r); }

    // Darkens the cache through the view mask, whose pattern stays fixed to
    // the map and repeats every 800 x 448 map pixels. The mask is stored
    // column by column, so the cache is walked in blocks of 16 x 16 whose
    // mask columns are turned into rows of levels; a block whose rows wrap
    // round the mask's bottom reads its levels one by one. The levels'
    // rule is that of g_colourShadeTable, computed in vector lanes. Only
    // the pixels inside `r` are shaded.
    template <class Fmt>
    void Shade(uint16_t* bits, const CacheRect& r) {
        auto mod = [](int a, int n) { return (a % n + n) % n; };
        int ox = Turned ? mod(g_playMaxX - g_viewX - kViewWidth, kViewWidth) : g_viewX % kViewWidth;
        int oy = Turned ? mod(g_playMaxY - g_viewY - kViewHeight, kViewHeight) : g_viewY % kViewHeight;
        constexpr int kBlock = 16;
        static_assert(kViewWidth % kBlock == 0 && kViewHeight % kBlock == 0);
        int xEnd = (r.x1 + kBlock - 1) / kBlock * kBlock, yEnd = (r.y1 + kBlock - 1) / kBlock * kBlock;
        for (int x0 = r.x0 / kBlock * kBlock; x0 < xEnd; x0 += kBlock) {
            const uint8_t* columns[kBlock];
            for (int k = 0; k < kBlock; ++k) columns[k] = g_viewMask + (x0 + k + ox) % kViewWidth * kViewHeight;
            for (int y0 = r.y0 / kBlock * kBlock; y0 < yEnd; y0 += kBlock) {
                int my = (y0 + oy) % kViewHeight;
                uint8_t levels[kBlock][kBlock];
                if (my + kBlock <= kViewHeight) {
                    LevelRows16(columns, my, levels);
                } else {
                    for (int j = 0; j < kBlock; ++j)
                        for (int k = 0; k < kBlock; ++k) levels[j][k] = columns[k][(my + j) % kViewHeight];
                }
                int k0 = std::max(r.x0 - x0, 0), k1 = std::min(r.x1 - x0, kBlock);
                int j1 = std::min(r.y1 - y0, kBlock);
                for (int j = std::max(r.y0 - y0, 0); j < j1; ++j)
                    ShadePixels<Fmt>(CacheRow(bits, y0 + j) + x0 + k0, levels[j] + k0, k1 - k0);
            }
        }
    }

    // Rows from the screen's top down, within a row columns from the map's
    // right to its left; within a cell the feature before the occupants.
    void ScanCells() {
        const VisibleCells& c = view.visible;
        for (int i = c.minY; i <= c.maxY; ++i) {
            int row = Turned ? c.maxY + c.minY - i : i;
            for (int col = c.maxX; col >= c.minX; --col) ScanCell(col, row);
        }
    }

    void ScanCell(int col, int row) {
        if (!InGrid(col, row)) return;
        const MapCell& cell = map[row][col];
        uint32_t f = cell.feature();
        // Walls stay visible in unexplored cells; trees, gadgets and cliffs do not.
        if (f != 0 && f != kFeatureDecorFirst && !(cell.fog() == FOG_UNEXPLORED && f >= 128)) QueueFeature(col, row, f);
        if (!CellShowsOccupants(cell) || cell.variant() == kVariantBuildingPart) return;
        ForEachOccupant(cell, [&](uint16_t id) {
            ObjectFlags flags = g_objectFlags[id];
            if (flags.groundOnly()) {
                Queue(kQueueShadows).Push(id);
            } else if (!OnWallTop(id)) {
                if (flags.selected()) Queue(kQueueMarkers).Push(id);
                Queue(kQueuePainter).Push(id);
            }
        });
    }

    // A feature and its place go in together or not at all, so the painter
    // always pairs a feature with its own cell.
    void QueueFeature(int col, int row, uint32_t kind) {
        IdQueue& painter = Queue(kQueuePainter);
        IdQueue& places = Queue(kQueuePlaces);
        if (painter.IsFull() || places.capacity - places.count < 2) return;
        painter.Push(static_cast<uint16_t>(kFeatureEntry + kind));
        places.Push(static_cast<uint16_t>(col));
        places.Push(static_cast<uint16_t>(row));
    }

    // Likewise an id with its bar's lift.
    void QueueBar(uint16_t id, int lift) {
        IdQueue& bars = Queue(kQueueBars);
        IdQueue& places = Queue(kQueuePlaces);
        if (bars.IsFull() || places.IsFull()) return;
        bars.Push(id);
        places.Push(static_cast<uint16_t>(std::min(lift, 0xFFFF)));
    }

    void Shadows() {
        IdQueue& q = Queue(kQueueShadows);
        while (!q.IsEmpty()) {
            uint16_t id = q.Pop();
            if (!ObjectVisible(id)) continue;
            const ObjectPos& p = g_objectPos[id];
            const ObjectType& t = TypeOf(id);
            int frame = Turned ? TurnedFrame(t, int(p.frame())) : int(p.frame());
            (p.mirrored() ? DrawSpriteShadowMirrored : DrawSpriteShadow)(PointX(int(p.x())), PointY(int(p.y())), frame,
                                                                        t.grp);
        }
    }

    void Markers() {
        IdQueue& q = Queue(kQueueMarkers);
        while (!q.IsEmpty()) {
            uint16_t id = q.Pop();
            QueueBar(id, 0);
            if (ObjectVisible(id)) Marker(id, 0);
        }
    }

    // The local player's markers are frames size - 1, everyone else's
    // size + 9; a type without a size has none.
    void Marker(uint16_t id, int lift) {
        const ObjectType& t = TypeOf(id);
        if (t.size == 0) return;
        int frame = id < kIdsPerPlayer ? t.size - 1 : t.size + 9;
        const ObjectPos& p = g_objectPos[id];
        DrawSprite(PointX(int(p.x())), PointY(int(p.y())) - lift, frame, view.selectionSprite, view.selectionPalette,
                   RowOf(id));
    }

    void Painter() {
        IdQueue& q = Queue(kQueuePainter);
        IdQueue& places = Queue(kQueuePlaces);
        while (!q.IsEmpty()) {
            uint16_t v = q.Pop();
            if (v > kFeatureEntry) {
                if (places.count < 2) continue;
                int col = places.Pop();
                int row = places.Pop();
                Feature(col, row, v - kFeatureEntry);
            } else if (ObjectVisible(v)) {
                ObjectFlags flags = g_objectFlags[v];
                bool airborne = flags.typeId() >= TYPE_AIRBORNE_FIRST && flags.typeId() <= TYPE_AIRBORNE_LAST;
                if (airborne)
                    Object(v, int(g_objectPos[v].hitPoints()), flags.translucent());
                else
                    Object(v, 0, false);
            }
        }
    }

    void Object(uint16_t id, int lift, bool light) {
        const ObjectPos& p = g_objectPos[id];
        const ObjectType& t = TypeOf(id);
        Pose pose = ObjectPose(id);
        int x = PointX(int(p.x())), y = PointY(int(p.y())) - lift;
        if (light)
            (pose.mirrored ? DrawSpriteLightMirrored : DrawSpriteLight)(x, y, pose.frame, t.grp, t.palette);
        else
            (pose.mirrored ? DrawSpriteMirrored : DrawSprite)(x, y, pose.frame, t.grp, t.palette, RowOf(id));
    }

    // Walls 1..127 and trees and gadgets 130..199 by their tables; kinds
    // beyond the tables, cliffs (in the terrain cache) and the rest draw
    // nothing.
    void Feature(int col, int row, uint32_t kind) {
        if (kind >= 1 && kind < kWallTypeCount) {
            Wall(col, row, kind);
        } else if (kind > kFeatureDecorFirst && kind - kFeatureDecorFirst < kDecorTypeCount) {
            const DecorType& d = g_decorTypes[kind - kFeatureDecorFirst];
            int frame = int(map[row][col].decorFrame());
            int x = col * kCellPixels + 15, y = row * kCellPixels + 15;
            if (Turned)
                DrawPlainSpriteMirrored(PointX(x), PointY(y), frame, d.grp, d.palette);
            else
                DrawPlainSprite(x, y, frame, d.grp, d.palette);
        }
    }

    // A wall of 4 x 2 cells from its origin (col, row): the pieces behind
    // its top, the units on it, then the pieces in front of them. Which
    // pieces face the viewer turns with the view.
    void Wall(int col, int row, uint32_t kind) {
        const WallType& w = g_wallTypes[kind];
        int lift = kCellPixels * w.height;
        int px = Turned ? kViewWidth - 4 * kCellPixels - kCellPixels * col + g_viewX : kCellPixels * col - g_viewX;
        int py = Turned ? kViewHeight - 2 * kCellPixels - kCellPixels * row + g_viewY : kCellPixels * row - g_viewY;
        // The next wall along hides the end pieces it joins: looked for two
        // columns aside, in the row beyond the crenels or before the base.
        int side = Turned ? -1 : 1;
        auto joins = [&](int dr, int dc) {
            return InGrid(col + dc, row + dr) && map[row + dr][col + dc].feature() == kind;
        };
        uint32_t variant = map[row][col].variant();
        bool pieces = variant >= 1 && variant <= 3;
        bool crenels = Turned ? variant != 2 : variant != 1;
        bool front = Turned ? variant != 1 : variant != 2;
        if (pieces) {
            if (crenels) {
                if (!joins(-side, -2 * side))
                    BltSurfaceToView(px, py - lift + 32 - w.crenelLeftHeight, w.crenelLeftHeight, 64, w.crenel_left);
                if (!joins(-side, 2 * side))
                    BltSurfaceToView(px + 64, py - lift + 32 - w.crenelRightHeight, w.crenelRightHeight, 64,
                                     w.crenel_right);
            }
            BltSurfaceToView(px, py - lift, 64, 128, w.top);
        }
        WallOccupants(col, row, w.height, lift);
        if (!pieces) return;
        Surface* left = front ? w.left : w.back_left;
        Surface* right = front ? w.right : w.back_right;
        int leftHeight = front ? w.leftHeight : w.backLeftHeight;
        int rightHeight = front ? w.rightHeight : w.backRightHeight;
        if (!joins(side, -2 * side)) BltSurfaceToView(px, py + 64 - leftHeight, leftHeight, 64, left);
        if (!joins(side, 2 * side)) BltSurfaceToView(px + 64, py + 64 - rightHeight, rightHeight, 64, right);
    }

    // The markers, then the occupants, of the wall's cells whose raised
    // place (height cells up) is visible.
    void WallOccupants(int col, int row, int height, int lift) {
        auto eachCell = [&](auto&& fn) {
            for (int r = row; r <= row + 1; ++r) {
                for (int c = col + 3; c >= col; --c)
                    if (InGrid(c, r) && CellVisible(c, r - height)) ForEachOccupant(map[r][c], fn);
            }
        };
        eachCell([&](uint16_t id) {
            if (!g_objectFlags[id].selected() || !OnWallTop(id)) return;
            Marker(id, lift);
            QueueBar(id, lift);
        });
        eachCell([&](uint16_t id) {
            ObjectFlags flags = g_objectFlags[id];
            if (flags.effect()) {
                if (!flags.groundOnly()) Object(id, int(g_objectPos[id].hitPoints()), flags.translucent());
            } else if (OnWallTop(id)) {
                Object(id, lift, false);
            }
        });
    }

    // The local player's units (and, with left Alt, buildings) within two
    // cells of the cursor once more, as a checkerboard over everything.
    void NearCursor() {
        int cx = g_viewX / kCellPixels + input.viewCursorX / kCellPixels;
        int cy = g_viewY / kCellPixels + input.viewCursorY / kCellPixels;
        bool buildings = KeyHeld(DIK_LMENU);
        for (int col = std::max(cx - 2, 0); col <= cx + 2; ++col) {
            for (int row = std::max(cy - 2, 0); row <= cy + 2; ++row) {
                if (!InGrid(col, row) || !CellShowsOccupants(map[row][col])) continue;
                const MapCell& cell = map[row][col];
                if (buildings) ForEachOccupant(cell, [&](uint16_t id) {
                    if (id < kIdsPerPlayer && g_objectFlags[id].typeId() >= TYPE_BUILDING_FIRST) Dithered(id);
                });
                ForEachOccupant(cell, [&](uint16_t id) {
                    if (id < kIdsPerPlayer && g_objectFlags[id].typeId() < TYPE_AIRBORNE_FIRST) Dithered(id);
                });
            }
        }
    }

    void Dithered(uint16_t id) {
        const ObjectPos& p = g_objectPos[id];
        const ObjectType& t = TypeOf(id);
        Pose pose = ObjectPose(id);
        (pose.mirrored ? DrawSpriteDitheredMirrored : DrawSpriteDithered)(
            PointX(int(p.x())), PointY(int(p.y())), pose.frame, t.grp, t.palette, view.playerColour[0]);
    }

    void HealthBars() {
        IdQueue& bars = Queue(kQueueBars);
        IdQueue& places = Queue(kQueuePlaces);
        while (!bars.IsEmpty()) {
            uint16_t id = bars.Pop();
            int lift = places.IsEmpty() ? 0 : places.Pop();
            if (!ObjectVisible(id)) continue;
            const ObjectPos& p = g_objectPos[id];
            const ObjectType& t = TypeOf(id);
            DrawHealthBar(PointX(int(p.x())), PointY(int(p.y())) - lift, t.grp, t.size, int(p.hitPoints()), t.armor);
        }
    }
};

// One axis of the view position: the request, already raised to the area's
// first pixel, kept at most at the last whole-cell position that shows the
// view's cells inside the area. An area smaller than the view pins the view
// at its first pixel.
uint16_t ClampViewAxis(int32_t want, uint16_t areaMin, uint16_t areaMax, int viewCells) {
    int32_t upper = std::max((areaMax / kCellPixels - viewCells) * kCellPixels, int32_t{areaMin});
    return static_cast<uint16_t>(std::min(want, upper));
}

const MapView* g_seamView = nullptr;

SpriteBox BoxOf(const Grp* g) { return {g->hotX, g->hotY, g->width, g->height}; }

bool QueryObjectSprite(uint32_t typeId, ObjectSpriteView* out) {
    if (typeId >= uint32_t(kObjectTypeCount) || !g_objectTypes[typeId].grp) return false;
    *out = {g_viewX, g_viewY, g_rotatedView != 0, BoxOf(g_objectTypes[typeId].grp)};
    return true;
}

bool QueryCellFeature(int col, int row, CellFeature* out) {
    static SpriteBox decorBox, cliffBox;
    if (!g_seamView || !InGrid(col, row)) return false;
    uint32_t f = map[row][col].feature();
    const DecorType* decor = f >= kFeatureDecorFirst && f - kFeatureDecorFirst < kDecorTypeCount
                                 ? &g_decorTypes[f - kFeatureDecorFirst]
                                 : nullptr;
    if (decor && decor->grp) decorBox = BoxOf(decor->grp);
    if (g_seamView->cliffSprite) cliffBox = BoxOf(g_seamView->cliffSprite);
    *out = {g_viewX, g_viewY, g_rotatedView != 0, int32_t(f), decor && decor->grp ? &decorBox : nullptr,
            g_seamView->cliffSprite ? &cliffBox : nullptr};
    return true;
}

}  // namespace

void DrawView(MapView& view, const ViewInput& input) { ViewPass<false>{view, input}.Run(); }

void DrawViewRotated(MapView& view, const ViewInput& input) { ViewPass<true>{view, input}.Run(); }

void SetViewPosition(MapView& view, int32_t x, int32_t y) {
    int32_t wantX = std::max(x, int32_t{g_playMinX});
    int32_t wantY = std::max(y, int32_t{g_playMinY});
    view.fullRedraw = 0;
    if (wantY != g_viewY) {
        g_viewY = ClampViewAxis(wantY, g_playMinY, g_playMaxY, g_viewCellsY);
        view.fullRedraw = view.scrolledThisFrame = 1;
    }
    if (wantX != g_viewX) {
        g_viewX = ClampViewAxis(wantX, g_playMinX, g_playMaxX, g_viewCellsX);
        view.fullRedraw = view.scrolledThisFrame = 1;
    }
}

void ConnectMapViewSeams(const MapView* view) {
    g_seamView = view;
    g_worldHost.objectSpriteQuery = view ? QueryObjectSprite : nullptr;
    g_shellHost.cellFeatureQuery = view ? QueryCellFeature : nullptr;
}

}  // namespace qvr
