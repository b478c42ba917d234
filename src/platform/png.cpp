// The screenshots' PNG files.
#include "platform/png.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace qvr {

// PNG: signature, IHDR, one zlib IDAT, IEND; each chunk with its CRC.
static void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    // Most significant byte first, as PNG wants its integers: 800 goes out as 00 00 03 20.
    for (int s = 24; s >= 0; s -= 8) out->push_back(uint8_t(v >> s));
}

static void PutChunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
    PutU32(out, uint32_t(data.size()));
    // Taken after the length is written, because the chunk's CRC covers the type and the data but
    // not the length.
    size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    uLong crc = crc32(0, out->data() + start, uInt(out->size() - start));
    PutU32(out, uint32_t(crc));
}

bool WritePng(const std::string& path, const uint16_t* pixels, int width, int height,
              int pitchPixels, bool is555, std::string* error) {
    if (!pixels || width <= 0 || height <= 0 || pitchPixels < width) {
        *error = "no picture";
        return false;
    }
    std::vector<uint8_t> raw;
    // Each row takes three bytes a pixel plus its leading filter byte.
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const uint16_t* row = pixels + size_t(y) * size_t(pitchPixels);
        for (int x = 0; x < width; ++x) {
            uint16_t p = row[x];
            // RGB555 leaves the top bit unused, so red needs the mask; in RGB565 the shift alone
            // leaves five bits.
            uint32_t r = is555 ? (p >> 10) & 31 : p >> 11;
            uint32_t g = is555 ? (p >> 5) & 31 : (p >> 5) & 63;
            uint32_t b = p & 31;
            // The top bits are repeated below so that full intensity stays full: 31 gives 248 | 7
            // = 255, where a plain shift would stop at 248. Six-bit green does the same with 252 |
            // 3.
            raw.push_back(uint8_t(r << 3 | r >> 2));
            raw.push_back(uint8_t(is555 ? (g << 3 | g >> 2) : (g << 2 | g >> 4)));
            raw.push_back(uint8_t(b << 3 | b >> 2));
        }
    }
    // The worst-case size goes in as the buffer's capacity; compress2 replaces it with the real
    // length, to which the vector is then cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) {
        *error = "compression failed";
        return false;
    }
    packed.resize(packedSize);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(&header, uint32_t(width));
    PutU32(&header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PutChunk(&file, "IHDR", header);
    PutChunk(&file, "IDAT", packed);
    PutChunk(&file, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Buffered bytes may reach the disk only at the close, so a failure here also counts as a
    // failed write.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) *error = "cannot write " + path;
    return ok;
}

}  // namespace qvr
