// A primary screen of the test's own, rows `pitchPixels` apart, and a
// working directory of its own; the program's screen, pixel format and
// working directory come back when it goes.
#pragma once

#include <filesystem>
#include <vector>

#include "shell/screen.h"
#include "support/temp_folder.h"

namespace qvr {

class OwnScreen {
public:
    explicit OwnScreen(int pitchPixels) : pixels_(size_t(pitchPixels) * kScreenHeight, 0), pitch_(pitchPixels) {
        g_primaryBits = pixels_.data();
        g_primaryPitch = pitchPixels * 2;
        if (!folder_.path().empty()) std::filesystem::current_path(folder_.path());
    }
    ~OwnScreen() {
        std::filesystem::current_path(home_);
        g_primaryBits = saved_.bits;
        g_primaryPitch = saved_.pitch;
        g_is555 = saved_.is555;
    }
    OwnScreen(const OwnScreen&) = delete;
    OwnScreen& operator=(const OwnScreen&) = delete;

    std::vector<uint16_t>& Pixels() { return pixels_; }
    uint16_t& Pixel(int x, int y) { return pixels_[size_t(y) * size_t(pitch_) + size_t(x)]; }
    const TempFolder& Folder() const { return folder_; }

private:
    // Taken first, before the constructor changes them.
    struct {
        uint16_t* bits;
        int32_t pitch;
        uint8_t is555;
    } saved_ = {g_primaryBits, g_primaryPitch, g_is555};
    std::filesystem::path home_ = std::filesystem::current_path();
    std::vector<uint16_t> pixels_;
    TempFolder folder_;
    int pitch_;
};

}  // namespace qvr
