// Fixed-size block pools for the game objects. Effects and projectiles come
// and go many times a second; instead of one heap allocation each, every
// object class draws its blocks from the pool of its own size, and a freed
// block goes back on that pool's free list for the next object of the class.
#pragma once

#include <cstddef>

namespace qvr {

// A block of `size` bytes, aligned for any object; never null (allocation
// failure ends in std::bad_alloc like plain new). Sizes beyond the pools'
// largest block go to the heap.
void* AllocateObjectBlock(size_t size);
// Returns a block taken with the same size.
void FreeObjectBlock(void* block, size_t size);

// Blocks handed out and not yet returned, over all pools (for tests).
size_t ObjectBlocksInUse();

}  // namespace qvr
