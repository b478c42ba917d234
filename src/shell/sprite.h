// Run-length sprite files (".spr"), used in memory exactly as they are
// stored. A file is a header, a frame table and, per frame, a table of row
// offsets followed by the rows. Each row is a sequence of runs: a control
// byte (op in bits 6-7, count in bits 0-5) and, for the palette and
// player-colour runs, one byte per pixel.
//
// A file is checked once when it is loaded (LoadGrp); the blitters then
// decode it without further checks, apart from the frame number.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qvr {

#pragma pack(push, 1)
struct GrpFrame {
    uint8_t xOffset;      // box column at which the frame's pixels begin
    uint8_t yOffset;      // box row of the frame's first row
    uint16_t width;       // frame width in pixels
    uint32_t dataOffset;  // frame data, from the start of the file
};

struct Grp {
    uint16_t frameCount;
    uint16_t width;   // sprite box shared by all frames
    uint16_t height;
    uint8_t hotX;     // box column standing on the object's x
    uint8_t hotY;     // box row standing on the object's y

    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    const GrpFrame& Frame(int f) const { return reinterpret_cast<const GrpFrame*>(this + 1)[f]; }
    const uint8_t* FrameData(int f) const { return Bytes() + Frame(f).dataOffset; }
};
#pragma pack(pop)

static_assert(sizeof(GrpFrame) == 8 && sizeof(Grp) == 8, "sprite records are byte-packed");
static_assert(std::endian::native == std::endian::little, "sprite files are read in place, little-endian");

// Run ops: the top two bits of a control byte.
enum : uint8_t { kRunSkip = 0, kRunPalette = 1, kRunShadow = 2, kRunPlayer = 3 };
constexpr int kRunMaxCount = 63;
// Player-colour bytes select one of the eight colours of a row.
constexpr int kPlayerColoursPerRow = 8;

// Little-endian u16 at any alignment (row tables start at any byte).
inline uint16_t LoadU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Row table of a frame: entry 0 is also the table's size in bytes, so a
// frame has rowOffset[0] / 2 - 1 rows; row r spans rowOffset[r] to
// rowOffset[r + 1] of the frame data.
inline int FrameRowCount(const uint8_t* frameData) { return LoadU16(frameData) / 2 - 1; }
inline uint16_t FrameRowOffset(const uint8_t* frameData, int r) { return LoadU16(frameData + 2 * r); }

// Checks a whole sprite file image: header and frame table inside the file,
// every frame's row table and runs inside it, no row longer than its frame,
// player-colour bytes 0..7. Returns null when the image is sound, else a
// short reason.
const char* ValidateGrp(const uint8_t* data, size_t size);

// Loads and checks a sprite file. An unreadable or invalid file is logged
// by name and gives null, which every drawing call treats as no sprite.
// The record is never freed by the renderer.
Grp* LoadGrp(const char* gamePath);

}  // namespace qvr
