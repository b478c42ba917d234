/*
 * Keeps ids in a ring where the entry i places behind the oldest sits at (head + i) % capacity, so
 * Push and Pop move indices, never ids.
 */
#include "world/id_queue.h"

#include <cstdlib>

namespace qvr {

IdQueue g_deleteQueue(1024, true);

IdQueue::IdQueue(uint32_t capacity_, bool growing_)
    : capacity(capacity_),
      slots(static_cast<uint16_t*>(std::calloc(capacity_ ? capacity_ : 1, sizeof(uint16_t)))),
      head(0),
      count(0),
      growing(growing_) {
    // With capacity 0 the queue counts as full, so Push must go through Grow before touching
    // slots.
    if (!slots) capacity = 0;
}

IdQueue::~IdQueue() { std::free(slots); }

// Doubles the slots, laying the ring out from index 0.
bool IdQueue::Grow() {
    const uint32_t grown = capacity ? capacity * 2 : 16;
    uint16_t* bigger = static_cast<uint16_t*>(std::malloc(grown * sizeof(uint16_t)));
    if (!bigger) return false;
    // With capacity 4 and head 3, slots 3, 0, 1, 2 land in 0 to 3.
    for (uint32_t i = 0; i < count; ++i) bigger[i] = slots[(head + i) % capacity];
    std::free(slots);
    slots = bigger;
    capacity = grown;
    head = 0;
    return true;
}

bool IdQueue::Push(uint16_t id) {
    if (IsFull() && (!growing || !Grow())) return false;
    slots[(head + count) % capacity] = id;
    ++count;
    return true;
}

uint16_t IdQueue::Pop() {
    const uint16_t id = slots[head];
    head = (head + 1) % capacity;
    --count;
    return id;
}

}  // namespace qvr
