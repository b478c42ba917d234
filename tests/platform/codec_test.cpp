/*
 * Tests the codec that turns MS ADPCM sound into 16-bit PCM, using the game's own music files as
 * input. ParseWave takes the format record and data out of a file, PcmFor derives the matching PCM
 * record, and Open uses both to get a driver and a stream. A conversion then follows a fixed
 * order: prepare a header, convert as often as needed, restore the header's lengths, unprepare it,
 * and close the stream before its driver. Results are checked by size, against DecodeAdpcmBlock
 * and, where sox is installed, against its output byte for byte.
 */
#include "platform/codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace qvr {
namespace {


// A file that can't be opened reads as empty.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The "fmt " record and the data of a RIFF WAVE file.
struct Wave {
    std::vector<uint8_t> format, data;
};
// Walks the records one after another, starting after the 12 bytes of "RIFF", size and "WAVE".
// Others than "fmt " and "data" are skipped, and if one of these occurs twice the later one wins.
Wave ParseWave(const std::vector<uint8_t>& file) {
    Wave w;
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = Get32(&file[at + 4]);
        // A record that claims more bytes than the file holds is cut at the end of the file.
        const size_t end = std::min(file.size(), at + 8 + size);
        std::vector<uint8_t> body(file.begin() + at + 8, file.begin() + end);
        if (!std::memcmp(&file[at], "fmt ", 4)) w.format = body;
        if (!std::memcmp(&file[at], "data", 4)) w.data = body;
        // Records start at even offsets: one of 5 bytes at offset 12 is followed by a pad byte, so
        // the next starts at 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    return w;
}

// The 16-bit PCM record of the source's rate and channels.
std::vector<uint8_t> PcmFor(const std::vector<uint8_t>& source) {
    std::vector<uint8_t> pcm(kWaveFormatBytes);
    const int channels = source[2] | source[3] << 8;
    const uint32_t rate = Get32(&source[4]);
    Put16(&pcm, 0, WAVE_FORMAT_PCM);
    Put16(&pcm, 2, channels);
    Put32(&pcm, 4, rate);
    // Two bytes per sample: 44,100 Hz stereo gives 176,400 bytes per second and, below, 4 bytes
    // per frame.
    Put32(&pcm, 8, rate * 2 * channels);
    Put16(&pcm, 12, 2 * channels);
    Put16(&pcm, 14, 16);
    return pcm;
}

std::string Track(const char* name) { return std::string(QVR_GAME_DIR) + "/data/music/" + name; }

// The format of the music: 44,100 Hz stereo, 2,048-byte blocks of 2,036
// frames, the seven standard pairs.
std::vector<uint8_t> MusicFormat() { return ParseWave(ReadFile(Track("menu/m1.wav"))).format; }

// The order of the members matters: they are destroyed in reverse, so the stream closes before the
// driver, which answers kCodecBusy while a stream is open on it.
struct Conversion {
    CodecDriverPtr driver;
    CodecStreamPtr stream;
};
Conversion Open(const std::vector<uint8_t>& source) {
    Conversion c;
    CodecDriver* driver = nullptr;
    CodecStream* stream = nullptr;
    // EXPECT rather than ASSERT, because googletest's fatal assertions can't be used in a function
    // that returns a value.
    EXPECT_EQ(CodecOpenDriver(1, &driver), kCodecOk);
    c.driver.reset(driver);
    const std::vector<uint8_t> pcm = PcmFor(source);
    EXPECT_EQ(CodecOpenStream(driver, source.data(), source.size(), pcm.data(), pcm.size(), 0, &stream), kCodecOk);
    c.stream.reset(stream);
    return c;
}

// The PCM bytes that `bytes` of source data will turn into, as the stream itself reports them.
uint32_t PcmSize(CodecStream* stream, uint32_t bytes) {
    uint32_t out = 0;
    EXPECT_EQ(CodecStreamSize(stream, bytes, &out, kCodecSizeSource), kCodecOk);
    return out;
}

// The whole data converted as the music stream does it: a quarter second of
// source in whole blocks per call, then what is left with the end flag.
std::vector<uint8_t> ConvertLikeTheStream(const Wave& w) {
    Conversion c = Open(w.format);
    const uint32_t align = w.format[12] | w.format[13] << 8;
    const uint32_t quarter = Get32(&w.format[8]) / 4;
    // Rounds down to whole blocks but never below one: with 2,048-byte blocks a quarter of 11,000
    // bytes becomes 10,240, and one of 1,500 is raised to 2,048.
    const uint32_t srcBytes = std::max(align, quarter - quarter % align);
    const uint32_t dstBytes = PcmSize(c.stream.get(), srcBytes);
    // The size announced for the whole data in one query; the pieces converted below must add up
    // to it.
    const uint32_t total = PcmSize(c.stream.get(), uint32_t(w.data.size()));
    std::vector<uint8_t> src(srcBytes), dst(dstBytes), out;
    CodecHeader h;
    h.source = src.data();
    h.sourceLength = srcBytes;
    h.destination = dst.data();
    h.destinationLength = dstBytes;
    // Prepared once with the full buffer lengths and then used for each piece; the loop refills
    // the same buffers, so the pointers stay valid.
    EXPECT_EQ(CodecPrepareHeader(c.stream.get(), &h), kCodecOk);
    // Advances by what the codec reports as used, not by what was offered, so bytes left over by
    // one call are offered again in the next.
    for (size_t at = 0; at < w.data.size(); at += h.sourceUsed) {
        const uint32_t n = uint32_t(std::min<size_t>(srcBytes, w.data.size() - at));
        std::memcpy(src.data(), &w.data[at], n);
        h.sourceLength = n;
        EXPECT_EQ(CodecConvert(c.stream.get(), &h, kCodecConvertBlockAlign), kCodecOk);
        // Nothing came out because less than a block is left. The same bytes are offered again
        // with the end flag, which also takes a part block.
        if (h.destinationUsed == 0) {
            EXPECT_EQ(CodecConvert(c.stream.get(), &h, kCodecConvertEnd), kCodecOk);
        }
        EXPECT_TRUE(h.status & kCodecHeaderDone);
        out.insert(out.end(), dst.begin(), dst.begin() + h.destinationUsed);
        // A tail too short to decode uses no source even with the end flag; without this the loop
        // would never end.
        if (h.sourceUsed == 0) break;
    }
    // Unpreparing requires the lengths the header was prepared with, and the last piece may have
    // shortened this one.
    h.sourceLength = srcBytes;
    EXPECT_EQ(CodecUnprepareHeader(c.stream.get(), &h), kCodecOk);
    EXPECT_EQ(out.size(), total);
    return out;
}

TEST(Codec, OneDriverNamedMsAdpcmThatConvertsToPcm) {
    std::vector<CodecDriverId> ids;
    std::vector<uint32_t> support;
    // Captures nothing, so it can be passed as a plain function; the results travel through
    // `context`.
    auto visit = [](CodecDriverId id, uint32_t flags, void* context) {
        auto* seen = static_cast<std::pair<std::vector<CodecDriverId>*, std::vector<uint32_t>*>*>(context);
        seen->first->push_back(id);
        seen->second->push_back(flags);
        return true;
    };
    // Holds pointers to the two vectors. Its type must stay exactly the one the visitor casts to,
    // as a cast from void* isn't checked.
    std::pair seen{&ids, &support};
    ASSERT_EQ(CodecEnumDrivers(visit, &seen), kCodecOk);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(support[0], kCodecSupportCodec);
    CodecDriverDetails details;
    ASSERT_EQ(CodecGetDriverDetails(ids[0], &details), kCodecOk);
    EXPECT_STREQ(details.shortName, "MS-ADPCM");
    EXPECT_EQ(CodecGetDriverDetails(ids[0] + 1, &details), kCodecInvalidHandle);

    CodecDriver* driver = nullptr;
    ASSERT_EQ(CodecOpenDriver(ids[0], &driver), kCodecOk);
    const std::vector<uint8_t> source = MusicFormat(), pcm = PcmFor(source);
    // A query asks only whether the conversion is possible, so no place for a stream is given.
    EXPECT_EQ(CodecOpenStream(driver, source.data(), source.size(), pcm.data(), pcm.size(), kCodecOpenQuery, nullptr),
              kCodecOk);
    EXPECT_EQ(CodecCloseDriver(driver), kCodecOk);  // a query leaves nothing open
}

// The music's geometry: five blocks of a quarter second give a segment of
// 40,720 bytes, and the segment's worth of PCM needs those five blocks.
TEST(Codec, SizeQueries) {
    // A block of 2,036 stereo frames at 4 bytes each is 8,144 bytes of PCM, and five of them make
    // 40,720.
    Conversion c = Open(MusicFormat());
    EXPECT_EQ(PcmSize(c.stream.get(), 10240), 40720u);
    EXPECT_EQ(PcmSize(c.stream.get(), 2048), 8144u);
    // A stereo block opens with 14 bytes, 7 per channel, that already carry 2 frames. Each of the
    // other 86 bytes holds one more frame, so 100 bytes give 88 frames or 352 bytes.
    EXPECT_EQ(PcmSize(c.stream.get(), 10240 + 100), 40720u + (2 + 86) * 4);  // a part block
    EXPECT_EQ(PcmSize(c.stream.get(), 10240 + 13), 40720u);  // shorter than a header
    EXPECT_EQ(PcmSize(c.stream.get(), 0), 0u);
    uint32_t source = 0;
    ASSERT_EQ(CodecStreamSize(c.stream.get(), 40720, &source, kCodecSizeDestination), kCodecOk);
    EXPECT_EQ(source, 10240u);
    ASSERT_EQ(CodecStreamSize(c.stream.get(), 40719, &source, kCodecSizeDestination), kCodecOk);
    // One byte short of five blocks leaves room for four, 4 x 2,048 = 8,192: the answer is rounded
    // down to whole blocks.
    EXPECT_EQ(source, 8192u);
}

// Whole blocks only with the block flag; the end flag takes a last part
// block too. The output is the decoder's.
TEST(Codec, BlockAlignConvertsWholeBlocksAndEndTheRest) {
    const Wave m1 = ParseWave(ReadFile(Track("menu/m1.wav")));
    Conversion c = Open(m1.format);
    AdpcmFormat f;
    ASSERT_TRUE(ParseAdpcmFormat(m1.format.data(), m1.format.size(), &f, nullptr));
    std::vector<uint8_t> dst(3 * 8144);
    CodecHeader h;
    h.source = m1.data.data();
    // 262 bytes are a 14-byte block header with 2 frames and 248 bytes with one frame each.
    h.sourceLength = 2048 + 262;  // a block and a part block of 250 frames
    h.destination = dst.data();
    h.destinationLength = uint32_t(dst.size());
    ASSERT_EQ(CodecPrepareHeader(c.stream.get(), &h), kCodecOk);
    ASSERT_EQ(CodecConvert(c.stream.get(), &h, kCodecConvertBlockAlign), kCodecOk);
    EXPECT_EQ(h.sourceUsed, 2048u);
    EXPECT_EQ(h.destinationUsed, 8144u);
    // Two channels of 2,036 samples, large enough for the part block decoded into it later.
    std::vector<int16_t> want(2 * 2036);
    ASSERT_EQ(DecodeAdpcmBlock(f, m1.data.data(), 2048, want.data()), 2036);
    EXPECT_EQ(std::memcmp(dst.data(), want.data(), 8144), 0);

    // The header still points at the start of the source, so this converts the first block again
    // and the counts cover both blocks, not just the new part.
    ASSERT_EQ(CodecConvert(c.stream.get(), &h, kCodecConvertBlockAlign | kCodecConvertEnd), kCodecOk);
    EXPECT_EQ(h.sourceUsed, 2048u + 262);
    EXPECT_EQ(h.destinationUsed, 8144u + 250 * 4);
    ASSERT_EQ(DecodeAdpcmBlock(f, m1.data.data() + 2048, 262, want.data()), 250);
    EXPECT_EQ(std::memcmp(dst.data() + 8144, want.data(), 1000), 0);

    h.destinationLength = 8143;  // not room for one block: nothing converted
    ASSERT_EQ(CodecConvert(c.stream.get(), &h, kCodecConvertBlockAlign), kCodecOk);
    EXPECT_EQ(h.sourceUsed, 0u);
    EXPECT_EQ(h.destinationUsed, 0u);
    // The shorter length was accepted for converting but would not be for unpreparing.
    h.destinationLength = uint32_t(dst.size());
    EXPECT_EQ(CodecUnprepareHeader(c.stream.get(), &h), kCodecOk);
}

TEST(Codec, DefaultTracksDecodeWhole) {
    for (const char* name : {"menu/m1.wav", "ambiental/a1.wav", "battle/b1.wav"}) {
        SCOPED_TRACE(name);
        const Wave w = ParseWave(ReadFile(Track(name)));
        ASSERT_FALSE(w.data.empty());
        const std::vector<uint8_t> pcm = ConvertLikeTheStream(w);
        // The division drops a part block, so this also says that the data of these tracks ends in
        // no tail that yields sound.
        EXPECT_EQ(pcm.size(), w.data.size() / 2048 * 8144);
        if (std::string(name) == "menu/m1.wav") {
            // 32,576 bytes are four blocks, so the track is 197 segments of five blocks and a last
            // one of four, 989 blocks in all.
            EXPECT_EQ(pcm.size(), 197u * 40720 + 32576);
        }
    }
}

// A predictor beyond the table stops the conversion at its block; what came
// before counts.
TEST(Codec, ABadPredictorStopsTheConversion) {
    Wave m1 = ParseWave(ReadFile(Track("menu/m1.wav")));
    Conversion c = Open(m1.format);
    std::vector<uint8_t> src(m1.data.begin(), m1.data.begin() + 3 * 2048), dst(3 * 8144);
    // A block starts with one predictor byte per channel, left then right. The seven standard
    // pairs have the indexes 0 to 6, so 7 is the first one beyond them.
    src[2048 + 1] = 7;  // the right channel's predictor of the second block
    CodecHeader h;
    h.source = src.data();
    h.sourceLength = uint32_t(src.size());
    h.destination = dst.data();
    h.destinationLength = uint32_t(dst.size());
    ASSERT_EQ(CodecPrepareHeader(c.stream.get(), &h), kCodecOk);
    EXPECT_EQ(CodecConvert(c.stream.get(), &h, kCodecConvertBlockAlign), kCodecNotPossible);
    // The counts are filled in although the call failed, so a caller can still use the first
    // block. The third, itself intact, is not reached.
    EXPECT_EQ(h.sourceUsed, 2048u);
    EXPECT_EQ(h.destinationUsed, 8144u);
    EXPECT_EQ(CodecUnprepareHeader(c.stream.get(), &h), kCodecOk);
}

// Source and destination pairs that do not open.
TEST(Codec, RefusedConversions) {
    struct Case {
        const char* what;
        size_t at;  // a 16-bit field to change, in the source (s) or the destination (d)
        bool inSource;
        uint32_t value;
    };
    // Each row spoils one field of a pair that otherwise opens. With 2,048-byte stereo blocks the
    // samples must be 2,048 - 14 + 2 = 2,036, so 2,000 doesn't match. The rate is a 32-bit field,
    // but 44,100 fits its low half, so changing 16 bits is enough to make it 22,050.
    const Case cases[] = {
        {"source tag not 2", 0, true, 1},
        {"source channels 3", 2, true, 3},
        {"block align < 7 x channels", 12, true, 13},
        {"samples per block not matching", 18, true, 2000},
        {"no coefficients", 20, true, 0},
        {"destination not PCM", 0, false, 2},
        {"destination 8 bits", 14, false, 8},
        {"destination other channels", 2, false, 1},
        {"destination other rate", 4, false, 22050},
        {"destination block align", 12, false, 2},
    };
    CodecDriver* driver = nullptr;
    ASSERT_EQ(CodecOpenDriver(1, &driver), kCodecOk);
    // Closes the driver at the end of the test, which works because none of the refused calls
    // leaves a stream open on it.
    CodecDriverPtr owner(driver);
    for (const Case& c : cases) {
        std::vector<uint8_t> source = MusicFormat(), pcm = PcmFor(source);
        Put16(c.inSource ? &source : &pcm, c.at, c.value);
        CodecStream* stream = nullptr;
        // The query and the real open must refuse the same pairs, or a caller could not rely on
        // the query.
        for (uint32_t flags : {kCodecOpenQuery, 0u})
            EXPECT_EQ(CodecOpenStream(driver, source.data(), source.size(), pcm.data(), pcm.size(), flags, &stream),
                      kCodecNotPossible)
                << c.what;
        EXPECT_EQ(stream, nullptr);
    }
    CodecDriver* other = nullptr;
    EXPECT_EQ(CodecOpenDriver(2, &other), kCodecInvalidHandle);
}

// What is open must close in order: streams before their driver, headers
// before their stream, a header only on the stream it was prepared on and
// with the lengths it was prepared with.
TEST(Codec, ClosingFollowsOpening) {
    const std::vector<uint8_t> source = MusicFormat();
    // Two separate drivers and streams, so that a header prepared on one can be offered to the
    // other.
    Conversion a = Open(source), b = Open(source);
    // Calls that must be refused get the pointer through get(), so the smart pointer still owns it
    // afterwards.
    EXPECT_EQ(CodecCloseDriver(a.driver.get()), kCodecBusy);
    std::vector<uint8_t> src(2048), dst(8144);
    CodecHeader h;
    h.source = src.data();
    h.sourceLength = 2048;
    h.destination = dst.data();
    h.destinationLength = 8144;
    EXPECT_EQ(CodecConvert(a.stream.get(), &h, kCodecConvertBlockAlign), kCodecUnprepared);
    ASSERT_EQ(CodecPrepareHeader(a.stream.get(), &h), kCodecOk);
    EXPECT_EQ(CodecPrepareHeader(a.stream.get(), &h), kCodecInvalidParam);
    EXPECT_EQ(CodecConvert(b.stream.get(), &h, kCodecConvertBlockAlign), kCodecUnprepared);
    EXPECT_EQ(CodecCloseStream(a.stream.get()), kCodecBusy);
    h.sourceLength = 4096;  // beyond the prepared block
    EXPECT_EQ(CodecConvert(a.stream.get(), &h, kCodecConvertBlockAlign), kCodecInvalidParam);
    // Shorter than prepared would do for converting, as the last piece of a track shows, but
    // unpreparing wants the exact length.
    h.sourceLength = 1024;
    EXPECT_EQ(CodecUnprepareHeader(a.stream.get(), &h), kCodecInvalidParam);
    h.sourceLength = 2048;
    EXPECT_EQ(CodecUnprepareHeader(b.stream.get(), &h), kCodecUnprepared);
    EXPECT_EQ(CodecUnprepareHeader(a.stream.get(), &h), kCodecOk);
    // release() gives up ownership first; otherwise the smart pointer would close the stream a
    // second time. The driver follows, now that its stream is gone. The pair in `b` closes through
    // its destructors.
    EXPECT_EQ(CodecCloseStream(a.stream.release()), kCodecOk);
    EXPECT_EQ(CodecCloseDriver(a.driver.release()), kCodecOk);
}

// sox's own decoding, where sox is installed.
bool HaveSox() { return std::system("command -v sox > /dev/null 2>&1") == 0; }

// Writes headerless signed 16-bit little-endian samples, the same form as the codec's PCM, so the
// two can be compared directly. The quotes keep a path with spaces in one piece.
std::vector<uint8_t> SoxDecode(const std::string& wav, const std::string& scratch) {
    const std::string raw = scratch + ".raw";
    const std::string command = "sox '" + wav + "' -t raw -e signed -b 16 -L '" + raw + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> out = ReadFile(raw);
    std::filesystem::remove(raw);
    return out;
}

// The process id in the name keeps test runs at the same time from overwriting each other's files.
std::string Scratch(const char* name) {
    return (std::filesystem::temp_directory_path() / ("qvr_codec_" + std::to_string(getpid()) + "_" + name)).string();
}

TEST(CodecAgainstSox, DefaultTracks) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    for (const char* name : {"menu/m1.wav", "ambiental/a1.wav", "battle/b1.wav"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> ours = ConvertLikeTheStream(ParseWave(ReadFile(Track(name))));
        EXPECT_TRUE(ours == SoxDecode(Track(name), Scratch("track")));
    }
}

// Covers mono, which the game tracks here don't: a block has a 7-byte header and each further byte
// holds two frames, so 512 bytes give 2 + 505 x 2 = 1,012.
TEST(CodecAgainstSox, SoxEncodedMonoWith512ByteBlocks) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    const std::string wav = Scratch("mono.wav");
    const std::string command =
        "sox -n -r 22050 -c 1 -e ms-adpcm '" + wav + "' synth 1.3 sine 300-2000 vol 0.8 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Wave w = ParseWave(ReadFile(wav));
    // The block size is sox's choice, not part of the command, so it is checked before the result
    // is taken as a test of 512-byte blocks.
    ASSERT_EQ(w.format[12] | w.format[13] << 8, 512);
    EXPECT_TRUE(ConvertLikeTheStream(w) == SoxDecode(wav, Scratch("mono")));
    std::filesystem::remove(wav);
}

}  // namespace
}  // namespace qvr
