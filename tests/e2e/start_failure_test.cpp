// Starts that must fail, and say why, through the real binary: a damaged
// map or units file, a data folder without the game's data, and a
// single-instance lock that cannot be taken; and the lock gone after a
// normal exit.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/front_end_data.h"
#include "e2e.h"

namespace {

using namespace e2e;

const std::string kGameDir = QVR_GAME_DIR;

// A data folder made of the default set's files, with `replaced` (under
// maps/map1/) holding `bytes` instead.
void LinkDefaultData(const std::string& dir, const std::string& replaced, const std::string& bytes) {
    ASSERT_EQ(symlink((kGameDir + "/data").c_str(), (dir + "/data").c_str()), 0);
    mkdir((dir + "/maps").c_str(), 0700);
    mkdir((dir + "/maps/map1").c_str(), 0700);
    for (const char* name : {"demo1.ktw", "units.dat", "map1.bmp", "map_mask1.bmp"}) {
        const std::string path = dir + "/maps/map1/" + name;
        if (name == replaced)
            std::ofstream(path, std::ios::binary) << bytes;
        else
            ASSERT_EQ(symlink((kGameDir + "/maps/map1/" + name).c_str(), path.c_str()), 0);
    }
}

struct DamagedFile {
    const char* name;
    const char* file;
    std::string bytes;
    int exitCode;
    const char* box;  // "caption: text", DIR standing for the data folder
};

void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }

class DamagedStart : public testing::TestWithParam<DamagedFile> {};

// Campaign is entered with Space; the start fails, says so once, and the
// program ends through the close path with the failure's code.
TEST_P(DamagedStart, ShowsItsBoxAndEndsWithItsCode) {
    const DamagedFile& c = GetParam();
    std::string dir = MakeFolder(std::string("damaged_") + c.name);
    LinkDefaultData(dir, c.file, c.bytes);
    std::string input = Script(dir, "pass 6 keydown SPACE\npass 9 keyup SPACE\n");
    Child run = Start(dir, {"--log-stderr", "--input", input, "--passes", "300"}, c.name);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), c.exitCode);
    std::string err = ReadFile(run.stderrPath);
    std::string box = c.box;
    if (size_t at = box.find("DIR"); at != std::string::npos) box.replace(at, 3, dir);
    const size_t at = err.find(box);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(box, at + 1), std::string::npos) << err;  // once
    EXPECT_EQ(LastLine(err), "PROGRAM STOPPED NORMAL") << err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStart,
    testing::Values(DamagedFile{"map_not_zlib", "demo1.ktw", "not a zlib stream", 35, "QvrEditor: File corrupted!"},
                    DamagedFile{"map_empty", "demo1.ktw", "", 35, "QvrEditor: File corrupted!"},
                    DamagedFile{"units_cut", "units.dat", std::string("\xFF\x01", 2), 36,
                                "Qvr: The units file DIR/maps/map1/units.dat is damaged: it ends before the player count."},
                    DamagedFile{"units_trailing", "units.dat", std::string("\xFF\0\0\0\0\0\0\0\0\0\0\x07", 12), 36,
                                "Qvr: The units file DIR/maps/map1/units.dat is damaged: bytes follow the last player "
                                "block."}),
    [](const testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

TEST(DataFolder, MissingOrEmptyIsNamed) {
    std::string dir = MakeFolder("nodata");
    for (const std::string& data : {dir + "/nowhere", dir}) {
        Child run = Start(dir, {"--data", data, "--passes", "50"}, "nodata");
        ASSERT_GT(run.pid, 0);
        EXPECT_EQ(Wait(run), 6);
        std::string err = ReadFile(run.stderrPath);
        const std::string said = data == dir ? " holds no game data!" : " is missing!";
        EXPECT_NE(err.find("Qvr: The data folder " + data + said), std::string::npos) << err;
        EXPECT_EQ(err.find("cursor"), std::string::npos) << err;
    }
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

TEST(InstanceLock, GoesWithANormalExit) {
    std::string dir = MakeFolder("lockexit");
    qvr::test::WriteFrontEndData(dir);
    std::string input = Script(dir, "pass 30 keydown ESCAPE\npass 40 keyup ESCAPE\n");
    Child run = Start(dir, {"--input", input, "--passes", "100000"}, "lockexit");
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 0);
    EXPECT_FALSE(Exists(dir + "/QVR_UNIQUE_MUTEX.lock"));
    EXPECT_FALSE(Exists(dir + "/QVR_UNIQUE_MUTEX.sock"));
}

// A link at the lock's name is never followed, and without the lock the
// program does not start: two copies would run at once.
TEST(InstanceLock, ALinkAtItsNameRefusesTheStart) {
    std::string dir = MakeFolder("locklink");
    qvr::test::WriteFrontEndData(dir);
    const std::string lock = dir + "/QVR_UNIQUE_MUTEX.lock";
    ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), lock.c_str()), 0);
    Child run = Start(dir, {"--passes", "50"}, "locklink");
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 5);
    std::string err = ReadFile(run.stderrPath);
    EXPECT_EQ(err, "Qvr: Unable to take the single-instance lock " + lock + ": it is a symbolic link!\n");
    EXPECT_FALSE(Exists(dir + "/elsewhere"));
    char target[512] = {};
    EXPECT_GT(readlink(lock.c_str(), target, sizeof target - 1), 0);  // still the link
}

}  // namespace
