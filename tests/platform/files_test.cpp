#include "platform/files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/temp_folder.h"

namespace qvr {
namespace {

TEST(Resolver, MatchesEachComponentWithoutRegardToCase) {
    TempFolder root;
    std::filesystem::create_directories(root / "Data/Graphics");
    std::ofstream(root / "Data/Graphics/FogTiles.raw") << "x";
    SetDataRoot(root.path());
    EXPECT_EQ(ResolvePath("Data\\graphics\\fogtiles.raw"), root / "Data/Graphics/FogTiles.raw");
    EXPECT_EQ(ResolvePath("data\\GRAPHICS\\FOGTILES.RAW"), root / "Data/Graphics/FogTiles.raw");
    EXPECT_EQ(ResolvePath("data/graphics/fogtiles.raw"), root / "Data/Graphics/FogTiles.raw");
    // A path in the stored case keeps every component, empty ones dropped.
    EXPECT_EQ(ResolvePath("Data\\\\Graphics/FogTiles.raw/"), root / "Data/Graphics/FogTiles.raw");
    EXPECT_EQ(ResolvePath("Data/Graphics/../Graphics/./FogTiles.raw"), root / "Data/Graphics/../Graphics/./FogTiles.raw");
    EXPECT_EQ(ResolvePath("Data/graphics/../Graphics/FOGTILES.raw"), root / "Data/Graphics/../Graphics/FogTiles.raw");
    // A file not there yet keeps its own case, under the matched folders.
    EXPECT_EQ(ResolvePath("data\\graphics\\Screen01.tga"), root / "Data/Graphics/Screen01.tga");
    FILE* f = OpenGameFile("DATA\\Graphics\\fogtiles.RAW", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(OpenGameFile("data\\graphics\\missing.raw", "rb"), nullptr);
    EXPECT_EQ(ResolvePath("/etc/hostname"), "/etc/hostname");
    SetDataRoot("");
}

// Reading ahead is a hint: whatever the folder holds, or if it is not a
// folder at all, it returns and leaves every file as it was (a link back to
// its own folder is not walked round and round).
TEST(ReadAhead, PassesOverWhatItCannotRead) {
    TempFolder root;
    std::filesystem::create_directories(root / "Data/Graphics/Units");
    std::ofstream(root / "Data/Graphics/Units/Peon.spr") << "sprite";
    std::filesystem::create_symlink(root / "Data/Graphics", root / "Data/Graphics/Units/Again");
    std::filesystem::create_symlink(root / "gone", root / "Data/Graphics/Dangling");
    SetDataRoot(root.path());
    for (const char* path : {"data\\graphics", "data\\graphics\\units\\peon.spr", "data\\missing", ""})
        const ReadAhead one({path});
    // The same list at once, twice over.
    {
        const ReadAhead first({"data\\graphics", "data\\graphics\\units\\peon.spr", "data\\missing", ""});
        const ReadAhead second({"data\\missing", "data\\graphics\\units", "data\\graphics"});
    }
    std::ifstream in(root / "Data/Graphics/Units/Peon.spr");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "sprite");
    SetDataRoot("");
}

// The share of a file's pages in the page cache, or -1 if it cannot be told.
double Cached(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    struct stat st;
    double share = -1;
    void* map = fstat(fd, &st) == 0 ? mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (map != MAP_FAILED) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE)), pages = (size_t(st.st_size) + page - 1) / page;
        std::vector<unsigned char> in(pages);
        if (mincore(map, size_t(st.st_size), in.data()) == 0)
            share = double(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) / double(pages);
        munmap(map, size_t(st.st_size));
    }
    close(fd);
    return share;
}

void DropFromCache(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// Every file a listed path names or holds comes into the page cache, a
// folder listed after the folder that holds it included, and nothing
// beside them; paths that name nothing are passed over.
TEST(ReadAhead, BringsInWhatTheListNamesAndNothingElse) {
    TempFolder root;
    struct File {
        const char* name;
        bool named;
    };
    const File files[] = {
        {"Data/Graphics/mask.bmp", true},           // in the first folder listed
        {"Data/Graphics/Tileset/tileset.bmp", true},  // in a folder listed after its own
        {"Data/Graphics/Units/Peon/peon.spr", true},  // two folders down
        {"Data/Script/main.def", true},             // in a folder of its own
        {"Maps/Map1/demo1.ktw", true},              // named itself
        {"Maps/Map1/map1.bmp", false},              // beside a file named
        {"Data/Music/menu.wav", false},             // in a folder not listed
    };
    const std::string block(256 * 1024, 'x');
    for (const File& f : files) {
        std::filesystem::create_directories(std::filesystem::path(root / f.name).parent_path());
        std::ofstream(root / f.name) << block;
        DropFromCache(root / f.name);
        if (Cached(root / f.name) != 0) GTEST_SKIP() << "this file system keeps " << f.name << " in memory";
    }
    SetDataRoot(root.path());
    {
        const ReadAhead readAhead({"data\\graphics", "data\\missing", "maps\\map1\\demo1.ktw",
                                   "data\\graphics\\tileset", "data\\script"});
    }
    SetDataRoot("");
    // The kernel may still be reading what it was asked for.
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        double cached = Cached(root / f.name);
        for (int wait = 0; f.named && cached < 1 && wait < 500; ++wait) {
            usleep(10000);
            cached = Cached(root / f.name);
        }
        EXPECT_EQ(cached, f.named ? 1 : 0);
    }
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(ReplaceFile, NeverWritesThroughALinkAndKeepsThePermissions) {
    TempFolder folder;
    const std::string file = folder / "units.dat", planted = folder / "units.dat.tmp", victim = folder / "victim";
    std::ofstream(file) << "old";
    chmod(file.c_str(), 0640);
    std::ofstream(victim) << "victim";
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_TRUE(ReplaceFile(file, "new", 3));
    EXPECT_EQ(Contents(file), "new");
    EXPECT_TRUE(S_ISREG(ModeOf(file)));
    EXPECT_EQ(ModeOf(file) & 07777, 0640u);
    EXPECT_EQ(Contents(victim), "victim");
    EXPECT_TRUE(S_ISLNK(ModeOf(planted)));
    EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"units.dat", "units.dat.tmp", "victim"}));
    // A new file gets what creating it would have given.
    const mode_t mask = umask(022);
    ASSERT_TRUE(ReplaceFile(folder / "fresh", "x", 1));
    umask(mask);
    EXPECT_EQ(ModeOf(folder / "fresh") & 07777, 0644u);
}

// A write that cannot finish leaves the old file as it was, and nothing
// beside it. Each case runs in a child process of its own limits.
struct Failure {
    const char* name;
    void (*inChild)(const std::string& folder);
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

void FullDisk(const std::string&) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);  // a file may not grow past 16 bytes
}

void ReadOnlyFolder(const std::string& folder) {
    chmod(folder.c_str(), 0555);
    if (geteuid() == 0 && setuid(65534) != 0) _exit(2);  // root writes anywhere
}

class ReplaceFileFails : public testing::TestWithParam<Failure> {};

TEST_P(ReplaceFileFails, LeavesTheOldFile) {
    TempFolder folder;
    const std::string file = folder / "units.dat";
    std::ofstream(file) << "old";
    chmod(file.c_str(), 0644);
    chmod(folder.path().c_str(), 0755);
    const std::string bytes(4096, 'n');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GetParam().inChild(folder.path());
        _exit(ReplaceFile(file, bytes.data(), bytes.size()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(folder.path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);  // it says it failed
    EXPECT_EQ(Contents(file), "old");
    EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"units.dat"});
}

INSTANTIATE_TEST_SUITE_P(Files, ReplaceFileFails,
                         testing::Values(Failure{"full_disk", FullDisk}, Failure{"read_only_folder", ReadOnlyFolder}),
                         [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvr
