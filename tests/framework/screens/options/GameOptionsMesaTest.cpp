// The options screen with the options window open over it, drawn on Mesa
// at 1280 x 720 pixels (recorded as version 30): the stage the screen commit
// chose (568.9 x 320 units), the back button red in the bottom-right corner,
// the window three quarters of the UI bounds and centred, both whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "OptionsTestSupport.h"
#include "engine/app/Device.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "framework/screens/options/GameOptionsScreen.h"
#include "framework/screens/options/GameOptionsWindow.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kOptionsShotWidth = 1280, kOptionsShotHeight = 720;

class MesaOptionsScreen : public GameOptionsScreen {
public:
    GameOptionsList* createList(float w, float h) override { return new TwoSectionList(List::kVertical, w, h); }
};
class MesaOptionsWindow : public GameOptionsWindow {
public:
    GameOptionsList* createList(float w, float h) override { return new TwoSectionList(List::kVertical, w, h); }
};

class GameOptionsMesaTest : public UiMesaTest {
protected:
    GameOptionsMesaTest() : UiMesaTest(kOptionsShotWidth, kOptionsShotHeight, false) {}
    void beforeGraphics() override {
        UiMesaTest::beforeGraphics();
        // The labels' glyphs at the drawable's pixels per unit.
        FontData::setScreenPixelScale(float(kOptionsShotHeight) / 320.0f);
        languageCharacters().clear();
        languageCharacters().addAscii();
    }
    void afterGraphics() override {
        faceLists().clear();
        FontData::setScreenPixelScale(0.0f);
        languageCharacters().clear();
        FontFace::clearCache();
        UiMesaTest::afterGraphics();
    }
    void releaseUiObjects() override {
        stepper.reset();
        Window::openWindowCount = 0;
        Device::setDeviceClass(savedDeviceClass);
    }
    // The pixel at a stage point (y up), RGBA.
    static const uint8_t* pixelAt(const Bytes& pixels, float stageX, float stageY) {
        const float scale = float(kOptionsShotHeight) / stageHeight();
        const int px = int(stageX * scale), py = int(stageY * scale);
        return pixels.data() + (size_t(py) * kOptionsShotWidth + size_t(px)) * 4;
    }
    std::unique_ptr<FrameStepper> stepper;
    int savedDeviceClass = Device::deviceClass();
};

INSTANTIATE_TEST_SUITE_P(Versions, GameOptionsMesaTest, ::testing::Values(30), versionName);

TEST_P(GameOptionsMesaTest, TheScreenAndItsWindowFitTheWideStage) {
    Device::setDeviceClass(2);
    createShaderTypes();
    app = new KeldApplication();
    auto* screen = new MesaOptionsScreen();
    app->set2DLayer(screen);
    pass = ScreenQueuesPass::install();
    ASSERT_NE(pass, nullptr);
    pass->setClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    ASSERT_NEAR(stageWidth(), 568.9f, 0.1f);
    ASSERT_FLOAT_EQ(stageHeight(), 320.0f);
    const float uiWidth = safeAreaBounds().getWidth();
    GameOptionsList* list = screen->optionsList();
    ASSERT_NE(list, nullptr);
    EXPECT_NEAR(list->width, 548.9f, 0.1f);
    EXPECT_FLOAT_EQ(list->height, 250.0f);
    EXPECT_FLOAT_EQ(list->x, 10.0f);
    EXPECT_FLOAT_EQ(list->y + list->height, 310.0f);
    Button* back = screen->backButton();
    EXPECT_NEAR(back->x + back->width, uiWidth - 10.0f, 0.01f);
    EXPECT_FLOAT_EQ(back->y, 10.0f);

    auto* window = new MesaOptionsWindow();
    screen->addWindow(window);
    window->open(false, -1);
    // The opening and the tab's slide to their ends, the fonts loaded.
    for (int i = 0; i < 12; ++i) {
        globalAnimator().endAll(true);
        app->runFrame();
    }
    EXPECT_NEAR(window->width, 426.7f, 0.1f);
    EXPECT_FLOAT_EQ(window->height, 240.0f);
    const Vector3 corner = window->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(corner.x, (uiWidth - window->width) * 0.5f, 0.5f);
    EXPECT_NEAR(corner.y, (320.0f - window->height) * 0.5f, 0.5f);

    const Bytes pixels = readScreen(kOptionsShotWidth, kOptionsShotHeight);
    test::writeReadBackPng(pixels, kOptionsShotWidth, kOptionsShotHeight,
                           freshTestArtifact("options_screen_window_es" + std::to_string(GetParam()) + ".png"));
    ASSERT_EQ(pixels.size(), size_t(kOptionsShotWidth) * kOptionsShotHeight * 4);
    // The back button, red under the backdrop's shade.
    const uint8_t* button = pixelAt(pixels, uiWidth - 30.0f, 30.0f);
    EXPECT_GT(button[0], 2 * button[1] + 20);
    EXPECT_LT(std::abs(int(button[1]) - int(button[2])), 8);
    // The window's frame just inside each corner: its dark grey.
    const float inset = 3.0f;
    const float xs[2] = {corner.x + inset, corner.x + window->width - inset};
    const float ys[2] = {corner.y + inset, corner.y + window->height - inset};
    for (float x : xs) {
        for (float y : ys) {
            const uint8_t* frame = pixelAt(pixels, x, y);
            EXPECT_NEAR(frame[0], 0x44, 6) << x << ", " << y;
            EXPECT_NEAR(frame[1], 0x44, 6) << x << ", " << y;
            EXPECT_NEAR(frame[2], 0x44, 6) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace keld::testing
