// The world map pane drawn through the renderer on Mesa at 1280 x 720 (UI
// bounds 568.9 x 320) with the game's atlas frames and a painted stand-in
// map, in the middle of a campaign: the castle and five outposts held, two
// of them under attack, enemy lands with their flags, a village with a
// siege tower, treasure, clouds over it all and the conquest text at the
// top right. The frame is kept as a PNG artifact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/files/PngCodec.h"
#include "engine/resources/texture/TextureData.h"
#include "game/campaign/world/MapLandData.h"
#include "game/panes/map/UIMapSelect.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "support/GameDoubles.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {

class UIMapSelectMesaTest : public GameWindowMesaTest {
protected:
    void afterGraphics() override {
        for (const std::string& name : textures_) TextureData::dropPersistence(name);
        Profile::setSingleton(nullptr);
        GameWindowMesaTest::afterGraphics();
    }

    // A picture made by the colour function (RGBA), registered under the name.
    template <class Colour>
    void paint(const std::string& name, int width, int height, Colour colour) {
        std::vector<uint8_t> pixels;
        pixels.reserve(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Rows run from the top: v from the bottom.
                const uint32_t rgba = colour(float(x) / float(width), 1.0f - float(y) / float(height));
                pixels.insert(pixels.end(), {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)});
            }
        }
        pictures_.push_back(std::make_unique<std::vector<uint8_t>>(encodePng(pixels.data(), width, height, true)));
        std::vector<uint8_t>& png = *pictures_.back();
        TextureData::loadWithOptions(name, png.data(), int64_t(png.size()), 0, 0, 0);
        textures_.push_back(name);
    }

    // Green lowlands, yellow desert in the middle, white ice at the top, a
    // blue sea on the left and a brown road across.
    static uint32_t mapColour(float u, float v) {
        if (u < 0.06f + 0.03f * std::sin(v * 12.0f)) return 0x3C6E9EFF;
        if (std::fabs(v - 0.35f - 0.2f * u) < 0.008f) return 0x7A5A3AFF;
        if (v > 0.75f) return 0xDCE6EEFF;
        if (v > 0.4f && u > 0.3f && u < 0.6f) return 0xC8B070FF;
        return (int(u * 9.0f) + int(v * 7.0f)) % 2 ? 0x5E8C4AFF : 0x6E9A52FF;
    }
    // A soft white blob.
    static uint32_t cloudColour(float u, float v) {
        const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
        const float a = d >= 1.0f ? 0.0f : (1.0f - d) * 0.8f;
        return 0xFFFFFF00u | uint32_t(a * 255.0f);
    }
    // Clear in the middle, darker toward the edges.
    static uint32_t borderColour(float u, float v) {
        const float e = std::fmin(std::fmin(u, 1.0f - u), std::fmin(v, 1.0f - v));
        const float a = e > 0.15f ? 0.0f : (0.15f - e) / 0.15f * 0.6f;
        return 0x20242800u | uint32_t(a * 255.0f);
    }

    std::vector<std::unique_ptr<std::vector<uint8_t>>> pictures_;
    std::vector<std::string> textures_;
};

INSTANTIATE_TEST_SUITE_P(Versions, UIMapSelectMesaTest, ::testing::Values(30), versionName);

TEST_P(UIMapSelectMesaTest, MidCampaignMap) {
    setUpScene();
    paint("pvrc_realistic_map2.pvr", 512, 256, mapColour);
    for (const char* cloud : {"pvrc_clouds1.pvr", "pvrc_clouds2.pvr", "pvrc_clouds3.pvr"}) {
        paint(cloud, 64, 32, cloudColour);
    }
    paint("pvrc_cloud_border.pvr", 64, 64, borderColour);
    auto* profile = new Profile;
    profile->bindTutorialFlags(100);
    Profile::setSingleton(profile);

    test::TestGameState state;
    std::vector<std::unique_ptr<MapLandData>> lands;
    for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
        lands.push_back(std::make_unique<MapLandData>(id));
        state.registry[id] = lands.back().get();
    }
    auto land = [&](int32_t id) -> MapLandData& { return *lands[size_t(id - MapLandData::kFirstLandId)]; };
    land(6000).underAttack = -1;
    for (int32_t id : {6000, 6002, 6003, 6004, 6005, 6008}) land(id).daysHeld = 5;
    land(6003).underAttack = 2;
    land(6005).underAttack = 0;
    land(6007).missionType = 1;
    land(6013).missionType = 4;
    land(6008).numTreasures = 1;
    state.currentLand = &land(6003);
    state.profile["mainMissionIndex"] = 3;
    state.conquestRatio = 0.16f;

    auto* pane = new UIMapSelect(safeAreaBounds().getWidth(), safeAreaBounds().getHeight());
    layer->addChild(pane);
    pane->resize(pane->width, pane->height);
    ASSERT_EQ(pane->markers.size(), 11u);
    const Bytes pixels = drawFrame("world_map_pane.png");

    // The map covers the pane: no white clear shows in its corners.
    const float w = pane->width, h = pane->height;
    for (const auto& [x, y] : {std::pair{3.0f, 3.0f}, {w - 3.0f, 3.0f}, {3.0f, h * 0.5f}, {w * 0.5f, h * 0.5f}}) {
        EXPECT_GT(distance(rgbAt(pixels, x, y), 0xFFFFFF), 20) << x << ", " << y;
    }
    // The conquest block sits at the top right over its dark underlay.
    const Layout& block = *pane->conquestBlock;
    EXPECT_GT(block.x, w * 0.5f);
    EXPECT_GT(block.y, h * 0.8f);
    const int32_t under = rgbAt(pixels, block.x - 10.0f, block.y + block.height * 0.5f);
    EXPECT_LT(channel(under, 16) + channel(under, 8) + channel(under, 0), 3 * 110);
    // White text on it.
    int bright = 0;
    for (float y = block.y; y < block.y + block.height; y += 0.5f) {
        for (float x = block.x; x < block.x + block.width; x += 0.5f) bright += distance(rgbAt(pixels, x, y), 0xFFFFFF) < 40;
    }
    EXPECT_GT(bright, 10);
    layer->destroyChild(pane);
}

}  // namespace
}  // namespace keld::testing
