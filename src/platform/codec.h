// The audio conversion service: the drivers that convert compressed sound to
// 16-bit PCM, found by enumeration and opened by id, and conversion streams
// on an open driver. One driver is built in, "MS-ADPCM" (adpcm.h), which
// converts MS-ADPCM to PCM of the same rate and channels.
//
// A conversion goes: open the driver, open a stream (or only ask whether it
// would open, kCodecOpenQuery), ask the sizes, prepare a header naming the
// source and destination blocks, convert through it as often as needed,
// unprepare it, close the stream, close the driver. Formats are wave format
// records as a "fmt " chunk holds them (kWaveFormatBytes, then the extra
// bytes). Every call returns kCodecOk or a negative CodecResult.
//
// What is opened must be closed: a driver refuses to close while a stream
// of it is open, and a stream while a header is prepared on it. The owner
// types below close on destruction; declared driver first, they close in
// the right order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/adpcm.h"

namespace qvr {

enum CodecResult : int {
    kCodecOk = 0,
    kCodecNotPossible = -1,    // the formats or the data cannot be converted
    kCodecInvalidParam = -2,   // a null pointer, an unknown flag, a bad header
    kCodecInvalidHandle = -3,  // no such driver
    kCodecBusy = -4,           // streams or headers are still open on it
    kCodecUnprepared = -5,     // the header is not prepared on this stream
};

using CodecDriverId = int;
constexpr uint32_t kCodecSupportCodec = 1;  // converts between format tags

struct CodecDriverDetails {
    char shortName[32];
    char longName[128];
    uint32_t support;
};

// Calls `visit` with each driver's id and support flags, until it returns
// false.
int CodecEnumDrivers(bool (*visit)(CodecDriverId id, uint32_t support, void* context), void* context);
int CodecGetDriverDetails(CodecDriverId id, CodecDriverDetails* out);

struct CodecDriver;
struct CodecStream;

int CodecOpenDriver(CodecDriverId id, CodecDriver** out);
int CodecCloseDriver(CodecDriver* driver);

// With kCodecOpenQuery only the answer is given and `out` may be null.
constexpr uint32_t kCodecOpenQuery = 1;
int CodecOpenStream(CodecDriver* driver, const uint8_t* source, size_t sourceBytes, const uint8_t* destination,
                    size_t destinationBytes, uint32_t flags, CodecStream** out);
int CodecCloseStream(CodecStream* stream);

// kCodecSizeSource: the PCM bytes `bytes` of source convert to (whole blocks
// and a last part block that holds a header). kCodecSizeDestination: the
// source bytes, in whole blocks, whose PCM fits in `bytes`.
constexpr uint32_t kCodecSizeSource = 0;
constexpr uint32_t kCodecSizeDestination = 1;
int CodecStreamSize(CodecStream* stream, uint32_t bytes, uint32_t* out, uint32_t flags);

constexpr uint32_t kCodecHeaderPrepared = 1;
constexpr uint32_t kCodecHeaderDone = 2;

// The blocks of one conversion. The caller sets the pointers and lengths;
// prepare records the lengths, which a conversion may not exceed and which
// must be given back before unprepare. Convert sets the used lengths and
// marks the header done.
struct CodecHeader {
    uint32_t status = 0;
    const uint8_t* source = nullptr;
    uint32_t sourceLength = 0;
    uint32_t sourceUsed = 0;
    uint8_t* destination = nullptr;
    uint32_t destinationLength = 0;
    uint32_t destinationUsed = 0;
    uint32_t preparedSourceLength = 0;
    uint32_t preparedDestinationLength = 0;
    const CodecStream* preparedOn = nullptr;
};

int CodecPrepareHeader(CodecStream* stream, CodecHeader* header);
int CodecUnprepareHeader(CodecStream* stream, CodecHeader* header);

// kCodecConvertBlockAlign converts whole source blocks only, as many as the
// destination holds; kCodecConvertEnd also converts a last part block after
// them (at least a header long). A block whose predictor lies beyond the
// table ends the conversion with kCodecNotPossible, what came before it
// counted in the used lengths.
constexpr uint32_t kCodecConvertBlockAlign = 1;
constexpr uint32_t kCodecConvertEnd = 2;
int CodecConvert(CodecStream* stream, CodecHeader* header, uint32_t flags);

// Owners that close what they hold.
struct CodecDriverCloser {
    void operator()(CodecDriver* driver) const { CodecCloseDriver(driver); }
};
struct CodecStreamCloser {
    void operator()(CodecStream* stream) const { CodecCloseStream(stream); }
};
using CodecDriverPtr = std::unique_ptr<CodecDriver, CodecDriverCloser>;
using CodecStreamPtr = std::unique_ptr<CodecStream, CodecStreamCloser>;

}  // namespace qvr
