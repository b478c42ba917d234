/*
 * Checks the reading of whole files into memory and the loading of the view mask, using small
 * files written to the temporary folder. The mask files keep their pixels row by row after 86
 * leading bytes, while g_viewMask holds them column by column. A mask that cannot be loaded must
 * still leave a usable table and a line in the log.
 */
#include "shell/loaders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/log.h"
#include "support/bitmaps.h"

namespace qvr {


TEST(LoadFileToMemory, ReadsTheWholeFile) {
    std::string path = test::WriteFile("qvr_whole.bin", {1, 2, 3, 4, 5});
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(path.c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(data[4], 5);
    // The caller owns the block and gives it back with free, even when its length is zero.
    std::free(data);
}

TEST(LoadFileToMemory, EmptyFileGivesAZeroLengthBlockAndMissingGivesNull) {
    std::string path = test::WriteFile("qvr_empty.bin", {});
    // Starting from 99 shows that the size is written for an empty file too.
    size_t size = 99;
    uint8_t* data = LoadFileToMemory(path.c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(data);
    EXPECT_EQ(LoadFileToMemory(test::TempPath("qvr_no_such_file").c_str()), nullptr);
    // A folder opens but cannot be read as a file.
    EXPECT_EQ(LoadFileToMemory(testing::TempDir().c_str()), nullptr);
}

TEST(LoadViewMask, StoresLevelsColumnByColumnClampedTo31) {
    std::vector<uint8_t> file(86 + kViewWidth * kViewHeight, 0);
    auto at = [&](int x, int y) -> uint8_t& { return file[86 + y * kViewWidth + x]; };
    at(0, 0) = 0;
    at(1, 0) = 8;
    at(0, 1) = 5;
    at(799, 447) = 3;
    at(10, 20) = 200;  // would give 223, far past the shade table
    at(11, 20) = 240;  // would wrap to 7 in eight bits
    std::string path = test::WriteFile("qvr_mask.bmp", file);
    LoadViewMask(path.c_str());
    // Each level is the file's byte plus 23, at most 31: 0 gives 23, 5 gives 28, and 8 just
    // reaches 31. The index is x * 448 + y.
    EXPECT_EQ(g_viewMask[0 * 448 + 0], 23);
    EXPECT_EQ(g_viewMask[1 * 448 + 0], 31);
    EXPECT_EQ(g_viewMask[0 * 448 + 1], 28);
    EXPECT_EQ(g_viewMask[799 * 448 + 447], 26);
    EXPECT_EQ(g_viewMask[10 * 448 + 20], 31);
    EXPECT_EQ(g_viewMask[11 * 448 + 20], 31);
}

TEST(LoadViewMask, MissingOrShortFileGivesFullBrightnessAndALogLine) {
    std::vector<uint8_t> shortFile(86 + 1000, 0);
    for (const std::string& path :
         {test::WriteFile("qvr_short_mask.bmp", shortFile), test::TempPath("qvr_no_mask.bmp")}) {
        // A value other than 31 shows that each round fills the table anew.
        g_viewMask[0] = 0;
        int lines = g_log.Count();
        LoadViewMask(path.c_str());
        for (int i = 0; i < kViewWidth * kViewHeight; ++i) ASSERT_EQ(g_viewMask[i], 31) << path;
        // A full log drops its oldest line for the new one, so its count cannot grow.
        EXPECT_TRUE(g_log.Count() > lines || lines == MessageLog::kMaxLines);
        EXPECT_NE(std::string(g_log.Line(g_log.Count() - 1)).find("mask"), std::string::npos);
    }
}

}  // namespace qvr
