// The reader of RIFF WAVE files behind the sound effects and the music.
//
// Open finds the "fmt " and "data" chunks by id wherever they lie inside
// the "RIFF" chunk, keeps the format and leaves the reader at the first
// sample byte; Read hands the samples out in pieces and Rewind goes back to
// the first of them. Every chunk must lie inside the RIFF chunk and the
// RIFF chunk inside the file, so a truncated or corrupt file fails in Open
// instead of being read past its end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/types.h"
#include "platform/wave_format.h"

namespace qvr {

// A wave format as the "fmt " chunk holds it: the fixed fields (for PCM
// `extraBytes` is 0, whatever the chunk's length), then for other formats
// their own bytes (an ADPCM file's block size and coefficients).
struct WaveFormat : WAVEFORMATEX {
    std::vector<uint8_t> extra;   // extraBytes bytes
};

// One chunk of the file: its id, its length (for the data chunk, what is
// left to read), the form type of a RIFF chunk and where its bytes begin.
struct WaveChunk {
    uint32_t id;
    uint32_t size;
    uint32_t formType;
    uint32_t dataOffset;
    uint32_t flags;
};

class WaveFile {
public:
    WaveFile();
    ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Opens a game file and reads its header; replaces a file and format
    // held from before. 0, or E_FAIL with nothing open.
    HRESULT Open(const char* file);
    // Back to the first byte of the sample data. 0 or E_FAIL.
    HRESULT Rewind();
    // Up to `bytes` sample bytes into `buffer`; `got` is how many (0 at the
    // end of the data, which is a success). E_FAIL when the file is closed
    // or gives fewer bytes than its data chunk promised.
    HRESULT Read(uint32_t bytes, uint8_t* buffer, uint32_t* got);
    HRESULT Close();

    // The format of the open file; null before the first Open and after a
    // failed one.
    const WaveFormat* Format() const { return format_.get(); }
    // The sample bytes not yet read (all of them after Open or Rewind).
    uint32_t DataBytes() const { return dataChunk_.size; }

private:
    HRESULT ReadHeader();
    HRESULT ReadFormat(const WaveChunk& chunk);
    bool FindChunk(uint32_t id, WaveChunk* chunk);
    bool ReadAt(uint64_t offset, void* bytes, size_t count);

    std::unique_ptr<WaveFormat> format_;
    FILE* file_;
    uint64_t fileBytes_;
    WaveChunk dataChunk_;
    WaveChunk riffChunk_;
};

// The reader the sound effects load through, one file at a time.
extern WaveFile g_waveReader;

}  // namespace qvr
