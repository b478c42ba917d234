/*
 * Builds a sprite file image in memory from unpacked frames, in the layout ValidateGrp checks.
 * Space for the header and frame table comes first; each frame then appends its row table and
 * rows, and offsets are patched in as they become known. A pixel's high byte is its run op, its
 * low byte the value.
 */
#include "shell/sprite_writer.h"

#include "shell/sprite.h"

namespace qvr {

// Stores the low byte first, into bytes that must already exist.
static void PutU16(std::vector<uint8_t>& out, size_t at, unsigned v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

static void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Appends one row as runs of equal ops.
static void EncodeRow(const uint16_t* px, int width, std::vector<uint8_t>& out) {
    while (width > 0 && px[width - 1] >> 8 == kRunSkip) --width;
    // Trailing skip pixels are already trimmed, so a wholly skipped row writes nothing and its
    // start and end offsets are equal.
    for (int x = 0; x < width;) {
        uint8_t op = static_cast<uint8_t>(px[x] >> 8);
        int n = 1;
        while (x + n < width && n < kRunMaxCount && px[x + n] >> 8 == op) ++n;
        // The count must stay below 64 to keep out of the op bits: 100 palette pixels become runs
        // of 63 and 37, with control bytes 0x7F and 0x65.
        out.push_back(static_cast<uint8_t>(op << 6 | n));
        if (op == kRunPalette || op == kRunPlayer) {
            for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(px[x + i]));
        }
        x += n;
    }
}

std::vector<uint8_t> EncodeGrp(int boxWidth, int boxHeight, int hotX, int hotY,
                               const std::vector<SpriteFrameImage>& frames) {
    std::vector<uint8_t> out(sizeof(Grp) + sizeof(GrpFrame) * frames.size());
    PutU16(out, 0, static_cast<unsigned>(frames.size()));
    PutU16(out, 2, static_cast<unsigned>(boxWidth));
    PutU16(out, 4, static_cast<unsigned>(boxHeight));
    out[6] = static_cast<uint8_t>(hotX);
    out[7] = static_cast<uint8_t>(hotY);
    for (size_t f = 0; f < frames.size(); ++f) {
        const SpriteFrameImage& img = frames[f];
        size_t entry = sizeof(Grp) + sizeof(GrpFrame) * f;
        size_t base = out.size();
        out[entry] = img.xOffset;
        out[entry + 1] = img.yOffset;
        PutU16(out, entry + 2, static_cast<unsigned>(img.width));
        PutU32(out, entry + 4, static_cast<uint32_t>(base));
        out.resize(base + 2 * (img.height + 1));
        // Entry 0 is both the table's size and the first row's offset: 3 rows give 8.
        PutU16(out, base, 2 * (img.height + 1));
        for (int r = 0; r < img.height; ++r) {
            EncodeRow(img.pixels.data() + static_cast<size_t>(r) * img.width, img.width, out);
            // This row's end is the next row's start, counted from `base`.
            PutU16(out, base + 2 * (r + 1), static_cast<unsigned>(out.size() - base));
        }
    }
    return out;
}

}  // namespace qvr
