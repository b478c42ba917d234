/*
 * Exercises the software DirectDraw layer twice over: pixel copies between small surfaces, then
 * the life of the DirectDraw object itself. The pixel tests number the pixels of two surfaces so
 * that each value tells its row and column, blit between them, and read single pixels or whole
 * snapshots back. They run once per pixel format, chosen through the global settings before the
 * surfaces are created. The display tests need a headless window for the cooperative level, and
 * release what they create because only one DirectDraw object and one primary surface may exist at
 * a time.
 */
#include "platform/display.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/settings.h"
#include "platform/window.h"
#include "support/window.h"

namespace qvr {
namespace {

// Every pixel test runs in both formats.
class Blit : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The settings are global, so they start from the defaults here and go back to them in
        // TearDown; otherwise one test's format would leak into the next.
        g_settings = Settings();
        g_settings.rgb555 = GetParam();
        a_ = Surface::Create(8, 6, 0);
        b_ = Surface::Create(5, 5, 0);
        Number(a_);
        Number(b_);
    }
    void TearDown() override {
        a_->Release();
        b_->Release();
        g_settings = Settings();
    }
    // Each pixel gets its own value: 100 * (y + 1) + x.
    static void Number(Surface* s) {
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x) At(s, x, y) = uint16_t(100 * (y + 1) + x);
    }
    // Rows are stepped by the pitch, not the width: in the 5-pixel-wide b_ a row takes 8 pixels,
    // so (0, 1) is at index 8.
    static uint16_t& At(Surface* s, int x, int y) {
        return s->Pixels()[y * s->PitchPixels() + x];
    }
    // Copies whole rows including the padding past the width, so a stray write there shows up in a
    // comparison too.
    static std::vector<uint16_t> Snapshot(Surface* s) {
        return std::vector<uint16_t>(s->Pixels(), s->Pixels() + s->PitchPixels() * s->Height());
    }
    Surface* a_ = nullptr;
    Surface* b_ = nullptr;
};

TEST_P(Blit, LockGivesTheMemoryWithItsPitchAndFormat) {
    DDSurfaceDesc desc;
    ASSERT_EQ(a_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.surface, a_->Pixels());
    EXPECT_EQ(desc.width, 8u);
    // The pitch counts bytes: 8 pixels of 2 bytes need at least 16.
    EXPECT_EQ(desc.pitch % 8, 0);
    EXPECT_GE(desc.pitch, 16);
    EXPECT_EQ(desc.pixelFormat.greenMask, GetParam() ? 0x3E0u : 0x7E0u);
    EXPECT_EQ(a_->Unlock(nullptr), DD_OK);
    EXPECT_EQ(a_->Unlock(nullptr), DDERR_NOTLOCKED);
    // The address stays the same across a restore.
    EXPECT_EQ(a_->Restore(), DD_OK);
    ASSERT_EQ(a_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.surface, a_->Pixels());
    a_->Unlock(nullptr);
    // A 5-pixel row still starts rows on 8-byte borders.
    EXPECT_EQ(b_->PitchPixels(), 8);
}

TEST_P(Blit, CopiesRectangleToRectangle) {
    // Right and bottom are exclusive, so the source is the four pixels 201, 202, 301 and 302.
    RECT src{1, 1, 3, 3}, dst{4, 2, 6, 4};
    ASSERT_EQ(a_->Blt(&dst, b_, &src, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(At(a_, 4, 2), 201);
    EXPECT_EQ(At(a_, 5, 3), 302);
    EXPECT_EQ(At(a_, 3, 2), 303);  // untouched
    EXPECT_EQ(At(a_, 6, 2), 306);
    // BltFast takes only the destination corner; the size comes from the source rectangle.
    ASSERT_EQ(a_->BltFast(0, 0, b_, &src, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(At(a_, 0, 0), 201);
    EXPECT_EQ(At(a_, 1, 1), 302);
}

TEST_P(Blit, RefusesRectanglesNotWhollyInsideWithoutEffect) {
    const std::vector<uint16_t> before = Snapshot(a_);
    // The first four cross the left, top, right and bottom edge of both surfaces; the last two
    // have their sides reversed. Each is tried as destination, as source and as a fill.
    const RECT outside[] = {
        {-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 9, 2}, {0, 5, 2, 7}, {3, 0, 2, 2}, {0, 3, 2, 2},
    };
    RECT fine{0, 0, 2, 2};
    for (const RECT& r : outside) {
        EXPECT_EQ(a_->Blt(&r, b_, &fine, 0, nullptr), DDERR_INVALIDRECT);
        EXPECT_EQ(a_->Blt(&fine, b_, &r, 0, nullptr), DDERR_INVALIDRECT);
        DDBltFx fx{7};
        EXPECT_EQ(a_->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
    }
    // A glyph cell reaching past the right or bottom edge is not drawn.
    RECT cell{0, 0, 3, 3};
    // 6 + 3 passes the width of 8. b_ has no colour key here, so the rectangle must be judged
    // before the missing key is reported.
    EXPECT_EQ(a_->BltFast(6, 0, b_, &cell, DDBLTFAST_SRCCOLORKEY), DDERR_INVALIDRECT);
    EXPECT_EQ(a_->BltFast(0, 4, b_, &cell, 0), DDERR_INVALIDRECT);
    // The position is unsigned: added in 32 bits, 0xFFFFFFFF + 3 wraps to 2 and would seem to be
    // inside.
    EXPECT_EQ(a_->BltFast(0xFFFFFFFFu, 0, b_, &cell, 0), DDERR_INVALIDRECT);
    EXPECT_EQ(Snapshot(a_), before);
    // Exactly at the edge is inside.
    EXPECT_EQ(a_->BltFast(5, 3, b_, &cell, 0), DD_OK);
    EXPECT_EQ(At(a_, 7, 5), 302);
}

TEST_P(Blit, OverlappingCopiesWithinOneSurfaceActLikeMemmove) {
    Surface* original = Surface::Create(8, 6, 0);
    Number(original);
    struct Move {
        RECT src;
        int dx, dy;
    };
    // The directions need different copy orders. Moving right by one, a plain left-to-right copy
    // would smear the first pixel along the row; moving down, a top-to-bottom copy would repeat
    // the first row.
    const Move moves[] = {{{0, 0, 6, 4}, 1, 0}, {{1, 0, 7, 4}, -1, 0}, {{0, 0, 6, 4}, 1, 2},
                          {{1, 2, 7, 6}, -1, -2}, {{0, 0, 8, 5}, 0, 1}};
    for (const Move& m : moves) {
        // The previous move changed a_, so it is numbered afresh to match the original again.
        Number(a_);
        RECT dst{m.src.left + m.dx, m.src.top + m.dy, m.src.right + m.dx, m.src.bottom + m.dy};
        ASSERT_EQ(a_->Blt(&dst, a_, &m.src, DDBLT_WAIT, nullptr), DD_OK);
        for (int y = m.src.top; y < m.src.bottom; ++y)
            for (int x = m.src.left; x < m.src.right; ++x)
                ASSERT_EQ(At(a_, x + m.dx, y + m.dy), At(original, x, y));
    }
    original->Release();
}

TEST_P(Blit, StretchesNearestNeighbour) {
    RECT src{0, 0, 2, 2}, big{0, 0, 4, 4};
    // Destination x takes source x * 2 / 4, so 0 to 3 read 0, 0, 1, 1; rows go the same way.
    ASSERT_EQ(a_->Blt(&big, b_, &src, DDBLT_WAIT, nullptr), DD_OK);
    const uint16_t expect[4][4] = {
        {100, 100, 101, 101}, {100, 100, 101, 101}, {200, 200, 201, 201}, {200, 200, 201, 201}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(a_, x, y), expect[y][x]);
    // Shrinking takes every other pixel.
    RECT wide{0, 0, 4, 2}, small{0, 0, 2, 1};
    // a_ now begins 100, 100, 101, 101 from the enlargement, and columns 0 and 2 are taken.
    ASSERT_EQ(b_->Blt(&small, a_, &wide, 0, nullptr), DD_OK);
    EXPECT_EQ(At(b_, 0, 0), 100);
    EXPECT_EQ(At(b_, 1, 0), 101);
}

TEST_P(Blit, SourceColourKeySkipsKeyPixels) {
    At(b_, 1, 0) = 0;
    DDColorKey key{0, 0};
    ASSERT_EQ(b_->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    RECT src{0, 0, 3, 1};
    ASSERT_EQ(a_->BltFast(0, 0, b_, &src, DDBLTFAST_SRCCOLORKEY), DD_OK);
    EXPECT_EQ(At(a_, 0, 0), 100);
    EXPECT_EQ(At(a_, 1, 0), 101);  // kept: the source pixel is the key
    EXPECT_EQ(At(a_, 2, 0), 102);
    RECT dst{0, 1, 3, 2};
    // Goes to row 1, where a_ still has its own numbers, so the skipped pixel shows as 201.
    ASSERT_EQ(a_->Blt(&dst, b_, &src, DDBLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(At(a_, 1, 1), 201);
    // Without the key flag the key pixel is copied.
    ASSERT_EQ(a_->Blt(&dst, b_, &src, 0, nullptr), DD_OK);
    EXPECT_EQ(At(a_, 1, 1), 0);
    // A keyed blit from a surface without a key is refused.
    EXPECT_EQ(a_->BltFast(0, 0, a_, &src, DDBLTFAST_SRCCOLORKEY), DDERR_NOCOLORKEY);
}

TEST_P(Blit, FillsAColourAndEmptyDestinationsDrawNothing) {
    // The fill value is stored as it is in both formats, not converted.
    DDBltFx fx{0xF81F};
    RECT r{2, 1, 4, 3};
    ASSERT_EQ(a_->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(At(a_, 2, 1), 0xF81F);
    EXPECT_EQ(At(a_, 3, 2), 0xF81F);
    EXPECT_EQ(At(a_, 4, 2), 304);
    EXPECT_EQ(At(a_, 2, 3), 402);
    // A null destination means the whole surface.
    ASSERT_EQ(a_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    EXPECT_EQ(At(a_, 7, 5), 0xF81F);
    const std::vector<uint16_t> before = Snapshot(a_);
    RECT empty{3, 3, 3, 5}, src{0, 0, 2, 2};
    // A destination of no width succeeds and draws nothing, unlike one with reversed sides; an
    // empty source, below, is refused.
    EXPECT_EQ(a_->Blt(&empty, b_, &src, 0, nullptr), DD_OK);
    EXPECT_EQ(Snapshot(a_), before);
    RECT none{0, 0, 0, 2}, dst{0, 0, 2, 2};
    EXPECT_EQ(a_->Blt(&dst, b_, &none, 0, nullptr), DDERR_INVALIDRECT);
}

INSTANTIATE_TEST_SUITE_P(Formats, Blit, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? "RGB555" : "RGB565";
                         });

LRESULT IgnoreMessages(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
    return DefWindowProc(w, m, wp, lp);
}

// Returning DDENUMRET_OK keeps the enumeration going, so a mode listed twice would be counted
// twice.
HRESULT CountModes(DDSurfaceDesc* mode, void* context) {
    auto* found = static_cast<int*>(context);
    if (mode->width == 800 && mode->height == 600 && mode->pixelFormat.rgbBitCount == 16) ++*found;
    return DDENUMRET_OK;
}

class Display : public testing::Test {
protected:
    void SetUp() override {
        window_ = OpenHeadlessWindow(IgnoreMessages);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        ResetWindowsForTest();
        g_settings = Settings();
    }
    HWND window_ = nullptr;
};

TEST_F(Display, ListsTheModeUnlessTheTestSettingRemovesIt) {
    for (bool removed : {false, true}) {
        g_settings.noDisplayMode = removed;
        DirectDraw* dd = nullptr;
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        int found = 0;
        ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &found, CountModes), DD_OK);
        EXPECT_EQ(found, removed ? 0 : 1);
        ASSERT_EQ(dd->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        EXPECT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), removed ? DDERR_INVALIDMODE : DD_OK);
        // Must go before the next round, since a second object is refused while this one lives.
        dd->Release();
    }
}

TEST_F(Display, MakesOnePrimaryAfterTheCooperativeLevel) {
    DirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    DirectDraw* second = nullptr;
    EXPECT_EQ(DirectDrawCreate(nullptr, &second, nullptr), DDERR_DIRECTDRAWALREADYCREATED);
    DDSurfaceDesc desc{};
    // Only the caps are given: the primary takes its 800 x 600 from the display, even with no
    // SetDisplayMode call.
    desc.flags = DDSD_CAPS;
    desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
    Surface* primary = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DDERR_NOCOOPERATIVELEVELSET);
    ASSERT_EQ(dd->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    EXPECT_EQ(PrimarySurface(), primary);
    EXPECT_EQ(primary->Width(), 800);
    EXPECT_EQ(primary->Height(), 600);
    Surface* again = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &again, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
    DDSurfaceDesc off{};
    // An off-screen surface has to state its size, and the flags say which fields are filled in.
    // It can exist beside the primary.
    off.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    off.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    off.width = 800;
    off.height = 600;
    Surface* back = nullptr;
    ASSERT_EQ(dd->CreateSurface(&off, &back, nullptr), DD_OK);
    DDPixelFormat pf;
    ASSERT_EQ(primary->GetPixelFormat(&pf), DD_OK);
    // The fixture leaves the format at its default, RGB565, with six green bits.
    EXPECT_EQ(pf.greenMask, 0x7E0u);
    back->Release();
    primary->Release();
    EXPECT_EQ(PrimarySurface(), nullptr);
    dd->Release();
}

}  // namespace
}  // namespace qvr
