// What the session's own files share: bounded text copies, the retry of a
// connection still being made, the lobby's table broadcast and ready flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/clock.h"
#include "platform/net/net_errors.h"
#include "platform/types.h"

namespace qvr {

class NetSession;
struct LobbySlot;

// Copies at most `limit` characters of `from` (fewer at its terminating zero)
// and never more than fit before `to`'s last byte; the rest of `to` is zeroed,
// so the copy is always terminated and equal copies are equal byte for byte.
// A null `from` gives an empty text.
void CopyBoundedText(char* to, size_t toSize, const char* from, size_t limit);

// How long a call answering DPERR_CONNECTING is tried again.
constexpr uint32_t kConnectingRetryMs = 5000;

// Runs `call` again while it answers DPERR_CONNECTING, for at most
// kConnectingRetryMs by the tick; a stepped tick stands still within one
// call, so the monotonic clock bounds the retry as well. Its last answer.
template <typename Call>
HRESULT RetryWhileConnecting(Call call) {
    uint32_t tick = GetTickCount();
    uint64_t micros = MonotonicMicros();
    HRESULT r = call();
    while (r == DPERR_CONNECTING && GetTickCount() - tick < kConnectingRetryMs &&
           MonotonicMicros() - micros < uint64_t(kConnectingRetryMs) * 1000)
        r = call();
    return r;
}

// The host sends the whole slot table to every other player.
HRESULT BroadcastSlotTable();

// Sets or clears the slot's ready flag, leaving its other flags.
void SetSlotReady(LobbySlot& slot, bool ready);

}  // namespace qvr
