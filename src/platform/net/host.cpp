// The host's side of the session service: it listens, answers the
// enumerations, admits or refuses joiners, and relays every player's
// messages in the star, stamping each with its sender's id.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/clock.h"
#include "platform/net/service_state.h"
#include "platform/settings.h"

namespace qvr {

static void NewInstance(NetGuid* instance) {
    // A short or failed read falls through to the fallback, which overwrites all 16 bytes.
    if (getrandom(instance->bytes, sizeof instance->bytes, 0) == ssize_t(sizeof instance->bytes)) return;
    // Without the kernel's randomness the clock and the process still tell
    // two sessions of one machine apart.
    const uint64_t now = MonotonicMicros(), pid = uint64_t(getpid());
    std::memcpy(instance->bytes, &now, 8);
    std::memcpy(instance->bytes + 8, &pid, 8);
}

HRESULT HostOpen(ServiceState* s, const NetSessionDesc* desc) {
    // By default the host listens on every interface, at the port of the service's address. The
    // netListen setting can give a host, a port or both; a port it leaves out is again that one.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = s->address.sin_port;
    where.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!g_settings.netListen.empty() && !ParseNetAddress(g_settings.netListen, ntohs(s->address.sin_port), &where)) {
        Note("cannot listen on " + g_settings.netListen + ": not an address");
        return NET_ERR_INVALIDPARAMS;
    }
    std::string problem;
    s->listenFd = ListenOn(where, &problem);
    if (s->listenFd < 0) {
        Note("cannot listen on " + NetAddressText(where) + ": " + problem);
        return E_FAIL;
    }
    NetSessionDesc& d = s->desc;
    d = *desc;
    d.size = sizeof d;
    // The caller's name may fill its array without a zero, and SessionFrame reads it as a C
    // string.
    d.name[sizeof d.name - 1] = 0;
    // From here the password is held only in s->password. The description is wiped of it and just
    // says, by the flag, whether one is needed.
    s->password.assign(desc->password, strnlen(desc->password, sizeof desc->password));
    std::memset(d.password, 0, sizeof d.password);
    // The flag follows the password alone, whatever the caller set.
    d.flags &= ~uint32_t(DPSESSION_PASSWORDREQUIRED);
    if (!s->password.empty()) d.flags |= DPSESSION_PASSWORDREQUIRED;
    NewInstance(&d.instance);
    // The host counts as the first player, with id 1, and joiners get ids from 2 up. That leaves 0
    // free to mean a link that has not joined, or every receiver.
    d.currentPlayers = 1;
    s->role = NET_HOST;
    s->ownId = 1;
    s->nextId = 2;
    return S_OK;
}

// The fields are copied from the description as it is now, so a change to the player count must
// come before this call. The found flag matters only to FRAME_ENUM_REPLY.
static Frame SessionFrame(const ServiceState* s, FrameType type) {
    Frame f;
    f.type = type;
    f.found = true;
    f.instance = s->desc.instance;
    f.flags = s->desc.flags;
    f.maxPlayers = s->desc.maxPlayers;
    f.currentPlayers = s->desc.currentPlayers;
    f.text = s->desc.name;
    return f;
}

// To every joined client but `except`; only to those with a player when
// `players` (a message has no receiver before its player exists).
static void SendToClients(ServiceState* s, const Frame& f, const Link* except, bool players) {
    for (auto& link : s->links)
        if (link.get() != except && link->id != 0 && (!players || link->created)) LinkSend(link.get(), f);
}

static Link* ClientLink(ServiceState* s, uint32_t id) {
    for (auto& link : s->links)
        if (link->id == id && link->created) return link.get();
    return nullptr;
}

// A message or chat line from `from` (0 for the host's own player itself):
// the host's player takes it when it is a receiver, the clients theirs.
static void Route(ServiceState* s, const Frame& f, const Link* from) {
    // A null sender is the host's own player, which does not get its own message back.
    if (from && (f.to == 0 || f.to == s->ownId)) {
        if (f.type == FRAME_MESSAGE)
            Deliver(s, f.id, Bytes(f.data, f.size));
        else
            Deliver(s, 0, ChatMessage(f.id, f.to, f.text));
    }
    if (f.to == 0) return SendToClients(s, f, from, true);
    // A receiver that is unknown, or has just left, means the frame is dropped without an error.
    if (Link* to = ClientLink(s, f.to)) LinkSend(to, f);
}

// Messages and chat go to their receivers. Every other frame goes to all joined clients, even
// those without a player yet, so that their picture of the session stays complete.
void HostSend(ServiceState* s, const Frame& f) {
    if (f.type == FRAME_MESSAGE || f.type == FRAME_CHAT) return Route(s, f, nullptr);
    SendToClients(s, f, nullptr, false);
}

void HostDescChanged(ServiceState* s) { HostSend(s, SessionFrame(s, FRAME_DESC)); }

static HRESULT Admission(const ServiceState* s, const Frame& f) {
    const NetSessionDesc& d = s->desc;
    // The order settles which reason a joiner hears: with the session full, it gets NET_ERR_FULL
    // even if its password is wrong too.
    if (!(f.application == d.application) || !(f.instance == d.instance)) return NET_ERR_NOSESSION;
    if (!Joinable(d)) return NET_ERR_FULL;
    if (f.text != s->password) return NET_ERR_PASSWORD;
    return S_OK;
}

static void Join(ServiceState* s, Link* link, const Frame& request) {
    const HRESULT admitted = Admission(s, request);
    if (admitted != S_OK) {
        Frame refuse;
        refuse.type = FRAME_JOIN_REFUSE;
        refuse.id = uint32_t(admitted);
        LinkSend(link, refuse);
        // The link is marked and not closed here, because the refusal may still be waiting in its
        // out buffer.
        link->closing = true;
        return;
    }
    // A place is taken on joining, before the player exists, and Drop gives it back by the same
    // id. Ids only count up, so one that was dropped is not handed to the next joiner.
    link->id = s->nextId++;
    ++s->desc.currentPlayers;
    // Built after the count went up, so the joiner finds itself included: the first client to join
    // a lone host is told 2.
    Frame accept = SessionFrame(s, FRAME_JOIN_ACCEPT);
    accept.id = link->id;
    LinkSend(link, accept);
    // The roster must follow the accept, since a client still joining takes no FRAME_PLAYER. It
    // leaves announce false, so the client adds these players without a create message for each.
    for (const NetPlayer& p : s->players) {
        Frame roster;
        roster.type = FRAME_PLAYER;
        roster.id = p.id;
        roster.text = p.name;
        roster.data = p.remote.data();
        roster.size = uint32_t(p.remote.size());
        LinkSend(link, roster);
    }
    SendToClients(s, SessionFrame(s, FRAME_DESC), link, false);
}

static void Create(ServiceState* s, Link* link, const Frame& f) {
    NetPlayer* p = AddPlayer(s, link->id, f.text);
    // With no player added, created stays false: the link's messages are still turned away and
    // nobody is told of it.
    if (!p) return;
    p->remote = Bytes(f.data, f.size);
    link->created = true;
    Deliver(s, 0, CreatePlayerMessage(*p));
    Frame player = f;
    player.type = FRAME_PLAYER;
    player.id = link->id;
    player.announce = true;
    // The others get the name as the host's record holds it, not as the client sent it.
    player.text = p->name;
    // The creator is left out, because ClientFrame returns false for a FRAME_PLAYER with its own
    // id.
    SendToClients(s, player, link, false);
}

// One frame from a client; false when it has no business sending it.
static bool HostFrame(ServiceState* s, Link* link, Frame& f) {
    // A link goes from unjoined (id 0) to joined (id set) to created (it has a player). Each
    // request below is accepted only in the state it belongs to.
    const bool joined = link->id != 0;
    switch (f.type) {
    case FRAME_PING: link->pongOwed = true; return true;
    case FRAME_PONG: return true;
    case FRAME_ENUM_REQUEST: {
        if (joined) return false;
        Frame reply = SessionFrame(s, FRAME_ENUM_REPLY);
        // For another application the reply is just a false flag; EncodeFrame then leaves out the
        // session fields.
        reply.found = f.application == s->desc.application;
        LinkSend(link, reply);
        link->closing = true;
        return true;
    }
    case FRAME_JOIN_REQUEST:
        if (joined) return false;
        Join(s, link, f);
        return true;
    case FRAME_CREATE:
        if (!joined || link->created) return false;
        Create(s, link, f);
        return true;
    case FRAME_DATA:
        if (!link->created) return false;
        f.id = link->id;
        if (NetPlayer* p = FindPlayer(s, link->id)) p->remote = Bytes(f.data, f.size);
        SendToClients(s, f, link, false);
        return true;
    case FRAME_MESSAGE:
    case FRAME_CHAT:
        if (!link->created) return false;
        f.id = link->id;  // whatever the client claimed
        Route(s, f, link);
        return true;
    case FRAME_LEAVE:
        if (!joined) return false;
        // The link is only marked here, as it is still being served; the last loop of HostPump
        // drops and erases it.
        link->ended = true;
        return true;
    default: return false;
    }
}

// A client gone: the others and the host's player learn it.
static void Drop(ServiceState* s, Link* link) {
    // Links that only asked for the session, or were refused, still have id 0 and go without a
    // note.
    if (link->id != 0 && !link->problem.empty())
        Note("dropped player " + std::to_string(link->id) + ": " + link->problem);
    if (link->created) {
        // The message needs the player's record, so it is made before RemovePlayer.
        if (const NetPlayer* p = FindPlayer(s, link->id)) Deliver(s, 0, DestroyPlayerMessage(*p));
        RemovePlayer(s, link->id);
        Frame destroy;
        destroy.type = FRAME_DESTROY;
        destroy.id = link->id;
        SendToClients(s, destroy, link, false);
    }
    if (link->id != 0) {
        // Undoes the count made in Join, also for a client that left before creating a player. The
        // link itself is still listed, but LinkSend passes over it because it has ended.
        --s->desc.currentPlayers;
        HostDescChanged(s);
    }
    LinkClose(link);
}

static void Accept(ServiceState* s) {
    // Takes every connection that is waiting. The loop relies on the listening socket being
    // non-blocking, as ListenOn makes it: otherwise the last accept4 would hang.
    for (;;) {
        const int fd = accept4(s->listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        s->links.push_back(std::make_unique<Link>());
        LinkAdopt(s->links.back().get(), fd);
    }
}

static void ServeLink(ServiceState* s, Link* link, short events) {
    // An error or hang-up leads to a read as well, since recv is what reveals it and marks the
    // link ended.
    if (events & (POLLIN | POLLERR | POLLHUP)) LinkRead(link);
    LinkServe(link, [s, link](Frame& f) { return HostFrame(s, link, f); });
}

void HostPump(ServiceState* s) {
    std::vector<pollfd> fds;
    // The listening socket has slot 0, so the events of link i are at i + 1.
    fds.push_back(pollfd{s->listenFd, POLLIN, 0});
    for (auto& link : s->links) fds.push_back(pollfd{link->fd, LinkEvents(*link), 0});
    poll(fds.data(), fds.size(), 0);
    // Links accepted now are served on the next pump; dropping one may send
    // to the others, so they are removed only after every link was served.
    const size_t served = s->links.size();
    if (fds[0].revents & POLLIN) Accept(s);
    for (size_t i = 0; i < served; ++i) ServeLink(s, s->links[i].get(), fds[i + 1].revents);
    // A drop can make a send to another link fail. That link goes in this same pass if it comes
    // later in the list, and otherwise on the next pump.
    for (size_t i = 0; i < s->links.size(); ++i)
        if (s->links[i]->ended) {
            Drop(s, s->links[i].get());
            // Erasing moves the next link into place i, so the index steps back to look there
            // again. At 0 it wraps, which is defined for size_t, and ++i brings it back to 0.
            s->links.erase(s->links.begin() + long(i--));
        }
}

void HostClose(ServiceState* s) {
    for (auto& link : s->links) {
        // One last try for queued bytes; what the socket does not take now is lost.
        LinkFlush(link.get());
        LinkClose(link.get());
    }
    s->links.clear();
    if (s->listenFd >= 0) close(s->listenFd);
    s->listenFd = -1;
}

}  // namespace qvr
