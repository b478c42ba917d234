// The WAV reader against small files built here, byte by byte, and against
// the default data set's music and effects.

#include "sound/wave_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/bytes.h"
#include "support/temp_folder.h"

namespace qvr {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies exactly four characters and leaves out the terminating null, so an id must be at least
// that long; "fmt " needs its trailing space.
void PutId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A chunk with its id, length (the body's unless given) and body, padded to
// an even length.
Bytes Chunk(const char* id, const Bytes& body, int64_t size = -1) {
    Bytes b;
    PutId(b, id);
    // The length is 64-bit so that a forged value such as 0xFFFFFFF0 stays positive and is not
    // mistaken for the -1 that means "use the body's size".
    Put32(b, size < 0 ? uint32_t(body.size()) : uint32_t(size));
    b.insert(b.end(), body.begin(), body.end());
    // The pad byte is not counted in the length: a body of 3 bytes stores the length 3 but takes 8
    // + 3 + 1 = 12 bytes.
    if (body.size() & 1) b.push_back(0);
    return b;
}

// The 16 fixed format bytes of 16-bit mono 22,050 Hz (or another tag).
Bytes FormatBody(uint16_t tag = 1) {
    // Only the tag varies. The other fields keep describing 16-bit mono under tags 2 and 3 too, so
    // each accepted case can expect the same numbers.
    Bytes b;
    Put16(b, tag);
    Put16(b, 1);
    Put32(b, 22050);
    // Bytes per second: 22,050 frames of 2 bytes each.
    Put32(b, 44100);
    Put16(b, 2);
    Put16(b, 16);
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// "RIFF", the length of what follows (unless given), "WAVE", the chunks.
Bytes Riff(const Bytes& chunks, const char* id = "RIFF", const char* form = "WAVE", int64_t size = -1) {
    Bytes b;
    PutId(b, id);
    // The 4 counts the form id. A 24-byte fmt chunk and an 18-byte data chunk give 4 + 42 = 46, in
    // a file of 54 bytes.
    Put32(b, size < 0 ? uint32_t(4 + chunks.size()) : uint32_t(size));
    PutId(b, form);
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// The length is even, so the chunk gets no pad, and the values all differ, so a shifted or
// repeated read shows up in the comparison.
const Bytes kSamples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Takes its first argument by value, so the caller's bytes stay as they were.
Bytes Plus(Bytes b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return b;
}

class WaveFileTest : public testing::Test {
protected:
    std::string Write(const Bytes& bytes) {
        // The counter gives each file of a test its own name (0.wav, 1.wav and so on), so a later
        // Write does not overwrite a file that a reader may still hold open.
        std::string path = folder_ / std::to_string(count_++).append(".wav");
        FILE* f = fopen(path.c_str(), "wb");
        // An empty vector skips the write but still leaves a file of length zero, which the "empty
        // file" case needs.
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return path;
    }
    // Everything Read gives, in pieces of `piece` bytes.
    Bytes ReadAll(WaveFile& wave, uint32_t piece) {
        Bytes all;
        // The buffer limits `piece` to 64 bytes.
        uint8_t buffer[64];
        uint32_t got = 0;
        // The end of the data is a successful read of 0 bytes. Ten samples in pieces of 4 arrive
        // as 4, 4, 2 and then 0, which ends the loop.
        do {
            EXPECT_EQ(wave.Read(piece, buffer, &got), S_OK);
            all.insert(all.end(), buffer, buffer + got);
        } while (got > 0);
        return all;
    }

    TempFolder folder_;
    int count_ = 0;
};

// A file image with what the reader must report for it; `extra` holds only the bytes after the
// count, not the count itself.
struct Accepted {
    const char* name;
    Bytes file;
    uint16_t formatTag;
    Bytes extra;
    Bytes samples;
};

TEST_F(WaveFileTest, AcceptedLayoutsGiveTheFormatAndExactlyTheSamples) {
    const Bytes fmt = Chunk("fmt ", FormatBody());
    const Bytes data = Chunk("data", kSamples);
    const Bytes odd = {7, 8, 9};
    // In "odd data last, pad missing" the RIFF length is 4 + 24 + 11 = 39: the form, the fmt
    // chunk, the data header and 3 samples, with no room for a pad, so the file ends right at the
    // last sample. In "extra shorter than the chunk" the count is 1, so only the first of the two
    // 9s belongs to the format.
    const Accepted cases[] = {
        {"plain", Riff(Join({fmt, data})), 1, {}, kSamples},
        // PCM with the count of extra bytes present: ignored, extra size 0.
        {"18-byte fmt", Riff(Join({Chunk("fmt ", Plus(FormatBody(), {0, 0})), data})), 1, {}, kSamples},
        {"18-byte fmt with a count", Riff(Join({Chunk("fmt ", Plus(FormatBody(), {5, 0})), data})), 1, {},
         kSamples},
        {"LIST before data", Riff(Join({fmt, Chunk("LIST", Bytes(12, 'x')), data})), 1, {}, kSamples},
        {"data first", Riff(Join({data, fmt})), 1, {}, kSamples},
        // An odd chunk's pad byte is stepped over to find the next.
        {"odd chunk padded", Riff(Join({fmt, Chunk("junk", {1, 2, 3}), data})), 1, {}, kSamples},
        {"odd data", Riff(Join({fmt, Chunk("data", odd)})), 1, {}, odd},
        {"odd data last, pad missing", Join({Riff(Join({fmt}), "RIFF", "WAVE", 4 + fmt.size() + 11),
                                             Bytes{'d', 'a', 't', 'a', 3, 0, 0, 0, 7, 8, 9}}),
         1, {}, odd},
        // Other formats carry their own bytes after a count.
        {"ADPCM-like extra", Riff(Join({Chunk("fmt ", Plus(FormatBody(2), {2, 0, 0xF4, 0x07})), data})), 2,
         {0xF4, 0x07}, kSamples},
        {"extra shorter than the chunk", Riff(Join({Chunk("fmt ", Plus(FormatBody(2), {1, 0, 9, 9})), data})),
         2, {9}, kSamples},
        // A 16-byte chunk of another format has no count: the next chunk's
        // header is not taken for one.
        {"16-byte non-PCM fmt", Riff(Join({Chunk("fmt ", FormatBody(3)), data})), 3, {}, kSamples},
        {"empty data", Riff(Join({fmt, Chunk("data", {})})), 1, {}, {}},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        WaveFile wave;
        // A failed ASSERT leaves the whole test, so the layouts after the first one refused are
        // not tried.
        ASSERT_EQ(wave.Open(Write(c.file).c_str()), S_OK);
        const WaveFormat* f = wave.Format();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->formatTag, c.formatTag);
        EXPECT_EQ(f->channels, 1);
        EXPECT_EQ(f->samplesPerSec, 22050u);
        EXPECT_EQ(f->avgBytesPerSec, 44100u);
        EXPECT_EQ(f->blockAlign, 2);
        EXPECT_EQ(f->bitsPerSample, 16);
        EXPECT_EQ(f->extraBytes, c.extra.size());
        EXPECT_EQ(f->extra, c.extra);
        // Has to come before ReadAll, because DataBytes gives what is still unread and falls with
        // each Read.
        EXPECT_EQ(wave.DataBytes(), c.samples.size());
        // Pieces of 4 divide neither 10 nor 3, so the last piece with samples in it comes short.
        EXPECT_EQ(ReadAll(wave, 4), c.samples);
    }
}

TEST_F(WaveFileTest, BrokenFilesAreRefusedAndLeaveNothingOpen) {
    const Bytes fmt = Chunk("fmt ", FormatBody());
    const Bytes data = Chunk("data", kSamples);
    const Bytes whole = Riff(Join({fmt, data}));
    const Bytes body = FormatBody();
    // The cut at 10 bytes falls inside the form id; the one at 30 leaves 10 of the 16 format bytes
    // (12 + 8 + 10). In "data past the RIFF chunk" the length covers the data header and 8 of the
    // 10 samples. The LIST body starts at offset 44, and 44 + 0xFFFFFFF0 wraps to 28 in 32 bits,
    // so a sum of that width would step backwards instead of passing the end. The last two cases
    // claim 4 and 65,535 extra bytes where the fmt chunk has room for 2 and 0.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty file", {}},
        {"RIFX", Riff(Join({fmt, data}), "RIFX")},
        {"not WAVE", Riff(Join({fmt, data}), "RIFF", "AVI ")},
        {"fmt < 16", Riff(Join({Chunk("fmt ", Bytes(body.begin(), body.begin() + 14)), data}))},
        {"no fmt", Riff(data)},
        {"no data", Riff(fmt)},
        {"no chunks", Riff({})},
        {"truncated in the header", Bytes(whole.begin(), whole.begin() + 10)},
        {"truncated in fmt", Bytes(whole.begin(), whole.begin() + 30)},
        {"truncated in data", Bytes(whole.begin(), whole.end() - 1)},
        {"RIFF longer than the file", Riff(Join({fmt, data}), "RIFF", "WAVE", 4 + fmt.size() + data.size() + 2)},
        {"RIFF shorter than its form", Riff({}, "RIFF", "WAVE", 2)},
        {"data longer than the file", Join({Riff(fmt, "RIFF", "WAVE", 4 + fmt.size() + 8 + 10),
                                            Bytes{'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF},
                                            kSamples})},
        // The file goes on, but the RIFF chunk ends 2 bytes into the data.
        {"data past the RIFF chunk", Riff(Join({fmt, data}), "RIFF", "WAVE", 4 + fmt.size() + 8 + 8)},
        {"chunk before data longer than the file",
         Riff(Join({fmt, Chunk("LIST", Bytes(4, 'x'), 0xFFFFFFF0), data}))},
        {"extra past the fmt chunk", Riff(Join({Chunk("fmt ", Plus(FormatBody(2), {4, 0, 1, 2})), data}))},
        {"extra count past the fmt chunk",
         Riff(Join({Chunk("fmt ", Plus(FormatBody(2), {0xFF, 0xFF})), data}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaveFile wave;
        // EXPECT rather than ASSERT, so one file wrongly accepted does not hide the results of the
        // rest.
        EXPECT_EQ(wave.Open(Write(c.file).c_str()), E_FAIL);
        EXPECT_EQ(wave.Format(), nullptr);
        EXPECT_EQ(wave.DataBytes(), 0u);
        uint8_t buffer[4];
        // Starts at a value Read would not give here, so the check for 0 proves that a failing
        // Read still writes the count.
        uint32_t got = 99;
        EXPECT_EQ(wave.Read(4, buffer, &got), E_FAIL);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(wave.Rewind(), E_FAIL);
    }
}

TEST_F(WaveFileTest, MissingFileIsRefused) {
    WaveFile wave;
    EXPECT_EQ(wave.Open((folder_ / "none.wav").c_str()), E_FAIL);
    EXPECT_EQ(wave.Format(), nullptr);
}

TEST_F(WaveFileTest, ShortReadThenNothingThenRewindGivesAllAgain) {
    WaveFile wave;
    ASSERT_EQ(wave.Open(Write(Riff(Join({Chunk("fmt ", FormatBody()), Chunk("data", kSamples)}))).c_str()),
              S_OK);
    uint8_t buffer[32];
    uint32_t got = 0;
    ASSERT_EQ(wave.Read(4, buffer, &got), S_OK);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(kSamples.begin(), kSamples.begin() + 4));
    // DataBytes is what remains, not the size of the chunk: 10 - 4 = 6.
    EXPECT_EQ(wave.DataBytes(), 6u);

    // More than is left: only what is left, and success; then 0.
    ASSERT_EQ(wave.Read(32, buffer, &got), S_OK);
    EXPECT_EQ(got, 6u);
    EXPECT_EQ(Bytes(buffer, buffer + 6), Bytes(kSamples.begin() + 4, kSamples.end()));
    ASSERT_EQ(wave.Read(32, buffer, &got), S_OK);
    EXPECT_EQ(got, 0u);

    // Rewinding restores the remaining count as well as the position, even after the end was
    // reached.
    ASSERT_EQ(wave.Rewind(), S_OK);
    EXPECT_EQ(wave.DataBytes(), kSamples.size());
    EXPECT_EQ(ReadAll(wave, 3), kSamples);
}

TEST_F(WaveFileTest, OpenReplacesTheFileAndFormatAndCloseEndsReading) {
    WaveFile wave;
    ASSERT_EQ(wave.Open(Write(Riff(Join({Chunk("fmt ", FormatBody()), Chunk("data", kSamples)}))).c_str()),
              S_OK);
    uint8_t buffer[4];
    uint32_t got = 0;
    // Leaves the first file partly read, so the next Open has to reset the position and the
    // remaining count, not just the format.
    ASSERT_EQ(wave.Read(4, buffer, &got), S_OK);

    const Bytes other = {42, 43};
    ASSERT_EQ(wave.Open(Write(Riff(Join({Chunk("fmt ", Plus(FormatBody(2), {1, 0, 5})), Chunk("data", other)})))
                            .c_str()),
              S_OK);
    EXPECT_EQ(wave.Format()->formatTag, 2);
    EXPECT_EQ(wave.Format()->extra, Bytes{5});
    EXPECT_EQ(ReadAll(wave, 4), other);

    // A failed Open drops the file held before.
    EXPECT_EQ(wave.Open(Write(Bytes{'R', 'I'}).c_str()), E_FAIL);
    EXPECT_EQ(wave.Format(), nullptr);
    EXPECT_EQ(wave.Read(4, buffer, &got), E_FAIL);

    // Opening works again after a failure, and gives Close a readable file to end.
    ASSERT_EQ(wave.Open(Write(Riff(Join({Chunk("fmt ", FormatBody()), Chunk("data", kSamples)}))).c_str()),
              S_OK);
    EXPECT_EQ(wave.Close(), S_OK);
    EXPECT_EQ(wave.Read(4, buffer, &got), E_FAIL);
    EXPECT_EQ(wave.Rewind(), E_FAIL);
}

// A file that shrinks after Open fails in Read instead of handing out
// bytes it does not have (the data is larger than any read-ahead).
TEST_F(WaveFileTest, FileCutAfterOpenFailsInRead) {
    // 262,144 bytes of samples, which with 44 bytes of headers make a file of 262,188.
    const Bytes samples(1 << 18, 0x55);
    const Bytes file = Riff(Join({Chunk("fmt ", FormatBody()), Chunk("data", samples)}));
    std::string path = Write(file);
    WaveFile wave;
    ASSERT_EQ(wave.Open(path.c_str()), S_OK);
    // Cuts the file to 131,094 bytes. Open has already checked the lengths against the full size,
    // so only Read can notice the loss.
    ASSERT_EQ(truncate(path.c_str(), off_t(file.size() / 2)), 0);
    Bytes buffer(samples.size());
    uint32_t got = 99;
    EXPECT_EQ(wave.Read(uint32_t(buffer.size()), buffer.data(), &got), E_FAIL);
    // Nothing is reported as read, although part of the data is still in the file.
    EXPECT_EQ(got, 0u);
}

// The default data set, opened by the names the game gives them.
class DataSetWaveTest : public testing::Test {
protected:
    // The paths in these tests are relative to this root. The music is opened with backslashes and
    // the effects with forward slashes, so both spellings have to work.
    void SetUp() override { SetDataRoot(QVR_GAME_DIR); }
};

TEST_F(DataSetWaveTest, MusicTracksAreStereoAdpcmWithTheirCoefficients) {
    for (const char* track : {"data\\music\\menu\\m1.wav", "data\\music\\ambiental\\a1.wav",
                              "data\\music\\battle\\b1.wav"}) {
        SCOPED_TRACE(track);
        WaveFile wave;
        ASSERT_EQ(wave.Open(track), S_OK);
        const WaveFormat* f = wave.Format();
        EXPECT_EQ(f->formatTag, 2);
        EXPECT_EQ(f->channels, 2);
        EXPECT_EQ(f->samplesPerSec, 44100u);
        EXPECT_EQ(f->blockAlign, 2048);
        EXPECT_EQ(f->bitsPerSample, 4);
        // Samples per block, then seven coefficient pairs.
        ASSERT_EQ(f->extraBytes, 32);
        // The ASSERT on the 32 bytes (2 + 2 + 7 pairs of 4) guards this indexing. Each channel's
        // block header takes 7 bytes and holds two samples, and the rest has one byte per stereo
        // frame: 2048 - 14 + 2 = 2036.
        EXPECT_EQ(f->extra[0] | f->extra[1] << 8, 2036);
        EXPECT_EQ(f->extra[2] | f->extra[3] << 8, 7);
        EXPECT_GT(wave.DataBytes(), 0u);
        // The data is a whole number of blocks, with no partial one at the end.
        EXPECT_EQ(wave.DataBytes() % f->blockAlign, 0u);

        // One byte more than the data, so the read asks for too much and must stop at the exact
        // end.
        std::vector<uint8_t> all(wave.DataBytes() + 1);
        uint32_t got = 0;
        ASSERT_EQ(wave.Read(uint32_t(all.size()), all.data(), &got), S_OK);
        EXPECT_EQ(got, all.size() - 1);
    }
}

TEST_F(DataSetWaveTest, EffectsAreMonoPcmOfTheMix) {
    for (const char* effect : {"data/sounds/ui/click.wav", "data/sounds/effects/chop.wav",
                               "data/sounds/effects/clash1.wav", "data/sounds/voices/moving_out.wav"}) {
        SCOPED_TRACE(effect);
        WaveFile wave;
        ASSERT_EQ(wave.Open(effect), S_OK);
        const WaveFormat* f = wave.Format();
        EXPECT_EQ(f->formatTag, 1);
        EXPECT_EQ(f->channels, 1);
        EXPECT_EQ(f->samplesPerSec, 22050u);
        EXPECT_EQ(f->avgBytesPerSec, 44100u);
        EXPECT_EQ(f->blockAlign, 2);
        EXPECT_EQ(f->bitsPerSample, 16);
        // PCM reports no extra bytes, whether or not its fmt chunk carries a count.
        EXPECT_EQ(f->extraBytes, 0);
        EXPECT_GT(wave.DataBytes(), 0u);
    }
}

}  // namespace
}  // namespace qvr
