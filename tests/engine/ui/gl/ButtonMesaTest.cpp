// A button drawn through the real renderer on Mesa (recorded as version 30
// and 20): a 100 x 40 white flat-colour button with darkenOnPress in the
// 2D layer, one unit per pixel from the bottom left. Inside it reads the
// darkened colour while pressed and white again after the release;
// outside, the clear colour. A failing frame is written as a PNG artifact.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/files/PngCodec.h"
#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/InputIcons.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/progress/LabelBox.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kButtonMesaWidth = 160, kButtonMesaHeight = 80;
constexpr int kButtonMesaClear = 40;

class ButtonMesaTest : public UiMesaTest {
protected:
    ButtonMesaTest() : UiMesaTest(kButtonMesaWidth, kButtonMesaHeight) {}

    void makeScene() { makeLayerScene(kButtonMesaClear); }

    // The pixel's RGB as 0xRRGGBB.
    static int32_t rgbAt(const Bytes& pixels, int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * kButtonMesaWidth + size_t(x)) * 4];
        return int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | int32_t(p[2]);
    }
    static bool near(int32_t got, int32_t want) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(((got >> shift) & 255) - ((want >> shift) & 255)) > 1) return false;
        }
        return true;
    }
    // Every pixel of the box shows `inside`, every other the clear colour;
    // the frame goes to an artifact when not.
    void expectFrame(const Bytes& pixels, int32_t inside, const std::string& name) {
        const int32_t clear = kButtonMesaClear << 16 | kButtonMesaClear << 8 | kButtonMesaClear;
        int wrong = 0;
        std::string first;
        for (int y = 0; y < kButtonMesaHeight; ++y) {
            for (int x = 0; x < kButtonMesaWidth; ++x) {
                const bool in = x >= 30 && x < 130 && y >= 20 && y < 60;
                const int32_t got = rgbAt(pixels, x, y);
                if (near(got, in ? inside : clear)) continue;
                if (wrong++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(got);
            }
        }
        if (wrong > 0) {
            const std::string path = freshTestArtifact("button_" + name + "_es" + std::to_string(GetParam()) + ".png");
            test::writeReadBackPng(pixels, kButtonMesaWidth, kButtonMesaHeight, path);
            ADD_FAILURE() << name << ": " << wrong << " pixels wrong, first " << first << "; frame in " << path;
        }
    }

};

INSTANTIATE_TEST_SUITE_P(Versions, ButtonMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(ButtonMesaTest, PressedButtonDarkensAndComesBack) {
    makeScene();
    auto* button = new Button();
    button->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 100, 40);
    button->layout();
    button->darkenOnPress();
    button->setPosition(30, 20, 0);
    layer->addChild(button);
    app->runFrame();
    expectFrame(readScreen(kButtonMesaWidth, kButtonMesaHeight), 0xFFFFFF, "normal");

    // A finger: nothing hovers over the button after the release.
    InputEvent press;
    press.set(kInputDeviceTouch, kInputPress, false, 80, 40);
    ASSERT_FALSE(button->dispatchInput(press));
    app->runFrame();
    expectFrame(readScreen(kButtonMesaWidth, kButtonMesaHeight), 0xBFBFBF, "pressed");

    InputEvent release;
    release.set(kInputDeviceTouch, kInputRelease, false, 80, 40);
    button->dispatchInput(release);
    for (int i = 0; i < 7; ++i) app->runFrame();
    expectFrame(readScreen(kButtonMesaWidth, kButtonMesaHeight), 0xFFFFFF, "released");
}

// A pressed button bound to a key action shows the key's glyph over it, at
// its natural size (glyph scale 0.25 times a prompt scale of 4), centred:
// away from its label, the glyph's pixels are the icon's texels.
TEST_P(ButtonMesaTest, PressedButtonsGlyphShowsItsIconTexels) {
    makeScene();
    if (HasFatalFailure()) return;
    FILE* file = std::fopen(KELD_TEST_BUNDLE_DIR "key_dark.png", "rb");
    ASSERT_NE(file, nullptr);
    PngStream png;
    std::vector<uint8_t> icon;
    const bool decoded = png.openReader(nullptr, file) == 0 && png.decode(icon) == 0;
    std::fclose(file);
    ASSERT_TRUE(decoded && png.bytesPerPixel == 4);

    setKeyboardPresent(true);
    Device::switchToPointerInput();
    auto* actions = new ActionLayer(0);
    actions->addAction("Fire", kKeyA, -1, 1);
    registerActionLayer(0, actions);
    postProcessInputActions();

    auto* button = new Button();
    button->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 100, 70);
    button->layout();
    button->setPosition(30, 5, 0);
    layer->addChild(button);
    app->runFrame();
    InputEvent press;
    press.set(kInputDeviceTouch, kInputPress, false, 80, 40);
    button->dispatchInput(press);
    button->setPromptPlacement(-1, -1, 0.0f, 0.0f, 4.0f);
    button->setInputAction("Fire");
    auto* glyph = static_cast<LabelBox*>(button->promptGlyph.get());
    ASSERT_NE(glyph, nullptr);
    ASSERT_FLOAT_EQ(glyph->scaleX, 1.0f);
    app->runFrame();
    const Bytes pixels = readScreen(kButtonMesaWidth, kButtonMesaHeight);

    // The glyph's box on screen, centred on the button.
    const float w = glyph->background()->width, h = glyph->background()->height;
    const float left = 80.0f - w * 0.5f, top = 40.0f + h * 0.5f;
    int checked = 0, wrong = 0;
    std::string first;
    // Columns beside the label, rows through the middle; opaque texels only.
    for (uint32_t v = png.height * 3 / 8; v < png.height * 5 / 8; v += 2) {
        for (uint32_t u = png.width / 10; u < png.width / 4; u += 2) {
            const uint8_t* texel = &icon[(size_t(v) * png.width + u) * 4];
            if (texel[3] != 255) continue;
            const int x = int(left + (float(u) + 0.5f) * w / float(png.width));
            const int y = int(top - (float(v) + 0.5f) * h / float(png.height));
            const int32_t got = rgbAt(pixels, x, y);
            ++checked;
            const int32_t want = int32_t(texel[0]) << 16 | int32_t(texel[1]) << 8 | int32_t(texel[2]);
            bool close = true;
            for (int shift = 0; shift <= 16; shift += 8) {
                if (std::abs(((got >> shift) & 255) - ((want >> shift) & 255)) > 3) close = false;
            }
            if (close) continue;
            if (wrong++ == 0) first = std::to_string(u) + "," + std::to_string(v) + ": " + std::to_string(got);
        }
    }
    EXPECT_GT(checked, 10);
    if (wrong > 0) {
        const std::string path = freshTestArtifact("button_glyph_es" + std::to_string(GetParam()) + ".png");
        test::writeReadBackPng(pixels, kButtonMesaWidth, kButtonMesaHeight, path);
        ADD_FAILURE() << wrong << " texels wrong, first " << first << "; frame in " << path;
    }
    resetInputActions();
    setKeyboardPresent(false);
    Device::switchToTouchInput();
}

}  // namespace
}  // namespace keld::testing
