// Whole-file and resource loaders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace qvr {

// Reads a game file whole into one malloc block of exactly its size (the
// caller frees it). Null when the file is missing or cannot be read whole.
// An empty file gives a valid zero-length block. `size` receives the size.
uint8_t* LoadFileToMemory(const char* gamePath, size_t* size = nullptr);

// The map view: the screen's width, above the panel.
constexpr int kViewWidth = kScreenWidth;
constexpr int kViewHeight = 448;

// Shade level 0..31 of every view pixel, column by column: entry
// [x * 448 + y] darkens view pixel (x, y) through g_colourShadeTable.
extern uint8_t g_viewMask[kViewWidth * kViewHeight];

// Loads the view mask: 448 rows of 800 bytes from file offset 86, each byte
// plus 23 being the level (at most 31). A missing or short file leaves full
// brightness everywhere and says so in the log.
void LoadViewMask(const char* gamePath);

}  // namespace qvr
