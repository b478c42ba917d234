// The bitmap font strips: 208 cells, one under the other, for the codes
// 32..239 (Latin-1 above 159), rasterised from DejaVu with FreeType. Cells
// are black with the ink left-aligned after one blank column, since the
// game measures each glyph's advance from its rightmost inked column.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

#include "makedata/modules.h"
#include "makedata/text.h"

namespace qvr::makedata {
namespace {

constexpr int kGlyphs = 208;

struct FontSpec {
    const char* file;
    const char* ttf;
    int pixelSize;
    int cellWidth;
    int cellHeight;
    int baseline;  // row of the baseline inside the cell
    Rgb top, bottom;  // the ink's vertical gradient
    bool shadow;      // a dark drop shadow one pixel down and right
};

void DrawGlyph(FT_Face face, unsigned code, const FontSpec& spec, Image& strip, int cellTop) {
    if (code >= 127 && code < 160) return;  // control codes have no glyph
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return;
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int left = 1 + std::max(0, face->glyph->bitmap_left);
    const int top = spec.baseline - face->glyph->bitmap_top;
    auto put = [&](int x, int y, Rgb c) {
        if (x >= 1 && x < spec.cellWidth && y >= 0 && y < spec.cellHeight) strip.At(x, cellTop + y) = c;
    };
    for (int pass = spec.shadow ? 0 : 1; pass < 2; ++pass)
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) {
                int coverage = bm.buffer[r * bm.pitch + c];
                if (coverage < 64) continue;
                int x = left + static_cast<int>(c), y = top + static_cast<int>(r);
                if (pass == 0) {
                    put(x + 1, y + 1, MakeRgb(36, 26, 14));
                    continue;
                }
                Rgb ink = MixRgb(spec.top, spec.bottom, static_cast<float>(y) / spec.cellHeight);
                put(x, y, Opaque(ScaleRgb(ink, 0.45f + 0.55f * coverage / 255.0f)));
            }
}

void WriteFont(Output& out, const FontSpec& spec) {
    FT_Library lib;
    FT_Face face;
    Image strip(spec.cellWidth, spec.cellHeight * kGlyphs);
    if (FT_Init_FreeType(&lib) == 0) {
        if (FT_New_Face(lib, spec.ttf, 0, &face) == 0) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(spec.pixelSize));
            for (int g = 0; g < kGlyphs; ++g) DrawGlyph(face, 32u + g, spec, strip, g * spec.cellHeight);
            FT_Done_Face(face);
        } else {
            std::fprintf(stderr, "makedata: cannot open the font %s\n", spec.ttf);
        }
        FT_Done_FreeType(lib);
    }
    out.WriteBmp(spec.file, strip);
}

// One FreeType face per style, opened on first use and kept for the run.
FT_Face Face(bool bold) {
    static FT_Library lib = nullptr;
    static FT_Face faces[2] = {nullptr, nullptr};
    if (lib == nullptr && FT_Init_FreeType(&lib) != 0) return nullptr;
    FT_Face& face = faces[bold ? 1 : 0];
    if (face == nullptr && FT_New_Face(lib, bold ? QVR_DATA_FONT_BOLD : QVR_DATA_FONT, 0, &face) != 0) face = nullptr;
    return face;
}

}  // namespace

int TextWidth(const std::string& text, const TextStyle& style) {
    FT_Face face = Face(style.bold);
    if (face == nullptr) return 0;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(style.pixelSize));
    int w = 0;
    for (unsigned char ch : text)
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0) w += static_cast<int>(face->glyph->advance.x >> 6);
    return w;
}

void DrawText(Image& image, const std::string& text, int x, int y, const TextStyle& style) {
    FT_Face face = Face(style.bold);
    if (face == nullptr) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(style.pixelSize));
    const int outline = style.outline != 0 ? 1 + style.pixelSize / 24 : 0;
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        int pen = x;
        for (unsigned char ch : text) {
            if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c) {
                    float a = bm.buffer[r * bm.pitch + c] / 255.0f;
                    if (a <= 0) continue;
                    int px = pen + face->glyph->bitmap_left + static_cast<int>(c);
                    int py = y - face->glyph->bitmap_top + static_cast<int>(r);
                    if (pass == 0) {
                        for (int dy = -outline; dy <= outline + 1; ++dy)
                            for (int dx = -outline; dx <= outline + 1; ++dx) image.Blend(px + dx, py + dy, style.outline, a);
                    } else {
                        float t = std::clamp(static_cast<float>(py - (y - style.pixelSize * 3 / 4)) / (style.pixelSize * 0.75f), 0.0f, 1.0f);
                        image.Blend(px, py, MixRgb(style.top, style.bottom, t), a);
                    }
                }
            pen += static_cast<int>(face->glyph->advance.x >> 6);
        }
    }
}

void DrawTextCentred(Image& image, const std::string& text, int cx, int cy, const TextStyle& style) {
    DrawText(image, text, cx - TextWidth(text, style) / 2, cy + style.pixelSize * 3 / 8, style);
}

void WriteFonts(Output& out) {
    // The small font of the panel texts: 8-pixel cells.
    WriteFont(out, {"data/interface/font/font0.bmp", QVR_DATA_FONT, 8, 10, 8, 6,
                    MakeRgb(240, 240, 232), MakeRgb(200, 200, 190), false});
    // The main font: 16-pixel cells, gold ink with a drop shadow.
    WriteFont(out, {"data/interface/font/font2.bmp", QVR_DATA_FONT_BOLD, 13, 20, 16, 12,
                    MakeRgb(255, 238, 170), MakeRgb(214, 150, 50), true});
}

}  // namespace qvr::makedata
