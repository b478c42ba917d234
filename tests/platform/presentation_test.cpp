#include "platform/presentation.h"

#include <gtest/gtest.h>

namespace qvr {
namespace {

TEST(Presentation, TheScreenFillsTheDrawableWithItsShapeKeptAndCentred) {
    const struct {
        int32_t w, h;
        RECT picture;
    } cases[] = {
        {800, 600, {0, 0, 800, 600}},        {1024, 768, {0, 0, 1024, 768}},
        {1600, 1000, {133, 0, 1466, 1000}},  {800, 800, {0, 100, 800, 700}},
        {1920, 1080, {240, 0, 1680, 1080}},  {401, 300, {0, 0, 400, 300}},
        {0, 0, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        RECT r = MakePresentation(c.w, c.h, c.w, c.h).picture;
        EXPECT_EQ(r.left, c.picture.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.picture.top) << c.w << "x" << c.h;
        EXPECT_EQ(r.right, c.picture.right) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom, c.picture.bottom) << c.w << "x" << c.h;
    }
}

// Window points on the screen: scaled, off the bars, a point on a bar or
// outside the window at the nearest edge, and through a drawable of twice
// the window's density.
TEST(Presentation, WindowPointsLandOnTheScreenWithinItsPixels) {
    const struct {
        int32_t windowW, windowH, drawableW, drawableH, x, y;
        POINT screen;
    } cases[] = {
        {800, 600, 800, 600, 0, 0, {0, 0}},
        {800, 600, 800, 600, 799, 599, {799, 599}},
        {800, 600, 800, 600, 800, 600, {799, 599}},
        {800, 600, 800, 600, -40, 900, {0, 599}},
        {1600, 1000, 1600, 1000, 133, 0, {0, 0}},
        {1600, 1000, 1600, 1000, 800, 500, {400, 300}},
        {1600, 1000, 1600, 1000, 60, 500, {0, 300}},
        {1600, 1000, 1600, 1000, 1550, 999, {799, 599}},
        {1024, 768, 1024, 768, 512, 384, {400, 300}},
        {800, 600, 1600, 1200, 400, 300, {400, 300}},
        {800, 500, 1600, 1000, 400, 250, {400, 300}},
    };
    for (const auto& c : cases) {
        Presentation p = MakePresentation(c.windowW, c.windowH, c.drawableW, c.drawableH);
        POINT s = ScreenFromWindow(p, c.x, c.y);
        EXPECT_EQ(s.x, c.screen.x) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
        EXPECT_EQ(s.y, c.screen.y) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
    }
}

// Scripted input puts the pointer on a screen pixel through the window:
// the window point found for it leads back to it, even where the picture
// is smaller than the screen.
TEST(Presentation, TheWindowPointOfAScreenPixelLeadsBackToIt) {
    const struct {
        int32_t windowW, windowH, drawableW, drawableH;
    } sizes[] = {{800, 600, 800, 600}, {1600, 1000, 1600, 1000}, {1024, 768, 1024, 768},
                 {400, 300, 400, 300}, {800, 600, 1600, 1200}, {1366, 768, 1366, 768}};
    const POINT pixels[] = {{0, 0}, {799, 599}, {400, 267}, {1, 598}, {333, 111}};
    for (const auto& s : sizes) {
        Presentation p = MakePresentation(s.windowW, s.windowH, s.drawableW, s.drawableH);
        for (const POINT& at : pixels) {
            POINT w = WindowFromScreen(p, at.x, at.y);
            POINT back = ScreenFromWindow(p, w.x, w.y);
            // A picture smaller than the screen shows some pixels in none
            // of its own: the nearest is as close as it comes.
            int32_t slack = s.windowW < 800 ? 1 : 0;
            EXPECT_NEAR(back.x, at.x, slack) << s.windowW << "x" << s.windowH << " " << at.x;
            EXPECT_NEAR(back.y, at.y, slack) << s.windowW << "x" << s.windowH << " " << at.y;
        }
    }
}

}  // namespace
}  // namespace qvr
