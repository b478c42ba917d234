// One TCP connection of the session service, without blocking: its socket,
// the frames read off it, the bytes still to write, and when it last spoke
// and was heard, by the tick and by the monotonic clock.
//
// The keep-alive and the silence limit follow both clocks. Unstepped they
// are one; with a stepped clock (headless runs) a process whose passes run
// fast sees many seconds of ticks while its peer is busy for a moment of
// real time (loading a map), so a link is dropped only once it has been
// silent for 10 s by the tick and 10 s by the clock, and it pings when it
// has been quiet for a second by either.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/frames.h"

namespace qvr {

// A connection quiet for this long sends a ping; one silent for
// kLinkSilenceMs is dropped; one with more than kLinkMaxUnsent bytes its
// peer has not taken is dropped.
constexpr uint32_t kLinkPingMs = 1000;
constexpr uint32_t kLinkSilenceMs = 10000;
constexpr size_t kLinkMaxUnsent = 1 << 20;

struct Link {
    int fd = -1;
    bool connecting = false;  // a connect still under way
    bool closing = false;     // close once everything is written
    bool pongOwed = false;
    bool ended = false;       // the peer closed it, or it failed
    std::string problem;      // why it was dropped (empty: the peer closed it)
    FrameReader reader;
    std::vector<uint8_t> out;
    size_t written = 0;
    uint32_t heardTick = 0, spokeTick = 0;
    uint64_t heardMicros = 0, spokeMicros = 0;
    uint32_t id = 0;  // the host's side: the client's player id once joined
    bool created = false;  // the host's side: the client created its player
};

// Parses `HOST[:PORT]` (empty host: 127.0.0.1, no port: `defaultPort`);
// false for a malformed text or a host that does not resolve.
bool ParseNetAddress(const std::string& text, uint32_t defaultPort, sockaddr_in* address);
std::string NetAddressText(const sockaddr_in& address);

// A listening socket (SO_REUSEADDR), or -1 with `problem` set.
int ListenOn(const sockaddr_in& address, std::string* problem);
// Starts a connection; false when it failed at once (nobody listens).
bool LinkConnect(Link* link, const sockaddr_in& address);
// Takes the socket of an accepted connection.
void LinkAdopt(Link* link, int fd);
void LinkClose(Link* link);
bool LinkOpen(const Link& link);

// Queues a frame and writes what the socket takes now.
void LinkSend(Link* link, const Frame& frame);
// Writes what the socket takes; drops the link past kLinkMaxUnsent.
void LinkFlush(Link* link);
// Feeds what waits to the link's reader; sets `ended` when the peer has
// closed it or it failed (`problem` says how, unless the peer closed it).
// The frames read are taken by the caller before the link is dropped.
void LinkRead(Link* link);
// The keep-alive and the silence limit (past it the link has `ended`).
void LinkKeepAlive(Link* link);
// The poll events the link waits for.
short LinkEvents(const Link& link);

// Hands every whole frame read on the link to `take`, which may change it
// (the host stamps its sender) and answers false for a frame its side does
// not expect (the link then ends); a malformed or oversized frame ends it
// too. Then writes what waits and keeps the link alive.
template <typename Take>
void LinkServe(Link* link, Take take) {
    Frame f;
    FrameStatus status = FRAME_NONE;
    while (!link->closing && (status = link->reader.Next(&f)) == FRAME_OK)
        if (!take(f)) {
            link->problem = "unexpected frame";
            link->ended = true;
            break;
        }
    if (!link->closing && status == FRAME_ERROR) link->problem = "malformed or oversized frame", link->ended = true;
    LinkFlush(link);
    LinkKeepAlive(link);
    if (link->closing && link->written == link->out.size()) link->ended = true;
}

}  // namespace qvr
