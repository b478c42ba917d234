// A small world for the map-view tests: a back-buffer surface and a
// terrain cache bound to the drawing globals, a tile store of one flat
// colour, and sprites of one or two pixels whose colours tell frame,
// facing, owner and place apart.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "support/world.h"
#include "world/fog.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "render/map_view.h"
#include "render/player_colours.h"
#include "render/view.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/input.h"
#include "shell/screen.h"
#include "shell/sprite_writer.h"
#include "world/objects/game_object.h"

namespace qvr {

constexpr uint16_t kGround = 0x4208;
// Type ids of the fixture.
constexpr uint32_t kUnitType = 5;
constexpr uint32_t kFlyerType = 360;
constexpr uint32_t kBuildingType = 420;

// Palette entry i of the objects, of the markers, and player colour b of row k.
constexpr uint16_t ObjectColour(int i) { return static_cast<uint16_t>(0x8000 + i); }
constexpr uint16_t MarkerColour(int i) { return static_cast<uint16_t>(0x6000 + i); }
constexpr uint16_t PlayerColour(int row, int b) { return static_cast<uint16_t>(0x0400 + 8 * row + b); }

class MapViewTest : public testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        g_fogEnabled = 0;
        back = Surface::Create(kScreenWidth, kScreenHeight, DDSCAPS_SYSTEMMEMORY);
        ASSERT_TRUE(back && back->PitchPixels() == kScreenWidth);
        savedBack = g_backSurface;
        g_backSurface = back;
        g_backBufferBits = back->Pixels();
        g_backBufferPitch = kScreenWidth * 2;
        g_backBufferPitchPixels = kScreenWidth;
        g_terrainBits = cache.data();
        g_drawPixels = g_backBufferBits;
        g_is555 = 0;
        g_greenMask = 0x07E0;
        g_redMask = 0xF800;
        BuildShadeTables();
        g_viewX = g_viewY = 0;
        g_rotatedView = 0;
        std::memset(g_input.keys, 0, sizeof g_input.keys);
        Rect clip = {0, 0, 800, 447};
        dirty.SetClip(&clip);
        savedDirty = g_curDirtyList;
        g_curDirtyList = &dirty;

        std::fill(tiles.begin(), tiles.end(), kGround);
        view.tiles = tiles.data();
        view.shadingOn = 0;
        for (int i = 0; i < 256; ++i) objectPalette.colours[i] = ObjectColour(i);
        for (int i = 0; i < 256; ++i) markerPalette.colours[i] = MarkerColour(i);
        for (int k = 0; k < kPlayerColourRows; ++k)
            for (int b = 0; b < 8; ++b) g_playerColours[8 * k + b] = PlayerColour(k, b);

        // Frame f: palette colour f on the hot spot, player colour 0 beside
        // it (to the right, or to the left when mirrored); the box reaches
        // 15 rows above the hot spot, where health bars sit.
        std::vector<SpriteFrameImage> frames;
        for (int f = 0; f < 16; ++f)
            frames.push_back({1, 15, 2, 1, {SpritePixel(kRunPalette, uint8_t(f)), SpritePixel(kRunPlayer, 0)}});
        unitSprite = EncodeGrp(4, 16, 1, 15, frames);
        // Marker m: one pixel of colour m just below the hot spot.
        std::vector<SpriteFrameImage> marks;
        for (int m = 0; m < 24; ++m) marks.push_back({0, 1, 1, 1, {SpritePixel(kRunPalette, uint8_t(m))}});
        markerSprite = EncodeGrp(1, 2, 0, 0, marks);
        view.selectionSprite = Sprite(markerSprite);
        view.selectionPalette = &markerPalette;
        for (uint32_t t : {kUnitType, kFlyerType, kBuildingType}) DefineType(t, 1);
    }
    void TearDown() override {
        for (auto& object : objects) g_objects[object->id] = nullptr;
        g_curDirtyList = savedDirty;
        g_backSurface = savedBack;
        g_backBufferBits = nullptr;
        g_terrainBits = nullptr;
        g_drawPixels = nullptr;
        back->Release();
        for (Surface* s : surfaces) s->Release();
        g_rotatedView = 0;
        std::memset(g_input.keys, 0, sizeof g_input.keys);
        g_fogEnabled = 1;
    }

    static const Grp* Sprite(const std::vector<uint8_t>& bytes) { return reinterpret_cast<const Grp*>(bytes.data()); }

    void DefineType(uint32_t t, uint8_t size) {
        g_objectTypes[t].grp = const_cast<Grp*>(Sprite(unitSprite));
        g_objectTypes[t].palette = &objectPalette;
        g_objectTypes[t].size = size;
        g_objectTypes[t].armor = 20;
    }

    // An object on the map at pixel (x, y), appended to its cell's chain.
    uint16_t Place(uint16_t id, uint32_t type, int x, int y, int frame = 0, bool mirrored = false) {
        ObjectPos& p = g_objectPos[id];
        p.setX(uint32_t(x));
        p.setY(uint32_t(y));
        p.setOnMap(true);
        p.setFrame(uint32_t(frame));
        p.setMirrored(mirrored);
        p.setHitPoints(10);
        g_objectFlags[id].setTypeId(type);
        g_cellNext[id] = 0;
        CellAppendObject(x / 32, y / 32, id);
        return id;
    }
    // The same with an object record, for the layer it stands on.
    uint16_t PlaceOnLayer(uint16_t id, uint32_t type, int x, int y, uint8_t layer) {
        objects.push_back(std::make_unique<GameObject>());
        objects.back()->id = id;
        objects.back()->layer = layer;
        g_objects[id] = objects.back().get();
        return Place(id, type, x, y);
    }

    Surface* Solid(int width, int height, uint16_t colour) {
        Surface* s = Surface::Create(width, height, DDSCAPS_SYSTEMMEMORY);
        std::fill_n(s->Pixels(), s->PitchPixels() * height, colour);
        DDColorKey key{0, 0};
        s->SetColorKey(DDCKEY_SRCBLT, &key);
        surfaces.push_back(s);
        return s;
    }

public:
    uint16_t At(int x, int y) const { return g_backBufferBits[y * kScreenWidth + x]; }

protected:
    void Draw() { DrawView(view, input); }
    void DrawTurned() { DrawViewRotated(view, input); }
    std::vector<uint16_t> Screen() const {
        return std::vector<uint16_t>(g_backBufferBits, g_backBufferBits + kScreenWidth * kScreenHeight);
    }
    static void Hold(int key) { g_input.keys[key] = 0x80; }

    Surface* back = nullptr;
    Surface* savedBack = nullptr;
    std::vector<uint16_t> cache = std::vector<uint16_t>(kScreenWidth * kScreenHeight, 0x1111);
    std::vector<uint16_t> tiles = std::vector<uint16_t>(size_t(kTileStoreTiles) * kTilePixels);
    std::vector<uint8_t> unitSprite, markerSprite;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Surface*> surfaces;
    Palette objectPalette, markerPalette;
    DirtyRectList dirty;
    DirtyRectList* savedDirty = nullptr;
    MapView view;
    ViewInput input;
};

}  // namespace qvr
