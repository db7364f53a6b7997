// The source tree keeps the layer order of the README; the checker itself is
// shown to catch an upward include on a small fixture tree.

#include <gtest/gtest.h>

#include "LayerCheck.h"

namespace fs = std::filesystem;
using namespace keld::layers;

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

const fs::path kFixtures = fs::path(KELD_TEST_DATA_DIR) / "layers";

}  // namespace

TEST(LayerCheck, SourceTreeIncludesOnlyItsOwnAndLowerLayers) {
    const auto breaches = checkLayers(KELD_SOURCE_DIR);
    EXPECT_TRUE(breaches.empty()) << joined(breaches);
}

TEST(LayerCheck, TableRowsAreLevelsAndSharedRowsShareOne) {
    const auto layers = readLayerTable(kFixtures / "upward" / "README.md");
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0].folder, "lib/low");
    EXPECT_EQ(layers[1].folder, "lib/mid");
    EXPECT_EQ(layers[2].folder, "lib/twin");
    EXPECT_EQ(layers[1].level, layers[2].level);
    EXPECT_EQ(layers[3].folder, "prog");
    EXPECT_EQ(layers[3].level, 2);
}

TEST(LayerCheck, UpwardIncludeIsNamedWithFileAndLine) {
    const auto breaches = checkLayers(kFixtures / "upward");
    ASSERT_EQ(breaches.size(), 2u) << joined(breaches);
    EXPECT_EQ(breaches[0], "lib/low/Low.cpp:3: includes \"lib/mid/Mid.h\" (lib/mid stands above lib/low)");
    EXPECT_EQ(breaches[1], "lib/stray/Stray.h: its folder is in no row of the layer table");
}

TEST(LayerCheck, FoldersOfOneUntiedLevelIncludeOnlyThemselvesAndLower) {
    const auto layers = readLayerTable(kFixtures / "untied" / "README.md");
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_FALSE(layers[1].tied);
    EXPECT_TRUE(readLayerTable(kFixtures / "upward" / "README.md")[1].tied);
    const auto breaches = checkLayers(kFixtures / "untied");
    ASSERT_EQ(breaches.size(), 1u) << joined(breaches);
    EXPECT_EQ(breaches[0],
              "lib/left/Left.h:3: includes \"lib/right/Right.h\" (lib/right shares an untied level with lib/left)");
}

TEST(LayerCheck, SubTableOrdersTheSubFoldersOfItsFolder) {
    const auto layers = readLayerTable(kFixtures / "nested" / "README.md");
    ASSERT_EQ(layers.size(), 6u);
    EXPECT_EQ(layers[2].folder, "lib/gfx/back");
    EXPECT_EQ(layers[2].level, 2);
    EXPECT_EQ(layers[3].folder, "lib/gfx/low");
    EXPECT_EQ(layers[3].parent, "lib/gfx");
    EXPECT_EQ(layers[3].level, 0);
    EXPECT_EQ(layers[5].folder, "lib/gfx/high");
    EXPECT_EQ(layers[5].level, 2);
    const auto breaches = checkLayers(kFixtures / "nested");
    ASSERT_EQ(breaches.size(), 2u) << joined(breaches);
    EXPECT_EQ(breaches[0],
              "lib/gfx/low/Low.h:3: includes \"lib/gfx/high/High.h\" (lib/gfx/high stands above lib/gfx/low)");
    EXPECT_EQ(breaches[1], "lib/gfx/stray/Stray.h: its folder is in no row of the sub-table of lib/gfx");
}
