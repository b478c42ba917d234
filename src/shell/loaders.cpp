#include "shell/loaders.h"

#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

namespace qvr {

uint8_t* LoadFileToMemory(const char* gamePath, size_t* size) {
    FILE* f = OpenGameFile(gamePath, "rb");
    if (!f) return nullptr;
    uint8_t* block = nullptr;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        // malloc(0) may give null; one spare byte keeps an empty file valid.
        block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 1));
        if (block && std::fread(block, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
            std::free(block);
            block = nullptr;
        }
    }
    std::fclose(f);
    if (block && size) *size = static_cast<size_t>(length);
    return block;
}

}  // namespace qvr
