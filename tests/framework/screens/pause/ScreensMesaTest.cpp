// The pause window and the end-of-game window drawn on Mesa at 1280 x 720
// pixels (recorded as version 30), on the stage the screen commit chose
// (568.9 x 320 units): their sizes and places there, and their colours read
// back from the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/Device.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/gl/UiTextMesaTest.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/LabelBox.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/screens/endgame/GameEndGameWindow.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kScreensShotWidth = 1280, kScreensShotHeight = 720;

class ScreensMesaTest : public UiTextMesaTest {
protected:
    ScreensMesaTest() : UiTextMesaTest(kScreensShotWidth, kScreensShotHeight) {}
    void afterGraphics() override {
        UiTextMesaTest::afterGraphics();
        GamePauseWindow::pauseCount = 0;
        GamePauseWindow::instance = nullptr;
        // The window's constructor made it; later tests start without it.
        applicationEvents().removeProperty(GamePauseWindow::kPausedProperty);
    }
    void makeScene() { ui = makeUiScene(); }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            globalAnimator().endAll(true);
            app->runFrame();
        }
    }
    Bytes shoot(const std::string& name) {
        Bytes pixels = readScreen(kScreensShotWidth, kScreensShotHeight);
        test::writeReadBackPng(pixels, kScreensShotWidth, kScreensShotHeight,
                               freshTestArtifact(name + "_es" + std::to_string(GetParam()) + ".png"));
        return pixels;
    }
    // The pixel at a stage point (y up), RGBA.
    static const uint8_t* pixelAt(const Bytes& pixels, float stageX, float stageY) {
        const float scale = float(kScreensShotHeight) / 320.0f;
        const int px = int(stageX * scale), py = int(stageY * scale);
        return pixels.data() + (size_t(py) * kScreensShotWidth + size_t(px)) * 4;
    }
    static void expectGrey(const uint8_t* pixel, int grey, const std::string& what) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], grey, 6) << what << " channel " << c;
    }
    UILayer2D* ui = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, ScreensMesaTest, ::testing::Values(30), versionName);

TEST_P(ScreensMesaTest, BothWindowsOnTheWideStage) {
    makeScene();
    ASSERT_NEAR(stageWidth(), 568.9f, 0.1f);
    ASSERT_FLOAT_EQ(stageHeight(), 320.0f);

    auto* pause = new GamePauseWindow();
    ui->addWindow(pause);
    pause->open(false, -1);
    settle();
    EXPECT_NEAR(pause->width, 426.7f, 0.1f);
    EXPECT_FLOAT_EQ(pause->height, 240.0f);
    const float heights[] = {155.0f, 110.0f, 65.0f, 20.0f};
    LabelButton* buttons[] = {pause->resumeButton(), pause->optionsButton(), pause->retryButton(),
                              pause->quitButton()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(buttons[i]->x, 153.3f, 0.1f) << i;
        EXPECT_FLOAT_EQ(buttons[i]->y, heights[i]) << i;
    }
    const Bytes paused = shoot("pause_window");
    const Vector3 corner = pause->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
    expectGrey(pixelAt(paused, corner.x + 4.0f, corner.y + 4.0f), 0x22, "frame");
    // Each button's left end, clear of its label.
    for (int i = 0; i < 4; ++i) {
        const Vector3 at = buttons[i]->localToGlobal(nullptr, true, 6.0f, 20.0f, 0.0f);
        expectGrey(pixelAt(paused, at.x, at.y), 0x55, "button " + std::to_string(i));
    }
    EXPECT_NEAR(corner.x, (stageWidth() - pause->width) * 0.5f, 0.5f);
    EXPECT_NEAR(corner.y, (320.0f - pause->height) * 0.5f, 0.5f);
    pause->close(false);
    ui->destroyWindow(pause);

    auto* end = new GameEndGameWindow(-1);
    end->labelStyle = "endGameLabel";
    end->valueStyle = "endGameValue";
    end->addRow(1, "Enemies defeated", 0, 42.0f);
    end->addRow(2, "Gold", 0, 1250.0f)->prefix = "+";
    end->addRow(3, "Time", 0, 754.0f)->showAsDuration = true;
    ui->addWindow(end);
    end->open(false, -1);
    for (int i = 0; i < 3; ++i) end->advanceStep(nullptr);
    settle();
    EXPECT_NEAR(end->width, 568.9f, 0.1f);
    EXPECT_FLOAT_EQ(end->height, 320.0f);
    EXPECT_NEAR(end->titleText.get()->x, end->width * 0.5f, 0.01f);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(end->valueBoxes[i].get()->x, 423.9f, 0.1f) << i;
    EXPECT_EQ(end->valueTexts[2].get()->getText(), "12:34");
    const Bytes ended = shoot("end_game_window");
    // Black away from the texts; white where the title's glyphs are.
    expectGrey(pixelAt(ended, 10.0f, 160.0f), 0, "background");
    int lit = 0;
    const TextField* title = end->titleText.get();
    for (float x = title->x - 30.0f; x < title->x + 30.0f; x += 0.5f) {
        const uint8_t* p = pixelAt(ended, x, title->y);
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++lit;
    }
    EXPECT_GT(lit, 5);
    end->close(false);
}

}  // namespace
}  // namespace keld::testing
