// Map files built in memory: the inflated image of header, play areas and
// cells, and its compressed form as the map loader reads it.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/map.h"
#include "world/map_file.h"

namespace qvr {

// An inflated map: header, play areas and W x H cells.
struct MapImage {
    int32_t width, height;
    std::vector<uint8_t> bytes;

    MapImage(int32_t w, int32_t h) : width(w), height(h), bytes(kMapHeaderBytes + size_t{8} * w * h) {
        PutInt(0, w);
        PutInt(4, h);
    }
    void PutInt(size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    }
    void SetAreas(const std::vector<PlayArea>& areas) {
        PutInt(kMapAreaCountOffset, static_cast<int32_t>(areas.size()));
        for (size_t i = 0; i < areas.size(); ++i) {
            const size_t at = kMapAreasOffset + 16 * i;
            PutInt(at, areas[i].x1);
            PutInt(at + 4, areas[i].y1);
            PutInt(at + 8, areas[i].x2);
            PutInt(at + 12, areas[i].y2);
        }
    }
    void SetCell(int c, int r, MapCell cell) {
        const size_t at = kMapHeaderBytes + (size_t{8} * (static_cast<size_t>(r) * width + c));
        for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(cell.bits >> (8 * i));
    }
    std::vector<uint8_t> Compressed() const {
        uLongf size = compressBound(static_cast<uLong>(bytes.size()));
        std::vector<uint8_t> out(size);
        EXPECT_EQ(compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())), Z_OK);
        out.resize(size);
        return out;
    }
};

}  // namespace qvr
