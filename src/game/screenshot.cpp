// Screenshots. The picture is converted into a buffer first, so that a
// file is only created once everything it will hold is at hand.
#include "game/screenshot.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "shell/screen.h"

namespace qvr {

static_assert(std::endian::native == std::endian::little, "TGA pixels are stored little-endian");

namespace {

constexpr int kTgaHeaderSize = 18;
constexpr size_t kPixelCount = size_t(kScreenWidth) * kScreenHeight;

// Uncompressed true colour, 800 x 600, 16 bits; the descriptor's bit 5
// puts the first row at the top.
void FillHeader(uint8_t* h, bool topDown) {
    for (int i = 0; i < kTgaHeaderSize; ++i) h[i] = 0;
    h[2] = 2;
    h[12] = uint8_t(kScreenWidth & 0xFF);
    h[13] = uint8_t(kScreenWidth >> 8);
    h[14] = uint8_t(kScreenHeight & 0xFF);
    h[15] = uint8_t(kScreenHeight >> 8);
    h[16] = 16;
    h[17] = topDown ? 0x20 : 0;
}

const uint16_t* ScreenRow(int y) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(g_primaryBits) +
                                             ptrdiff_t(y) * g_primaryPitch);
}

// TGA's 16-bit pixels are RGB555 with bit 15 clear. An RGB555 screen is
// kept top-down as it is; an RGB565 one goes bottom-up, red and the top
// five green bits moved down one bit.
void ConvertScreen(uint16_t* out) {
    for (int k = 0; k < kScreenHeight; ++k, out += kScreenWidth) {
        if (g_is555) {
            const uint16_t* row = ScreenRow(k);
            for (int x = 0; x < kScreenWidth; ++x) out[x] = row[x] & 0x7FFF;
        } else {
            const uint16_t* row = ScreenRow(kScreenHeight - 1 - k);
            for (int x = 0; x < kScreenWidth; ++x) out[x] = uint16_t(((row[x] >> 1) & 0x7FE0) | (row[x] & 0x1F));
        }
    }
}

// Creates the lowest-numbered "screen%02d.tga" that does not exist; "x"
// makes the creation fail rather than open a file that is there already.
FILE* CreateScreenFile(char* name, size_t size) {
    for (unsigned n = 0;; ++n) {
        std::snprintf(name, size, "screen%02u.tga", n);
        FILE* file = std::fopen(name, "wbx");
        if (file || errno != EEXIST) return file;
    }
}

}  // namespace

bool SaveScreenshot() {
    if (!g_primaryBits || g_primaryPitch < kScreenWidth * 2) return false;
    std::unique_ptr<uint16_t[]> pixels(new (std::nothrow) uint16_t[kPixelCount]);
    if (!pixels) return false;
    ConvertScreen(pixels.get());
    uint8_t header[kTgaHeaderSize];
    FillHeader(header, g_is555 != 0);
    char name[32];
    FILE* file = CreateScreenFile(name, sizeof name);
    if (!file) return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
              std::fwrite(pixels.get(), sizeof(uint16_t), kPixelCount, file) == kPixelCount;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(name);
    return ok;
}

}  // namespace qvr
