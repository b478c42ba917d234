// Screenshots: the TGA file's header, size and pixels in both formats, the
// choice of a new name beside existing files, and failures that leave no
// file behind.
#include "game_fixture.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/screenshot.h"
#include "shell/log.h"
#include "shell/screen.h"
#include "support/own_screen.h"

namespace qvr {

namespace {

constexpr int kPitchPixels = 832;  // wider than a row: rows are read through the pitch

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A screen of our own in a working directory of our own.
class Screenshot : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(own_.Folder().path().empty()); }
    uint16_t& Pixel(int x, int y) { return own_.Pixel(x, y); }
    // The file's pixel at (x, row) in file order.
    static uint16_t FilePixel(const std::string& file, int x, int row) {
        size_t at = 18 + (size_t(row) * kScreenWidth + size_t(x)) * 2;
        return uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8);
    }
    static bool Exists(const char* name) { return std::filesystem::exists(std::filesystem::symlink_status(name)); }

    OwnScreen own_{kPitchPixels};
};

TEST_F(Screenshot, HeaderAndSizeNameTheFormatsRowOrder) {
    for (uint8_t is555 : {1, 0}) {
        g_is555 = is555;
        std::filesystem::remove("screen00.tga");
        ASSERT_TRUE(SaveScreenshot()) << int(is555);
        const std::string file = ReadAll("screen00.tga");
        ASSERT_EQ(file.size(), 960018u) << int(is555);
        const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x03, 0x58, 0x02, 0x10,
                                    uint8_t(is555 ? 0x20 : 0)};
        EXPECT_EQ(file.substr(0, 18), std::string(reinterpret_cast<const char*>(header), 18)) << int(is555);
    }
}

// RGB555 is kept top-down as it is; RGB565 goes bottom-up with red and
// green moved down a bit. Bit 15 is clear in every file pixel: the second
// pixel's low blue bit no longer leaks into the first one's.
TEST_F(Screenshot, PixelsAreRgb555WithBit15ClearInFileRowOrder) {
    struct Case {
        uint8_t is555;
        uint16_t first, second;  // on the screen
        uint16_t outFirst, outSecond;
    } cases[] = {
        {0, 0xF800, 0x0000, 0x7C00, 0x0000}, {0, 0x0020, 0x0000, 0x0000, 0x0000},
        {0, 0x0000, 0x0001, 0x0000, 0x0001}, {0, 0xFFFF, 0xFFFF, 0x7FFF, 0x7FFF},
        {0, 0x07E0, 0x001F, 0x03E0, 0x001F}, {1, 0x7C00, 0x03E0, 0x7C00, 0x03E0},
        {1, 0x0001, 0x001F, 0x0001, 0x001F}, {1, 0xFFFF, 0x8000, 0x7FFF, 0x0000},
    };
    for (const Case& c : cases) {
        g_is555 = c.is555;
        std::fill(own_.Pixels().begin(), own_.Pixels().end(), 0);
        // The pair at the top row's start, a marker in the bottom row.
        Pixel(0, 0) = c.first;
        Pixel(1, 0) = c.second;
        Pixel(799, 599) = 0x001F;
        std::filesystem::remove("screen00.tga");
        ASSERT_TRUE(SaveScreenshot());
        const std::string file = ReadAll("screen00.tga");
        ASSERT_EQ(file.size(), 960018u);
        const int topRow = c.is555 ? 0 : 599;
        EXPECT_EQ(FilePixel(file, 0, topRow), c.outFirst) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(FilePixel(file, 1, topRow), c.outSecond) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(FilePixel(file, 799, 599 - topRow), 0x001F);
        EXPECT_EQ(FilePixel(file, 2, topRow), 0);
    }
}

// The lowest free number is taken; whatever is there already, readable or
// not, even a link, is left as it was.
TEST_F(Screenshot, TakesTheLowestFreeNumberAndKeepsExistingFiles) {
    struct Case {
        const char* name;
        int present;  // screen00 .. screen(present - 1) exist
        bool unreadable, link;
        const char* expected;
    } cases[] = {
        {"two present", 2, false, false, "screen02.tga"},
        {"hundred present", 100, false, false, "screen100.tga"},
        {"unreadable 00", 1, true, false, "screen01.tga"},
        {"dangling link 00", 0, false, true, "screen01.tga"},
    };
    g_is555 = 0;
    for (const Case& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry.path());
        char name[32];
        for (int n = 0; n < c.present; ++n) {
            std::snprintf(name, sizeof name, "screen%02d.tga", n);
            WriteFile(name, "old");
        }
        if (c.unreadable) chmod("screen00.tga", 0);
        if (c.link) std::filesystem::create_symlink(own_.Folder() / "elsewhere.tga", "screen00.tga");
        ASSERT_TRUE(SaveScreenshot()) << c.name;
        EXPECT_EQ(std::filesystem::file_size(c.expected), 960018u) << c.name;
        if (c.present) {
            EXPECT_EQ(ReadAll(own_.Folder() / "screen00.tga"), "old") << c.name;
        }
        EXPECT_FALSE(Exists("elsewhere.tga")) << c.name;
        chmod("screen00.tga", 0600);
    }
}

// A write that does not fit under the file-size limit fails, and no part
// of a file stays.
TEST_F(Screenshot, AFailedWriteReportsFalseAndLeavesNoFile) {
    for (uint8_t is555 : {1, 0}) {
        g_is555 = is555;
        rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 100000;
        void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved_ok = SaveScreenshot();
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved_ok) << int(is555);
        EXPECT_FALSE(Exists("screen00.tga")) << int(is555);
    }
}

TEST_F(Screenshot, NoScreenOrNoFolderReportsFalseAndWritesNothing) {
    g_is555 = 0;
    g_primaryBits = nullptr;
    EXPECT_FALSE(SaveScreenshot());
    EXPECT_FALSE(Exists("screen00.tga"));
    g_primaryBits = own_.Pixels().data();
    // A working directory that is gone takes no file.
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove(own_.Folder() / "gone");
    EXPECT_FALSE(SaveScreenshot());
    std::filesystem::current_path(own_.Folder().path());
    EXPECT_FALSE(Exists("gone"));
}

// The input step: every frame with SysRq held writes a file of its own and
// says how it went in the log.
using ScreenshotKey = test::GameTest;

TEST_P(ScreenshotKey, EveryFrameWithSysRqHeldWritesAFileAndALogLine) {
    TempFolder folder;
    const std::filesystem::path home = std::filesystem::current_path();
    auto lastLine = [] { return std::string(g_log.Line(g_log.Count() - 1)); };
    std::filesystem::create_directory(folder / "gone");
    std::filesystem::current_path(folder / "gone");
    std::filesystem::remove(folder / "gone");
    Key(DIK_SYSRQ, true);
    g_game.HandleInput();
    EXPECT_EQ(lastLine(), "Screenshot failed !\n");
    std::filesystem::current_path(folder.path());
    g_game.HandleInput();
    EXPECT_EQ(lastLine(), "New screenshot !\n");
    g_game.HandleInput();
    Key(DIK_SYSRQ, false);
    g_game.HandleInput();
    std::filesystem::current_path(home);
    EXPECT_TRUE(std::filesystem::exists(folder / "screen00.tga"));
    EXPECT_TRUE(std::filesystem::exists(folder / "screen01.tga"));
    EXPECT_FALSE(std::filesystem::exists(folder / "screen02.tga"));
}
INSTANTIATE_TEST_SUITE_P(Formats, ScreenshotKey, testing::Values(false, true), test::FormatName);

}  // namespace

}  // namespace qvr
