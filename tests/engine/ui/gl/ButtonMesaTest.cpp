// A button drawn through the real renderer on Mesa (recorded as version 30
// and 20): a 100 x 40 white flat-colour button with darkenOnPress in the
// 2D layer, one unit per pixel from the bottom left. Inside it reads the
// darkened colour while pressed and white again after the release;
// outside, the clear colour. A failing frame is written as a PNG artifact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/ui/button/Button.h"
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

}  // namespace
}  // namespace keld::testing
