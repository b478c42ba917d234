// A back buffer of the screen's size bound to the drawing globals, and a
// fresh dirty list clipped to the view, for the tests of the drawing calls.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "render/view.h"
#include "shell/dirty.h"
#include "shell/screen.h"

namespace qvr {

class BackBufferTest : public testing::Test {
protected:
    static constexpr uint16_t kBackground = 0x1234;

    void SetUp() override {
        g_backBufferBits = pixels.data();
        g_backBufferPitch = kScreenWidth * 2;
        g_backBufferPitchPixels = kScreenWidth;
        g_drawPixels = pixels.data();
        g_is555 = 0;
        g_viewX = 0;
        g_viewY = 0;
        Rect view = {0, 0, 800, 447};
        dirty.SetClip(&view);
        saved = g_curDirtyList;
        g_curDirtyList = &dirty;
    }
    void TearDown() override {
        g_curDirtyList = saved;
        g_backBufferBits = nullptr;
        g_drawPixels = nullptr;
    }
    uint16_t& at(int x, int y) { return pixels[y * kScreenWidth + x]; }
    // The rectangles recorded, as {left, top, right, bottom}.
    std::vector<std::vector<int>> Recorded() const {
        std::vector<std::vector<int>> out;
        for (int i = 0; i < dirty.count; ++i)
            out.push_back({dirty.rects[i].left, dirty.rects[i].top, dirty.rects[i].right, dirty.rects[i].bottom});
        return out;
    }

    std::vector<uint16_t> pixels = std::vector<uint16_t>(kScreenWidth * kScreenHeight, kBackground);
    DirtyRectList dirty;
    DirtyRectList* saved = nullptr;
};

}  // namespace qvr
