// Whole-file and resource loaders.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvr {

// Reads a game file whole into one malloc block of exactly its size (the
// caller frees it). Null when the file is missing or cannot be read whole.
// An empty file gives a valid zero-length block. `size` receives the size.
uint8_t* LoadFileToMemory(const char* gamePath, size_t* size = nullptr);

}  // namespace qvr
