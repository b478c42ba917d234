// Test helpers: BMP files written in memory or to the test folder, and a
// display object of either pixel format.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/settings.h"
#include "shell/display.h"
#include "shell/screen.h"
#include "support/bytes.h"

namespace qvr::test {

// 0x00RRGGBB of pixel (x, y), top row first.
using PixelFn = uint32_t (*)(int x, int y);

// MakeBmp writes and counts the palette at any depth, so leave it empty above 8 bits unless the
// file is meant to carry one.
struct BmpLayout {
    int width, height;
    int bits;                        // 1, 4, 8, 16, 24 or 32
    bool topDown = false;
    bool bitfields = false;          // BI_BITFIELDS with 565 (16) or 8-8-8 (32) masks
    std::vector<uint32_t> palette;   // 0x00RRGGBB, for 1, 4 and 8 bits
};

// Index of `rgb` in the palette (the picture must use only its colours).
inline uint32_t IndexOf(const BmpLayout& s, uint32_t rgb) {
    // The first match wins when a colour is listed twice. All 32 bits are compared, so the top
    // byte must be 0 on both sides.
    for (size_t i = 0; i < s.palette.size(); ++i)
        if (s.palette[i] == rgb) return uint32_t(i);
    // A colour missing from the palette is not reported: it takes the first entry.
    return 0;
}

inline std::vector<uint8_t> MakeBmp(const BmpLayout& s, PixelFn pixel) {
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes.
    int rowBytes = (s.width * s.bits + 31) / 32 * 4;
    uint32_t masksBytes = s.bitfields ? 12 : 0;
    // Must match what is written before the rows: 16 colours without masks give 14 + 40 + 64 =
    // 118.
    uint32_t offset = 14 + 40 + masksBytes + uint32_t(s.palette.size()) * 4;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + uint32_t(rowBytes * s.height));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(s.width));
    // A negative height marks a picture stored top row first.
    Put32(b, uint32_t(s.topDown ? -s.height : s.height));
    Put16(b, 1);
    Put16(b, uint32_t(s.bits));
    Put32(b, s.bitfields ? 3 : 0);
    Put32(b, uint32_t(rowBytes * s.height));
    Put32(b, 2835);
    Put32(b, 2835);
    // An empty palette writes 0, which at 8 bits or fewer means a full table to a BMP reader.
    Put32(b, uint32_t(s.palette.size()));
    Put32(b, 0);
    // The masks go between the header and the palette, red first, and are the 12 bytes counted in
    // the offset.
    if (s.bitfields) {
        if (s.bits == 16) {
            Put32(b, 0xF800);
            Put32(b, 0x07E0);
            Put32(b, 0x001F);
        } else {
            Put32(b, 0xFF0000);
            Put32(b, 0x00FF00);
            Put32(b, 0x0000FF);
        }
    }
    for (uint32_t c : s.palette) Put32(b, c);
    for (int stored = 0; stored < s.height; ++stored) {
        // Bottom-up files start with the last row: at height 3, stored row 0 is y = 2.
        int y = s.topDown ? stored : s.height - 1 - stored;
        // Zeroed so that the padding is 0 and the packed depths can OR their bits in.
        std::vector<uint8_t> row(size_t(rowBytes), 0);
        for (int x = 0; x < s.width; ++x) {
            uint32_t rgb = pixel(x, y);
            uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, bl = rgb & 0xFF;
            switch (s.bits) {
            // The leftmost pixel is the highest bit: x = 10 lands in byte 1, bit 5.
            case 1: row[size_t(x / 8)] |= uint8_t(IndexOf(s, rgb) << (7 - x % 8)); break;
            // Even columns take the high half of the byte.
            case 4: row[size_t(x / 2)] |= uint8_t(IndexOf(s, rgb) << (x % 2 ? 0 : 4)); break;
            case 8: row[size_t(x)] = uint8_t(IndexOf(s, rgb)); break;
            case 16: {
                // Low bits are dropped, not rounded. Full red is 0xF800 with the 565 masks and
                // 0x7C00 in the plain 5-5-5 layout.
                uint32_t v = s.bitfields ? (r >> 3) << 11 | (g >> 2) << 5 | bl >> 3
                                         : (r >> 3) << 10 | (g >> 3) << 5 | bl >> 3;
                row[size_t(x * 2)] = uint8_t(v);
                row[size_t(x * 2 + 1)] = uint8_t(v >> 8);
                break;
            }
            case 24:
                row[size_t(x * 3)] = uint8_t(bl);
                row[size_t(x * 3 + 1)] = uint8_t(g);
                row[size_t(x * 3 + 2)] = uint8_t(r);
                break;
            // The fourth byte stays 0 from the row's initial fill.
            case 32:
                row[size_t(x * 4)] = uint8_t(bl);
                row[size_t(x * 4 + 1)] = uint8_t(g);
                row[size_t(x * 4 + 2)] = uint8_t(r);
                break;
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// A path in the test folder of this process's own (tests run in parallel).
inline std::string TempPath(const std::string& name) {
    // TempDir ends in a separator, so the process id can follow directly. The same name gives the
    // same path again within one process.
    return testing::TempDir() + std::to_string(getpid()) + "_" + name;
}

// Replaces an earlier file of that name; an empty vector makes a file of length zero.
inline std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = TempPath(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// A display object of the format the parameter names, as g_directDraw, with
// the shell's format flag set to match.
class DisplayTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Set before the object is created, so that the wanted format is in place when
        // DirectDrawCreate runs.
        g_settings.rgb555 = GetParam();
        ASSERT_TRUE(SUCCEEDED(DirectDrawCreate(nullptr, &g_directDraw, nullptr)));
        g_is555 = GetParam();
    }
    void TearDown() override {
        // The object and both flags are globals shared by the tests of a process, so they are put
        // back to none and 565 for the next one.
        g_directDraw->Release();
        g_directDraw = nullptr;
        g_settings.rgb555 = false;
        g_is555 = 0;
    }
    bool Is555() const { return GetParam(); }
};

// Names the parameterised tests by format; such names may hold only letters, digits and
// underscores.
inline std::string FormatName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "RGB555" : "RGB565";
}

// Rows are a pitch apart, which may be more than the width. The point must lie inside the surface.
inline uint16_t PixelAt(Surface* s, int x, int y) { return s->Pixels()[y * s->PitchPixels() + x]; }

}  // namespace qvr::test
