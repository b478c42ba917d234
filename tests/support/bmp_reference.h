// The BMP decoder as it was before its rows were decoded by depth: one
// pixel at a time, each through the general rule of its depth. The tests
// compare the decoder's pixels and messages against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bmp.h"

namespace qvr::test {

namespace bmp_reference {

enum : uint32_t { BI_RGB = 0, BI_BITFIELDS = 3 };

// Reads byte by byte, so the pointer needs no alignment; callers check beforehand that the bytes
// exist.
inline uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }
inline int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// One channel of a bit-field pixel.
struct Channel {
    // The mask stays in its place within the pixel, while `max` is the same mask moved down to bit
    // 0.
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;  // the largest value of the field

    // False for a mask whose bits are not in one run.
    bool Set(uint32_t m) {
        mask = m;
        shift = 0;
        max = 0;
        // An absent channel is accepted, and its `max` of 0 makes Read give 0.
        if (!m) return true;
        // Ends because the mask is not 0 here. 0x07E0 gives shift 5 and max 63.
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        max = m;
        // A single run of ones shares no bit with its successor: 7 & 8 is 0, but a gap as in 5 & 6
        // leaves 4.
        return (m & (m + 1)) == 0;
    }
    uint32_t Read(uint32_t pixel) const {
        // Also keeps the division below from dividing by 0.
        if (!max) return 0;
        uint32_t v = (pixel & mask) >> shift;
        // Scales to 0..255, rounded to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The product
        // is 64-bit because a wide mask times 255 overflows 32 bits.
        return uint32_t((uint64_t(v) * 255 + max / 2) / max);
    }
};

// The defaults matter for the 12-byte header, which has no fields for compression, colours used or
// row direction.
struct Header {
    int width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = BI_RGB;
    uint32_t coloursUsed = 0;
    size_t headerSize = 0;
    size_t tableOffset = 0;  // the colour table's place in the file
    size_t tableEntry = 4;   // bytes per colour table entry
    Channel red, green, blue;
};

// Returns false so that a check can set its message and leave in one statement; a null `error` is
// allowed.
inline bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

inline bool ReadHeader(const uint8_t* data, size_t size, Header* h, std::string* error) {
    // 26 bytes cover the file header and the smallest picture header, so the reads up to the
    // 12-byte branch's return stay inside the data.
    if (size < 14 + 12) return Fail(error, "file too short for a bitmap");
    if (data[0] != 'B' || data[1] != 'M') return Fail(error, "not a BMP file");
    h->headerSize = U32(data + 14);
    const uint8_t* info = data + 14;
    // Its sizes are unsigned 16-bit numbers, so such a picture is always bottom-up, and its
    // colours take 3 bytes. A size of 0 passes here and is refused in CheckFormat.
    if (h->headerSize == 12) {  // the old OS/2 header
        h->width = int(U16(info + 4));
        h->height = int(U16(info + 6));
        if (U16(info + 8) != 1) return Fail(error, "bad plane count");
        h->bits = int(U16(info + 10));
        h->tableEntry = 3;
        h->tableOffset = 14 + 12;
        return true;
    }
    if (h->headerSize < 40 || h->headerSize > 1024) return Fail(error, "unknown header size");
    // Has to come before the fields below are read, which reach up to byte 36 of the header.
    if (size < 14 + h->headerSize) return Fail(error, "truncated header");
    int32_t width = I32(info + 4), height = I32(info + 8);
    if (U16(info + 12) != 1) return Fail(error, "bad plane count");
    h->bits = int(U16(info + 14));
    h->compression = U32(info + 16);
    h->coloursUsed = U32(info + 32);
    // INT32_MIN is refused because it has no positive counterpart for the negation below.
    if (width <= 0 || height == 0 || height == INT32_MIN) return Fail(error, "bad picture size");
    h->width = width;
    h->topDown = height < 0;
    h->height = height < 0 ? -height : height;
    h->tableOffset = 14 + h->headerSize;
    if (h->compression == BI_BITFIELDS) {
        size_t masks = 14 + 40;  // inside a longer header, else just after it
        // A header a little longer than 40 bytes holds only part of them.
        if (size < masks + 12) return Fail(error, "truncated colour masks");
        // Only after a 40-byte header do the masks lie outside it and push the colour table 12
        // bytes on.
        if (h->headerSize == 40) h->tableOffset += 12;
        if (!h->red.Set(U32(data + masks)) || !h->green.Set(U32(data + masks + 4)) ||
            !h->blue.Set(U32(data + masks + 8)))
            return Fail(error, "colour masks not contiguous");
    }
    return true;
}

inline bool CheckFormat(Header* h, std::string* error) {
    // Applies to both kinds of header, and bounds the products of width, height and depth computed
    // later.
    if (h->width > kMaxImageSide || h->height > kMaxImageSide || h->width <= 0 || h->height <= 0)
        return Fail(error, "picture size out of range");
    switch (h->bits) {
    case 1: case 4: case 8: case 24:
        if (h->compression != BI_RGB) return Fail(error, "unsupported compression");
        break;
    case 16: case 32:
        // Uncompressed 16-bit pixels are 5-5-5. Setting the masks here lets PixelOf treat these
        // pixels just like bit-field ones.
        if (h->compression == BI_RGB) {
            if (h->bits == 16) {
                h->red.Set(0x7C00), h->green.Set(0x03E0), h->blue.Set(0x001F);
            } else {
                h->red.Set(0xFF0000), h->green.Set(0xFF00), h->blue.Set(0xFF);
            }
        } else if (h->compression != BI_BITFIELDS) {
            return Fail(error, "unsupported compression");
        }
        break;
    default:
        return Fail(error, "unsupported bit depth");
    }
    return true;
}

inline bool ReadTable(const uint8_t* data, size_t size, const Header& h, uint32_t table[256],
               int* count, std::string* error) {
    *count = 0;
    // Deeper pictures hold their colours in the pixels, so any table in the file is passed over.
    if (h.bits > 8) return true;
    uint32_t full = 1u << h.bits;
    // A count of 0 means a full table: 2, 16 or 256 colours.
    uint32_t n = h.coloursUsed ? h.coloursUsed : full;
    // Keeps the writes inside the 256 entries of `table`.
    if (n > full) return Fail(error, "colour table too large");
    if (h.tableOffset + size_t(n) * h.tableEntry > size) return Fail(error, "truncated colour table");
    for (uint32_t i = 0; i < n; ++i) {
        // Entries are stored blue, green, red; stepping by `tableEntry` skips the fourth byte
        // where there is one.
        const uint8_t* e = data + h.tableOffset + i * h.tableEntry;
        table[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
    *count = int(n);
    return true;
}

inline uint32_t PixelOf(const uint8_t* row, int x, const Header& h, const uint32_t* table, int count) {
    switch (h.bits) {
    case 1: case 4: case 8: {
        int perByte = 8 / h.bits;
        // The leftmost pixel is in the highest bits. At 4 bits, x = 3 is in byte 1 with shift 8 -
        // 4 * 2 = 0, the low half.
        int shift = 8 - h.bits * (x % perByte + 1);
        uint32_t index = (row[x / perByte] >> shift) & ((1u << h.bits) - 1);
        // Entries from `count` on were never filled in, so they must not be read.
        return int(index) < count ? table[index] : 0;  // outside a short table: black
    }
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // CheckFormat lets only 16 and 32 bits get this far.
    default: {
        uint32_t v = h.bits == 16 ? U16(row + size_t(x) * 2) : U32(row + size_t(x) * 4);
        return h.red.Read(v) << 16 | h.green.Read(v) << 8 | h.blue.Read(v);
    }
    }
}

inline bool ReferenceDecodeBmp(const uint8_t* data, size_t size, DecodedImage* out, std::string* error) {
    Header h;
    uint32_t table[256];
    int count = 0;
    if (!data) return Fail(error, "no data");
    // The order matters: CheckFormat limits the depth before ReadTable shifts by it, and the first
    // failure stops the chain, so its message is the one reported.
    if (!ReadHeader(data, size, &h, error) || !CheckFormat(&h, error) ||
        !ReadTable(data, size, h, table, &count, error))
        return false;
    uint64_t offset = U32(data + 10);
    uint64_t rowBits = uint64_t(h.width) * uint64_t(h.bits);
    uint64_t stride = (rowBits + 31) / 32 * 4;
    // The last row may lack its padding.
    uint64_t need = stride * uint64_t(h.height - 1) + (rowBits + 7) / 8;
    if (offset < 14 + h.headerSize) return Fail(error, "pixel data inside the header");
    // Testing the offset first keeps `size - offset` from wrapping. Two rows of 3 pixels at 24
    // bits need 12 + 9 = 21 bytes, not 24.
    if (offset > size || need > size - offset) return Fail(error, "truncated pixel data");
    // `out` is not touched before this point, so a refused file leaves it as it was.
    out->width = h.width;
    out->height = h.height;
    out->pixels.assign(size_t(h.width) * size_t(h.height), 0);
    for (int y = 0; y < h.height; ++y) {
        int stored = h.topDown ? y : h.height - 1 - y;
        const uint8_t* row = data + offset + uint64_t(stored) * stride;
        uint32_t* dst = &out->pixels[size_t(y) * size_t(h.width)];
        for (int x = 0; x < h.width; ++x) dst[x] = PixelOf(row, x, h, table, count);
    }
    return true;
}

}  // namespace bmp_reference

using bmp_reference::ReferenceDecodeBmp;

}  // namespace qvr::test
