// Listing the host's session: an asking connection that sends the game's
// application id and takes the host's one answer.

#include "platform/net/service_state.h"

namespace qvr {

constexpr uint32_t kEnumDefaultWaitMs = 1000;

// Starts a new request and drops one still under way. The reply is taken later by EnumPump; if the
// connect fails at once, the earlier answer is forgotten.
static bool Ask(ServiceState* s, const NetGuid& application) {
    EnumStop(s);
    s->enumApplication = application;
    if (!LinkConnect(&s->asking, s->address)) {
        s->enumAnswered = false;
        return false;
    }
    Frame request;
    request.type = FRAME_ENUM_REQUEST;
    request.application = application;
    LinkSend(&s->asking, request);
    return true;
}

void EnumStop(ServiceState* s) { LinkClose(&s->asking); }

void EnumPump(ServiceState* s) {
    Link* link = &s->asking;
    if (link->fd < 0) return;
    LinkRead(link);
    Frame f;
    FrameStatus status = FRAME_NONE;
    while ((status = link->reader.Next(&f)) == FRAME_OK) {
        // Other frames, such as a ping, are skipped until the reply comes.
        if (f.type != FRAME_ENUM_REPLY) continue;
        s->enumAnswered = true;
        s->enumHasSession = f.found;
        NetSessionDesc& d = s->enumFound;
        d = NetSessionDesc{};
        d.size = sizeof d;
        d.application = s->enumApplication;
        TakeSession(&d, f);
        return EnumStop(s);
    }
    LinkFlush(link);
    // Nobody listens, or no answer came: nothing is known.
    if (status == FRAME_ERROR || link->ended) {
        s->enumAnswered = false;
        EnumStop(s);
    }
}

// EnumPump closes the link on a reply and on a failure alike, so this says only that the asking is
// over; enumAnswered tells how.
static bool AskDone(ServiceState* s) { return s->asking.fd < 0; }

HRESULT NetService::EnumSessions(const NetSessionDesc* desc, uint32_t timeoutMs, NetSessionCallback callback,
                                 void* context, uint32_t flags) {
    ServiceState* s = state_;
    if (!desc || !callback) return NET_ERR_INVALIDPARAMS;
    if (!s->connected) return NET_ERR_NOCONNECTION;
    // An answer kept from asking about another application must not be reported for this one.
    if (!(s->enumApplication == desc->application)) s->enumAnswered = false;
    const bool async = flags & DPENUMSESSIONS_ASYNC;
    if (!async) {
        s->enumAnswered = false;
        const bool reached = Ask(s, desc->application);
        const bool done = reached && PumpUntil(s, timeoutMs ? timeoutMs : kEnumDefaultWaitMs, AskDone);
        if (!done) EnumStop(s);
        // The error is for a host that could not be reached or hung up without a reply. A wait
        // that ran out still ends in S_OK, with no session reported.
        if (!reached || (done && !s->enumAnswered)) return NET_ERR_NOSESSION;
    }
    uint32_t timeout = timeoutMs;
    const NetSessionDesc found = s->enumFound;
    // Decided before the Ask below, which can clear enumAnswered: an async call reports what an
    // earlier one learned and starts the next request.
    const bool report = s->enumAnswered && s->enumHasSession &&
                        (!(flags & DPENUMSESSIONS_AVAILABLE) || Joinable(found));
    if (async && s->asking.fd < 0) Ask(s, desc->application);
    // A callback that returns zero ends the listing and does not get the closing DPESC_TIMEDOUT
    // call.
    if (report && !callback(&found, &timeout, 0, context)) return S_OK;
    callback(nullptr, &timeout, DPESC_TIMEDOUT, context);
    return S_OK;
}

}  // namespace qvr
