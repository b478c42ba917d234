// The BMP decoder: 1, 4 and 8 bits with a colour table, 16 and 32 bits
// (BI_RGB, or BI_BITFIELDS masks), and 24 bits; rows stored bottom-up or
// top-down. Only uncompressed pictures; every size, offset and table is
// checked against the data, so a malformed or truncated file is refused
// with a reason and never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace qvr {

// An allocator whose new elements are left uninitialised by resize: the
// decoder writes every pixel of a picture, so zeroing them first would be a
// second pass over every picture the game loads.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A decoded picture: top row first, each pixel 0x00RRGGBB.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t, UninitialisedAllocator<uint32_t>> pixels;
};

// The largest picture accepted, in each direction.
constexpr int kMaxImageSide = 16384;

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out, std::string* error);

// Reads and decodes a BMP file at a host path.
bool LoadBmpFile(const std::string& path, DecodedImage* out, std::string* error);

// A 0x00RRGGBB colour as an RGB565 or RGB555 pixel (the top bits of each
// channel).
inline uint16_t RgbToPixel(uint32_t rgb, bool is555) {
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (is555) return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

}  // namespace qvr
