// The data-set tests read the set that `make data` generated into the game
// folder, through the game's own loaders, and check what the game relies on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// The default script evaluated with the game's interpreter (once per test
// program); the tables stay filled afterwards.
struct MainScriptRun {
    bool loaded = false;
    int exitCode = -1;              // set when the script ended the program
    std::vector<std::string> boxes;  // "caption: text" of every message box
};
const MainScriptRun& LoadMainScript();
// Width and height of a bitmap the script loaded.
class Surface;
void BitmapSize(Surface* surface, uint32_t* width, uint32_t* height);

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataRoot(QVR_GAME_DIR); }
};

}  // namespace qvr
