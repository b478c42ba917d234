// RIFF WAVE reading: chunk search by id, the format record and the data in
// pieces. Offsets are 64-bit so that no length field, however large, wraps
// a bound check.

#include "sound/wave_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdint>

#include "platform/files.h"
#include "shell/init_order.h"

namespace qvr {

WaveFile g_waveReader QVR_INIT_ORDER(kInitWaveReader);

namespace {

constexpr uint32_t FourCc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 |
           uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24;
}

constexpr uint32_t kRiff = FourCc("RIFF");
constexpr uint32_t kWave = FourCc("WAVE");
constexpr uint32_t kFmt = FourCc("fmt ");
constexpr uint32_t kData = FourCc("data");
constexpr uint32_t kFormatBytes = 16;  // the fixed part of a "fmt " chunk

}  // namespace

WaveFile::WaveFile() : file_(nullptr), fileBytes_(0), dataChunk_{}, riffChunk_{} {}

WaveFile::~WaveFile() { Close(); }

HRESULT WaveFile::Open(const char* file) {
    format_.reset();
    Close();
    file_ = OpenGameFile(file, "rb");
    if (!file_) return E_FAIL;
    HRESULT r = ReadHeader();
    if (SUCCEEDED(r)) r = Rewind();
    if (FAILED(r)) {
        format_.reset();
        Close();
    }
    return r;
}

HRESULT WaveFile::Close() {
    if (file_) fclose(file_);
    file_ = nullptr;
    fileBytes_ = 0;
    dataChunk_ = {};
    riffChunk_ = {};
    return S_OK;
}

// The RIFF chunk must open the file, be of form "WAVE" and end inside it;
// the "fmt " chunk is searched for inside it.
HRESULT WaveFile::ReadHeader() {
    if (fseeko(file_, 0, SEEK_END) != 0) return E_FAIL;
    off_t end = ftello(file_);
    if (end < 0) return E_FAIL;
    fileBytes_ = uint64_t(end);

    uint8_t head[12];
    if (!ReadAt(0, head, sizeof head)) return E_FAIL;
    riffChunk_ = {LoadLe32(head), LoadLe32(head + 4), LoadLe32(head + 8), 8, 0};
    if (riffChunk_.id != kRiff || riffChunk_.formType != kWave) return E_FAIL;
    if (riffChunk_.size < 4 || 8 + uint64_t(riffChunk_.size) > fileBytes_) return E_FAIL;

    WaveChunk fmt;
    if (!FindChunk(kFmt, &fmt) || fmt.size < kFormatBytes) return E_FAIL;
    return ReadFormat(fmt);
}

// PCM takes the 16 fixed bytes only (an 18-byte chunk's trailing count is
// ignored). Other formats carry their own bytes after a 16-bit count; a
// 16-byte chunk has none, and a count running past the chunk is refused.
HRESULT WaveFile::ReadFormat(const WaveChunk& chunk) {
    uint8_t b[kFormatBytes + 2];
    uint32_t head = std::min<uint32_t>(chunk.size, sizeof b);
    if (!ReadAt(chunk.dataOffset, b, head)) return E_FAIL;
    auto format = std::make_unique<WaveFormat>();
    format->formatTag = LoadLe16(b);
    format->channels = LoadLe16(b + 2);
    format->samplesPerSec = LoadLe32(b + 4);
    format->avgBytesPerSec = LoadLe32(b + 8);
    format->blockAlign = LoadLe16(b + 12);
    format->bitsPerSample = LoadLe16(b + 14);
    format->extraBytes = 0;
    if (format->formatTag != WAVE_FORMAT_PCM && head == sizeof b) {
        format->extraBytes = LoadLe16(b + kFormatBytes);
        if (sizeof b + uint32_t(format->extraBytes) > chunk.size) return E_FAIL;
        format->extra.resize(format->extraBytes);
        if (!ReadAt(chunk.dataOffset + uint64_t(sizeof b), format->extra.data(), format->extraBytes))
            return E_FAIL;
    }
    format_ = std::move(format);
    return S_OK;
}

HRESULT WaveFile::Rewind() {
    if (!file_ || !FindChunk(kData, &dataChunk_)) return E_FAIL;
    if (fseeko(file_, off_t(dataChunk_.dataOffset), SEEK_SET) != 0) return E_FAIL;
    return S_OK;
}

// Walks the chunks of the RIFF chunk from its first (after "WAVE"), each
// padded to an even length, until one has the id. A chunk whose length
// runs past the RIFF chunk ends the search unfound, and so does one whose
// bytes would begin beyond the 32-bit offsets a chunk record holds.
bool WaveFile::FindChunk(uint32_t id, WaveChunk* chunk) {
    uint64_t end = uint64_t(riffChunk_.dataOffset) + riffChunk_.size;
    uint64_t pos = uint64_t(riffChunk_.dataOffset) + 4;
    while (pos + 8 <= end) {
        uint8_t head[8];
        if (!ReadAt(pos, head, sizeof head)) return false;
        uint32_t size = LoadLe32(head + 4);
        if (pos + 8 + size > end || pos + 8 > UINT32_MAX) return false;
        if (LoadLe32(head) == id) {
            *chunk = {id, size, 0, uint32_t(pos + 8), 0};
            return true;
        }
        pos += 8 + uint64_t(size) + (size & 1);
    }
    return false;
}

bool WaveFile::ReadAt(uint64_t offset, void* bytes, size_t count) {
    return fseeko(file_, off_t(offset), SEEK_SET) == 0 && fread(bytes, 1, count, file_) == count;
}

HRESULT WaveFile::Read(uint32_t bytes, uint8_t* buffer, uint32_t* got) {
    *got = 0;
    if (!file_) return E_FAIL;
    uint32_t n = std::min(bytes, dataChunk_.size);
    if (fread(buffer, 1, n, file_) != n) return E_FAIL;
    dataChunk_.size -= n;
    *got = n;
    return S_OK;
}

}  // namespace qvr
