/*
 * Turns a compressed map into grid contents in two phases. The stream is first inflated into a
 * private buffer, where the sizes, the area count and the play areas are checked; only then are
 * the globals written and the cells merged. Every refusal therefore has to come before the first
 * global write. File coordinates include the left and top borders, which are subtracted on the way
 * into the grid.
 */
#include "world/map_file.h"

#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "platform/message_box.h"
#include "shell/loaders.h"
#include "shell/log.h"
#include "world/map.h"

namespace qvr {

// Assembles the bytes unsigned, so a high top byte is not shifted into a sign bit and the pointer
// needs no alignment.
static int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                uint32_t{p[3]} << 24);
}

static uint64_t ReadUint64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

static bool Refuse(const char* reason) {
    LogPrintf(&g_log, "Map file refused: %s\n", reason);
    MessageBox(nullptr, "File corrupted!", "QvrEditor", MB_ICONEXCLAMATION);
    return false;
}

// A play area in file cells, shifted to grid cells: it must lie inside the
// grid and leave room for the whole view.
static bool ReadPlayArea(const uint8_t* a, PlayArea* area) {
    // Widened to 64 bits so that extreme file values cannot overflow in the subtraction or in the
    // size test below.
    const int64_t x1 = int64_t{ReadInt32(a)} - kMapFileLeftBorder;
    const int64_t y1 = int64_t{ReadInt32(a + 4)} - kMapFileTopBorder;
    const int64_t x2 = int64_t{ReadInt32(a + 8)} - kMapFileLeftBorder;
    const int64_t y2 = int64_t{ReadInt32(a + 12)} - kMapFileTopBorder;
    if (x1 < 0 || y1 < 0 || x2 >= kMapColumns || y2 >= kMapRows || x2 - x1 < kViewColumns || y2 - y1 < kViewRows) {
        return false;
    }
    *area = {static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
             static_cast<int32_t>(y2)};
    return true;
}

// Overwrites clearance, layer and tile and resets height, while a feature already in the grid
// survives a file feature of 0. Fog, occupants and the remaining fields are not touched. The right
// and bottom borders are copied too.
static void MergeCells(const uint8_t* cells, int32_t width, int32_t height) {
    for (int32_t r = kMapFileTopBorder; r < height; ++r) {
        for (int32_t c = kMapFileLeftBorder; c < width; ++c) {
            MapCell file{ReadUint64(cells + (static_cast<size_t>(r) * width + c) * 8)};
            MapCell& cell = map[r - kMapFileTopBorder][c - kMapFileLeftBorder];
            cell.setClearance(file.clearance());
            cell.setLayer(file.layer());
            cell.setTile(file.tile());
            cell.setHeight(0);
            if (file.feature() != 0) cell.setFeature(file.feature());
        }
    }
}

bool LoadMapFromMemory(const uint8_t* data, size_t size) {
    if (size > compressBound(kMapFileMaxInflated)) return Refuse("file too long");
    std::vector<uint8_t> inflated(kMapFileMaxInflated);
    // In: the buffer's capacity; out: the bytes actually inflated, which the checks below rely on.
    uLongf length = kMapFileMaxInflated;
    if (uncompress(inflated.data(), &length, data, static_cast<uLong>(size)) != Z_OK) {
        return Refuse("not a whole zlib stream, or it inflates too long");
    }
    if (length < kMapHeaderBytes) return Refuse("header cut short");
    const uint8_t* p = inflated.data();
    const int32_t width = ReadInt32(p);
    const int32_t height = ReadInt32(p + 4);
    const int32_t areaCount = ReadInt32(p + kMapAreaCountOffset);
    // Caps the file at 1051 x 813 cells, so column 1050 lands in grid column 1023, and the product
    // below fits in 32 bits.
    if (width < kMapFileExtraWidth || width > kMapColumns + kMapFileLeftBorder ||
        height < kMapFileExtraHeight || height > kMapRows + kMapFileTopBorder) {
        return Refuse("map size out of bounds");
    }
    // 436872 cells of 8 bytes plus the header come to exactly kMapFileMaxInflated.
    if (width * height > kMapFileMaxCells) return Refuse("map too large");
    if (areaCount < 0 || areaCount > kPlayAreaCount) return Refuse("bad play-area count");
    if (length < kMapHeaderBytes + size_t{8} * static_cast<size_t>(width * height)) {
        return Refuse("cells cut short");
    }
    // Collected locally so that a bad later area cannot leave g_playAreas half replaced.
    PlayArea areas[kPlayAreaCount];
    for (int32_t i = 0; i < areaCount; ++i) {
        if (!ReadPlayArea(p + kMapAreasOffset + 16 * i, &areas[i])) {
            return Refuse("play area outside the grid or too small");
        }
    }

    // Nothing can fail from here on.
    g_mapWidth = width - kMapFileExtraWidth;
    g_mapHeight = height - kMapFileExtraHeight;
    for (int32_t i = 0; i < areaCount; ++i) g_playAreas[i] = areas[i];
    g_playAreaCount = areaCount;
    MergeCells(p + kMapHeaderBytes, width, height);
    return true;
}

bool LoadMapFile(const char* path) {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(path, &size);
    if (!data) return Refuse("missing or unreadable");
    const bool loaded = LoadMapFromMemory(data, size);
    // The cells were inflated into a separate buffer, so the file's bytes are no longer needed.
    std::free(data);
    return loaded;
}

}  // namespace qvr
