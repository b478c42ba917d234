// The frames of the session service's connections, and their reader.
//
// A frame is a u32 little-endian length and that many bytes: a one-byte
// type and the type's fields (u32 little-endian, 16-byte ids, texts ended by
// a zero, and for some types the rest of the frame as data). The reader
// takes bytes as the socket gives them and hands back whole frames, each
// checked against its type's layout; anything else is an error, after which
// the connection is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/service.h"

namespace qvr {

enum FrameType : uint8_t {
    FRAME_ENUM_REQUEST = 1,  // application                 asker -> host
    FRAME_ENUM_REPLY,        // found, session fields          host -> asker
    FRAME_JOIN_REQUEST,      // application, instance, password (text)
    FRAME_JOIN_ACCEPT,       // id, session fields
    FRAME_JOIN_REFUSE,       // id = the refusal (an HRESULT)
    FRAME_CREATE,            // name (text), data        client -> host
    FRAME_PLAYER,            // id, announce, name, data   host -> client
    FRAME_DATA,              // id, data (a client's id is replaced by its own)
    FRAME_MESSAGE,           // id (the sender, stamped by the host), to, data
    FRAME_CHAT,              // id (stamped), to, text
    FRAME_DESTROY,           // id                         host -> client
    FRAME_LEAVE,             //                            client -> host
    FRAME_DESC,              // session fields             host -> client
    FRAME_PING,              // asks for a pong
    FRAME_PONG,
    FRAME_LAST = FRAME_PONG,
};

// The most a frame's length may say: a message at the cap and its header.
constexpr uint32_t kFrameMax = kNetMaxMessage + 64;
// The longest texts: a session's name or password, a chat line.
constexpr uint32_t kFrameMaxSessionText = 255;
constexpr uint32_t kFrameMaxChat = kNetMaxMessage - 16;

// One frame, decoded. Only the fields of its type are meaningful; `data`
// points into the reader's buffer and stays valid until the next Feed.
struct Frame {
    FrameType type = FRAME_PING;
    uint32_t id = 0, to = 0;
    NetGuid application{}, instance{};
    // Session fields: ENUM_REPLY (when found), JOIN_ACCEPT, DESC.
    bool found = false;
    uint32_t flags = 0, maxPlayers = 0, currentPlayers = 0;
    bool announce = false;  // PLAYER: a new player (DPSYS_CREATEPLAYERORGROUP) or one of the roster
    std::string text;  // session name, password, player name or chat line
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

enum FrameStatus { FRAME_NONE, FRAME_OK, FRAME_ERROR };

// Decodes one frame's bytes (type and fields, without the length).
bool DecodeFrame(const uint8_t* bytes, uint32_t size, Frame* frame);
// Appends the frame, length first, to `out`.
void EncodeFrame(const Frame& frame, std::vector<uint8_t>* out);

class FrameReader {
public:
    void Feed(const uint8_t* bytes, size_t size);
    // FRAME_OK and the next whole frame; FRAME_NONE while it is incomplete;
    // FRAME_ERROR for a length over kFrameMax or a frame that does not
    // decode (and from then on).
    FrameStatus Next(Frame* frame);
    // The bytes fed and not yet taken as frames.
    size_t Pending() const { return buffer_.size() - start_; }

private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    bool failed_ = false;
};

}  // namespace qvr
