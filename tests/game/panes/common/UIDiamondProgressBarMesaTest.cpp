// The diamond gauge drawn on Mesa at 1280 x 720 (UI bounds 568.9 x 320)
// over a white clear: a 48-unit bar at half health, its fill masked through
// the stencil, shows the fill colour below the diamond's middle and the
// back's black at half alpha above it; the same bar without stencil masks
// shrinks its unturned fill square instead.
#include <gtest/gtest.h>

#include "engine/core/object/Object.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "game/panes/common/UIDiamondProgressBar.h"
#include "support/GameDoubles.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {

class UIDiamondProgressBarMesaTest : public GameWindowMesaTest {
protected:
    static constexpr int32_t kFill = 0x795756;
    static constexpr float kCx = 200.0f, kCy = 120.0f;

    UIDiamondProgressBar* halfBar(Object& hero) {
        hero.addFloatProperty("hp", 50.0f);
        hero.addFloatProperty("maxHp", 100.0f);
        auto* bar = new UIDiamondProgressBar(&hero, "hp", "maxHp", kFill, "", false, 48.0f, 0.0f, 1.0f);
        bar->setPosition(kCx, kCy, 0.0f);
        layer->addChild(bar);
        return bar;
    }
    void expectNear(const Bytes& pixels, float x, float y, int32_t want, const char* what) {
        const int32_t got = rgbAt(pixels, x, y);
        EXPECT_LE(distance(got, want), 3) << what << ": got " << std::hex << got << " want " << want;
    }

    test::TestGameState state;
};

INSTANTIATE_TEST_SUITE_P(Versions, UIDiamondProgressBarMesaTest, ::testing::Values(30), versionName);

TEST_P(UIDiamondProgressBarMesaTest, HalfAMaskedGaugeShowsTheFillBelowTheMiddleAndTheBackAbove) {
    setUpScene();
    ASSERT_TRUE(graphicsCapabilities.hasStencilBuffer);
    Object hero;
    UIDiamondProgressBar* bar = halfBar(hero);
    ASSERT_NE(bar->mask(), nullptr);
    const Bytes pixels = drawFrame("diamond_gauge_half.png");

    const int32_t back = over(0x000000, 0.5f, 0xFFFFFF);
    // The bar's pivot is its centre: (kCx, kCy) is the diamond's middle.
    // The points keep clear of the value text in the middle.
    expectNear(pixels, kCx, kCy - 16.0f, kFill, "below the middle");
    expectNear(pixels, kCx + 16.0f, kCy - 4.0f, kFill, "below, to the right");
    expectNear(pixels, kCx - 16.0f, kCy - 4.0f, kFill, "below, to the left");
    expectNear(pixels, kCx, kCy + 16.0f, back, "above the middle");
    expectNear(pixels, kCx - 16.0f, kCy + 4.0f, back, "above, to the left");
    expectNear(pixels, kCx + 16.0f, kCy + 4.0f, back, "above, to the right");
    // Outside the diamond's corner, the white clear.
    expectNear(pixels, kCx - 22.0f, kCy + 22.0f, 0xFFFFFF, "outside");
    bar->destroy();
}

TEST_P(UIDiamondProgressBarMesaTest, WithoutStencilMasksTheUnturnedFillShrinksFromTheBottom) {
    setUpScene();
    const bool stencil = graphicsCapabilities.hasStencilBuffer;
    graphicsCapabilities.hasStencilBuffer = false;
    Object hero;
    UIDiamondProgressBar* bar = halfBar(hero);
    graphicsCapabilities.hasStencilBuffer = stencil;
    ASSERT_EQ(bar->mask(), nullptr);
    const Bytes pixels = drawFrame("diamond_gauge_half_unmasked.png");

    // The squares are 48 wide, unturned: the fill's lower 24 of the inner
    // square, the back above it and in the band round a bordered bar.
    const int32_t back = over(0x000000, 0.5f, 0xFFFFFF);
    expectNear(pixels, kCx - 20.0f, kCy - 16.0f, kFill, "lower left");
    expectNear(pixels, kCx + 20.0f, kCy - 4.0f, kFill, "lower right");
    expectNear(pixels, kCx - 20.0f, kCy + 16.0f, back, "upper left");
    expectNear(pixels, kCx + 20.0f, kCy + 4.0f, back, "upper right");
    expectNear(pixels, kCx + 30.0f, kCy, 0xFFFFFF, "outside");
    bar->destroy();
}

}  // namespace
}  // namespace keld::testing
