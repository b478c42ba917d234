/*
 * Turns pictures into 24-bit bitmap files and writes byte buffers below the output root. WriteBmp
 * blackens near-black pixels in a copy, EncodeBmp24 lays out header and rows with the help of
 * PutLe, and the bytes then pass through Write like any other file. Write returns nothing: the
 * first path that fails stays in failed_ and later calls carry on, so ok() tells the whole story
 * only after the last write.
 */
#include "makedata/output.h"

#include <cstdio>
#include <filesystem>

namespace qvr::makedata {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> EncodeBmp24(const Image& image) {
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15, and (15 + 3) & ~3 gives
    // 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out;
    out.reserve(54 + dataBytes);
    out.push_back('B');
    out.push_back('M');
    PutLe(out, 54 + dataBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<uint32_t>(image.width), 4);
    PutLe(out, static_cast<uint32_t>(image.height), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);  // uncompressed
    PutLe(out, dataBytes, 4);
    PutLe(out, 2835, 4);  // 72 dpi
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    // A positive height in the header means bottom row first, with each pixel stored as blue,
    // green, red.
    for (int y = image.height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            Rgb c = image.At(x, y);
            out.push_back(static_cast<uint8_t>(BlueOf(c)));
            out.push_back(static_cast<uint8_t>(GreenOf(c)));
            out.push_back(static_cast<uint8_t>(RedOf(c)));
        }
        out.resize(start + rowBytes, 0);
    }
    return out;
}

void Output::Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::path path = std::filesystem::path(root_) / name;
    std::error_code ec;
    // The error_code form does not throw; a folder that could not be made shows up when fopen
    // fails.
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE* f = std::fopen(path.string().c_str(), "wb");
    bool written = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
    if (f != nullptr && std::fclose(f) != 0) written = false;
    if (!written && failed_.empty()) failed_ = path.string();
    ++files_;
}

// A colour too dark for 16 bits shows as the transparent colour key: such
// pixels (the faint rims of text drawn over a key-black background) are
// written as black itself, so no opaque pixel is near black.
void Output::WriteBmp(const std::string& name, const Image& image) {
    Image keyed = image;
    for (Rgb& p : keyed.pixels)
        if (RedOf(p) < 8 && GreenOf(p) < 8 && BlueOf(p) < 8) p = 0;
    Write(name, EncodeBmp24(keyed));
}

}  // namespace qvr::makedata
