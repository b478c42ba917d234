/*
 * Reads game files whole into heap blocks, and fills the view's shade table from a mask file.
 * Failure shows differently: LoadFileToMemory returns null, while LoadViewMask logs a line and
 * falls back to a uniform table, so its caller has nothing to check.
 */
#include "shell/loaders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "platform/files.h"
#include "shell/log.h"

namespace qvr {

uint8_t g_viewMask[kViewWidth * kViewHeight];

uint8_t* LoadFileToMemory(const char* gamePath, size_t* size) {
    FILE* f = OpenGameFile(gamePath, "rb");
    if (!f) return nullptr;
    // Only a regular file has a size to read (a folder opens as well).
    struct stat st;
    uint8_t* block = nullptr;
    size_t length = 0;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
        length = static_cast<size_t>(st.st_size);
        // malloc(0) may give null; one spare byte keeps an empty file valid.
        block = static_cast<uint8_t*>(std::malloc(length + 1));
        // A short read counts as failure, so a returned block is always completely filled.
        if (block && std::fread(block, 1, length, f) != length) {
            std::free(block);
            block = nullptr;
        }
    }
    std::fclose(f);
    // On failure `size` keeps the value the caller gave it.
    if (block && size) *size = length;
    return block;
}

void LoadViewMask(const char* gamePath) {
    constexpr long kOffset = 86;
    constexpr size_t kBytes = kViewWidth * kViewHeight;
    uint8_t* rows = static_cast<uint8_t*>(std::malloc(kBytes));
    FILE* f = OpenGameFile(gamePath, "rb");
    bool ok = rows && f && std::fseek(f, kOffset, SEEK_SET) == 0 && std::fread(rows, 1, kBytes, f) == kBytes;
    if (f) std::fclose(f);
    if (!ok) {
        LogPrintf(&g_log, "View mask %s missing or short: no shading", gamePath);
        std::memset(g_viewMask, 31, sizeof g_viewMask);
    } else {
        // The file runs row by row but the table column by column, hence the swapped indices. A
        // byte of 0 gives level 23; 8 and above give 31.
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                g_viewMask[x * kViewHeight + y] = static_cast<uint8_t>(std::min(rows[y * kViewWidth + x] + 23, 31));
    }
    std::free(rows);
}

}  // namespace qvr
