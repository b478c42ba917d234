// The client's side of the session service: it joins the host's session
// and keeps its picture of the players from what the host relays.
#include <cstring>

#include "platform/net/service_state.h"

namespace qvr {

// How long a join waits for the host's answer, in real time.
constexpr uint32_t kJoinWaitMs = 3000;

// The wait ends when ClientFrame takes an accept or a refusal, or when ClientPump finds the link
// ended; joinAnswer then tells which.
static bool Answered(ServiceState* s) { return !s->joining; }

HRESULT ClientOpen(ServiceState* s, const NetSessionDesc* desc) {
    if (!LinkConnect(&s->host, s->address)) return NET_ERR_NOSESSION;
    Frame request;
    request.type = FRAME_JOIN_REQUEST;
    request.application = desc->application;
    request.instance = desc->instance;
    request.text.assign(desc->password, strnlen(desc->password, kFrameMaxSessionText));
    LinkSend(&s->host, request);
    s->role = NET_CLIENT;
    s->joining = true;
    // This stands until the host answers: a link that ends before any answer clears joining too,
    // so that join reports NET_ERR_NOSESSION and not a timeout.
    s->joinAnswer = NET_ERR_NOSESSION;
    s->desc = NetSessionDesc{};
    s->desc.size = sizeof s->desc;
    s->desc.application = desc->application;
    const bool answered = PumpUntil(s, kJoinWaitMs, Answered);
    s->joining = false;
    if (answered && s->joinAnswer == S_OK) return S_OK;
    LinkClose(&s->host);
    s->role = NET_IDLE;
    s->players.clear();
    s->queue.clear();
    s->ownId = 0;
    return answered ? s->joinAnswer : NET_ERR_TIMEOUT;
}

// One frame from the host; false when the host has no business sending it.
static bool ClientFrame(ServiceState* s, const Frame& f) {
    if (s->joining) {
        // Id 1 is the host's own player and 0 means none, so an accept with either is not taken
        // and falls through to false.
        if (f.type == FRAME_JOIN_ACCEPT && f.id > 1) {
            s->ownId = f.id;
            TakeSession(&s->desc, f);
            s->joinAnswer = S_OK;
            s->joining = false;
            return true;
        }
        if (f.type == FRAME_JOIN_REFUSE) {
            const HRESULT refusal = HRESULT(f.id);
            // Only these three codes reach the caller. Any other value becomes NET_ERR_NOSESSION,
            // so a refusal carrying 0 does not read as S_OK.
            const bool known = refusal == NET_ERR_NOSESSION || refusal == NET_ERR_FULL || refusal == NET_ERR_PASSWORD;
            s->joinAnswer = known ? refusal : NET_ERR_NOSESSION;
            s->joining = false;
            s->host.closing = true;
            return true;
        }
        return f.type == FRAME_PING || f.type == FRAME_PONG;
    }
    switch (f.type) {
    case FRAME_PING: s->host.pongOwed = true; return true;
    case FRAME_PONG: return true;
    case FRAME_PLAYER:
        if (f.id == s->ownId) return false;
        if (NetPlayer* p = AddPlayer(s, f.id, f.text)) {
            p->remote = Bytes(f.data, f.size);
            if (f.announce) Deliver(s, 0, CreatePlayerMessage(*p));
        }
        return true;
    case FRAME_DATA:
        // Data for an unknown player, or for this client's own, changes nothing but still counts
        // as a valid frame.
        if (NetPlayer* p = FindPlayer(s, f.id); p && f.id != s->ownId) p->remote = Bytes(f.data, f.size);
        return true;
    case FRAME_MESSAGE: Deliver(s, f.id, Bytes(f.data, f.size)); return true;
    case FRAME_CHAT: Deliver(s, 0, ChatMessage(f.id, f.to, f.text)); return true;
    case FRAME_DESTROY:
        if (const NetPlayer* p = FindPlayer(s, f.id); p && f.id != s->ownId) {
            // The message is built from the player's record, so it must come before RemovePlayer.
            Deliver(s, 0, DestroyPlayerMessage(*p));
            RemovePlayer(s, f.id);
        }
        return true;
    case FRAME_DESC: TakeSession(&s->desc, f); return true;
    default: return false;
    }
}

void ClientPump(ServiceState* s) {
    Link* link = &s->host;
    // Once lost is set the pump does nothing more, so the session's loss is delivered once.
    if (s->lost || link->fd < 0) return;
    LinkRead(link);
    LinkServe(link, [s](Frame& f) { return ClientFrame(s, f); });
    if (!link->ended) return;
    if (s->joining) {
        s->joining = false;
    } else if (!s->host.closing) {
        if (!link->problem.empty()) Note("lost the session's host: " + link->problem);
        s->lost = true;
        // The code goes in the first of four bytes, which reads as a little-endian u32.
        std::vector<uint8_t> lost(4, 0);
        lost[0] = uint8_t(DPSYS_SESSIONLOST);
        Deliver(s, 0, std::move(lost));
    }
    LinkClose(link);
}

void ClientClose(ServiceState* s) {
    // Bytes the socket does not take at once are dropped with the link.
    LinkFlush(&s->host);
    LinkClose(&s->host);
}

}  // namespace qvr
