// The options screen with the options window open over it, drawn on Mesa
// at 1280 x 720 pixels (recorded as version 30): the stage the screen commit
// chose (568.9 x 320 units), the back button red in the bottom-right corner,
// the window three quarters of the UI bounds and centred, both whole; then
// the key-mapping window (360 x 240, centred) and the input prompt over it,
// the prompt's black over the whole stage at 0.8 once faded in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "OptionsTestSupport.h"
#include "engine/app/Device.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/ui/gl/UiTextMesaTest.h"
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

class GameOptionsMesaTest : public UiTextMesaTest {
protected:
    GameOptionsMesaTest() : UiTextMesaTest(kOptionsShotWidth, kOptionsShotHeight) {}
    void releaseUiObjects() override {
        resetInputActions();
        resetKeyState();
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
    void settle() {
        for (int i = 0; i < 20; ++i) {
            globalAnimator().endAll(true);
            app->runFrame();
        }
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
    // Empty until the key-mapping window and the prompt come.
    app->setTopLayer(new UILayer2D());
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

    // The key-mapping window over the screen, then the prompt over both.
    window->close(false);
    const float uiHeight = safeAreaBounds().getHeight();
    setKeyboardPresent(true);
    auto* actions = new ActionLayer(8);
    actions->addAction("Jump", 10, kPadA, 1);
    actions->addAction("Move", kKeySetWasd, kPadSetDpad, 1);
    registerActionLayer(8, actions);
    postProcessInputActions();

    auto* host = new GameOptionsList(List::kVertical, 400.0f, 250.0f);
    screen->addChild(host);
    host->buildSection("Controls", true);
    host->specialButtons[GameOptionsList::kKeyMapping].get()->toggle();
    settle();
    Window* mapWindow = host->keyMappingWindow.get();
    ASSERT_NE(mapWindow, nullptr);
    ASSERT_TRUE(mapWindow->isOpen());
    EXPECT_FLOAT_EQ(mapWindow->width, 360.0f);
    EXPECT_FLOAT_EQ(mapWindow->height, 240.0f);
    const Vector3 mapCorner = mapWindow->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(mapCorner.x, (uiWidth - 360.0f) * 0.5f, 0.5f);
    EXPECT_NEAR(mapCorner.y, (uiHeight - 240.0f) * 0.5f, 0.5f);

    const Bytes before = readScreen(kOptionsShotWidth, kOptionsShotHeight);
    const uint8_t* mapFrame = pixelAt(before, mapCorner.x + 3.0f, mapCorner.y + 3.0f);
    EXPECT_NEAR(mapFrame[0], 0x44, 6);
    EXPECT_NEAR(mapFrame[2], 0x44, 6);

    auto* mappings = dynamic_cast<GameOptionsList*>(mapWindow->getChildByName("mappings"));
    ASSERT_NE(mappings, nullptr);
    mappings->mappingButtons["Jump"].get()->dispatchEvent(Button::CLICKED);
    settle();
    Window* prompt = mappings->inputPromptWindow.get();
    ASSERT_NE(prompt, nullptr);
    const DisplayObject* black = prompt->getChildById(UIComponent::kBackgroundId);
    ASSERT_NE(black, nullptr);
    EXPECT_NEAR(prompt->alpha * black->alpha, 0.8f, 1e-4f);
    const Vector3 low = prompt->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(low.x, 0.0f, 0.5f);
    EXPECT_NEAR(low.y, 0.0f, 0.5f);
    EXPECT_NEAR(prompt->width, uiWidth, 0.5f);
    EXPECT_NEAR(prompt->height, uiHeight, 0.5f);

    const Bytes shot = readScreen(kOptionsShotWidth, kOptionsShotHeight);
    test::writeReadBackPng(shot, kOptionsShotWidth, kOptionsShotHeight,
                           freshTestArtifact("options_key_mapping_prompt_es" + std::to_string(GetParam()) + ".png"));
    // Black at 0.8 over every corner of the stage, the window included.
    const float shadeXs[3] = {2.0f, mapCorner.x + 3.0f, uiWidth - 2.0f};
    const float shadeYs[3] = {2.0f, mapCorner.y + 3.0f, uiHeight - 2.0f};
    for (float x : shadeXs) {
        for (float y : shadeYs) {
            const uint8_t* shade = pixelAt(shot, x, y);
            EXPECT_LT(shade[0], 0x20) << x << ", " << y;
            EXPECT_LT(shade[2], 0x20) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace keld::testing
