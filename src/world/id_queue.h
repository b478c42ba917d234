// A ring queue of object ids, and the delete queue through which objects
// leave the world: an object never deletes itself, it pushes its id, and the
// frame destroys the queued objects before anything else runs.
#pragma once

#include <cstdint>

namespace qvr {

class IdQueue {
public:
    // A growing queue doubles its slots when full instead of dropping ids.
    explicit IdQueue(uint32_t capacity, bool growing = false);
    ~IdQueue();
    IdQueue(const IdQueue&) = delete;
    IdQueue& operator=(const IdQueue&) = delete;

    // False when the id was dropped: the queue is full and does not grow
    // (or memory ran out).
    bool Push(uint16_t id);
    // The oldest id; callers test IsEmpty first.
    uint16_t Pop();
    void Clear() { head = count = 0; }
    bool IsEmpty() const { return count == 0; }
    bool IsFull() const { return count == capacity; }

    uint32_t capacity;
    uint16_t* slots;
    uint32_t head;   // index of the oldest entry
    uint32_t count;
    bool growing;

private:
    bool Grow();
};

// Capacity 1024 at start; it grows, so no queued destruction is ever lost.
extern IdQueue g_deleteQueue;

}  // namespace qvr
