// The player colour table: 32 rows of 8 colours in the display's format.
// A sprite's player-colour bytes (0..7) pick a colour of the owner's row.
#pragma once

#include <cstdint>

#include "world/objects.h"  // kPlayerSlots, kIdsPerPlayer

namespace qvr {

constexpr int kPlayerColourRows = 32;
extern uint16_t g_playerColours[kPlayerColourRows * 8];

// The eight colours of row `row`, taken modulo the table's 32 rows.
inline const uint16_t* PlayerColourRow(unsigned row) { return g_playerColours + 8 * (row % kPlayerColourRows); }

// The colour row of each player slot (an object's slot is its id / 900) at
// game start: the local player (slot 0) draws with row 2, slot 2 with row
// 0, and the animals (the nature player, slot 8) with row 0.
constexpr uint8_t kStartColourRows[kPlayerSlots] = {2, 1, 0, 3, 4, 5, 6, 7, 0};

// The colour row of the owner of object `id`, by a table of nine slots;
// row 0 for an id beyond the nine slots.
inline uint8_t ColourRowOfId(const uint8_t (&rows)[kPlayerSlots], unsigned id) {
    unsigned slot = id / kIdsPerPlayer;
    return slot < kPlayerSlots ? rows[slot] : 0;
}

// Fills the table from the first 256 pixels of a palette image (the game
// start loads "data\graphics\id.bmp"). When the image cannot be loaded the
// table keeps what it held, and the log says so.
void LoadPlayerColours(const char* path);

}  // namespace qvr
