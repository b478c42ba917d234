/*
 * Converts MS-ADPCM blocks to 16-bit PCM for callers that hold driver, stream and header.
 * Ownership is kept by counting: a driver counts its open streams and a stream its prepared
 * headers, and a close is refused while the count is above zero. Opening a stream parses the
 * source format once and sizes a one-block scratch buffer; each conversion decodes into that
 * buffer and copies the bytes out. A header belongs to one stream at a time, through its prepared
 * bit and its stream pointer.
 */
#include "platform/codec.h"

#include <cstring>
#include <string>
#include <vector>

namespace qvr {

namespace {

constexpr CodecDriverId kAdpcmDriverId = 1;
constexpr int kPcmBits = 16;

// The destination must be plain 16-bit PCM of the source's rate and
// channels, its block and byte rate those of that layout.
bool IsMatchingPcm(const AdpcmFormat& source, const uint8_t* pcm, size_t bytes) {
    // The last field read ends at byte 16, so the length test has to come before any load.
    if (bytes < 16 || LoadLe16(pcm) != WAVE_FORMAT_PCM) return false;
    // Stereo gives 2 * 16 / 8 = 4 bytes a frame, so at 22050 Hz the byte rate must read 88200. The
    // product is taken in 64 bits, so a huge rate cannot wrap round to a matching value.
    const uint32_t block = source.channels * kPcmBits / 8;
    return LoadLe16(pcm + 2) == source.channels && LoadLe32(pcm + 4) == source.samplesPerSecond &&
           LoadLe32(pcm + 8) == static_cast<uint64_t>(block) * source.samplesPerSecond && LoadLe16(pcm + 12) == block &&
           LoadLe16(pcm + 14) == kPcmBits;
}

}  // namespace

struct CodecDriver {
    int streams = 0;
};

struct CodecStream {
    CodecDriver* driver;
    AdpcmFormat format;
    // Headers prepared and not yet unprepared; the stream closes only at zero.
    int prepared = 0;
    std::vector<int16_t> block;  // one decoded block: the destination need not be aligned
    uint32_t frameBytes() const { return 2 * format.channels; }
    uint32_t blockPcmBytes() const { return format.samplesPerBlock * frameBytes(); }
};

int CodecEnumDrivers(bool (*visit)(CodecDriverId, uint32_t, void*), void* context) {
    if (!visit) return kCodecInvalidParam;
    // The visitor's answer is ignored because no second driver follows that it could stop.
    visit(kAdpcmDriverId, kCodecSupportCodec, context);
    return kCodecOk;
}

int CodecGetDriverDetails(CodecDriverId id, CodecDriverDetails* out) {
    if (id != kAdpcmDriverId) return kCodecInvalidHandle;
    if (!out) return kCodecInvalidParam;
    *out = {};
    std::strcpy(out->shortName, "MS-ADPCM");
    std::strcpy(out->longName, "MS-ADPCM to 16-bit PCM");
    out->support = kCodecSupportCodec;
    return kCodecOk;
}

int CodecOpenDriver(CodecDriverId id, CodecDriver** out) {
    if (id != kAdpcmDriverId) return kCodecInvalidHandle;
    if (!out) return kCodecInvalidParam;
    *out = new CodecDriver;
    return kCodecOk;
}

int CodecCloseDriver(CodecDriver* driver) {
    if (!driver) return kCodecInvalidHandle;
    if (driver->streams > 0) return kCodecBusy;
    delete driver;
    return kCodecOk;
}

int CodecOpenStream(CodecDriver* driver, const uint8_t* source, size_t sourceBytes, const uint8_t* destination,
                    size_t destinationBytes, uint32_t flags, CodecStream** out) {
    if (!driver) return kCodecInvalidHandle;
    const bool query = flags & kCodecOpenQuery;
    // A query needs no `out`, since it returns before anything is allocated or counted.
    if (!source || !destination || flags & ~kCodecOpenQuery || (!query && !out)) return kCodecInvalidParam;
    AdpcmFormat format;
    if (!ParseAdpcmFormat(source, sourceBytes, &format, nullptr) ||
        !IsMatchingPcm(format, destination, destinationBytes))
        return kCodecNotPossible;
    if (query) return kCodecOk;
    // Samples over all channels: 500 frames a block in stereo make 1000 values.
    const size_t samples = static_cast<size_t>(format.samplesPerBlock) * format.channels;
    *out = new CodecStream{driver, std::move(format), 0, std::vector<int16_t>(samples)};
    ++driver->streams;
    return kCodecOk;
}

int CodecCloseStream(CodecStream* stream) {
    if (!stream) return kCodecInvalidHandle;
    if (stream->prepared > 0) return kCodecBusy;
    // Reaches the driver through the stream, which works because a driver with open streams
    // refuses to close.
    --stream->driver->streams;
    delete stream;
    return kCodecOk;
}

int CodecStreamSize(CodecStream* stream, uint32_t bytes, uint32_t* out, uint32_t flags) {
    if (!stream) return kCodecInvalidHandle;
    if (!out || flags > kCodecSizeDestination) return kCodecInvalidParam;
    const uint32_t align = stream->format.blockAlign;
    uint64_t size;
    if (flags == kCodecSizeSource) {
        // With 256-byte blocks of 500 frames, 600 bytes are two whole blocks, 1000 frames, plus
        // whatever the last 88 bytes hold.
        const uint64_t frames = static_cast<uint64_t>(bytes / align) * stream->format.samplesPerBlock +
                                AdpcmBlockFrames(stream->format, bytes % align);
        size = frames * stream->frameBytes();
    } else {
        // Rounds down: if a block decodes to 2000 bytes, a destination of 5000 takes two blocks,
        // so 512 source bytes at an alignment of 256.
        size = static_cast<uint64_t>(bytes / stream->blockPcmBytes()) * align;
    }
    if (size > UINT32_MAX) return kCodecNotPossible;
    *out = static_cast<uint32_t>(size);
    return kCodecOk;
}

int CodecPrepareHeader(CodecStream* stream, CodecHeader* header) {
    if (!stream) return kCodecInvalidHandle;
    if (!header || header->status & kCodecHeaderPrepared || (!header->source && header->sourceLength) ||
        (!header->destination && header->destinationLength))
        return kCodecInvalidParam;
    header->status = kCodecHeaderPrepared;
    header->preparedSourceLength = header->sourceLength;
    header->preparedDestinationLength = header->destinationLength;
    header->preparedOn = stream;
    ++stream->prepared;
    return kCodecOk;
}

int CodecUnprepareHeader(CodecStream* stream, CodecHeader* header) {
    if (!stream) return kCodecInvalidHandle;
    if (!header) return kCodecInvalidParam;
    if (!(header->status & kCodecHeaderPrepared) || header->preparedOn != stream) return kCodecUnprepared;
    // Checked before anything changes, so after a refusal the caller can put the lengths back and
    // try again.
    if (header->sourceLength != header->preparedSourceLength ||
        header->destinationLength != header->preparedDestinationLength)
        return kCodecInvalidParam;
    header->status = 0;
    header->preparedOn = nullptr;
    --stream->prepared;
    return kCodecOk;
}

int CodecConvert(CodecStream* stream, CodecHeader* header, uint32_t flags) {
    if (!stream) return kCodecInvalidHandle;
    if (!header || flags & ~(kCodecConvertBlockAlign | kCodecConvertEnd)) return kCodecInvalidParam;
    if (!(header->status & kCodecHeaderPrepared) || header->preparedOn != stream) return kCodecUnprepared;
    // The lengths may have shrunk since prepare but not grown, and the pointers are tested again
    // because the caller can change them in between.
    if (header->sourceLength > header->preparedSourceLength ||
        header->destinationLength > header->preparedDestinationLength ||
        (!header->source && header->sourceLength) || (!header->destination && header->destinationLength))
        return kCodecInvalidParam;
    const AdpcmFormat& format = stream->format;
    const uint32_t align = format.blockAlign;
    uint32_t used = 0, written = 0;
    int result = kCodecOk;
    while (used < header->sourceLength) {
        const uint32_t left = header->sourceLength - used;
        // Without the end flag a short tail stays unread, and sourceUsed tells the caller where to
        // resume.
        if (left < align && !(flags & kCodecConvertEnd)) break;
        const uint32_t block = left < align ? left : align;
        const uint32_t pcm = AdpcmBlockFrames(format, block) * stream->frameBytes();
        // Zero means the tail holds no frames. `written` never passes destinationLength, so the
        // subtraction cannot wrap; a block that does not fit whole is left for a later call.
        if (pcm == 0 || pcm > header->destinationLength - written) break;
        if (DecodeAdpcmBlock(format, header->source + used, block, stream->block.data()) == 0) {
            result = kCodecNotPossible;
            break;
        }
        std::memcpy(header->destination + written, stream->block.data(), pcm);
        used += block;
        written += pcm;
    }
    // Set after a failed block too, so the caller learns how much good output came before it.
    header->sourceUsed = used;
    header->destinationUsed = written;
    header->status |= kCodecHeaderDone;
    return result;
}

}  // namespace qvr
