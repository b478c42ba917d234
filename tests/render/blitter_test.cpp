#include "render/blitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/frame_spans.h"
#include "render/pixel.h"
#include "shell/sprite_writer.h"
#include "shell/random.h"

namespace qvr {
namespace {

constexpr uint16_t kBackground = 0xFFFF;

// A view-sized target with a few guard rows below it.
struct Canvas {
    static constexpr int kRows = kViewHeight + 4;
    std::vector<uint16_t> px = std::vector<uint16_t>(kViewWidth * kRows, kBackground);
    uint16_t& at(int x, int y) { return px[y * kViewWidth + x]; }
    SpriteTarget Target(bool is555, int viewX = 0, int viewY = 0) {
        return {px.data(), kViewWidth, viewX, viewY, is555};
    }
};

struct Colours {
    uint16_t palette[256];
    uint16_t player[8];
    Colours() {
        for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>(0x1000 + i * 3);
        for (int i = 0; i < 8; ++i) player[i] = static_cast<uint16_t>(0x0100 + i);
    }
    SpriteColours Get(uint16_t mask = 0) const { return {palette, player, mask}; }
};

const Grp* AsGrp(const std::vector<uint8_t>& bytes) { return reinterpret_cast<const Grp*>(bytes.data()); }

// Places and draws; returns the placement (rowCount 0 when nothing drawn).
SpritePlacement Blit(SpriteKind kind, const Grp* grp, int frame, int x, int y, bool mirrored,
                     const SpriteTarget& target, const SpriteColours& colours) {
    SpritePlacement pl{};
    if (PlaceSpriteFrame(grp, frame, x, y, target.viewX, target.viewY, mirrored, &pl))
        BlitPlacedFrame(kind, pl, target, colours);
    else
        pl.rowCount = 0;
    return pl;
}

// The 28-byte sprite: one frame of one row, a skip pixel, two palette
// pixels, two shadow pixels, two player-colour pixels.
const std::vector<uint8_t> kSixPixels = {
    1, 0, 8, 0, 1, 0, 0, 0,                // 1 frame, box 8 x 1, hot spot (0, 0)
    0, 0, 7, 0, 16, 0, 0, 0,               // frame 0: width 7, data at 16
    4, 0, 12, 0,                           // one row, bytes 4..11
    0x01, 0x42, 5, 6, 0x82, 0xC2, 1, 2,    // skip 1, palette 2, shadow 2, player 2
};

TEST(Blitter, SixPixelSpriteWritesExactlyItsPixels) {
    ASSERT_EQ(kSixPixels.size(), 28u);
    Colours colours;
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        Canvas canvas;
        SpritePlacement pl =
            Blit(SpriteKind::kNormal, AsGrp(kSixPixels), 0, 10, 20, mirrored, canvas.Target(false), colours.Get());
        // Unmirrored, frame column c lands on x = 10 + c; mirrored on 10 - c.
        auto x = [&](int c) { return mirrored ? 10 - c : 10 + c; };
        std::vector<uint16_t> expected(canvas.px.size(), kBackground);
        expected[20 * kViewWidth + x(1)] = colours.palette[5];
        expected[20 * kViewWidth + x(2)] = colours.palette[6];
        expected[20 * kViewWidth + x(3)] = 0x7BEF;
        expected[20 * kViewWidth + x(4)] = 0x7BEF;
        expected[20 * kViewWidth + x(5)] = colours.player[1];
        expected[20 * kViewWidth + x(6)] = colours.player[2];
        EXPECT_EQ(canvas.px, expected);
        EXPECT_EQ(pl.dirtyX, mirrored ? 4 : 10);
        EXPECT_EQ(pl.dirtyY, 20);
        EXPECT_EQ(pl.dirtyW, 7);
        EXPECT_EQ(pl.dirtyH, 1);
    }
}

// The rule of each kind for one pixel of the picture, as a reference.
uint16_t ReferencePixel(SpriteKind kind, bool is555, uint16_t code, uint16_t d, const Colours& c, uint16_t mask,
                        int sx, int sy) {
    int op = code >> 8;
    uint8_t v = static_cast<uint8_t>(code);
    auto half = [&](uint16_t p) { return is555 ? HalfPixel<Rgb555>(p) : HalfPixel<Rgb565>(p); };
    if (op == kRunSkip) return d;
    switch (kind) {
    case SpriteKind::kNormal: return op == kRunShadow ? half(d) : op == kRunPalette ? c.palette[v] : c.player[v];
    case SpriteKind::kShadow: return half(d);
    case SpriteKind::kTinted:
        return op == kRunShadow ? d : BlendPixel(op == kRunPalette ? c.palette[v] : c.player[v], d, mask);
    case SpriteKind::kDithered:
        if (op == kRunShadow || (sx + sy) % 2 != 0) return d;
        return op == kRunPalette ? c.palette[v] : c.player[v];
    case SpriteKind::kLight:
        if (op != kRunPalette) return d;
        return is555 ? LightenPixel<Rgb555>(d, c.palette[v]) : LightenPixel<Rgb565>(d, c.palette[v]);
    case SpriteKind::kPlain: return op == kRunShadow ? half(d) : op == kRunPalette ? c.palette[v] : d;
    }
    return d;
}

// A frame whose op changes at every pixel: short runs of every kind.
SpriteFrameImage RandomFrame(uint32_t& seed, int width, int height) {
    SpriteFrameImage img;
    img.xOffset = static_cast<uint8_t>(NextRandom(seed) % 8);
    img.yOffset = static_cast<uint8_t>(NextRandom(seed) % 8);
    img.width = width;
    img.height = height;
    for (int i = 0; i < width * height; ++i) {
        int op = NextRandom(seed) % 4;
        int v = op == kRunPlayer ? NextRandom(seed) % 8 : NextRandom(seed) % 256;
        img.pixels.push_back(SpritePixel(static_cast<uint8_t>(op), op == kRunShadow ? 0 : static_cast<uint8_t>(v)));
    }
    return img;
}

// A frame of long runs: each op held for 1 to 80 pixels, so runs of every
// length up to 63 (and longer ones split) meet the edges of the view.
SpriteFrameImage BandedFrame(uint32_t& seed, int width, int height) {
    SpriteFrameImage img = RandomFrame(seed, width, height);
    int op = 0, left = 0;
    for (uint16_t& p : img.pixels) {
        if (left-- == 0) {
            op = NextRandom(seed) % 4;
            left = NextRandom(seed) % 80;
        }
        int v = op == kRunPlayer ? NextRandom(seed) % 8 : NextRandom(seed) % 256;
        p = SpritePixel(static_cast<uint8_t>(op), op == kRunShadow ? 0 : static_cast<uint8_t>(v));
    }
    return img;
}

// A frame whose row r holds a palette, a shadow and a player-colour run of
// r + 1 pixels each, then as many clear: every span length from 1 to 40.
SpriteFrameImage LadderFrame(uint32_t& seed) {
    SpriteFrameImage img = RandomFrame(seed, 160, 40);
    for (int r = 0; r < img.height; ++r) {
        for (int c = 0; c < img.width; ++c) {
            const int ops[] = {kRunPalette, kRunShadow, kRunPlayer, kRunSkip};
            int op = ops[std::min(c / (r + 1), 3)];
            int v = op == kRunPlayer ? c % 8 : op == kRunPalette ? (c * 7 + r) % 256 : 0;
            img.pixels[r * img.width + c] = SpritePixel(static_cast<uint8_t>(op), static_cast<uint8_t>(v));
        }
    }
    return img;
}

// A background that varies, so halving and blending show.
std::vector<uint16_t> VariedBackground() {
    std::vector<uint16_t> background(Canvas{}.px.size());
    for (size_t i = 0; i < background.size(); ++i) background[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    return background;
}

constexpr int kHotX = 40, kHotY = 60;

// What drawing `img` with its hot spot (kHotX, kHotY) at screen (x, y)
// leaves on `picture`, by the per-pixel rules.
std::vector<uint16_t> ReferenceDraw(SpriteKind kind, bool is555, bool mirrored, const SpriteFrameImage& img, int x,
                                    int y, std::vector<uint16_t> picture, const Colours& colours, uint16_t mask) {
    for (int r = 0; r < img.height; ++r) {
        for (int c = 0; c < img.width; ++c) {
            int sx = mirrored ? x + kHotX - img.xOffset - c : x - kHotX + img.xOffset + c;
            int sy = y - kHotY + img.yOffset + r;
            if (sx < 0 || sx >= kViewWidth || sy < 0 || sy >= kViewHeight) continue;
            uint16_t& e = picture[sy * kViewWidth + sx];
            e = ReferencePixel(kind, is555, img.pixels[r * img.width + c], e, colours, mask, sx, sy);
        }
    }
    return picture;
}

std::vector<uint8_t> EncodeOne(const SpriteFrameImage& img) {
    return EncodeGrp(img.width + 10, img.height + 10, kHotX, kHotY, {img});
}

const SpriteKind kKinds[] = {SpriteKind::kNormal, SpriteKind::kShadow, SpriteKind::kTinted,
                             SpriteKind::kDithered, SpriteKind::kLight, SpriteKind::kPlain};

// Every kind, both formats, both directions, at positions that cut the
// frame at each edge of the view (a frame wider than the view at both at
// once) or not at all, against the per-pixel rule.
TEST(Blitter, EveryKindMatchesThePixelRulesEverywhere) {
    uint32_t seed = 7;
    struct Picture {
        SpriteFrameImage img;
        std::vector<int> xs, ys;
    };
    const Picture pictures[] = {
        {RandomFrame(seed, 90, 70), {-120, -30, 400, 760, 930}, {-100, -20, 200, 420, 560}},  // runs over 63
        {RandomFrame(seed, 900, 3), {0, 830}, {200}},
        {BandedFrame(seed, 150, 40), {-100, -45, 3, 400, 797, 860}, {-10, 200, 430}},
        {LadderFrame(seed), {10, 30, 300, 760, 820}, {100}},
    };
    const std::vector<uint16_t> background = VariedBackground();
    Colours colours;
    for (const Picture& pic : pictures) {
        const SpriteFrameImage& img = pic.img;
        std::vector<uint8_t> bytes = EncodeOne(img);
        const Grp* grp = AsGrp(bytes);
        for (SpriteKind kind : kKinds) {
            for (bool is555 : {false, true}) {
                for (bool mirrored : {false, true}) {
                    for (int x : pic.xs) {
                        for (int y : pic.ys) {
                            SCOPED_TRACE(testing::Message() << "width " << img.width << " kind " << int(kind) << " 555 "
                                                            << is555 << " mirrored " << mirrored << " at " << x << ","
                                                            << y);
                            Canvas canvas;
                            canvas.px = background;
                            const uint16_t mask = is555 ? 0x03E0 : 0x07E0;
                            // Viewed from (16, 8): the blitters subtract the view position.
                            Blit(kind, grp, 0, x + 16, y + 8, mirrored, canvas.Target(is555, 16, 8),
                                 colours.Get(mask));
                            ASSERT_EQ(canvas.px,
                                      ReferenceDraw(kind, is555, mirrored, img, x, y, background, colours, mask));
                        }
                    }
                }
            }
        }
    }
}

// A frame whose row r is one span of lengths[r] colours from column r % 8
// (palette colours, every fifth a player colour), clear around it.
SpriteFrameImage SpanFrame(const std::vector<int>& lengths) {
    int width = 0;
    for (size_t r = 0; r < lengths.size(); ++r) width = std::max(width, int(r % 8) + lengths[r]);
    SpriteFrameImage img{0, 0, width, int(lengths.size()), {}};
    img.pixels.assign(size_t(width) * lengths.size(), kClearPixel);
    for (size_t r = 0; r < lengths.size(); ++r) {
        for (int i = 0; i < lengths[r]; ++i) {
            int c = int(r % 8) + i;
            img.pixels[r * width + c] = i % 5 == 4 ? SpritePixel(kRunPlayer, uint8_t(c % 8))
                                                   : SpritePixel(kRunPalette, uint8_t((c * 7 + int(r)) % 256));
        }
    }
    return img;
}

// Spans of colours copied, wholly or on the checkerboard, every length
// from 1 to 136 and longer ones up to the view's width, their first pixel
// on every place in a word of eight, whole or cut at either edge of the
// view, in both directions: exactly the span's pixels change.
TEST(Blitter, EverySpanLengthCopiesExactlyItsPixels) {
    std::vector<int> upTo136(136);
    for (int i = 0; i < 136; ++i) upTo136[i] = i + 1;
    struct Picture {
        SpriteFrameImage img;
        std::vector<int> xs;
    };
    const Picture pictures[] = {
        {SpanFrame(upTo136), {300, 301, 302, 303, 304, 305, 306, 307, -61, 40, 739, 830}},
        {SpanFrame({150, 199, 255, 256, 257, 320, 511, 640, 790}), {40, 41, 43, 47, 50, 749, 750, 753, 759}},
        {SpanFrame({800, 800}), {40, 41, 760}},
    };
    const std::vector<uint16_t> background = VariedBackground();
    Colours colours;
    for (const Picture& pic : pictures) {
        std::vector<uint8_t> bytes = EncodeOne(pic.img);
        for (SpriteKind kind : {SpriteKind::kNormal, SpriteKind::kPlain, SpriteKind::kDithered}) {
            for (bool is555 : {false, true}) {
                for (bool mirrored : {false, true}) {
                    for (int x : pic.xs) {
                        SCOPED_TRACE(testing::Message() << "width " << pic.img.width << " kind " << int(kind)
                                                        << " 555 " << is555 << " mirrored " << mirrored << " at " << x);
                        Canvas canvas;
                        canvas.px = background;
                        Blit(kind, AsGrp(bytes), 0, x, 200, mirrored, canvas.Target(is555), colours.Get());
                        ASSERT_EQ(canvas.px,
                                  ReferenceDraw(kind, is555, mirrored, pic.img, x, 200, background, colours, 0));
                    }
                }
            }
        }
    }
}

// A sprite drawn once, then its palette, its owner's colours or its own
// bytes changed where they lie (as when a sprite or palette is freed and
// another loaded at the same address): the next draw shows the change.
TEST(Blitter, ChangedColoursAndPixelsShowAtTheNextDraw) {
    uint32_t seed = 11;
    const SpriteFrameImage first = BandedFrame(seed, 70, 50), second = RandomFrame(seed, 70, 50);
    struct Case {
        const char* what;
        void (*change)(Colours&, std::vector<uint8_t>& bytes, const SpriteFrameImage& second);
        bool newPicture;
    };
    const Case cases[] = {
        {"palette", [](Colours& c, std::vector<uint8_t>&, const SpriteFrameImage&) {
             for (uint16_t& p : c.palette) p ^= 0x5A5A;
         }, false},
        {"one palette entry", [](Colours& c, std::vector<uint8_t>&, const SpriteFrameImage&) {
             for (int i = 0; i < 256; i += 37) c.palette[i] ^= 0x00FF;
         }, false},
        {"player colours", [](Colours& c, std::vector<uint8_t>&, const SpriteFrameImage&) {
             for (uint16_t& p : c.player) p ^= 0x5A5A;
         }, false},
        {"sprite bytes", [](Colours&, std::vector<uint8_t>& bytes, const SpriteFrameImage& img) {
             std::vector<uint8_t> other = EncodeOne(img);
             ASSERT_LE(other.size(), bytes.capacity());
             bytes.assign(other.begin(), other.end());  // in the same storage
         }, true},
    };
    const std::vector<uint16_t> background = VariedBackground();
    for (const Case& c : cases) {
        for (SpriteKind kind : kKinds) {
            SCOPED_TRACE(testing::Message() << c.what << " kind " << int(kind));
            Colours colours;
            std::vector<uint8_t> bytes = EncodeOne(first);
            bytes.reserve(8 * bytes.size());
            const uint8_t* storage = bytes.data();
            Canvas before;
            Blit(kind, AsGrp(bytes), 0, 300, 200, false, before.Target(false), colours.Get(0x07E0));
            c.change(colours, bytes, second);
            ASSERT_EQ(bytes.data(), storage);
            Canvas after;
            after.px = background;
            Blit(kind, AsGrp(bytes), 0, 300, 200, false, after.Target(false), colours.Get(0x07E0));
            EXPECT_EQ(after.px, ReferenceDraw(kind, false, false, c.newPicture ? second : first, 300, 200, background,
                                              colours, 0x07E0));
        }
    }
}

// More prepared frames than the block or its index holds: the block is
// emptied and filled again, never grows past its size, and every draw,
// the first ones again after the block was emptied, stays right.
TEST(Blitter, FramesBeyondThePreparedBlockStayRight) {
    uint32_t seed = 5;
    struct Case {
        const char* what;
        SpriteFrameImage img;
        int rows;  // distinct colour rows drawn, each a prepared frame
    };
    const Case cases[] = {
        {"the block fills", RandomFrame(seed, 200, 120), 120},
        {"the index fills", RandomFrame(seed, 3, 2), 4000},
    };
    const std::vector<uint16_t> background = VariedBackground();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = EncodeOne(c.img);
        Colours colours;
        auto drawRow = [&](int k) {
            for (int i = 0; i < 8; ++i) colours.player[i] = static_cast<uint16_t>(k * 8 + i);
            Canvas canvas;
            canvas.px = background;
            Blit(SpriteKind::kNormal, AsGrp(bytes), 0, 300, 200, k % 2, canvas.Target(false), colours.Get());
            EXPECT_LE(FrameSpansInUse(), kFrameSpansBytes);
            return canvas.px == ReferenceDraw(SpriteKind::kNormal, false, k % 2, c.img, 300, 200, background, colours, 0);
        };
        for (int k = 0; k < c.rows; ++k) ASSERT_TRUE(drawRow(k)) << k;
        for (int k = 0; k < 4; ++k) ASSERT_TRUE(drawRow(k)) << k;
    }
}

TEST(Blitter, PixelRulesInBothFormats) {
    struct Case {
        const char* what;
        uint16_t got, want;
    };
    const Case cases[] = {
        {"565 shadow over white", HalfPixel<Rgb565>(0xFFFF), 0x7BEF},
        {"555 shadow over white", HalfPixel<Rgb555>(0x7FFF), 0x3DEF},
        {"565 shadow twice", HalfPixel<Rgb565>(HalfPixel<Rgb565>(0xFFFF)), 0x39E7},
        {"555 shadow twice", HalfPixel<Rgb555>(HalfPixel<Rgb555>(0x7FFF)), 0x1CE7},
        {"565 green tint, white over black", BlendPixel(0xFFFF, 0x0000, 0x07E0), 0x03E0},
        {"555 red tint, white over white", BlendPixel(0x7FFF, 0x7FFF, 0x7C00), 0x7C00},
        {"565 light 15 over black", LightenPixel<Rgb565>(0x0000, 0x000F), 0xE71C},
        {"555 light 15 over black", LightenPixel<Rgb555>(0x0000, 0x000F), 0x739C},
        {"565 light 0 keeps the background", LightenPixel<Rgb565>(0xFFFF, 0xFFF0), 0xFFFF},
        {"555 light 0 keeps the background", LightenPixel<Rgb555>(0x1234, 0x0010), 0x1234},
        // 31 * (32 - 30) / 32 + 28 = 29 in every channel; the low green bit drops.
        {"565 light 15 over white", LightenPixel<Rgb565>(0xFFFF, 0x000F), 29 << 11 | 29 << 6 | 29},
        {"555 light 1 over white", LightenPixel<Rgb555>(0x7FFF, 0x0001), 29 << 10 | 29 << 5 | 29},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Blitter, DitheredWritesTheEvenSquares) {
    // One row of four palette pixels, drawn on rows 0 and 1.
    SpriteFrameImage img{0, 0, 4, 2, std::vector<uint16_t>(8, SpritePixel(kRunPalette, 9))};
    std::vector<uint8_t> bytes = EncodeGrp(4, 2, 0, 0, {img});
    Canvas canvas;
    Colours colours;
    Blit(SpriteKind::kDithered, AsGrp(bytes), 0, 0, 0, false, canvas.Target(false), colours.Get());
    uint16_t p = colours.palette[9];
    EXPECT_EQ(canvas.at(0, 0), p);
    EXPECT_EQ(canvas.at(1, 1), p);
    EXPECT_EQ(canvas.at(2, 0), p);
    EXPECT_EQ(canvas.at(1, 0), kBackground);
    EXPECT_EQ(canvas.at(0, 1), kBackground);
}

TEST(Blitter, VerticalEdgesOfTheView) {
    SpriteFrameImage img{0, 0, 1, 3, std::vector<uint16_t>(3, SpritePixel(kRunPalette, 1))};
    std::vector<uint8_t> bytes = EncodeGrp(1, 3, 0, 0, {img});
    const Grp* grp = AsGrp(bytes);
    Colours colours;
    struct Case {
        int y;
        int rows;  // rows drawn, 0 for nothing placed
        int firstScreenRow;
    };
    const Case cases[] = {
        {445, 3, 445},  // last row on screen row 447: whole
        {446, 2, 446},  // one lower loses its last row
        {448, 0, 0},    // below the view
        {-2, 1, 0},     // only the last row
        {-3, 0, 0},     // wholly above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Canvas canvas;
        SpritePlacement pl = Blit(SpriteKind::kNormal, grp, 0, 5, c.y, false, canvas.Target(false), colours.Get());
        EXPECT_EQ(pl.rowCount, c.rows);
        if (c.rows) {
            EXPECT_EQ(pl.dirtyY, c.firstScreenRow);
        }
        for (int y = 0; y < Canvas::kRows; ++y) {
            bool inside = c.rows && y >= c.firstScreenRow && y < c.firstScreenRow + c.rows;
            EXPECT_EQ(canvas.at(5, y), inside ? colours.palette[1] : kBackground) << y;
        }
    }
}

TEST(Blitter, FramesWithNothingToDrawArePlacedNowhere) {
    SpritePlacement pl;
    // No rows at all (row table of one entry).
    const std::vector<uint8_t> noRows = {1, 0, 4, 0, 4, 0, 0, 0, 0, 0, 4, 0, 16, 0, 0, 0, 2, 0};
    EXPECT_FALSE(PlaceSpriteFrame(AsGrp(noRows), 0, 10, 10, 0, 0, false, &pl));
    EXPECT_FALSE(PlaceSpriteFrame(nullptr, 0, 10, 10, 0, 0, false, &pl));
    EXPECT_FALSE(PlaceSpriteFrame(AsGrp(kSixPixels), 1, 10, 10, 0, 0, false, &pl));
    EXPECT_FALSE(PlaceSpriteFrame(AsGrp(kSixPixels), -1, 10, 10, 0, 0, false, &pl));
    // Wholly left, wholly right, in both directions.
    EXPECT_FALSE(PlaceSpriteFrame(AsGrp(kSixPixels), 0, -7, 10, 0, 0, false, &pl));
    EXPECT_FALSE(PlaceSpriteFrame(AsGrp(kSixPixels), 0, 800, 10, 0, 0, false, &pl));
    EXPECT_FALSE(PlaceSpriteFrame(AsGrp(kSixPixels), 0, -1, 10, 0, 0, true, &pl));
    EXPECT_FALSE(PlaceSpriteFrame(AsGrp(kSixPixels), 0, 806, 10, 0, 0, true, &pl));
    EXPECT_TRUE(PlaceSpriteFrame(AsGrp(kSixPixels), 0, 805, 10, 0, 0, true, &pl));
    EXPECT_EQ(pl.colMin, 6);
}

TEST(Blitter, CountZeroRunsChangeNothing) {
    // Zero-length runs of every op, then one palette pixel, cut on the left.
    const std::vector<uint8_t> bytes = {1, 0, 2, 0, 1, 0, 0, 0, 0, 0, 2, 0, 16, 0, 0, 0,
                                        4, 0, 11, 0, 0x00, 0x40, 0x80, 0xC0, 0x01, 0x41, 3};
    ASSERT_EQ(ValidateGrp(bytes.data(), bytes.size()), nullptr);
    Colours colours;
    for (int x : {0, -1}) {
        Canvas canvas;
        Blit(SpriteKind::kNormal, AsGrp(bytes), 0, x, 0, false, canvas.Target(false), colours.Get());
        std::vector<uint16_t> expected(canvas.px.size(), kBackground);
        expected[x + 1] = colours.palette[3];
        EXPECT_EQ(canvas.px, expected) << x;
    }
}

}  // namespace
}  // namespace qvr
