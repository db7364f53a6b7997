// An open game window drawn through the renderer on Mesa at 1280 x 720 (UI
// bounds 568.9 x 320) over a white clear, with the game's atlas frames: the
// backdrop between the bands reads the dark colour at 0.85 over white, the
// back button and the crystal header sit in the top-right corner. The frame
// is kept as a PNG artifact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/Device.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/layout/Layout.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "game/app/AtlasFrameTable.h"
#include "game/app/TextStyleTable.h"
#include "game/windows/kit/SVWindow.h"
#include "support/AsciiGlyphs.h"
#include "support/GameDoubles.h"
#include "support/TestArtifacts.h"
#include "support/UiTestSupport.h"
#include "tests/game/app/GameTablesScope.h"

namespace keld::testing {
namespace {

constexpr int kWindowMesaWidth = 1280, kWindowMesaHeight = 720;
constexpr float kWindowMesaScale = 2.25f;

class SVWindowMesaTest : public UiMesaTest {
protected:
    SVWindowMesaTest() : UiMesaTest(kWindowMesaWidth, kWindowMesaHeight) {}

    void beforeGraphics() override {
        UiMesaTest::beforeGraphics();
        scaleBefore_ = safeAreaBounds().scale();
        safeAreaBounds().setUIScale(kWindowMesaScale);
        safeAreaBounds().applySafeArea();
        test::useAsciiGlyphs(1.0f);
    }
    void afterGraphics() override {
        test::releaseAsciiGlyphs();
        safeAreaBounds().setUIScale(scaleBefore_);
        GameCurrency::resetModule();
        UiMesaTest::afterGraphics();
    }
    void releaseUiObjects() override { stepper.reset(); }

    static int32_t rgbAt(const Bytes& pixels, float uiX, float uiY) {
        const int x = int(uiX * kWindowMesaScale), y = int(uiY * kWindowMesaScale);
        const uint8_t* p = &pixels[(size_t(y) * kWindowMesaWidth + size_t(x)) * 4];
        return int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | int32_t(p[2]);
    }
    static int channel(int32_t rgb, int shift) { return (rgb >> shift) & 255; }
    static int32_t over(int32_t colour, float alpha, int32_t under) {
        int32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const float v = float(channel(colour, shift)) * alpha + float(channel(under, shift)) * (1.0f - alpha);
            out |= int32_t(std::lround(v)) << shift;
        }
        return out;
    }
    static int distance(int32_t a, int32_t b) {
        int most = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            most = std::max(most, std::abs(channel(a, shift) - channel(b, shift)));
        }
        return most;
    }

    test::GameTablesScope tables;
    std::unique_ptr<FrameStepper> stepper;
    float scaleBefore_ = 1.0f;
};

INSTANTIATE_TEST_SUITE_P(Versions, SVWindowMesaTest, ::testing::Values(30), versionName);

TEST_P(SVWindowMesaTest, OpenWindowOverWhite) {
    game::AtlasFrameTable::registerAll(false, 1.0f);
    game::TextStyleTable::registerAll();
    GameCurrency::create("crystals", "Crystals", "crystal", "crystal_icon", 0, 0)->group = 9;
    GameCurrencyAmount start;
    start.setAmount("crystals", 120);
    GameCurrency::setWallet(1, &start);
    GameCurrency::setCurrentWallet(1);
    test::TestGameState state;
    makeLayerScene(255);
    stepper = std::make_unique<FrameStepper>(*app, 30.0f);

    auto* window = new SVWindow();
    layer->addChild(window);
    window->open(false, -1);
    ASSERT_TRUE(window->isOpen());
    stepper->step(2);
    app->draw();
    app->draw();
    const Bytes pixels = readScreen(kWindowMesaWidth, kWindowMesaHeight);
    test::writeReadBackPng(pixels, kWindowMesaWidth, kWindowMesaHeight, freshTestArtifact("game_window_open.png"));

    const float w = safeAreaBounds().getWidth(), h = safeAreaBounds().getHeight();
    ASSERT_NEAR(w, 568.89f, 0.01f);
    // A point of the backdrop's lower left well away from the three bands
    // (half heights 40, 35, 30); turned -50 degrees about z, they are drawn
    // rising to the right.
    const float px = 20.0f, py = 20.0f;
    struct Band {
        float cx, cy, half;
    };
    const Band bands[] = {{w * 0.2f, h * 0.75f, 40.0f}, {w * 0.35f, h * 0.5f, 35.0f}, {w * 0.9f, h * 0.1f, 30.0f}};
    const float angle = 50.0f * 3.14159265f / 180.0f;
    for (const Band& b : bands) {
        const float across = std::fabs(-(px - b.cx) * std::sin(angle) + (py - b.cy) * std::cos(angle));
        ASSERT_GT(across, b.half + 5.0f);
    }
    const int32_t backdrop = over(SVWindow::kBackdropColor, SVWindow::kBackdropAlpha, 0xFFFFFF);
    EXPECT_LE(distance(rgbAt(pixels, px, py), backdrop), 3) << std::hex << rgbAt(pixels, px, py);

    // The back button and the header in the top-right corner, the header
    // left of the button.
    Button* back = window->getCloseButton();
    EXPECT_GT(back->x, w * 0.85f);
    EXPECT_GT(back->y, h * 0.85f);
    EXPECT_GT(distance(rgbAt(pixels, back->x, back->y), backdrop), 20) << "the back button is drawn";
    Layout* header = window->currencyHeader.get();
    ASSERT_NE(header->getChildByName("crystals"), nullptr);
    EXPECT_GT(header->width, 0.0f);
    EXPECT_LT(header->x + header->width, back->x);
    EXPECT_GT(header->y, h * 0.8f);
    EXPECT_FLOAT_EQ(window->storeButton->alpha, 1.0f);
    window->close(false);
}

}  // namespace
}  // namespace keld::testing
