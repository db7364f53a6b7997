// A sprite showing the atlas frame "TNT" without a size, drawn on Mesa (128
// x 128, one stage unit a pixel, over a grey clear) from the bundle's sheet
// at 1x, and with the 4x set on the sheet's @4x picture: 32 x 32 units
// either way, its tile's colour read back where the sheet has it. Each
// frame is kept as a PNG artifact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/app/Device.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "game/app/AtlasFrameTable.h"
#include "support/ProgramPicture.h"
#include "support/TestArtifacts.h"
#include "tests/game/app/GameTablesScope.h"

namespace keld::testing {
namespace {

constexpr int kAtlasSide = 128;
constexpr int kAtlasGrey = 90;
// Where the sprite's bottom-left corner sits.
constexpr int kAtlasSpriteX = 48, kAtlasSpriteY = 40;

class AtlasFrameMesaTest : public UiMesaTest {
protected:
    AtlasFrameMesaTest() : UiMesaTest(kAtlasSide, kAtlasSide) {}
    void afterGraphics() override {
        setGlobalOption(game::AtlasFrameTable::kHighDensityOption, 0);
        UiMesaTest::afterGraphics();
    }

    // The frame drawn with the set of that density; the sprite's size and
    // the picture's pixel at the tile's point (24, 24) from its top left,
    // against the screen's there.
    void drawTnt(bool high) {
        setGlobalOption(game::AtlasFrameTable::kHighDensityOption, high ? 1 : 0);
        game::AtlasFrameTable::registerAll(high, 1.0f);
        makeLayerScene(kAtlasGrey);
        auto* sprite = new Sprite("TNT", 0.0f, 0.0f);
        layer->addChild(sprite);
        sprite->setPosition(kAtlasSpriteX, kAtlasSpriteY, 0.0f);
        EXPECT_FLOAT_EQ(sprite->width, 32.0f);
        EXPECT_FLOAT_EQ(sprite->height, 32.0f);
        app->draw();
        app->draw();
        ASSERT_NE(sprite->texture, nullptr);
        EXPECT_EQ(sprite->texture->scale, high ? 4.0f : 1.0f) << "the sheet's picture of that density";
        const Bytes pixels = readScreen(kAtlasSide, kAtlasSide);
        test::writeReadBackPng(pixels, kAtlasSide, kAtlasSide,
                               freshTestArtifact(std::string("atlas_tnt_") + (high ? "4x" : "1x") + ".png"));

        Picture sheet;
        ASSERT_TRUE(readPicture(std::string(KELD_TEST_BUNDLE_DIR) + (high ? "hiResSheet1@4x.png" : "hiResSheet1.png"),
                                sheet));
        const AtlasFrame* frame = findAtlasFrame("TNT");
        ASSERT_NE(frame, nullptr);
        const int k = high ? 4 : 1;
        const uint8_t* texel = sheet.at(frame->x + 24 * k, frame->y + 24 * k);
        // Screen rows count from the bottom; the tile's row 24 from its top.
        const int sx = kAtlasSpriteX + 24, sy = kAtlasSpriteY + 32 - 1 - 24;
        const uint8_t* shown = &pixels[(size_t(sy) * kAtlasSide + size_t(sx)) * 4];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(shown[c]), int(texel[c]), 3) << "channel " << c;
        EXPECT_FALSE(texel[0] == kAtlasGrey && texel[1] == kAtlasGrey && texel[2] == kAtlasGrey);
        // Outside the sprite the clear shows.
        const uint8_t* outside = &pixels[(size_t(kAtlasSpriteY + 40) * kAtlasSide + size_t(kAtlasSpriteX)) * 4];
        EXPECT_NEAR(int(outside[0]), kAtlasGrey, 2);
    }

    test::GameTablesScope tables;
};

INSTANTIATE_TEST_SUITE_P(Versions, AtlasFrameMesaTest, ::testing::Values(30), versionName);

TEST_P(AtlasFrameMesaTest, TheFrameAtScaleOne) { drawTnt(false); }

TEST_P(AtlasFrameMesaTest, TheFrameAtScaleFourOnTheDensePicture) { drawTnt(true); }

}  // namespace
}  // namespace keld::testing
