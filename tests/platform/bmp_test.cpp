/*
 * Checks DecodeBmp and RgbToPixel on BMP files built in memory. Two builders feed the tests:
 * MakeBmp packs a known picture, so the decoded pixels can be compared with it one by one, while
 * LayoutBmp fills a layout with pseudo-random bytes, so the result is compared with
 * ReferenceDecodeBmp instead. The refusal tests start from a well-formed file, cut it or change a
 * field, and expect false together with an error text. Offsets written in the tests follow the
 * builders: a 14-byte file header, the info header from byte 14 and colour masks from byte 54.
 */
#include "platform/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "support/bmp_reference.h"
#include "support/bytes.h"

namespace qvr {
namespace {


// The test picture, 3 x 2, top row first: colours whose channels are 0 or
// 255, exact at every depth.
const uint32_t kPicture[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00};
// MakeBmp writes these as the first entries of the colour table, so a position here is also the
// pixel value stored in the file.
const uint32_t kPalette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// A colour outside kPalette falls back to 0, the index of black. Pictures for the table depths
// must therefore keep to kPalette, or the file would hold black where the test expects something
// else.
int PaletteIndex(uint32_t rgb) {
    for (int i = 0; i < 4; ++i)
        if (kPalette[i] == rgb) return i;
    return 0;
}

// The masks are written to the file but don't steer how MakeBmp packs pixels: bit fields are
// packed as 5-6-5 at 16 bits and as red, green, blue from the top byte down at 32. A case that
// must decode correctly needs masks that describe exactly that packing.
struct Format {
    int bits;
    bool bitfields;
    uint32_t masks[3];
};

// A BMP file of `width` x `height` pixels (`pixels` top row first) with a
// 40-byte header.
std::vector<uint8_t> MakeBmp(const Format& f, bool topDown, int width, int height,
                             const uint32_t* pixels) {
    // The table is full size for the depth: 8 bytes at 1 bit, 64 at 4 bits and 1,024 at 8 bits.
    size_t tableSize = f.bits <= 8 ? (size_t(1) << f.bits) * 4 : 0;
    size_t masks = f.bitfields ? 12 : 0;
    size_t offset = 14 + 40 + masks + tableSize;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes for 9 bytes of colour.
    size_t stride = (size_t(width) * f.bits + 31) / 32 * 4;
    std::vector<uint8_t> v(offset + stride * size_t(height), 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(&v, 2, uint32_t(v.size()));
    Put32(&v, 10, uint32_t(offset));
    Put32(&v, 14, 40);
    Put32(&v, 18, uint32_t(width));
    // A negative height marks rows stored top first; the cast keeps its two's complement bits, so
    // -2 is stored as 0xFFFFFFFE.
    Put32(&v, 22, uint32_t(topDown ? -height : height));
    Put16(&v, 26, 1);
    Put16(&v, 28, uint32_t(f.bits));
    // Compression 3 announces the three colour masks that follow the header, 0 plain pixels.
    Put32(&v, 30, f.bitfields ? 3 : 0);
    if (f.bitfields)
        for (int i = 0; i < 3; ++i) Put32(&v, 54 + size_t(i) * 4, f.masks[i]);
    // Both bounds matter: at 1 bit the table has just two entries, so writing four would run into
    // the pixels. At 4 and 8 bits the entries after the fourth stay zero, which is black.
    for (size_t i = 0; i < tableSize / 4 && i < 4; ++i) {
        // An entry is blue, green, red and a fourth byte left at zero.
        size_t e = 14 + 40 + masks + i * 4;
        v[e] = uint8_t(kPalette[i]);
        v[e + 1] = uint8_t(kPalette[i] >> 8);
        v[e + 2] = uint8_t(kPalette[i] >> 16);
    }
    for (int y = 0; y < height; ++y) {
        // Bottom-up files hold the last row first: with height 2, picture row 0 goes to stored row
        // 1.
        int stored = topDown ? y : height - 1 - y;
        uint8_t* row = &v[offset + size_t(stored) * stride];
        for (int x = 0; x < width; ++x) {
            uint32_t c = pixels[y * width + x];
            uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
            switch (f.bits) {
            case 1: case 4: case 8: {
                int index = PaletteIndex(c);
                int perByte = 8 / f.bits;
                // The leftmost pixel takes the highest bits of its byte: at 4 bits, x = 0 shifts
                // by 4 and x = 1 by 0; at 1 bit, x = 2 shifts by 5. Several pixels share a byte,
                // so the OR relies on the buffer starting out zeroed.
                row[x / perByte] |= uint8_t(index << (8 - f.bits * (x % perByte + 1)));
                break;
            }
            case 16: {
                // Yellow, 0xFFFF00, becomes 0xFFE0 with 6 bits of green and 0x7FE0 with 5, so
                // decoding one layout as the other gives wrong colours.
                uint32_t p = f.bitfields ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                         : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
                row[x * 2] = uint8_t(p);
                row[x * 2 + 1] = uint8_t(p >> 8);
                break;
            }
            case 24:
                row[x * 3] = uint8_t(b), row[x * 3 + 1] = uint8_t(g), row[x * 3 + 2] = uint8_t(r);
                break;
            case 32: {
                // With bit fields each channel sits one byte higher than in the plain layout and
                // the lowest byte is empty, so a decoder that ignored the masks would return
                // shifted channels.
                uint32_t p = f.bitfields ? r << 24 | g << 16 | b << 8 : c;
                for (int k = 0; k < 4; ++k) row[x * 4 + k] = uint8_t(p >> (8 * k));
                break;
            }
            }
        }
    }
    return v;
}

// Pictures with a colour table use its colours only: two at 1 bit.
const uint32_t kPalettePicture[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0x0000FF, 0xFF0000};
// Uses indexes 0 and 1 alone, since a 1-bit pixel can't hold the 2 or 3 that green and blue need.
const uint32_t kTwoColourPicture[6] = {0xFF0000, 0x000000, 0xFF0000, 0x000000, 0x000000, 0xFF0000};

// One file to build: a pixel format and the order its rows are stored in.
struct Case {
    Format format;
    bool topDown;
};

class BmpDepths : public testing::TestWithParam<Case> {};

// The 3 x 2 size makes layout mistakes visible: at every depth but 32 bits the rows carry padding,
// so a wrong stride garbles a row, and the two rows differ, so a wrong row order shows too. The
// size is asserted first because the loop then indexes six pixels.
TEST_P(BmpDepths, DecodesEveryPixelInPlace) {
    const Case& c = GetParam();
    const uint32_t* picture = c.format.bits == 1   ? kTwoColourPicture
                              : c.format.bits <= 8 ? kPalettePicture
                                                   : kPicture;
    std::vector<uint8_t> file = MakeBmp(c.format, c.topDown, 3, 2, picture);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &image, &error)) << error;
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(image.pixels[size_t(i)], picture[i]) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    AllDepths, BmpDepths,
    testing::Values(Case{{1, false, {}}, false}, Case{{1, false, {}}, true},
                    Case{{4, false, {}}, false}, Case{{4, false, {}}, true},
                    Case{{8, false, {}}, false}, Case{{8, false, {}}, true},
                    Case{{16, false, {}}, false}, Case{{16, false, {}}, true},
                    Case{{16, true, {0xF800, 0x07E0, 0x001F}}, false},
                    Case{{24, false, {}}, false}, Case{{24, false, {}}, true},
                    Case{{32, false, {}}, false}, Case{{32, false, {}}, true},
                    Case{{32, true, {0xFF000000, 0x00FF0000, 0x0000FF00}}, true}));

TEST(Bmp, ExpandsNarrowChannelsSoTheDisplayKeepsTheirBits) {
    // A 565 pixel with red 1, green 2, blue 1 (of 31, 63, 31).
    Format f{16, true, {0xF800, 0x07E0, 0x001F}};
    // The picture's colour doesn't matter here, as the pixel is overwritten below. One 16-bit
    // pixel makes a 4-byte row, 2 of them padding, so the pixel starts 4 bytes before the end.
    std::vector<uint8_t> file = MakeBmp(f, false, 1, 1, kPicture);
    Put16(&file, file.size() - 4, 0x0841);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &image, &error)) << error;
    EXPECT_EQ(RgbToPixel(image.pixels[0], false), 0x0841);
    // Every 565 value survives the trip through 8 bits per channel.
    for (uint32_t p = 0; p < 0x10000; p += 0x0421) {
        // A step of 0x0421 adds 1 to blue and 33 to green, with carries into red. Blue thus runs
        // through its 32 values while the other channels keep changing.
        Put16(&file, file.size() - 4, p);
        ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &image, &error));
        EXPECT_EQ(RgbToPixel(image.pixels[0], false), p);
    }
}

// The flag picks 5-5-5 when true and 5-6-5 when false. Channels are cut, not rounded: in 0x070307
// red 7 >> 3, green 3 >> 2 and blue 7 >> 3 are all 0.
TEST(Bmp, ConvertsToTheDisplayFormatByTheTopBits) {
    EXPECT_EQ(RgbToPixel(0xFFFFFF, false), 0xFFFF);
    EXPECT_EQ(RgbToPixel(0xFFFFFF, true), 0x7FFF);
    EXPECT_EQ(RgbToPixel(0xFF0000, false), 0xF800);
    EXPECT_EQ(RgbToPixel(0xFF0000, true), 0x7C00);
    EXPECT_EQ(RgbToPixel(0x00FC00, false), 0x07E0);
    EXPECT_EQ(RgbToPixel(0x00F800, true), 0x03E0);
    EXPECT_EQ(RgbToPixel(0x070307, false), 0x0000);  // below the kept bits
}

TEST(Bmp, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
    Format f{24, false, {}};
    std::vector<uint8_t> file = MakeBmp(f, false, 3, 2, kPicture);
    // The last row may lack its one byte of padding: 14 + 40 + 12 + 9.
    const size_t needed = file.size() - 3;
    // A row is 9 bytes of pixels in a 12-byte stride, so the file has 78 bytes and decodes from 75
    // on; lengths 0 to 74 must fail.
    for (size_t n = 0; n < file.size(); ++n) {
        // Each prefix gets a vector of its own size, so a read past the end leaves the allocation,
        // where a memory checker can notice it, instead of finding the rest of the good file.
        std::vector<uint8_t> prefix(file.begin(), file.begin() + long(n));
        DecodedImage image;
        std::string error;
        bool ok = DecodeBmp(prefix.data(), prefix.size(), &image, &error);
        EXPECT_EQ(ok, n >= needed) << "length " << n;
        if (!ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(Bmp, RefusesMalformedHeaders) {
    Format f8{8, false, {}};
    const std::vector<uint8_t> good = MakeBmp(f8, false, 3, 2, kPalettePicture);
    // One header field to overwrite in a good file, so the refusal can be put down to that field.
    struct Bad {
        const char* what;
        size_t at;
        int width;  // 2 or 4 bytes
        uint32_t value;
    };
    // The good file is 8-bit and 3 x 2: pixels start at 14 + 40 + 1,024 = 1,078 and the file ends
    // at 1,086. An offset of 20 thus lies inside the header and 0x7FFFFFFF far past the end, while
    // 300 colours exceed the 256 an 8-bit index can reach.
    const Bad bads[] = {
        {"magic", 0, 2, 0x4142},
        {"header size", 14, 4, 20},
        {"zero width", 18, 4, 0},
        {"negative width", 18, 4, uint32_t(-3)},
        {"huge width", 18, 4, 100000},
        {"zero height", 22, 4, 0},
        {"height INT_MIN", 22, 4, uint32_t(INT32_MIN)},
        {"planes", 26, 2, 2},
        {"bit depth", 28, 2, 7},
        {"run-length compression", 30, 4, 1},
        {"colour table larger than the depth", 46, 4, 300},
        {"pixels inside the header", 10, 4, 20},
        {"pixels past the end", 10, 4, 0x7FFFFFFF},
    };
    for (const Bad& b : bads) {
        // Damage must not add up, so each row starts again from the good file.
        std::vector<uint8_t> file = good;
        if (b.width == 2)
            Put16(&file, b.at, b.value);
        else
            Put32(&file, b.at, b.value);
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(DecodeBmp(file.data(), file.size(), &image, &error)) << b.what;
        EXPECT_FALSE(error.empty()) << b.what;
    }
    // Red mask 0xF00F has two separate runs of bits, so no single shift and width can describe the
    // channel.
    Format gaps{16, true, {0xF00F, 0x07E0, 0x001F}};
    std::vector<uint8_t> file = MakeBmp(gaps, false, 3, 2, kPicture);
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), &image, &error)) << "split mask";
    // Whole, separate masks this time: what has to be refused is compression 3 at a depth of 24
    // bits.
    Format fields24{24, true, {0xFF0000, 0xFF00, 0xFF}};
    file = MakeBmp(fields24, false, 3, 2, kPicture);
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), &image, &error)) << "24-bit bit fields";
}

// A header a little longer than 40 bytes holds only part of the colour
// masks read from inside it: a file that ends there is refused, not read
// past its end (found by fuzzing).
TEST(Bmp, ColourMasksPastTheEndOfAShortHeaderAreRefused) {
    Format fields{16, true, {0xF800, 0x07E0, 0x001F}};
    std::vector<uint8_t> file = MakeBmp(fields, false, 3, 2, kPicture);
    // With a header size of 41 the file ends at byte 55, but the masks take bytes 54 to 65, so a
    // single mask byte is present.
    Put32(&file, 14, 41);
    file.resize(14 + 41);
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), &image, &error));
    // The exact text is checked because the cut file also has no pixels, and a refusal for that
    // reason would not show that the masks were checked.
    EXPECT_EQ(error, "truncated colour masks");
}

TEST(Bmp, IndexPastAShortColourTableReadsBlack) {
    Format f{8, false, {}};
    // Stored top-down, so the first pixels in the file are also the first of the picture: red,
    // then green.
    std::vector<uint8_t> file = MakeBmp(f, true, 3, 2, kPalettePicture);
    Put32(&file, 46, 2);  // only two colours are said to be used
    // The table entries beyond it stay in the file as padding before the
    // pixels, which still start at the stored offset.
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &image, &error)) << error;
    EXPECT_EQ(image.pixels[0], 0xFF0000u);  // index 1
    // Green's entry is still in the file at index 2. A decoder that trusted the bytes rather than
    // the colour count would return 0x00FF00 here.
    EXPECT_EQ(image.pixels[1], 0u);         // index 2: not in the table
}

// Files of every layout the decoder takes, filled with arbitrary bytes
// (a fixed sequence): its pixels must be the reference decoder's, and so
// must its answer and its reason for every cut and every damaged header.
struct Layout {
    int header;         // 12 (OS/2), 40, 56, 108 or 124 bytes
    int bits;
    uint32_t compression;
    uint32_t masks[3];  // with compression 3
    // 0 stands for a full table, two to the power of `bits` entries.
    uint32_t coloursUsed;
    int width, height;  // height below 0: stored top-down
};

// A fixed sequence of bytes (a linear congruential generator).
struct Bytes {
    // The seed fixes the whole sequence, so a failing file can be built again from its seed.
    uint32_t state;
    uint8_t Next() {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after very short
        // periods.
        return uint8_t(state >> 24);
    }
};

// Builds a header that fits the layout around random colour table and pixel bytes. The random
// bytes go in first and start after the header and masks, so header fields that aren't set below
// stay zero.
std::vector<uint8_t> LayoutBmp(const Layout& l, uint32_t seed) {
    Bytes bytes{seed};
    const bool os2 = l.header == 12;
    const size_t entry = os2 ? 3 : 4;
    // A short table, such as 5 colours at 4 bits, leaves the random pixels free to hold indexes
    // beyond it, which both decoders must then treat alike.
    const size_t colours = l.bits > 8 ? 0 : l.coloursUsed ? l.coloursUsed : size_t(1) << l.bits;
    // Only a 40-byte header is followed by separate masks. Longer ones hold them inside, yet at
    // the same byte 54, so one loop below writes both kinds.
    const size_t masks = l.compression == 3 && l.header == 40 ? 12 : 0;
    const size_t offset = 14 + size_t(l.header) + masks + colours * entry;
    const int height = l.height < 0 ? -l.height : l.height;
    const size_t stride = (size_t(l.width) * size_t(l.bits) + 31) / 32 * 4;
    std::vector<uint8_t> v(offset + stride * size_t(height));
    for (size_t i = 14 + size_t(l.header) + masks; i < v.size(); ++i) v[i] = bytes.Next();
    v[0] = 'B';
    v[1] = 'M';
    Put32(&v, 2, uint32_t(v.size()));
    Put32(&v, 10, uint32_t(offset));
    Put32(&v, 14, uint32_t(l.header));
    // The 12-byte header has 16-bit sizes and no compression or colour count. It also gets the
    // height without its sign, so its layouts must be bottom-up.
    if (os2) {
        Put16(&v, 18, uint32_t(l.width));
        Put16(&v, 20, uint32_t(height));
        Put16(&v, 22, 1);
        Put16(&v, 24, uint32_t(l.bits));
        return v;
    }
    Put32(&v, 18, uint32_t(l.width));
    Put32(&v, 22, uint32_t(l.height));
    Put16(&v, 26, 1);
    Put16(&v, 28, uint32_t(l.bits));
    Put32(&v, 30, l.compression);
    Put32(&v, 46, l.coloursUsed);
    if (l.compression == 3)
        for (int i = 0; i < 3; ++i) Put32(&v, 54 + size_t(i) * 4, l.masks[i]);
    return v;
}

// Among these are rows that end inside a byte (9 pixels of 1 bit), rows without padding (4 pixels
// of 24 bits), tables shorter than the depth allows, and masks that are empty, narrower than 8
// bits or wider. LayoutBmp trusts the values, so a new entry needs a nonzero width and height.
const Layout kLayouts[] = {
    {40, 1, 0, {}, 0, 1, 1},       {40, 1, 0, {}, 0, 9, -3},      {40, 1, 0, {}, 1, 33, 5},
    {40, 4, 0, {}, 0, 3, 2},       {40, 4, 0, {}, 5, 8, -4},      {40, 4, 0, {}, 0, 17, 3},
    {40, 8, 0, {}, 0, 1, 7},       {40, 8, 0, {}, 100, 13, -5},   {40, 8, 0, {}, 0, 64, 3},
    {12, 1, 0, {}, 0, 15, 2},      {12, 4, 0, {}, 0, 7, 3},       {12, 8, 0, {}, 0, 5, 4},
    {12, 24, 0, {}, 0, 6, 3},      {40, 24, 0, {}, 0, 1, 1},      {40, 24, 0, {}, 0, 3, -2},
    {40, 24, 0, {}, 0, 4, 3},      {40, 24, 0, {}, 0, 5, 2},      {40, 24, 0, {}, 0, 37, -6},
    {40, 24, 0, {}, 0, 6, 2},      {40, 24, 0, {}, 0, 8, 3},      {40, 24, 0, {}, 0, 11, -2},
    {40, 24, 0, {}, 0, 16, 2},     {40, 24, 0, {}, 0, 21, 3},     {40, 24, 0, {}, 0, 67, -2},
    {40, 16, 0, {}, 0, 3, 2},      {40, 16, 0, {}, 0, 8, -3},
    {40, 16, 3, {0xF800, 0x07E0, 0x001F}, 0, 5, 3},
    {40, 16, 3, {0xF000, 0x0F00, 0x00FF}, 0, 7, -2},
    {40, 16, 3, {0x0007, 0x0038, 0}, 0, 4, 2},
    {40, 32, 0, {}, 0, 3, 2},      {40, 32, 0, {}, 0, 6, -3},
    {40, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00}, 0, 5, 3},
    {40, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0, 4, -2},
    {40, 32, 3, {0xFFFF0000, 0x0000FFFF, 0}, 0, 3, 3},
    {40, 32, 3, {0xFFFFFFFF, 0, 0}, 0, 2, 2},
    {56, 16, 3, {0x7C00, 0x03E0, 0x001F}, 0, 9, 2},
    {108, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}, 0, 7, -3},
    {124, 8, 0, {}, 0, 11, 3},
};

// Both decoders must agree on success first; pixels are compared only when both accept, error
// texts only when both refuse. A failed assertion leaves just this helper, so the caller goes on
// to its next file.
void ExpectAsTheReference(const std::vector<uint8_t>& file, const std::string& what) {
    DecodedImage image, reference;
    std::string error, referenceError;
    const bool ok = DecodeBmp(file.data(), file.size(), &image, &error);
    ASSERT_EQ(ok, test::ReferenceDecodeBmp(file.data(), file.size(), &reference, &referenceError)) << what;
    if (!ok) {
        EXPECT_EQ(error, referenceError) << what;
        return;
    }
    EXPECT_EQ(image.width, reference.width) << what;
    EXPECT_EQ(image.height, reference.height) << what;
    EXPECT_EQ(image.pixels, reference.pixels) << what;
}

TEST(Bmp, DecodesEveryLayoutAsTheReference) {
    uint32_t seed = 1;
    for (const Layout& l : kLayouts) {
        const std::string what = std::to_string(l.header) + "-byte header, " + std::to_string(l.bits) +
                                 " bits, " + std::to_string(l.width) + " x " + std::to_string(l.height);
        const std::vector<uint8_t> file = LayoutBmp(l, seed++);
        DecodedImage image;
        std::string error;
        // Success is asserted separately because the comparison alone would also pass if both
        // decoders refused the file.
        ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &image, &error)) << what << ": " << error;
        ExpectAsTheReference(file, what);
        // The last row without its padding, the file ending on its last pixel.
        const size_t rowBytes = (size_t(l.width) * size_t(l.bits) + 7) / 8;
        // 9 pixels of 1 bit fill 2 bytes of a 4-byte row, so 2 come off the end. Where a row has
        // no padding, this checks the whole file a second time.
        const size_t padding = (size_t(l.width) * size_t(l.bits) + 31) / 32 * 4 - rowBytes;
        ExpectAsTheReference(std::vector<uint8_t>(file.begin(), file.end() - long(padding)), what + ", unpadded");
    }
}

TEST(Bmp, RefusesCutAndDamagedFilesAsTheReference) {
    uint32_t seed = 100;
    for (const Layout& l : kLayouts) {
        const std::vector<uint8_t> file = LayoutBmp(l, seed++);
        // The step grows with the length: every cut up to 8 bytes, then every second one up to 16,
        // and so on. Cuts stay dense in the headers without trying every length of the larger
        // files.
        for (size_t n = 0; n < file.size(); n += 1 + n / 8)
            ExpectAsTheReference(std::vector<uint8_t>(file.begin(), file.begin() + long(n)),
                                 "cut to " + std::to_string(n));
        Bytes damage{seed};
        for (int i = 0; i < 64; ++i) {
            std::vector<uint8_t> bad = file;
            // The range of 74 bytes keeps most of the damage in the headers, masks and first table
            // entries. The minimum matters for small files: the 12-byte header with 15 x 2 pixels
            // of 1 bit makes only 40 bytes.
            const size_t at = damage.Next() % std::min<size_t>(bad.size(), 74);
            bad[at] = damage.Next();
            ExpectAsTheReference(bad, "byte " + std::to_string(at) + " changed");
        }
    }
}

}  // namespace
}  // namespace qvr
