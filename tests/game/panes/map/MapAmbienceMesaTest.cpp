// The painted map with its clouds, border and a flock drawn on Mesa at
// 1280 x 720: the map's own pictures and the bird load from the bundle, the
// clouds lighten the map where they lie, and the frame is kept as a PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/core/math/Random.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/model/Model.h"
#include "game/panes/map/MapAmbience.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {
namespace mapambiencemesa {

using MapAmbienceMesaTest = GameWindowMesaTest;

INSTANTIATE_TEST_SUITE_P(Versions, MapAmbienceMesaTest, ::testing::Values(30), versionName);

int brightness(int32_t rgb) { return ((rgb >> 16) & 255) + ((rgb >> 8) & 255) + (rgb & 255); }

TEST_P(MapAmbienceMesaTest, CloudsDriftOverThePaintedMap) {
    setUpScene();
    seedLocalRandom(3);
    auto* content = new DisplayObject();
    layer->addChild(content);
    auto* image = new Sprite("pvrc_realistic_map2.pvr", 0.0f, 0.0f);
    ASSERT_GT(image->width, 0.0f) << "the map's picture loads";
    image->setDimensions(image->width * 1.5f, image->height * 1.5f);
    content->addChild(image);
    content->width = image->width;
    content->height = image->height;
    // Scrolled to the map's middle.
    const float w = safeAreaBounds().getWidth(), h = safeAreaBounds().getHeight();
    content->setPosition(-(image->width - w) * 0.5f, -(image->height - h) * 0.5f, 0.0f);

    MapAmbience ambience(*content, *image);
    ambience.addClouds(true);
    ambience.addBirdFlock();
    for (const auto& [key, cloud] : ambience.clouds()) ASSERT_GT(cloud->width, 0.0f) << cloud->getTextureName();
    Model* bird = ambience.birds().begin()->second.get();
    ASSERT_TRUE(bird->hasSkeletalAnimation()) << "the bird loads with its bones";
    EXPECT_GT(bird->getAnimationDuration(""), 0.0f);
    // The flock in view, near the middle of the screen.
    int i = 0;
    for (const auto& [key, flier] : ambience.birds()) {
        flier->setPosition(-content->x + w * 0.4f + 14.0f * float(i), -content->y + h * 0.5f - 10.0f * float(i), 0);
        ++i;
    }
    ambience.updateAmbience();
    const Bytes pixels = drawFrame("map_ambience.png");


    // Without the drifting clouds, and then without the border too.
    auto hide = [](Sprite* cloud) {
        cloud->alpha = 0.0f;
        cloud->invalidateAnimated(AnimatedProperty::Alpha);
    };
    for (const auto& [key, cloud] : ambience.clouds()) {
        if (key < 0.2f) hide(cloud.get());
    }
    const Bytes borderOnly = drawFrame("map_ambience_border.png");
    hide(ambience.clouds().find(0.25f)->second.get());
    const Bytes mapOnly = drawFrame("map_ambience_map.png");
    // The map is drawn: neither the white clear nor one flat colour; the
    // border leaves the middle of the map clear.
    const int32_t a = rgbAt(mapOnly, w * 0.3f, h * 0.3f), b = rgbAt(mapOnly, w * 0.7f, h * 0.6f);
    EXPECT_NE(a, b);
    EXPECT_LT(brightness(a), 600);
    EXPECT_LE(distance(rgbAt(borderOnly, w * 0.5f, h * 0.5f), rgbAt(mapOnly, w * 0.5f, h * 0.5f)), 3);
    // Every cloud whose middle is in view lightens the map there.
    int lighter = 0;
    for (const auto& [key, cloud] : ambience.clouds()) {
        if (key > 0.2f) continue;
        const float sx = cloud->getCenterX() + content->x, sy = cloud->getCenterY() + content->y;
        if (sx < 2 || sx > w - 2 || sy < 2 || sy > h - 2) continue;
        const int with = brightness(rgbAt(pixels, sx, sy)), without = brightness(rgbAt(mapOnly, sx, sy));
        EXPECT_GE(with + 3, without);
        if (with > without + 30) ++lighter;
    }
    EXPECT_GE(lighter, 1);
    content->destroy();
}

}  // namespace mapambiencemesa
}  // namespace
}  // namespace keld::testing
