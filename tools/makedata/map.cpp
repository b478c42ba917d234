// The map file "maps/map1/demo1.ktw": the layout's cells and play areas in
// the loader's layout, compressed as one zlib stream.
#include <zlib.h>

#include <cstring>

#include "makedata/layout.h"
#include "makedata/modules.h"
#include "world/map.h"
#include "world/map_file.h"

namespace qvr::makedata {

// Turns the shared layout into raw bytes, a header with four play areas and then one 8-byte word
// per cell, row by row, and packs them with zlib for WriteMap to store. PutI32 fills the header
// fields lowest byte first, whatever the host's byte order.
static void PutI32(std::vector<uint8_t>& out, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

std::vector<uint8_t> MapFileImage() {
    const WorldLayout& L = Layout();
    std::vector<uint8_t> raw(kMapHeaderBytes + static_cast<size_t>(8) * kFileWidth * kFileHeight, 0);
    PutI32(raw, 0, kFileWidth);
    PutI32(raw, 4, kFileHeight);
    PutI32(raw, kMapAreaCountOffset, 4);
    for (int i = 0; i < 4; ++i) {
        const Area& a = L.areas[i];
        // Areas are kept in grid cells, so the borders are added here: {80, 0, 159, 59} is stored
        // as 107, 13, 186, 72.
        const int32_t v[4] = {a.x1 + kFileLeft, a.y1 + kFileTop, a.x2 + kFileLeft, a.y2 + kFileTop};
        for (int k = 0; k < 4; ++k) PutI32(raw, kMapAreasOffset + 16 * i + 4 * k, v[k]);
    }
    for (int r = 0; r < kFileHeight; ++r)
        for (int c = 0; c < kFileWidth; ++c) {
            const CellPlan& plan = L.FileCell(c, r);
            MapCell cell{0};
            cell.setClearance(plan.clearance);
            cell.setLayer(plan.layer);
            cell.setTile(static_cast<uint32_t>(L.tiles[r * kFileWidth + c]));
            cell.setFeature(plan.feature);
            std::memcpy(&raw[kMapHeaderBytes + 8 * (static_cast<size_t>(r) * kFileWidth + c)], &cell.bits, 8);
        }
    uLongf size = compressBound(raw.size());
    std::vector<uint8_t> packed(size);
    // On entry size is the room in packed; on success it becomes the compressed length, which the
    // resize below relies on.
    if (compress2(packed.data(), &size, raw.data(), raw.size(), 9) != Z_OK) return {};
    packed.resize(size);
    return packed;
}

void WriteMap(Output& out) { out.Write("maps/map1/demo1.ktw", MapFileImage()); }

}  // namespace qvr::makedata
