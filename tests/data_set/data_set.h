// The data-set tests read the set that `make data` generated into the game
// folder, through the game's own loaders, and check what the game relies on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/bmp.h"
#include "platform/files.h"

namespace qvr {

inline std::string GameFile(const std::string& name) { return std::string(QVR_GAME_DIR) + "/" + name; }

inline DecodedImage LoadGameBmp(const std::string& name) {
    DecodedImage img;
    std::string error;
    EXPECT_TRUE(LoadBmpFile(GameFile(name), &img, &error)) << name << ": " << error;
    return img;
}

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataRoot(QVR_GAME_DIR); }
};

}  // namespace qvr
