// The handler tables, the receive loop that dispatches by kind, and the
// sends from the local player.
#include <cstdlib>
#include <cstring>

#include "net/session.h"
#include "platform/wave_format.h"

namespace qvr {

// Where `kind` is, or would be inserted, in an ascending table; *found tells
// which.
static int32_t FindKind(const uint32_t* kinds, int32_t count, uint32_t kind, bool* found) {
    // The scan stops at the first kind not below the one sought. In {1, 2, 4}, kind 3 gives index
    // 2 and not found; kind 5 gives 3, the count, where the bounds test keeps kinds[3] from being
    // read.
    int32_t i = 0;
    while (i < count && kinds[i] < kind) ++i;
    *found = i < count && kinds[i] == kind;
    return i;
}

// Moves the entries from `at` on up by one.
template <typename T>
static void OpenGap(T* table, int32_t count, int32_t at) {
    // The ranges overlap, hence memmove. With count 3 and at 1, two entries move to places 2 and
    // 3, so the caller must have checked that there is room for one more.
    std::memmove(static_cast<void*>(table + at + 1), table + at, (count - at) * sizeof(T));
}

bool NetSession::RegisterSystemHandler(uint32_t kind, NetReceiveHandler handler) {
    bool found;
    int32_t at = FindKind(systemKinds, systemCount, kind, &found);
    // A kind registered twice keeps its first handler. Both refusals come before the tables are
    // touched.
    if (found || systemCount >= systemCapacity) return false;
    OpenGap(systemKinds, systemCount, at);
    OpenGap(systemHandlers, systemCount, at);
    systemKinds[at] = kind;
    systemHandlers[at] = handler;
    systemCount += 1;
    return true;
}

bool NetSession::RegisterAppHandler(uint32_t kind, NetReceiveHandler receive, NetSendHandler send,
                                    uint32_t size) {
    bool found;
    int32_t at = FindKind(appKinds, appCount, kind, &found);
    if (found || appCount >= appCapacity) return false;
    // The four arrays share one index, so all are shifted at the same place, and by the old count;
    // appCount grows only once the new entry is complete.
    OpenGap(appKinds, appCount, at);
    OpenGap(appReceiveHandlers, appCount, at);
    OpenGap(appSendHandlers, appCount, at);
    OpenGap(appSizes, appCount, at);
    appKinds[at] = kind;
    appReceiveHandlers[at] = receive;
    appSendHandlers[at] = send;
    appSizes[at] = size;
    appCount += 1;
    return true;
}

HRESULT NetSession::DispatchReceived(const uint8_t* message, uint32_t size) {
    // Too short to carry its kind: nobody's message.
    if (size < 4) return 0;
    uint32_t kind = LoadLe32(message);
    bool found;
    NetReceiveHandler handler;
    // Sender 0 is the service itself. Its kinds have their own table, so the same number may mean
    // something else in a player's message. No size is checked here; system handlers compare
    // receivedSize themselves.
    if (fromId == 0) {
        int32_t i = FindKind(systemKinds, systemCount, kind, &found);
        if (!found) return 0;
        handler = systemHandlers[i];
    } else {
        int32_t i = FindKind(appKinds, appCount, kind, &found);
        // A game message is taken only at the one size of its kind.
        if (!found || size != appSizes[i]) return 0;
        handler = appReceiveHandlers[i];
    }
    // A kind registered without a receive handler is an error, unlike an unknown kind, and it ends
    // the loop in ReceiveMessages.
    if (!handler) return E_FAIL;
    HRESULT r = handler(message, receiveContext[0], receiveContext[1]);
    return r < 0 ? r : 0;
}

// Receives into the buffer, growing it to the size the service asks for.
static HRESULT ReceiveOne(NetSession* s) {
    for (;;) {
        // Set anew on each round, because the service overwrites it with the size of the message.
        uint32_t size = s->receiveCapacity;
        HRESULT r = s->service->Receive(&s->fromId, &s->toId, DPRECEIVE_ALL, s->receiveBuffer,
                                        &size);
        if (r != DPERR_BUFFERTOOSMALL) {
            if (r >= 0) s->receivedSize = size;
            return r;
        }
        // Being asked for no more than the buffer already holds would repeat the same call
        // forever.
        if (size <= s->receiveCapacity) return E_FAIL;
        // Kept apart from receiveBuffer until it succeeds: on failure realloc leaves the old block
        // allocated, and the session still owns it.
        uint8_t* grown = static_cast<uint8_t*>(std::realloc(s->receiveBuffer, size));
        if (!grown) return E_OUTOFMEMORY;
        s->receiveBuffer = grown;
        s->receiveCapacity = size;
    }
}

HRESULT NetSession::ReceiveMessages() {
    if (!service) return E_FAIL;
    for (;;) {
        HRESULT r = ReceiveOne(this);
        if (r == DPERR_NOMESSAGES) return 0;
        if (r < 0) return r;
        // Called before the dispatch, so it also gets messages that are then ignored.
        if (g_netHost.received) g_netHost.received(fromId, receiveBuffer, receivedSize);
        r = DispatchReceived(receiveBuffer, receivedSize);
        // A failing handler stops the loop; messages still waiting are left for the next call.
        if (r < 0) return r;
        // A handler may have ended the session (a kick).
        if (!service) return 0;
    }
}

HRESULT NetSession::CallSendHandler(uint32_t to, uint32_t kind, uint32_t a, uint32_t b) {
    bool found;
    int32_t i = FindKind(appKinds, appCount, kind, &found);
    // Sending an unregistered kind counts as success, though nothing goes out.
    if (!found) return 0;
    if (!appSendHandlers[i]) return E_FAIL;
    HRESULT r = appSendHandlers[i](to, kind, a, b);
    return r < 0 ? r : 0;
}

HRESULT NetSession::SendTo(uint32_t to, const void* data, uint32_t size) {
    if (!service) return E_FAIL;
    HRESULT r = service->Send(ownPlayerId, to, sendFlags, data, size);
    return r < 0 ? r : 0;
}

HRESULT NetSession::SendKindTo(uint32_t to, uint32_t kind) {
    uint8_t message[4];
    StoreLe32(message, kind);
    return SendTo(to, message, sizeof message);
}

HRESULT NetSession::SendAsync(uint32_t to, const void* data, uint32_t size, uint32_t priority,
                              uint32_t timeoutMs, bool guaranteed) {
    if (!service) return E_FAIL;
    // The flags are built from the arguments alone; sendFlags, which SendTo uses, plays no part.
    uint32_t flags = DPSEND_ASYNC | (guaranteed ? uint32_t(DPSEND_GUARANTEED) : 0u);
    return service->SendEx(ownPlayerId, to, flags, data, size, priority, timeoutMs, nullptr,
                           nullptr);
}

HRESULT NetSession::SendValueAsync(uint32_t to, uint32_t value, uint32_t priority,
                                   uint32_t timeoutMs, bool guaranteed) {
    uint8_t data[4];
    StoreLe32(data, value);
    return SendAsync(to, data, sizeof data, priority, timeoutMs, guaranteed);
}

}  // namespace qvr
