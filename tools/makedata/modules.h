// The generator's modules, one per kind of file. Each writes its files into
// the output folder; all of them are deterministic.
#pragma once

#include <cstdint>
#include <vector>

#include "makedata/output.h"

namespace qvr::makedata {

// tileset, id.bmp, cursors, view mask (bitmaps.cpp)
void WriteGraphics(Output& out);
// toolbar, front-end screens, buttons, world map and its mask (interface.cpp)
void WriteInterface(Output& out);
// font0.bmp and font2.bmp, rasterised from DejaVu (fonts.cpp)
void WriteFonts(Output& out);
// fogtiles.raw (fog_tiles.cpp)
void WriteFogTiles(Output& out);
// demo1.ktw (map.cpp)
void WriteMap(Output& out);
// clifs.spr and selection.spr with their palettes (sprites.cpp)
void WriteSprites(Output& out);
// unit sprites, portraits and icons (unit_sprites.cpp)
void WriteUnitSprites(Output& out);

// The fog shapes' bytes (fog_tiles.cpp) and the neighbour mask each shape
// darkens.
std::vector<uint8_t> FogTiles();
uint32_t FogShapeMask(int shape);

// The compressed map file (map.cpp).
std::vector<uint8_t> MapFileImage();

}  // namespace qvr::makedata
