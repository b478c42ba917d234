/*
 * Turns frames into bytes and back, and cuts whole frames out of a stream. EncodeFrame and
 * DecodeFrame walk the same fields in the same order for each type, so a layout must be changed in
 * both. Decoding goes through a cursor that notes a failure and carries on, which lets one test at
 * the end cover all the fields. The reader keeps the fed bytes in one buffer, moves a start offset
 * past each frame it takes, and hands out data that is not copied.
 */
#include "platform/net/frames.h"

#include <algorithm>
#include <cstring>

#include "platform/wave_format.h"

namespace qvr {
namespace {

// Reads fields off a frame's bytes; any read past the end fails the frame.
struct Cursor {
    // The unread bytes run from at up to end. No read moves at past end, so end - at is never
    // negative.
    const uint8_t* at;
    const uint8_t* end;
    // Nothing sets this back to true, so a later read that succeeds cannot hide an earlier
    // failure.
    bool ok = true;

    uint32_t U32() {
        if (end - at < 4) return ok = false, 0;
        const uint32_t v = LoadLe32(at);
        at += 4;
        return v;
    }
    uint8_t U8() {
        if (at == end) return ok = false, 0;
        return *at++;
    }
    NetGuid Guid() {
        NetGuid g{};
        if (end - at < 16) return ok = false, g;
        std::memcpy(g.bytes, at, 16);
        at += 16;
        return g;
    }
    // A text ended by a zero, at most `max` characters before it.
    std::string Text(uint32_t max) {
        // The search spans max + 1 bytes, the longest text and its zero: with max 255 a zero at
        // offset 255 is found, while one at offset 256 fails the frame.
        const void* zero = std::memchr(at, 0, std::min<size_t>(end - at, size_t(max) + 1));
        if (!zero) return ok = false, std::string();
        std::string s(reinterpret_cast<const char*>(at), static_cast<const uint8_t*>(zero) - at);
        at = static_cast<const uint8_t*>(zero) + 1;
        return s;
    }
    void Rest(Frame* f, uint32_t max) {
        // Too much data must clear ok here, because at reaches end either way and DecodeFrame's
        // test for leftover bytes would pass.
        if (uint32_t(end - at) > max) ok = false;
        f->data = at, f->size = uint32_t(end - at);
        at = end;
    }
};

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    out->resize(out->size() + 4);
    StoreLe32(out->data() + out->size() - 4, v);
}
void PutGuid(std::vector<uint8_t>* out, const NetGuid& g) { out->insert(out->end(), g.bytes, g.bytes + 16); }
void PutText(std::vector<uint8_t>* out, const std::string& s, uint32_t max) {
    // A longer text is cut to max, since Text would fail the whole frame. The text must hold no
    // zero of its own: the reader would stop there and take the rest for the next field.
    out->insert(out->end(), s.begin(), s.begin() + std::min<size_t>(s.size(), max));
    out->push_back(0);
}

void GetSession(Cursor* c, Frame* f) {
    f->instance = c->Guid();
    f->flags = c->U32();
    f->maxPlayers = c->U32();
    f->currentPlayers = c->U32();
    f->text = c->Text(kFrameMaxSessionText);
}
void PutSession(std::vector<uint8_t>* out, const Frame& f) {
    PutGuid(out, f.instance);
    Put32(out, f.flags);
    Put32(out, f.maxPlayers);
    Put32(out, f.currentPlayers);
    PutText(out, f.text, kFrameMaxSessionText);
}

}  // namespace

bool DecodeFrame(const uint8_t* bytes, uint32_t size, Frame* f) {
    Cursor c{bytes, bytes + size};
    *f = Frame();
    const uint8_t type = c.U8();
    // An empty frame fails here as well, because U8 clears ok. The range test comes before the
    // cast, so the switch sees only listed types.
    if (!c.ok || type == 0 || type > FRAME_LAST) return false;
    f->type = FrameType(type);
    switch (f->type) {
    case FRAME_ENUM_REQUEST: f->application = c.Guid(); break;
    case FRAME_ENUM_REPLY:
        f->found = c.U8() != 0;
        if (f->found) GetSession(&c, f);
        break;
    case FRAME_JOIN_REQUEST:
        f->application = c.Guid();
        f->instance = c.Guid();
        f->text = c.Text(kFrameMaxSessionText);
        break;
    case FRAME_JOIN_ACCEPT:
        f->id = c.U32();
        GetSession(&c, f);
        break;
    case FRAME_JOIN_REFUSE:
    case FRAME_DESTROY: f->id = c.U32(); break;
    case FRAME_CREATE:
        f->text = c.Text(kNetMaxName);
        c.Rest(f, kNetMaxMessage);
        break;
    case FRAME_PLAYER:
        f->id = c.U32();
        f->announce = c.U8() != 0;
        f->text = c.Text(kNetMaxName);
        c.Rest(f, kNetMaxMessage);
        break;
    case FRAME_DATA:
        f->id = c.U32();
        c.Rest(f, kNetMaxMessage);
        break;
    case FRAME_MESSAGE:
        f->id = c.U32();
        f->to = c.U32();
        c.Rest(f, kNetMaxMessage);
        break;
    case FRAME_CHAT:
        f->id = c.U32();
        f->to = c.U32();
        f->text = c.Text(kFrameMaxChat);
        break;
    case FRAME_DESC: GetSession(&c, f); break;
    case FRAME_LEAVE:
    case FRAME_PING:
    case FRAME_PONG: break;
    }
    // Leftover bytes fail the frame just as missing ones do: a FRAME_PING is the type byte alone,
    // and one more byte makes it invalid.
    return c.ok && c.at == c.end;
}

void EncodeFrame(const Frame& f, std::vector<uint8_t>* out) {
    // Earlier frames may already be in the buffer, so the place of the length is kept as an
    // offset; a pointer would go stale when the vector grows.
    const size_t at = out->size();
    Put32(out, 0);
    out->push_back(f.type);
    switch (f.type) {
    case FRAME_ENUM_REQUEST: PutGuid(out, f.application); break;
    case FRAME_ENUM_REPLY:
        out->push_back(f.found);
        if (f.found) PutSession(out, f);
        break;
    case FRAME_JOIN_REQUEST:
        PutGuid(out, f.application);
        PutGuid(out, f.instance);
        PutText(out, f.text, kFrameMaxSessionText);
        break;
    case FRAME_JOIN_ACCEPT:
        Put32(out, f.id);
        PutSession(out, f);
        break;
    case FRAME_JOIN_REFUSE:
    case FRAME_DESTROY: Put32(out, f.id); break;
    case FRAME_CREATE: PutText(out, f.text, kNetMaxName); break;
    case FRAME_PLAYER:
        Put32(out, f.id);
        out->push_back(f.announce);
        PutText(out, f.text, kNetMaxName);
        break;
    case FRAME_DATA: Put32(out, f.id); break;
    case FRAME_MESSAGE:
        Put32(out, f.id);
        Put32(out, f.to);
        break;
    case FRAME_CHAT:
        Put32(out, f.id);
        Put32(out, f.to);
        PutText(out, f.text, kFrameMaxChat);
        break;
    case FRAME_DESC: PutSession(out, f); break;
    case FRAME_LEAVE:
    case FRAME_PING:
    case FRAME_PONG: break;
    }
    // Data comes last because it carries no length of its own; the frame's length marks its end.
    if (f.type == FRAME_CREATE || f.type == FRAME_PLAYER || f.type == FRAME_DATA || f.type == FRAME_MESSAGE)
        out->insert(out->end(), f.data, f.data + f.size);
    // The length leaves out its own four bytes: a FRAME_DESTROY has 1 type byte and 4 of id, so it
    // says 5 and takes 9 in the stream.
    StoreLe32(out->data() + at, uint32_t(out->size() - at - 4));
}

void FrameReader::Feed(const uint8_t* bytes, size_t size) {
    if (start_ > 0 && start_ == buffer_.size()) buffer_.clear(), start_ = 0;
    // Taken bytes are moved out only when they exceed 64 KiB and half the buffer, so a move copies
    // less than was taken. With 70,000 taken, a buffer of 100,000 moves 30,000 bytes; one of
    // 200,000 is left alone.
    if (start_ > 65536 && start_ * 2 > buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + start_);
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

FrameStatus FrameReader::Next(Frame* frame) {
    if (failed_) return FRAME_ERROR;
    const size_t pending = Pending();
    if (pending < 4) return FRAME_NONE;
    const uint8_t* p = buffer_.data() + start_;
    const uint32_t length = LoadLe32(p);
    // Tested before the body has arrived, so an oversized length fails at once and is not waited
    // for.
    if (length > kFrameMax) return failed_ = true, FRAME_ERROR;
    // Pending is at least 4 here, so the subtraction cannot wrap.
    if (pending - 4 < length) return FRAME_NONE;
    start_ += 4 + size_t(length);
    if (!DecodeFrame(p + 4, length, frame)) return failed_ = true, FRAME_ERROR;
    return FRAME_OK;
}

}  // namespace qvr
