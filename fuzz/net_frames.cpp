// Arbitrary bytes to the session service's frame reader, fed in pieces
// whose sizes the first byte chooses. Every frame it hands back must keep
// to its caps and read back the same once written again; after an error it
// hands back nothing more.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/net/frames.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckFrame(const qvr::Frame& f) {
    Check(f.size <= qvr::kNetMaxMessage);
    Check(f.text.size() <= qvr::kFrameMaxChat);
    std::vector<uint8_t> again;
    qvr::EncodeFrame(f, &again);
    Check(again.size() >= 5 && again.size() - 4 <= qvr::kFrameMax);
    qvr::Frame g;
    Check(qvr::DecodeFrame(again.data() + 4, uint32_t(again.size() - 4), &g));
    std::vector<uint8_t> third;
    qvr::EncodeFrame(g, &third);
    Check(third == again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 64;
    qvr::FrameReader reader;
    qvr::Frame f;
    bool failed = false;
    for (size_t at = 1; at < size; at += piece) {
        reader.Feed(data + at, std::min(piece, size - at));
        qvr::FrameStatus status;
        while ((status = reader.Next(&f)) == qvr::FRAME_OK) {
            Check(!failed);
            CheckFrame(f);
        }
        if (status == qvr::FRAME_ERROR) failed = true;
        if (failed) Check(reader.Next(&f) == qvr::FRAME_ERROR);
    }
    return 0;
}
