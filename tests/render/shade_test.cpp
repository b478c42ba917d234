#include "render/shade.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/screen.h"

namespace qvr {
namespace {

// Every colour at every level, one by one and in rows (vector lanes and
// the tail), against the tables the display builds, in both formats: the
// terrain's rule against g_colourShadeTable, the fog's against the three
// channel tables.
template <class Fmt>
void ExpectRulesMatchTables() {
    std::vector<uint16_t> row(65536);
    std::vector<uint8_t> levels(65536);
    for (uint32_t k = 0; k < 32; ++k) {
        for (uint32_t c = 0; c < 65536; ++c) {
            uint16_t table = g_colourShadeTable[c * 32 + k];
            ASSERT_EQ(ShadePixel<Fmt>(uint16_t(c), k), table) << std::hex << c << " level " << std::dec << k;
            uint32_t r = (c >> Fmt::kRedShift) & 31, g = (c >> Fmt::kGreenShift) & 31, b = c & 31;
            uint16_t fog = g_shadeRed[r * 32 + k] | g_shadeGreen[g * 32 + k] | g_shadeBlue[b * 32 + k];
            ASSERT_EQ((ShadePixel<Fmt, true>(uint16_t(c), k)), fog) << std::hex << c << " level " << std::dec << k;
        }
        // Levels above 31 count as 31; lengths that leave a tail.
        for (uint32_t c = 0; c < 65536; ++c) {
            row[c] = uint16_t(c);
            levels[c] = uint8_t(k == 31 ? 31 + c % 225 : k);
        }
        ShadePixels<Fmt>(row.data(), levels.data(), 65533);
        for (uint32_t c = 0; c < 65536; ++c)
            ASSERT_EQ(row[c], c < 65533 ? g_colourShadeTable[c * 32 + k] : c) << std::hex << c << " level " << k;
        for (uint32_t c = 0; c < 65536; ++c) row[c] = uint16_t(c);
        ShadePixels<Fmt, true>(row.data(), levels.data(), 65536);
        for (uint32_t c = 0; c < 65536; ++c)
            ASSERT_EQ(row[c], (ShadePixel<Fmt, true>(uint16_t(c), k))) << std::hex << c << " level " << k;
    }
}

TEST(Shade, TheRulesGiveTheTablesInBothFormats) {
    for (bool is555 : {false, true}) {
        SCOPED_TRACE(is555 ? "555" : "565");
        g_is555 = is555;
        BuildShadeTables();
        is555 ? ExpectRulesMatchTables<Rgb555>() : ExpectRulesMatchTables<Rgb565>();
    }
    g_is555 = 0;
    BuildShadeTables();
}

// Every length from `shortest` to `longest` (whole words, a word and a
// part, less than a word) at every start within a word, for each rule over
// a row: each pixel of the row as its own rule makes it, the pixels on
// either side untouched.
template <class Fmt>
void ExpectEveryLengthInPlace(int shortest = 0, int longest = 40) {
    constexpr int kGuard = 8;
    struct Rule {
        const char* name;
        void (*row)(uint16_t* p, const uint8_t* levels, int n);
        uint16_t (*pixel)(uint16_t c, uint8_t level);
    };
    const Rule rules[] = {
        {"halved", [](uint16_t* p, const uint8_t*, int n) { HalfPixels<Fmt>(p, n); },
         [](uint16_t c, uint8_t) { return HalfPixel<Fmt>(c); }},
        {"black", [](uint16_t* p, const uint8_t*, int n) { BlackPixels(p, n); }, [](uint16_t, uint8_t) { return uint16_t{0}; }},
        {"terrain shade", [](uint16_t* p, const uint8_t* k, int n) { ShadePixels<Fmt>(p, k, n); },
         [](uint16_t c, uint8_t k) { return ShadePixel<Fmt>(c, k < 31 ? k : 31u); }},
        {"fog shade", [](uint16_t* p, const uint8_t* k, int n) { ShadePixels<Fmt, true>(p, k, n); },
         [](uint16_t c, uint8_t k) { return ShadePixel<Fmt, true>(c, k < 31 ? k : 31u); }},
    };
    for (const Rule& rule : rules) {
        for (int n = shortest; n <= longest; ++n) {
            for (int start = 0; start < 8; ++start) {
                std::vector<uint16_t> row(kGuard + start + n + kGuard), want(row.size());
                std::vector<uint8_t> levels(row.size());
                for (size_t i = 0; i < row.size(); ++i) {
                    row[i] = uint16_t(0xFFFF - i * 0x0F0F);
                    levels[i] = uint8_t(i * 7 % 40);
                }
                for (size_t i = 0; i < row.size(); ++i) {
                    bool inside = int(i) >= kGuard + start && int(i) < kGuard + start + n;
                    want[i] = inside ? rule.pixel(row[i], levels[i]) : row[i];
                }
                rule.row(row.data() + kGuard + start, levels.data() + kGuard + start, n);
                ASSERT_EQ(row, want) << rule.name << " length " << n << " start " << start;
            }
        }
    }
}

TEST(Shade, EveryRuleOverEveryLengthInPlaceAndNothingBeside) {
    ExpectEveryLengthInPlace<Rgb565>();
    ExpectEveryLengthInPlace<Rgb555>();
}

// The same over the longer rows a sprite's span or a cell's run may be,
// through the lengths where whole rows change from a few words to a loop.
TEST(Shade, EveryRuleOverLongerRowsInPlaceAndNothingBeside) {
    ExpectEveryLengthInPlace<Rgb565>(41, 200);
    ExpectEveryLengthInPlace<Rgb555>(41, 200);
}

}  // namespace
}  // namespace qvr
