// Arbitrary bytes to the WAV reader, as a file. Whatever it opens must
// have a format and hand out exactly its data length, the same bytes again
// after Rewind; nothing may be read past a buffer (each read goes into a
// block of exactly the size asked for).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/wave_reader.h"

namespace {

// Every sample byte, read in pieces of `piece` bytes.
std::vector<uint8_t> ReadAll(qvr::WaveFile& wave, uint32_t piece) {
    std::vector<uint8_t> all;
    uint32_t got = 0;
    do {
        uint8_t* block = static_cast<uint8_t*>(std::malloc(piece));
        if (qvr::FAILED(wave.Read(piece, block, &got)) || got > piece) std::abort();
        all.insert(all.end(), block, block + got);
        std::free(block);
    } while (got > 0);
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int fd = memfd_create("wav", 0);
    static char path[64];
    if (fd < 0) std::abort();
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();

    static qvr::WaveFile wave;  // reused, as the effects reuse theirs
    if (qvr::FAILED(wave.Open(path))) {
        if (wave.Format()) std::abort();
        return 0;
    }
    const qvr::WaveFormat* format = wave.Format();
    if (!format || format->extra.size() != format->extraBytes) std::abort();
    uint32_t length = wave.DataBytes();
    if (length > size) std::abort();
    uint32_t piece = 1 + uint32_t(size % 1021);
    std::vector<uint8_t> first = ReadAll(wave, piece);
    if (first.size() != length || qvr::FAILED(wave.Rewind()) || wave.DataBytes() != length) std::abort();
    if (ReadAll(wave, piece + 7) != first) std::abort();
    return 0;
}
