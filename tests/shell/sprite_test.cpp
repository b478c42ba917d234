/*
 * Checks the sprite format from writing to loading: EncodeGrp builds a file from frame images,
 * ValidateGrp returns null for a sound one or else the reason for refusing it, and LoadGrp reads
 * one from disk. A small file made by hand pins the byte layout and is then damaged at chosen
 * places. Larger generated files are cut and damaged, and each verdict is compared with that of a
 * reference check.
 */
#include "shell/sprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/bitmaps.h"
#include "support/sprite_reference.h"
#include "shell/sprite_writer.h"
#include "shell/log.h"

namespace qvr {
namespace {

// Box 4 x 3, two frames; frame 1 has a player-colour run and a shadow run.
std::vector<uint8_t> TwoFrames() {
    // The fields are x offset, y offset, width, height and the pixels row by row. This frame's
    // second row is all clear, which makes it an empty row in the file.
    SpriteFrameImage a{0, 0, 3, 2, {SpritePixel(kRunPalette, 1), kClearPixel, SpritePixel(kRunPalette, 2),
                                    kClearPixel, kClearPixel, kClearPixel}};
    SpriteFrameImage b{1, 1, 2, 2, {SpritePixel(kRunPlayer, 7), SpritePixel(kRunShadow),
                                    SpritePixel(kRunPalette, 255), kClearPixel}};
    return EncodeGrp(4, 3, 1, 2, {a, b});
}

TEST(SpriteFile, EncodedFramesReadBack) {
    std::vector<uint8_t> bytes = TwoFrames();
    ASSERT_EQ(ValidateGrp(bytes.data(), bytes.size()), nullptr);
    // The Grp is a view of the vector's own bytes, so the vector has to outlive it.
    const Grp* grp = reinterpret_cast<const Grp*>(bytes.data());
    EXPECT_EQ(grp->frameCount, 2);
    EXPECT_EQ(grp->hotY, 2);
    EXPECT_EQ(grp->Frame(1).xOffset, 1);
    EXPECT_EQ(grp->Frame(1).width, 2);
    const uint8_t* data = grp->FrameData(0);
    ASSERT_EQ(FrameRowCount(data), 2);
    // Row 0: palette 1, skip 1, palette 1; row 1 is empty (only clear pixels).
    const uint8_t row0[] = {0x41, 1, 0x01, 0x41, 2};
    // A run byte holds its kind in the top two bits and its length in the low six: 0x41 is one
    // palette pixel with its colour byte after it, and 0x01 skips one pixel and has no data.
    ASSERT_EQ(FrameRowOffset(data, 1) - FrameRowOffset(data, 0), 5);
    EXPECT_EQ(std::vector<uint8_t>(data + FrameRowOffset(data, 0), data + FrameRowOffset(data, 1)),
              std::vector<uint8_t>(row0, row0 + 5));
    EXPECT_EQ(FrameRowOffset(data, 2), FrameRowOffset(data, 1));
}

// Corruptions of a sound file, each refused.
TEST(SpriteFile, CorruptFilesAreRefused) {
    const std::vector<uint8_t> good = TwoFrames();
    const Grp* g = reinterpret_cast<const Grp*>(good.data());
    const size_t frame0 = g->Frame(0).dataOffset;
    const size_t frame1 = g->Frame(1).dataOffset;
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Places follow the layout: an 8-byte header, then 8 bytes per frame with the data offset in
    // the second half. In frame 1 the runs begin at byte 6, so the player colour is at 7, the
    // shadow run at 8 and the second row's palette run at 9. Writing 0x82 at 8 lengthens the
    // shadow run to 2, which makes a row of 3 pixels in a frame 2 wide.
    const Case cases[] = {
        {"frame count beyond the table", 0, 200},
        {"frame data beyond the file", 8 + 8 + 4, 0xF0},
        {"row table beyond the file", frame0, 0xFE},
        {"empty row table", frame0, 0},
        {"row end beyond the file", frame0 + 4, 0xFF},
        {"row offsets out of order", frame0 + 2, 5},
        {"palette run past its row", frame1 + 9, 0x42},  // frame 1 row 1: palette 1
        {"row longer than the frame", frame1 + 8, 0x82},  // row 0: player 1, shadow 1
        {"player-colour byte 8", frame1 + 7, 8},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        ASSERT_LT(c.at, bad.size()) << c.what;
        // One byte is all that differs from the sound file, so the refusal must come from it.
        bad[c.at] = c.value;
        EXPECT_NE(ValidateGrp(bad.data(), bad.size()), nullptr) << c.what;
    }
    // Every truncation is refused: the last byte belongs to the last row.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_NE(ValidateGrp(good.data(), n), nullptr) << n;
    EXPECT_NE(ValidateGrp(nullptr, 0), nullptr);
}

TEST(SpriteFile, FilesWithoutFramesOrRowsAreSound) {
    // A header alone: frame count 0, a box of 4 x 4 and the hot spot at 2, 2.
    const std::vector<uint8_t> noFrames = {0, 0, 4, 0, 4, 0, 2, 2};
    EXPECT_EQ(ValidateGrp(noFrames.data(), noFrames.size()), nullptr);
    SpriteFrameImage empty{0, 0, 5, 0, {}};
    std::vector<uint8_t> noRows = EncodeGrp(5, 5, 0, 0, {empty});
    EXPECT_EQ(ValidateGrp(noRows.data(), noRows.size()), nullptr);
}

// A fixed sequence of numbers (a linear congruential generator).
struct Sequence {
    uint32_t state;
    uint32_t Next(uint32_t below) {
        state = state * 1664525u + 1013904223u;
        // The low eight bits are dropped because in such a generator they repeat after short
        // periods. The argument must not be 0.
        return (state >> 8) % below;
    }
};

// Frames of every kind of run, some longer than a run can be (so split),
// of widths 1 to 90.
std::vector<uint8_t> ManyRuns(uint32_t seed) {
    Sequence s{seed};
    std::vector<SpriteFrameImage> frames;
    for (int f = 0; f < 6; ++f) {
        SpriteFrameImage frame{uint8_t(f), 0, int(1 + s.Next(90)), int(1 + s.Next(6)), {}};
        // The loop has no step of its own; the inner one advances i, and each run has at least one
        // pixel, so it ends.
        for (int i = 0; i < frame.width * frame.height;) {
            const uint8_t op = uint8_t(s.Next(4));
            // The length can reach 70 where six bits hold at most 63. Runs also cross row ends
            // here, since i counts through the whole frame.
            for (int n = int(1 + s.Next(70)); n > 0 && i < frame.width * frame.height; --n, ++i)
                frame.pixels.push_back(op == kRunSkip ? kClearPixel
                                       : op == kRunPlayer ? SpritePixel(op, uint8_t(s.Next(8)))
                                                          : SpritePixel(op, uint8_t(s.Next(256))));
        }
        frames.push_back(frame);
    }
    // The box of 96 x 8 holds every frame: the largest offset, 5, plus the largest width, 90, is
    // 95, and heights stop at 6.
    return EncodeGrp(96, 8, 4, 4, frames);
}

void ExpectAsTheReference(const std::vector<uint8_t>& file, size_t size, const std::string& what) {
    // Null means sound. It is turned into a word because a std::string cannot be made from null,
    // and so that texts are compared, not pointers.
    const char* why = ValidateGrp(file.data(), size);
    const char* reference = test::ReferenceValidateGrp(file.data(), size);
    EXPECT_EQ(std::string(why ? why : "sound"), std::string(reference ? reference : "sound")) << what;
}

// The check gives the reason the reference gives, for sound files, every
// cut of them and files with one byte damaged anywhere.
TEST(SpriteFile, RefusesForTheReasonsOfTheReference) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        const std::vector<uint8_t> good = ManyRuns(seed);
        ASSERT_EQ(ValidateGrp(good.data(), good.size()), nullptr);
        // The step grows with n: every length up to 16 is tried, and longer cuts are sampled more
        // and more thinly.
        for (size_t n = 0; n < good.size(); n += 1 + n / 16) ExpectAsTheReference(good, n, "cut to " + std::to_string(n));
        Sequence damage{seed};
        for (int i = 0; i < 400; ++i) {
            std::vector<uint8_t> bad = good;
            const size_t at = damage.Next(uint32_t(bad.size()));
            // The new value may equal the old one or do no harm. The file is then still sound, and
            // both checks have to say so.
            bad[at] = uint8_t(damage.Next(256));
            ExpectAsTheReference(bad, bad.size(), "byte " + std::to_string(at) + " changed");
        }
    }
}

TEST(SpriteLoad, GoodFileLoadsBadFileIsRefusedByName) {
    // The log is shared by all tests, so it is emptied before its last line is examined.
    g_log.Clear();
    std::vector<uint8_t> good = TwoFrames();
    // Without its last byte the last row is incomplete, so the file must be refused.
    std::vector<uint8_t> bad(good.begin(), good.end() - 1);
    std::string goodPath = test::WriteFile("good.spr", good);
    std::string badPath = test::WriteFile("bad.spr", bad);

    Grp* grp = LoadGrp(goodPath.c_str());
    ASSERT_NE(grp, nullptr);
    // The loaded block holds the file's bytes unchanged, and the caller frees it.
    EXPECT_EQ(std::vector<uint8_t>(grp->Bytes(), grp->Bytes() + good.size()), good);
    std::free(grp);

    auto lastLine = [] { return std::string(g_log.Line(g_log.Count() - 1)); };
    EXPECT_EQ(LoadGrp(badPath.c_str()), nullptr);
    // The lambda reads the line at Count() - 1, so there has to be at least one before it is
    // called.
    ASSERT_GE(g_log.Count(), 1);
    EXPECT_NE(lastLine().find(badPath), std::string::npos);

    std::string missing = test::TempPath("missing.spr");
    EXPECT_EQ(LoadGrp(missing.c_str()), nullptr);
    EXPECT_NE(lastLine().find(missing), std::string::npos);
}

}  // namespace
}  // namespace qvr
