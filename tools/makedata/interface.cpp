// The interface bitmaps: the in-game panel and its bars and buttons, the
// front end's background, logo, buttons and plate, and the world map with
// its region mask.
#include <algorithm>
#include <cmath>
#include <string>

#include "makedata/layout.h"
#include "makedata/modules.h"
#include "makedata/paint.h"
#include "makedata/text.h"

namespace qvr::makedata {
namespace {

// A bevelled panel of a material: lit top-left edge, dark bottom-right.
void Panel(Image& img, int x0, int y0, int x1, int y1, Material m, float tone, int bevel = 3, uint32_t seed = 1) {
    Paint(img, Box(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(bevel)),
          Style{m, tone, 0.25f, 4, seed, 1});
}

// A recess: darker inside, light on its lower-right rim.
void Recess(Image& img, int x0, int y0, int x1, int y1) {
    // Overwrites what lies beneath with flat colours, so it must follow the panel and precede any
    // symbol.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!img.Inside(x, y)) continue;
            // Both rims are two pixels wide. At the top-right and bottom-left corners, where both
            // tests hold, the dark one wins.
            bool rimDark = x < x0 + 2 || y < y0 + 2, rimLight = x >= x1 - 2 || y >= y1 - 2;
            img.At(x, y) = rimDark ? MakeRgb(30, 24, 20) : rimLight ? MakeRgb(150, 130, 100) : MakeRgb(44, 38, 34);
        }
}

// ---- in-game panel ----

Image PanelVariant(int variant) {
    // Row 0 is screen row 372, so the bar's top at row 76 is screen row 448. Pixels above the bar
    // and outside the two frames stay black, which the 16-bit conversion makes transparent.
    Image img(800, 228);
    const Material m = kWood;
    // The bar along the bottom of the screen (screen rows 448..599).
    Panel(img, 0, 76, 800, 228, m, -0.05f, 4, 3);
    for (int x = 0; x < 800; x += 3)  // planks
        if (Hash01(x / 3, 0, 8) > 0.6f) img.FillRect(x, 80, x + 1, 224, ScaleRgb(img.At(x, 120), 0.8f));
    // Raised frames: the minimap's on the left, the commands' on the right.
    Panel(img, 6, 36, 183, 228, kStone, 0.0f, 4, 4);
    Panel(img, 500, 20, 800, 228, kStone, 0.0f, 4, 5);
    // The accent strip shows the stance of the selection.
    const Rgb accent = variant == 2 ? MakeRgb(176, 40, 30) : variant == 1 ? MakeRgb(50, 90, 180) : MakeRgb(110, 100, 80);
    // Both strips lie just inside the 4-pixel bevels of their frames: 500 + 4 and 20 + 4 here, 6 +
    // 4 and 36 + 4 for the left one. Moving a frame means moving its strip.
    img.FillRect(504, 24, 796, 28, accent);
    img.FillRect(10, 40, 179, 44, accent);
    return img;
}

void WriteToolbar(Output& out) {
    // Three variants of 228 rows, one under the other: 3 * 228 = 684.
    Image sheet(800, 684);
    for (int v = 0; v < 3; ++v) {
        Image panel = PanelVariant(v);
        // Recesses in panel coordinates (screen y - 372).
        Recess(panel, 17, 44, 171, 198);      // minimap 19,418 150 x 150
        // A recess starts two pixels outside its content, leaving room for the rim: 193 - 2 = 191
        // across and 440 - 372 - 2 = 66 down.
        Recess(panel, 191, 66, 327, 206);     // portrait 193,440 and life bar
        Recess(panel, 329, 66, 498, 196);     // names and queue
        Recess(panel, 512, 26, 682, 198);     // command buttons
        // The recesses are 54 wide but 50 apart, so the 50-pixel wide spaces inside their rims
        // adjoin. Each later one covers the right rim of the one before: the second starts at 68
        // and the first ends at 72.
        for (int k = 0; k < 3; ++k) Recess(panel, 18 + 50 * k, 201, 72 + 50 * k, 227);
        // Drawn after the command recess because it cuts into that one's lowest 8 rows, 190..197.
        Recess(panel, 542, 190, 650, 228);    // stance boxes
        sheet.Paste(panel, 0, 228 * v);
    }
    out.WriteBmp("data/interface/toolbar/toolbar.bmp", sheet);
}

// Bars: row y of a strip of `rows` rows shows the fraction (rows - y) /
// rows filled, green when full through yellow to red.
Image LifeBars(int width, int rows, int thickness) {
    // The extra rows let a bar of `thickness` rows be cut from any start row in 0..rows without
    // leaving the strip.
    Image img(width, rows + thickness);
    for (int y = 0; y < img.height; ++y) {
        // Those extra rows would give a negative fraction; the clamp makes them empty bars.
        float f = std::clamp(static_cast<float>(rows - y) / rows, 0.0f, 1.0f);
        // Two ramps that meet in yellow at one half, each stretched to 0..1. At f = 0.75 the mix
        // is halfway from yellow to green: (140, 205, 50).
        Rgb fill = f > 0.5f ? MixRgb(MakeRgb(230, 210, 40), MakeRgb(50, 200, 60), (f - 0.5f) * 2) : MixRgb(MakeRgb(210, 40, 30), MakeRgb(230, 210, 40), f * 2);
        // Row 150 of the 53-pixel strip is half full: 26.5 rounds to 27 filled columns.
        int filled = static_cast<int>(std::lround(f * width));
        for (int x = 0; x < width; ++x) img.At(x, y) = x < filled ? fill : MakeRgb(48, 20, 16);
    }
    return img;
}

// A strip of frames of one picture: normal, hover, selected (and more).
template <class Draw>
Image Strip(int width, int frameHeight, int frames, Draw draw) {
    Image img(width, frameHeight * frames);
    for (int f = 0; f < frames; ++f) {
        // A separate image per frame lets `draw` use coordinates from 0 and keeps shapes that
        // cross the edge out of the next frame.
        Image frame(width, frameHeight);
        draw(frame, f);
        img.Paste(frame, 0, frameHeight * f);
    }
    return img;
}

void WritePanelButtons(Output& out) {
    out.WriteBmp("data/interface/toolbar/life53.bmp", LifeBars(53, 300, 3));
    out.WriteBmp("data/interface/toolbar/life120.bmp", LifeBars(120, 400, 4));
    auto stance = [](bool aggressive) {
        return Strip(33, 36, 3, [aggressive](Image& f, int state) {
            Panel(f, 0, 0, 33, 36, kStone, state == 1 ? 0.15f : state == 2 ? -0.15f : 0.0f, 3);
            // Must come before the symbol, since the recess repaints all but a 2-pixel edge of the
            // button.
            if (state == 2) Recess(f, 2, 2, 31, 34);
            if (aggressive) {
                Paint(f, Capsule(9, 27, 24, 8, 2.2f), Style{kMetal, 0.1f});
                Paint(f, Capsule(8, 21, 15, 28, 1.6f), Style{kGold});
            } else {
                Paint(f, Polygon({{7, 7}, {26, 7}, {26, 18}, {16.5f, 30}, {7, 18}}, 3), Style{kPlayer, 0.0f});
                // Covers the shield's left half with metal, up to the middle column 16.5, so the
                // player colour shows on the right.
                Paint(f, Polygon({{16.5f, 7}, {16.5f, 30}, {7, 18}, {7, 7}}, 2), Style{kMetal, 0.0f, 0, 3, 1, 0});
            }
        });
    };
    out.WriteBmp("data/interface/toolbar/defensiv.bmp", stance(false));
    out.WriteBmp("data/interface/toolbar/agresiv.bmp", stance(true));
    const char* names[3] = {"buton_1_3", "buton_2_3", "buton_3_3"};
    for (int b = 0; b < 3; ++b) {
        // `b` picks the symbol and `state` the look; the picture's name in `names` follows the
        // same index.
        Image img = Strip(50, 22, 3, [b](Image& f, int state) {
            Panel(f, 0, 0, 50, 22, kStone, state == 1 ? 0.2f : 0.0f, 3);
            if (state == 2) Recess(f, 2, 2, 48, 20);
            if (b == 0) Paint(f, Ellipse(25, 11, 8, 6), Style{kLeaf, state == 1 ? 0.2f : 0.0f});
            if (b == 1) Paint(f, Box(17, 6, 33, 16, 2), Style{kGold});
            if (b == 2) {
                Paint(f, Box(14, 5, 36, 17, 2), Style{kStraw});
                Paint(f, Capsule(19, 9, 31, 13, 1.2f), Style{kEarth});
            }
        });
        out.WriteBmp(std::string("data/interface/toolbar/") + names[b] + ".bmp", img);
    }
}

// ---- front end ----

// The panorama scrolls and wraps: every noise repeats every 1600 pixels.
void WriteBackground(Output& out) {
    const int w = 1600, h = 600;
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The layers are tested from back to front and each overwrites the one before: sky,
            // cloud, far, middle and near hills.
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            Rgb sky = MixRgb(MakeRgb(40, 60, 120), MakeRgb(236, 170, 110), fy / 330.0f);
            // Stretching y by 2.5 makes the clouds wider than they are high. The scale must divide
            // the period: 1600 / 200 gives 8 cells, and the halved octaves fit too.
            float cloud = FractalNoise(fx, fy * 2.5f, 200, 5, 4, w, 0);
            // The cloud fades in from the threshold instead of starting with a hard edge: at 0.78
            // it is mixed in by 0.6.
            if (y < 300 && cloud > 0.58f) sky = MixRgb(sky, MakeRgb(250, 220, 200), (cloud - 0.58f) * 3);
            Rgb c = sky;
            // With y held at 0 the noise gives one ridge height per column. The ridges range over
            // rows 210..300, 300..380 and 420..470, so they cannot cross; changed numbers should
            // keep these ranges apart.
            float far = 300 - 90 * FractalNoise(fx, 0, 400, 6, 4, w, 0);
            float mid = 380 - 80 * FractalNoise(fx, 0, 200, 7, 4, w, 0);
            float near = 470 - 50 * FractalNoise(fx, 0, 100, 8, 3, w, 0);
            if (fy > far) c = MixRgb(MakeRgb(110, 110, 150), MakeRgb(80, 86, 120), (fy - far) / 200);
            if (fy > mid) c = MixRgb(MakeRgb(60, 96, 70), MakeRgb(36, 66, 44), (fy - mid) / 200);
            if (fy > near) {
                float grain = FractalNoise(fx, fy, 8, 9, 2, w, 0);
                c = MixRgb(MakeRgb(64, 104, 40), MakeRgb(30, 60, 24), (fy - near) / 130 + grain * 0.2f);
            }
            img.At(x, y) = Opaque(c);
        }
    // A castle on the middle hills and trees along the near ones.
    const float castleX = 1080;
    // The same formula and seed as the middle ridge, so the castle stands on its line. A change to
    // one must be made to the other.
    float baseY = 380 - 80 * FractalNoise(castleX, 0, 200, 7, 4, w, 0);
    for (int t = 0; t < 4; ++t) {
        // Four towers 40 pixels apart, the inner two 30 higher.
        float tx = castleX - 60 + t * 40, top = baseY - 60 - (t == 1 || t == 2 ? 30 : 0);
        Paint(img, Box(tx, top, tx + 26, baseY + 10, 2), Style{kStone, -0.25f, 0.2f});
        for (int k = 0; k < 3; ++k) Paint(img, Box(tx + k * 9, top - 6, tx + k * 9 + 6, top, 1), Style{kStone, -0.25f});
    }
    // Painted after the towers, so the wall covers their lower parts and joins them.
    Paint(img, Box(castleX - 50, baseY - 40, castleX + 66, baseY + 10, 2), Style{kStone, -0.3f, 0.2f});
    for (int i = 0; i < 70; ++i) {
        // Repeats the near ridge's formula, then sets the tree's foot 10 to 70 rows below that
        // line.
        float tx = Hash01(i, 0, 12) * w, ty = 470 - 50 * FractalNoise(tx, 0, 100, 8, 3, w, 0) + 10 + Hash01(i, 1, 12) * 60;
        float s = 10 + Hash01(i, 2, 12) * 14;
        // A crown reaches 0.8 * s to either side, so this margin keeps it whole. Skipped trees are
        // not replaced, so there may be fewer than 70.
        if (tx < s || tx > w - s) continue;  // keep the seam clean
        PaintShadow(img, Ellipse(tx + s * 0.4f, ty + 2, s * 0.9f, s * 0.3f), 0.35f);
        Paint(img, Capsule(tx, ty, tx, ty - s * 0.6f, s * 0.15f), Style{kWood, -0.2f});
        Paint(img, Ellipse(tx, ty - s * 1.3f, s * 0.8f, s), Style{kPine, -0.1f, 0.3f, 3, static_cast<uint32_t>(i)});
    }
    out.WriteBmp("data/interface/fundal.bmp", img);
}

void WriteLogo(Output& out) {
    Image img(464, 150);
    Paint(img, Polygon({{40, 20}, {424, 20}, {444, 75}, {424, 130}, {40, 130}, {20, 75}}, 6), Style{kStone, -0.2f, 0.2f, 4, 3, 2});
    // kPlayer comes out blue here. The loop at the end reddens pixels whose blue exceeds their red
    // by more than 30, so it must run after the drawing, and other blue added to the logo would
    // change too.
    Paint(img, Polygon({{56, 32}, {408, 32}, {424, 75}, {408, 118}, {56, 118}, {40, 75}}, 3), Style{kPlayer, -0.2f, 0, 3, 1, 1.5f});
    TextStyle title{92, true, MakeRgb(255, 246, 200), MakeRgb(220, 150, 40), MakeRgb(50, 30, 10)};
    DrawTextCentred(img, "QVR", 232, 68, title);
    TextStyle sub{16, true, MakeRgb(240, 230, 210), MakeRgb(200, 190, 170), MakeRgb(30, 20, 10)};
    // Centred on row 138, the line stands below the plate, which ends at row 130.
    DrawTextCentred(img, "A BATTLE OF FIVE PEOPLES", 232, 138, sub);
    // The blue stand-in of the player colour becomes a deep red here.
    for (Rgb& p : img.pixels)
        if (BlueOf(p) > RedOf(p) + 30) p = Opaque(MakeRgb(BlueOf(p) * 3 / 4, GreenOf(p) / 3, RedOf(p) / 2));
    out.WriteBmp("data/interface/meniu/kervano.bmp", img);
}

// A button strip: normal, hover, pressed, disabled, each `h` rows.
Image ButtonStrip(int w, int h, const std::string& caption) {
    return Strip(w, h, 4, [&](Image& f, int state) {
        float tone = state == 1 ? 0.18f : state == 2 ? -0.12f : state == 3 ? -0.3f : 0.0f;
        Paint(f, Box(1, 1, static_cast<float>(w - 1), static_cast<float>(h - 1), 5), Style{kStone, tone, 0.15f, 4, 7, 1.5f});
        // A disabled button swaps its wooden field for charcoal, besides the darker tone.
        Paint(f, Box(7, 7, static_cast<float>(w - 7), static_cast<float>(h - 7), 2), Style{state == 3 ? kCharcoal : kWood, tone, 0.2f, 4, 8, 1, 0.3f});
        // Half the button's height, at most 24: a 51-row button gets 24 and the 20-row one gets
        // 10. Normal and pressed keep the default colours of TextStyle.
        TextStyle t{std::min(24, h / 2), true};
        if (state == 1) t.top = MakeRgb(255, 255, 230), t.bottom = MakeRgb(250, 200, 90);
        if (state == 3) t.top = MakeRgb(150, 146, 140), t.bottom = MakeRgb(110, 106, 100);
        // The comparison counts as 0 or 1, so a pressed caption moves one pixel right and down.
        DrawTextCentred(f, caption, w / 2 + (state == 2), h / 2 + (state == 2), t);
    });
}

void WriteMenuBitmaps(Output& out) {
    // Width and height are those of one state; the written bitmap is four times as high, 204 rows
    // for a height of 51.
    const struct { const char* file; int w, h; const char* caption; } buttons[] = {
        {"data/interface/meniu/campaign.bmp", 340, 51, "Campaign"},
        {"data/interface/meniu/multiplayer.bmp", 340, 51, "Multiplayer"},
        {"data/interface/meniu/tutorial.bmp", 340, 51, "Tutorial"},
        {"data/interface/meniu/options.bmp", 340, 51, "Options"},
        {"data/interface/meniu/quit.bmp", 340, 51, "Quit"},
        {"data/interface/meniu/master.bmp", 222, 51, "Master"},
        {"data/interface/meniu/client.bmp", 193, 51, "Client"},
        {"data/interface/meniu/back.bmp", 154, 51, "Back"},
        {"data/interface/meniu/back_mic.bmp", 131, 51, "Back"},
        {"data/interface/meniu/start.bmp", 131, 51, "Start"},
        {"data/interface/exit.bmp", 200, 20, "Back"},
    };
    for (const auto& b : buttons) out.WriteBmp(b.file, ButtonStrip(b.w, b.h, b.caption));
    Image plate(482, 227);
    Paint(plate, Box(0, 0, 482, 227, 8), Style{kStone, -0.1f, 0.25f, 5, 9, 1.5f});
    Paint(plate, Box(12, 12, 470, 215, 3), Style{kWood, -0.2f, 0.2f, 4, 10, 1, 0.5f});
    out.WriteBmp("data/interface/meniu/placa.bmp", plate);
    // Pixels outside the round knob stay black and so transparent.
    Image bar(20, 20), point(20, 20);
    Paint(bar, Box(0, 0, 20, 20, 3), Style{kWood, -0.2f});
    Paint(point, Ellipse(10, 10, 9, 9), Style{kGold});
    out.WriteBmp("data/interface/slide_bar2.bmp", bar);
    out.WriteBmp("data/interface/slide_point.bmp", point);
}

// ---- world map ----

Rgb TerrainColour(Terrain t, float grain) {
    switch (t) {
    case kGrass: return MixRgb(MakeRgb(70, 120, 44), MakeRgb(104, 150, 60), grain);
    case kDirt: return MixRgb(MakeRgb(140, 104, 66), MakeRgb(170, 132, 86), grain);
    // Any terrain other than grass and dirt gets this grey.
    default: return MixRgb(MakeRgb(110, 108, 104), MakeRgb(160, 156, 148), grain);
    }
}

// The picture shows the playable map scaled to 800 x 600 (5 pixels per
// cell); the mask paints each play area in its own flat colour, the areas
// met in raster order in their own order.
void WriteWorldMap(Output& out) {
    const WorldLayout& L = Layout();
    Image map(800, 600), mask(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // 800 x 600 pixels at 5 per cell cover 160 x 120 cells.
            int c = x / 5, r = y / 5;
            const CellPlan& cell = L.Cell(c, r);
            float grain = FractalNoise(static_cast<float>(x), static_cast<float>(y), 12, 3, 2);
            // Corner takes coordinates shifted by the file's margins, while Cell above takes c and
            // r as they are. One corner sets the terrain for the whole cell; only the grain varies
            // per pixel.
            Terrain t = L.Corner(c + kFileLeft, r + kFileTop);
            Rgb colour = TerrainColour(t, grain);
            if (cell.feature >= 200) colour = ScaleRgb(colour, 0.7f);
            // Replaces the terrain colour, including the darkening above, so it has to come after
            // both.
            if (cell.forest != 0) colour = MixRgb(MakeRgb(24, 70, 30), MakeRgb(50, 100, 40), grain);
            // Parchment tone and a border between the areas.
            colour = MixRgb(colour, MakeRgb(220, 200, 150), 0.25f);
            // Draws lines at columns 0, 400 and 798 and rows 0, 300 and 598, two pixels wide. They
            // match the areas only while these are 400 x 300 pixels.
            if (x % 400 < 2 || y % 300 < 2 || x >= 798 || y >= 598) colour = MakeRgb(80, 50, 30);
            map.At(x, y) = Opaque(colour);
            // Channels are 0 or 248, whose low three bits are clear, so five bits per channel hold
            // them exactly and the four colours stay distinct.
            const Rgb areaColours[4] = {MakeRgb(248, 0, 0), MakeRgb(0, 248, 0), MakeRgb(0, 0, 248), MakeRgb(248, 248, 0)};
            for (int a = 0; a < 4; ++a)
                if (c >= L.areas[a].x1 && c <= L.areas[a].x2 && r >= L.areas[a].y1 && r <= L.areas[a].y2) mask.At(x, y) = areaColours[a];
        }
    // Turns a cell into the pixel at its middle: column 10 gives 10 * 5 + 2.5 = 52.5. Markers go
    // on the picture after its pixels are set, and not on the mask.
    auto marker = [&](Site s, Material m) {
        Paint(map, Ellipse(s.col * 5 + 2.5f, s.row * 5 + 2.5f, 9, 9), Style{m, 0.1f});
    };
    marker(L.homeBase, kPlayer);
    marker(L.enemyBase, kRoof);
    TextStyle label{14, true};
    const char* names[4] = {"Home valley", "Eastern hills", "Southern woods", "Stone fields"};
    // The names follow the order of L.areas. 200 is half an area's width, and 280 puts the label
    // 20 rows above its lower border.
    for (int a = 0; a < 4; ++a) DrawTextCentred(map, names[a], L.areas[a].x1 * 5 + 200, L.areas[a].y1 * 5 + 280, label);
    out.WriteBmp("maps/map1/map1.bmp", map);
    out.WriteBmp("maps/map1/map_mask1.bmp", mask);
}

}  // namespace

// The steps share nothing but `out` and write different files, so their order does not affect the
// pictures.
void WriteInterface(Output& out) {
    WriteToolbar(out);
    WritePanelButtons(out);
    WriteBackground(out);
    WriteLogo(out);
    WriteMenuBitmaps(out);
    WriteWorldMap(out);
}

}  // namespace qvr::makedata
