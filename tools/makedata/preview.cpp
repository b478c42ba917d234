// makedata-preview: a look at generated files, as PNG.
//   makedata-preview in.bmp out.png [x y w h [scale]]
//   makedata-preview in.spr palette.p24 out.png [columns [scale]]
// A sprite sheet shows every frame in its box on a grass-green ground, with
// the player colours of row 2 and a marked hot spot.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/png.h"
#include "shell/sprite.h"
#include "shell/loaders.h"

using namespace qvr;

// Each source pixel becomes a block of scale by scale pixels, since dividing the target
// coordinates by scale repeats the same source. Colours are converted to 16-bit pixels for
// WritePng.
static bool Save(const std::string& path, const std::vector<uint32_t>& rgb, int w, int h, int scale) {
    std::vector<uint16_t> px(static_cast<size_t>(w) * scale * h * scale);
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x) px[static_cast<size_t>(y) * w * scale + x] = RgbToPixel(rgb[(y / scale) * w + x / scale], false);
    std::string error;
    if (!WritePng(path, px.data(), w * scale, h * scale, w * scale, false, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

static int Bitmap(int argc, char** argv) {
    DecodedImage img;
    std::string error;
    if (!LoadBmpFile(argv[1], &img, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    int x = 0, y = 0, w = img.width, h = img.height, scale = 1;
    // The crop applies only when all four numbers are given; otherwise the whole picture is shown.
    if (argc >= 7) x = atoi(argv[3]), y = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
    if (argc >= 8) scale = atoi(argv[7]);
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) rgb[j * w + i] = img.pixels[(y + j) * img.width + x + i];
    return Save(argv[2], rgb, w, h, scale) ? 0 : 1;
}

static int Sprite(int argc, char** argv) {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(argv[1], &size);
    // ValidateGrp returns null for a good sprite and a message otherwise. It has to run before the
    // cast below, because the frame and row offsets are then followed without further checks.
    if (data == nullptr || ValidateGrp(data, size) != nullptr) {
        std::fprintf(stderr, "%s: not a valid sprite (%s)\n", argv[1], data ? ValidateGrp(data, size) : "unreadable");
        return 1;
    }
    DecodedImage pal, ids;
    std::string error;
    if (!LoadBmpFile(argv[2], &pal, &error)) return 1;
    const std::string palette = argv[2];
    // The player colours come from the same data tree as the palette, found by cutting its path at
    // the last "/data/". A failed load is not an error: the drawing loop has a computed colour
    // ramp to fall back on.
    LoadBmpFile(palette.substr(0, palette.rfind("/data/")) + "/data/graphics/id.bmp", &ids, &error);
    const Grp* grp = reinterpret_cast<const Grp*>(data);
    int columns = argc >= 5 ? atoi(argv[4]) : 10, scale = argc >= 6 ? atoi(argv[5]) : 2;
    int first = argc >= 7 ? atoi(argv[6]) : 0, count = argc >= 8 ? atoi(argv[7]) : grp->frameCount - first;
    count = std::max(0, std::min(count, grp->frameCount - first));
    // Two extra pixels leave a one-pixel margin around each frame, which is why bx and by start at
    // 1.
    int cw = grp->width + 2, ch = grp->height + 2;
    // Rounds up: 25 frames in 10 columns give 34 / 10 = 3 rows. An empty range still gets one row,
    // so the picture has a height.
    int rows = std::max(1, (count + columns - 1) / columns);
    int w = cw * columns, h = ch * rows;
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * h, 0x5a8a3a);
    for (int f = first; f < first + count; ++f) {
        int bx = (f - first) % columns * cw + 1, by = (f - first) / columns * ch + 1;
        const GrpFrame& fr = grp->Frame(f);
        const uint8_t* fd = grp->FrameData(f);
        for (int r = 0; r < FrameRowCount(fd); ++r) {
            const uint8_t* p = fd + FrameRowOffset(fd, r);
            const uint8_t* end = fd + FrameRowOffset(fd, r + 1);
            int col = 0;
            while (p < end) {
                // The top two bits choose the run and the low six its length: 0x45 is run type 1
                // over 5 pixels. Types 1 and 3 read one byte per pixel; types 0 and 2 have no
                // data, 0 skipping pixels and 2 halving the ground's brightness.
                int op = *p >> 6, n = *p & 63;
                ++p;
                for (int i = 0; i < n; ++i, ++col) {
                    size_t at = static_cast<size_t>(by + fr.yOffset + r) * w + bx + fr.xOffset + col;
                    if (op == 1) rgb[at] = pal.pixels[*p++];
                    else if (op == 3) rgb[at] = ids.width >= 256 ? ids.pixels[16 + *p++] : 0x3050d0 + *p++ * 0x101010;
                    else if (op == 2) rgb[at] = (rgb[at] >> 1) & 0x7f7f7f;
                }
            }
        }
        // Drawn after the frame's runs so that the sprite can't cover the mark.
        rgb[static_cast<size_t>(by + grp->hotY) * w + bx + grp->hotX] = 0xff00ff;
    }
    return Save(argv[3], rgb, w, h, scale) ? 0 : 1;
}

int main(int argc, char** argv) {
    // A sprite needs a palette as well as an output path, hence four arguments where a bitmap
    // needs three.
    if (argc >= 4 && std::string(argv[1]).ends_with(".spr")) return Sprite(argc, argv);
    if (argc >= 3) return Bitmap(argc, argv);
    std::fprintf(stderr, "usage: makedata-preview in.bmp out.png [x y w h [scale]] | in.spr pal.p24 out.png [columns [scale [first [count]]]]\n");
    return 2;
}
