#include "world/objects/object_pool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QVR_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QVR_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QVR_POISON(p, n) ((void)(p), (void)(n))
#define QVR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace qvr {

namespace {

// Block sizes step by the alignment up to the largest pooled size; a size
// class holds the objects of every class whose size rounds to it.
constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kLargestBlock = 2048;
constexpr size_t kSizeClasses = kLargestBlock / kAlign;
constexpr size_t kBlocksPerChunk = 64;

struct FreeBlock {
    FreeBlock* next;
};

// Chunks are never given back: the game keeps at most 8100 objects, and a
// pool that once held many objects will hold them again.
struct Pool {
    FreeBlock* free = nullptr;
};

Pool g_pools[kSizeClasses];
size_t g_blocksInUse = 0;
// Every chunk starts with a header linking it to the one made before, so
// that the leak checker finds chunks whose blocks are all free (the free
// lists run through poisoned memory, which it does not read).
struct ChunkHeader {
    alignas(kAlign) ChunkHeader* next;
};
ChunkHeader* g_chunks = nullptr;

size_t ClassOf(size_t size) { return (size + kAlign - 1) / kAlign - 1; }

void Refill(Pool& pool, size_t blockSize) {
    void* memory = std::aligned_alloc(kAlign, sizeof(ChunkHeader) + blockSize * kBlocksPerChunk);
    if (!memory) throw std::bad_alloc();
    ChunkHeader* header = static_cast<ChunkHeader*>(memory);
    header->next = g_chunks;
    g_chunks = header;
    uint8_t* chunk = static_cast<uint8_t*>(memory) + sizeof(ChunkHeader);
    for (size_t i = kBlocksPerChunk; i-- > 0;) {
        FreeBlock* block = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
        block->next = pool.free;
        pool.free = block;
        QVR_POISON(block, blockSize);
    }
}

}  // namespace

void* AllocateObjectBlock(size_t size) {
    if (size == 0) size = 1;
    if (size > kLargestBlock) return ::operator new(size);
    const size_t blockSize = (ClassOf(size) + 1) * kAlign;
    Pool& pool = g_pools[ClassOf(size)];
    if (!pool.free) Refill(pool, blockSize);
    FreeBlock* block = pool.free;
    QVR_UNPOISON(block, blockSize);
    pool.free = block->next;
    ++g_blocksInUse;
    return block;
}

void FreeObjectBlock(void* p, size_t size) {
    if (!p) return;
    if (size == 0) size = 1;
    if (size > kLargestBlock) {
        ::operator delete(p);
        return;
    }
    const size_t blockSize = (ClassOf(size) + 1) * kAlign;
    Pool& pool = g_pools[ClassOf(size)];
    FreeBlock* block = static_cast<FreeBlock*>(p);
    block->next = pool.free;
    pool.free = block;
    QVR_POISON(block, blockSize);
    --g_blocksInUse;
}

size_t ObjectBlocksInUse() { return g_blocksInUse; }

}  // namespace qvr
