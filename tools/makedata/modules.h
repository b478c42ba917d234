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
// buildings, the ladder and the wall pieces (structures.cpp)
void WriteStructures(Output& out);
// trees and gadgets (nature.cpp)
void WriteNature(Output& out);
// projectiles and effects (effects.cpp)
void WriteEffects(Output& out);
// command buttons and the buildings' panel icons (icons.cpp)
void WriteIcons(Output& out);
// units.dat (units_file.cpp)
void WriteUnitsFile(Output& out);
// effects, ambient sounds, the click and the voices (sounds.cpp)
void WriteSounds(Output& out);
// the three music tracks (music.cpp)
void WriteMusic(Output& out);

// The fog shapes' bytes (fog_tiles.cpp) and the neighbour mask each shape
// darkens.
std::vector<uint8_t> FogTiles();
uint32_t FogShapeMask(int shape);

// The compressed map file (map.cpp).
std::vector<uint8_t> MapFileImage();
// The units file (units_file.cpp).
std::vector<uint8_t> UnitsFileImage();

}  // namespace qvr::makedata
