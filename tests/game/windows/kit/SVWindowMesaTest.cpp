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
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "game/app/AtlasFrameTable.h"
#include "game/app/TextStyleTable.h"
#include "game/windows/kit/SVWindow.h"
#include "support/GameDoubles.h"
#include "support/TestArtifacts.h"
#include "support/UiTestSupport.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {

using SVWindowMesaTest = GameWindowMesaTest;

INSTANTIATE_TEST_SUITE_P(Versions, SVWindowMesaTest, ::testing::Values(30), versionName);

TEST_P(SVWindowMesaTest, OpenWindowOverWhite) {
    setUpScene();
    test::TestGameState state;

    auto* window = new SVWindow();
    layer->addChild(window);
    window->open(false, -1);
    ASSERT_TRUE(window->isOpen());
    const Bytes pixels = drawFrame("game_window_open.png");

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
