// The game's dialogs drawn on Mesa at 1280 x 720 (UI bounds 568.9 x 320)
// over a white clear with the game's atlas frames and text styles: an alert
// with a title, a description and "Continue", a confirmation with a balance
// row and the mercenary offer. The band reads black at 0.4 over the
// backdrop; each frame is kept as a PNG artifact.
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
#include "game/windows/campaign/MercenaryWindow.h"
#include "game/windows/kit/SVAlertWindow.h"
#include "game/windows/kit/SVConfirmWindow.h"
#include "game/windows/kit/SVWindow.h"
#include "game/app/state/GameGlobals.h"
#include "game/data/SVData.h"
#include "support/TeamDoubles.h"
#include "support/GameDoubles.h"
#include "support/TestArtifacts.h"
#include "support/UiTestSupport.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {

class SVDialogMesaTest : public GameWindowMesaTest {
protected:
    // The band's colour at the screen's left edge, clear of every text.
    static int32_t bandColour() {
        return over(0x000000, SVAlertWindow::kBandAlpha,
                    over(SVAlertWindow::kBackdropColor, SVAlertWindow::kBackdropAlpha, 0xFFFFFF));
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, SVDialogMesaTest, ::testing::Values(30), versionName);

TEST_P(SVDialogMesaTest, AlertConfirmationAndMercenaryOffer) {
    setUpScene();
    test::TestGameState state;
    test::TeamGameDouble team;
    test::TeamGameScope teamScope(&team);
    SVData unit(1073);
    unit.icon = "crystal_icon";
    unit.color = 0x66aaff;
    for (int32_t type : {1060, 1068, 1069, 1073, 1087, 1088, 1090, 1091}) state.registry[type] = &unit;
    const float h = safeAreaBounds().getHeight();
    const int32_t backdrop = over(SVAlertWindow::kBackdropColor, SVAlertWindow::kBackdropAlpha, 0xFFFFFF);

    auto* alert = new SVAlertWindow();
    alert->destroyOnClose = 0;
    layer->addChild(alert);
    alert->open(false, -1);
    alert->setMessage("The enemy is at the gates. Hold the line until the reinforcements arrive!");
    alert->setTitle("Orc Sighted!");
    alert->setDescription("A new enemy", 0xffcc66);
    alert->addContinueButton();
    Bytes pixels = drawFrame("game_alert_window.png");
    Sprite* band = alert->dimBand.get();
    const float bandMiddle = band->y + band->height * 0.5f;
    EXPECT_LE(distance(rgbAt(pixels, 5.0f, bandMiddle), bandColour()), 3) << std::hex << rgbAt(pixels, 5.0f, bandMiddle);
    EXPECT_LE(distance(rgbAt(pixels, 5.0f, band->y - 10.0f), backdrop), 3);
    EXPECT_GT(distance(rgbAt(pixels, alert->width * 0.5f, band->y), bandColour()), 20) << "the Continue button";
    alert->close(false);
    alert->destroy(true);

    auto* confirm = new SVConfirmWindow();
    layer->addChild(confirm);
    confirm->open(false, -1);
    confirm->setMessage("Spend 50 crystals to unlock the tower?");
    confirm->setTitle("Unlock");
    confirm->showBalance("crystalCurrency");
    pixels = drawFrame("game_confirm_window.png");
    band = confirm->band.get();
    EXPECT_LE(distance(rgbAt(pixels, 5.0f, band->y + band->height * 0.5f), bandColour()), 3);
    Layout* row = confirm->infoRow.get();
    ASSERT_NE(row, nullptr);
    EXPECT_GT(row->width, 0.0f);
    confirm->close(false);

    gameGlobals().mainMissionLosses = 1;
    auto* offer = new MercenaryWindow();
    layer->addChild(offer);
    offer->open(false, -1);
    ASSERT_TRUE(offer->isOpen());
    pixels = drawFrame("game_mercenary_window.png");
    band = offer->band.get();
    EXPECT_LE(distance(rgbAt(pixels, 5.0f, band->y + band->height * 0.5f), bandColour()), 3);
    EXPECT_GT(h, 0.0f);
    offer->close(false);
    resetGameGlobals();
}

}  // namespace
}  // namespace keld::testing
