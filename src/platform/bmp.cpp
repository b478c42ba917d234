#include "platform/bmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>

#include "platform/pixel_lanes.h"

namespace qvr {

namespace {

enum : uint32_t { BI_RGB = 0, BI_BITFIELDS = 3 };

uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;  // the largest value of the field

    // False for a mask whose bits are not in one run.
    bool Set(uint32_t m) {
        mask = m;
        shift = 0;
        max = 0;
        if (!m) return true;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        max = m;
        return (m & (m + 1)) == 0;
    }
    uint32_t Scale(uint32_t v) const { return uint32_t((uint64_t(v) * 255 + max / 2) / max); }
};

// A channel's scaled values by field value, for fields of up to 12 bits
// (every 16-bit picture and the usual 32-bit ones); wider fields are
// scaled pixel by pixel.
struct ChannelTable {
    const Channel* channel;
    bool looked = false;
    uint8_t value[4096];

    explicit ChannelTable(const Channel& c) : channel(&c) {
        if (c.max >= std::size(value)) return;
        looked = true;
        value[0] = 0;
        for (uint32_t v = 1; v <= c.max; ++v) value[v] = uint8_t(c.Scale(v));
    }
    uint32_t Read(uint32_t pixel) const {
        const uint32_t v = (pixel & channel->mask) >> channel->shift;
        if (looked) return value[v];
        return channel->max ? channel->Scale(v) : 0;
    }
};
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

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

bool ReadHeader(const uint8_t* data, size_t size, Header* h, std::string* error) {
    if (size < 14 + 12) return Fail(error, "file too short for a bitmap");
    if (data[0] != 'B' || data[1] != 'M') return Fail(error, "not a BMP file");
    h->headerSize = U32(data + 14);
    const uint8_t* info = data + 14;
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
    if (size < 14 + h->headerSize) return Fail(error, "truncated header");
    int32_t width = I32(info + 4), height = I32(info + 8);
    if (U16(info + 12) != 1) return Fail(error, "bad plane count");
    h->bits = int(U16(info + 14));
    h->compression = U32(info + 16);
    h->coloursUsed = U32(info + 32);
    if (width <= 0 || height == 0 || height == INT32_MIN) return Fail(error, "bad picture size");
    h->width = width;
    h->topDown = height < 0;
    h->height = height < 0 ? -height : height;
    h->tableOffset = 14 + h->headerSize;
    if (h->compression == BI_BITFIELDS) {
        size_t masks = 14 + 40;  // inside a longer header, else just after it
        // A header a little longer than 40 bytes holds only part of them.
        if (size < masks + 12) return Fail(error, "truncated colour masks");
        if (h->headerSize == 40) h->tableOffset += 12;
        if (!h->red.Set(U32(data + masks)) || !h->green.Set(U32(data + masks + 4)) ||
            !h->blue.Set(U32(data + masks + 8)))
            return Fail(error, "colour masks not contiguous");
    }
    return true;
}

bool CheckFormat(Header* h, std::string* error) {
    if (h->width > kMaxImageSide || h->height > kMaxImageSide || h->width <= 0 || h->height <= 0)
        return Fail(error, "picture size out of range");
    switch (h->bits) {
    case 1: case 4: case 8: case 24:
        if (h->compression != BI_RGB) return Fail(error, "unsupported compression");
        break;
    case 16: case 32:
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

bool ReadTable(const uint8_t* data, size_t size, const Header& h, uint32_t table[256],
               int* count, std::string* error) {
    *count = 0;
    if (h.bits > 8) return true;
    uint32_t full = 1u << h.bits;
    uint32_t n = h.coloursUsed ? h.coloursUsed : full;
    if (n > full) return Fail(error, "colour table too large");
    if (h.tableOffset + size_t(n) * h.tableEntry > size) return Fail(error, "truncated colour table");
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = data + h.tableOffset + i * h.tableEntry;
        table[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
    *count = int(n);
    return true;
}

// The rows, one decoder per depth. Each reads only the row's pixel bytes
// (the last row may lack its padding). Indices outside a short colour table
// read black: the table is padded with it to 256 entries.
void IndexedRow(const uint8_t* row, int width, int bits, const uint32_t* table, uint32_t* dst) {
    const uint32_t mask = (1u << bits) - 1;
    for (int x = 0; x < width; ++row) {
        const uint32_t b = *row;
        for (int shift = 8 - bits; shift >= 0 && x < width; shift -= bits, ++x)
            dst[x] = table[(b >> shift) & mask];
    }
}

void Row8(const uint8_t* row, int width, const uint32_t* table, uint32_t* dst) {
    for (int x = 0; x < width; ++x) dst[x] = table[row[x]];
}

// Four pixels are three little-endian words: BGRB GRBG RBGR. In SSE2 lanes
// they come from 16 bytes read at once, as long as the row's pixels hold the
// four bytes past them.
void Row24(const uint8_t* row, int width, uint32_t* dst) {
    int x = 0;
#if QVR_PIXELS_SSE2
    const __m128i low24 = _mm_set1_epi64x(0xFFFFFF);
    for (; x * 3 + 16 <= width * 3; x += 4, row += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        // Bytes 0..7 and 6..13: pixels 0 and 1 in the low half, 2 and 3 in the high.
        const __m128i pairs = _mm_unpacklo_epi64(v, _mm_srli_si128(v, 6));
        const __m128i even = _mm_and_si128(pairs, low24);
        const __m128i odd = _mm_and_si128(_mm_srli_epi64(pairs, 24), low24);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(even, _mm_slli_epi64(odd, 32)));
    }
#endif
    for (; x + 4 <= width; x += 4, row += 12) {
        const uint32_t w0 = U32(row), w1 = U32(row + 4), w2 = U32(row + 8);
        dst[x] = w0 & 0xFFFFFF;
        dst[x + 1] = w0 >> 24 | (w1 & 0xFFFF) << 8;
        dst[x + 2] = w1 >> 16 | (w2 & 0xFF) << 16;
        dst[x + 3] = w2 >> 8;
    }
    for (; x < width; ++x, row += 3) dst[x] = uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
}

struct FieldTables {
    ChannelTable red, green, blue;
    explicit FieldTables(const Header& h) : red(h.red), green(h.green), blue(h.blue) {}
    uint32_t Pixel(uint32_t v) const { return red.Read(v) << 16 | green.Read(v) << 8 | blue.Read(v); }
};

void Row16(const uint8_t* row, int width, const FieldTables& t, uint32_t* dst) {
    for (int x = 0; x < width; ++x) dst[x] = t.Pixel(U16(row + size_t(x) * 2));
}

void Row32(const uint8_t* row, int width, const FieldTables& t, uint32_t* dst) {
    for (int x = 0; x < width; ++x) dst[x] = t.Pixel(U32(row + size_t(x) * 4));
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out, std::string* error) {
    Header h;
    uint32_t table[256];
    int count = 0;
    if (!data) return Fail(error, "no data");
    if (!ReadHeader(data, size, &h, error) || !CheckFormat(&h, error) ||
        !ReadTable(data, size, h, table, &count, error))
        return false;
    uint64_t offset = U32(data + 10);
    uint64_t rowBits = uint64_t(h.width) * uint64_t(h.bits);
    uint64_t stride = (rowBits + 31) / 32 * 4;
    // The last row may lack its padding.
    uint64_t need = stride * uint64_t(h.height - 1) + (rowBits + 7) / 8;
    if (offset < 14 + h.headerSize) return Fail(error, "pixel data inside the header");
    if (offset > size || need > size - offset) return Fail(error, "truncated pixel data");
    out->width = h.width;
    out->height = h.height;
    // Every pixel is written below.
    out->pixels.resize(size_t(h.width) * size_t(h.height));
    std::fill(table + count, table + 256, 0u);
    std::unique_ptr<FieldTables> fields;
    if (h.bits == 16 || h.bits == 32) fields = std::make_unique<FieldTables>(h);
    for (int y = 0; y < h.height; ++y) {
        int stored = h.topDown ? y : h.height - 1 - y;
        const uint8_t* row = data + offset + uint64_t(stored) * stride;
        uint32_t* dst = &out->pixels[size_t(y) * size_t(h.width)];
        switch (h.bits) {
        case 1: case 4: IndexedRow(row, h.width, h.bits, table, dst); break;
        case 8: Row8(row, h.width, table, dst); break;
        case 24: Row24(row, h.width, dst); break;
        case 16: Row16(row, h.width, *fields, dst); break;
        default: Row32(row, h.width, *fields, dst); break;
        }
    }
    return true;
}

// Reads the whole file into `bytes`, every byte of it written by read.
static bool ReadWhole(int fd, std::vector<uint8_t, UninitialisedAllocator<uint8_t>>* bytes, std::string* error) {
    struct stat st;
    if (fstat(fd, &st) != 0) return Fail(error, "cannot read file");
    // A picture of the largest size at 32 bits, with room for its headers.
    const off_t limit = off_t(kMaxImageSide) * kMaxImageSide * 4 + 65536;
    if (st.st_size < 0 || st.st_size > limit) return Fail(error, "file too large or unreadable");
    bytes->resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A folder, or a device that refuses, is no picture; a file cut
        // while it is read ends short.
        if (n < 0) return Fail(error, "cannot read file");
        if (n == 0) return Fail(error, "short read");
        done += size_t(n);
    }
    return true;
}

bool LoadBmpFile(const std::string& path, DecodedImage* out, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot open file");
    std::vector<uint8_t, UninitialisedAllocator<uint8_t>> bytes;
    const bool read = ReadWhole(fd, &bytes, error);
    close(fd);
    return read && DecodeBmp(bytes.data(), bytes.size(), out, error);
}

}  // namespace qvr
