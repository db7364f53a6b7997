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
#include "tests/game/app/GameTablesScope.h"

namespace keld::testing {
namespace {

constexpr int kDialogMesaWidth = 1280, kDialogMesaHeight = 720;
constexpr float kDialogMesaScale = 2.25f;

class SVDialogMesaTest : public UiMesaTest {
protected:
    SVDialogMesaTest() : UiMesaTest(kDialogMesaWidth, kDialogMesaHeight) {}

    void beforeGraphics() override {
        UiMesaTest::beforeGraphics();
        scaleBefore_ = safeAreaBounds().scale();
        safeAreaBounds().setUIScale(kDialogMesaScale);
        safeAreaBounds().applySafeArea();
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().clear();
        languageCharacters().addAscii();
    }
    void afterGraphics() override {
        faceLists().clear();
        FontData::setScreenPixelScale(0.0f);
        languageCharacters().clear();
        FontFace::clearCache();
        safeAreaBounds().setUIScale(scaleBefore_);
        GameCurrency::resetModule();
        UiMesaTest::afterGraphics();
    }
    void releaseUiObjects() override { stepper.reset(); }

    static int32_t rgbAt(const Bytes& pixels, float uiX, float uiY) {
        const int x = int(uiX * kDialogMesaScale), y = int(uiY * kDialogMesaScale);
        const uint8_t* p = &pixels[(size_t(y) * kDialogMesaWidth + size_t(x)) * 4];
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

    // Draws twice, keeps the frame as a PNG and gives it back.
    Bytes drawFrame(const char* name) {
        stepper->step(2);
        app->draw();
        app->draw();
        Bytes pixels = readScreen(kDialogMesaWidth, kDialogMesaHeight);
        test::writeReadBackPng(pixels, kDialogMesaWidth, kDialogMesaHeight, freshTestArtifact(name));
        return pixels;
    }
    void setUpScene() {
        game::AtlasFrameTable::registerAll(false, 1.0f);
        game::TextStyleTable::registerAll();
        GameCurrency::create("crystals", "Crystals", "crystal", "crystal_icon", 0, 0)->group = 9;
        GameCurrencyAmount start;
        start.setAmount("crystals", 120);
        GameCurrency::setWallet(1, &start);
        GameCurrency::setCurrentWallet(1);
        makeLayerScene(255);
        stepper = std::make_unique<FrameStepper>(*app, 30.0f);
    }
    // The band's colour at the screen's left edge, clear of every text.
    static int32_t bandColour() {
        return over(0x000000, SVAlertWindow::kBandAlpha,
                    over(SVAlertWindow::kBackdropColor, SVAlertWindow::kBackdropAlpha, 0xFFFFFF));
    }

    test::GameTablesScope tables;
    std::unique_ptr<FrameStepper> stepper;
    float scaleBefore_ = 1.0f;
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
