#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_folder.h"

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
    // A file not there yet keeps its own case, under the matched folders.
    EXPECT_EQ(ResolvePath("data\\graphics\\Screen01.tga"), root / "Data/Graphics/Screen01.tga");
    FILE* f = OpenGameFile("DATA\\Graphics\\fogtiles.RAW", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(OpenGameFile("data\\graphics\\missing.raw", "rb"), nullptr);
    EXPECT_EQ(ResolvePath("/etc/hostname"), "/etc/hostname");
    SetDataRoot("");
}

}  // namespace
}  // namespace qvr
