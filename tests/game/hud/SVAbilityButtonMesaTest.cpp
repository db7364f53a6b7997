// An ability's button drawn through the renderer on Mesa (recorded as
// version 30), one unit a pixel from the bottom left, over a grey clear:
// the ready, running and cooling-down looks read back pixel by pixel, the
// labels' places, the cost after a modification and the pressed scale.
// Every frame is kept as a PNG artifact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/files/PngCodec.h"
#include "engine/ui/button/Button.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/progress/ProgressBar.h"
#include "game/abilities/SVAbility.h"
#include "game/hud/SVAbilityButton.h"
#include "support/AsciiGlyphs.h"
#include "support/TestArtifacts.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

constexpr int kAbilityMesaWidth = 240, kAbilityMesaHeight = 60;
constexpr int kAbilityMesaGrey = 128;
// The button's centre.
constexpr int kAbilityCx = 130, kAbilityCy = 30;

class SVAbilityButtonMesaTest : public UiMesaTest {
protected:
    SVAbilityButtonMesaTest() : UiMesaTest(kAbilityMesaWidth, kAbilityMesaHeight) {}

    // Glyphs at one pixel a unit, ASCII only.
    void beforeGraphics() override {
        UiMesaTest::beforeGraphics();
        test::useAsciiGlyphs(1.0f);
    }
    void afterGraphics() override {
        test::releaseAsciiGlyphs();
        UiMesaTest::afterGraphics();
    }
    void releaseUiObjects() override { stepper.reset(); }

    // The frame drawn now, kept as a PNG.
    Bytes frame(const std::string& name) {
        app->draw();
        Bytes pixels = readScreen(kAbilityMesaWidth, kAbilityMesaHeight);
        test::writeReadBackPng(pixels, kAbilityMesaWidth, kAbilityMesaHeight,
                               freshTestArtifact("ability_button_" + name + ".png"));
        return pixels;
    }
    static int32_t rgbAt(const Bytes& pixels, int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * kAbilityMesaWidth + size_t(x)) * 4];
        return int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | int32_t(p[2]);
    }

    std::unique_ptr<FrameStepper> stepper;
};

INSTANTIATE_TEST_SUITE_P(Versions, SVAbilityButtonMesaTest, ::testing::Values(30), versionName);

// An ability whose cost modifiers bring its mana cost down.
class CheaperAbility : public SVAbility {
public:
    using SVAbility::SVAbility;
    void updateCostModifiers(bool forStart) override {
        ++modifierCalls;
        if (!forStart) setStat("manaCost", 12.4f);
    }
    int modifierCalls = 0;
};

// A channel of the colour.
int rgbChannel(int32_t rgb, int shift) { return (rgb >> shift) & 255; }

// The colour drawn at `alpha` over `under`, channel by channel.
int32_t blendOver(int32_t colour, float alpha, int32_t under) {
    int32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float v = float(rgbChannel(colour, shift)) * alpha + float(rgbChannel(under, shift)) * (1.0f - alpha);
        out |= int32_t(std::lround(v)) << shift;
    }
    return out;
}

void expectRgbNear(int32_t got, int32_t want, const char* what) {
    for (int shift = 0; shift <= 16; shift += 8) {
        EXPECT_NEAR(rgbChannel(got, shift), rgbChannel(want, shift), 3) << what << ": got " << std::hex << got << " want "
                                                                  << want;
    }
}

TEST_P(SVAbilityButtonMesaTest, ReadyRunningCoolingLabelsAndPress) {
    makeLayerScene(kAbilityMesaGrey);
    stepper = std::make_unique<FrameStepper>(*app, 30.0f);
    CheaperAbility taunt(104, 1);
    taunt.iconName = "taunt";
    taunt.iconColor = 0x97BDB2;
    taunt.setStat("duration", 2.0f);
    taunt.setStat("coolDownDuration", 4.0f);
    auto* button = new SVAbilityButton(&taunt);
    layer->addChild(button);
    button->setPosition(kAbilityCx, kAbilityCy, 0.0f);
    ASSERT_EQ(button->getClassName(), "SVAbilityButton");
    ASSERT_EQ(button->ability(), &taunt);

    // The icon's own colour: a texel between its border and its letter.
    FILE* file = std::fopen(KELD_TEST_BUNDLE_DIR "taunt.png", "rb");
    ASSERT_NE(file, nullptr);
    PngStream png;
    std::vector<uint8_t> texels;
    const bool decoded = png.openReader(nullptr, file) == 0 && png.decode(texels) == 0;
    std::fclose(file);
    ASSERT_TRUE(decoded && png.bytesPerPixel == 4);
    const uint8_t* texel = &texels[(size_t(6) * 64 + 6) * 4];
    const int32_t iconOwn = int32_t(texel[0]) << 16 | int32_t(texel[1]) << 8 | int32_t(texel[2]);

    // Face-only points (outside the icon), the icon's plain part, and a
    // face point at the left where a shade filled from the left lies first.
    const int faceX = kAbilityCx + 16, faceY = kAbilityCy + 16;
    const int leftX = kAbilityCx - 12, leftY = kAbilityCy - 14;
    const int iconX = kAbilityCx + 10, iconY = kAbilityCy - 8;
    const int32_t grey = kAbilityMesaGrey * 0x010101;
    // The toggle's alpha when not selected multiplies everything drawn.
    const float a = button->alpha;

    stepper->step(2);
    const Bytes ready = frame("ready");
    EXPECT_EQ(button->background()->getColor(), 0x000000);
    EXPECT_FLOAT_EQ(button->background()->alpha, 0.5f);
    EXPECT_EQ(button->iconSprite()->getColor(), 0xFFFFFF) << "no iconColor tint once ready";
    const int32_t readyFace = blendOver(0x000000, 0.5f * a, grey);
    expectRgbNear(rgbAt(ready, faceX, faceY), readyFace, "ready face");
    expectRgbNear(rgbAt(ready, leftX, leftY), readyFace, "ready face, left");
    expectRgbNear(rgbAt(ready, iconX, iconY), blendOver(iconOwn, a, readyFace), "ready icon");
    // The face's edges along a row the icon leaves free.
    int faceLeft = kAbilityMesaWidth, faceRight = -1;
    for (int x = 0; x < kAbilityMesaWidth; ++x) {
        if (rgbAt(ready, x, leftY) != readyFace) continue;
        faceLeft = std::min(faceLeft, x);
        faceRight = std::max(faceRight, x);
    }
    ASSERT_EQ(faceRight - faceLeft + 1, 35) << "the face is 35 wide";

    ASSERT_TRUE(taunt.activate());
    stepper->step(30);
    const Bytes running = frame("running");
    EXPECT_EQ(button->background()->getColor(), 0x7FA67C);
    EXPECT_EQ(button->iconSprite()->getColor(), 0x7FA67C);
    EXPECT_NEAR(button->shade()->getValue(), 0.5, 0.03) << "half the duration left";
    const int32_t runningFace = blendOver(0x7FA67C, 0.5f * a, grey);
    expectRgbNear(rgbAt(running, faceX, faceY), runningFace, "running face");
    expectRgbNear(rgbAt(running, leftX, leftY), blendOver(0x000000, 0.75f * a, runningFace), "running shade");

    taunt.deactivate();
    taunt.startCooldown();
    stepper->step(75);
    const Bytes cooling = frame("cooling");
    EXPECT_EQ(button->background()->getColor(), 0xC2646F);
    EXPECT_EQ(button->iconSprite()->getColor(), 0xC2646F);
    // The skill time does not count: 0.5 s of the 2 s left over passed.
    EXPECT_NEAR(button->shade()->getValue(), 0.75, 0.03);
    const int32_t coolingFace = blendOver(0xC2646F, 0.5f * a, grey);
    expectRgbNear(rgbAt(cooling, leftX, leftY), blendOver(0x000000, 0.75f * a, coolingFace), "cooling shade");
    // The shade spans the whole face: three quarters of 35 end past 26.
    expectRgbNear(rgbAt(cooling, faceLeft + 24, leftY), blendOver(0x000000, 0.75f * a, coolingFace),
                  "cooling shade, near its end");
    expectRgbNear(rgbAt(cooling, faceLeft + 29, leftY), coolingFace, "cooling face past the shade");
    const int32_t iconTinted = blendOver(rgbChannel(iconOwn, 16) * 0xC2 / 255 << 16 | rgbChannel(iconOwn, 8) * 0x64 / 255 << 8 |
                                        rgbChannel(iconOwn, 0) * 0x6F / 255,
                                    a, coolingFace);
    expectRgbNear(rgbAt(cooling, kAbilityCx - 8, kAbilityCy - 8), blendOver(0x000000, 0.75f * a, iconTinted), "cooling icon shaded");

    // Labels: the name ends 5 units left of the button, the cost starts 5
    // units right of it, the line is under the name.
    TextField* name = button->nameLabel();
    TextField* mana = button->manaLabel();
    Sprite* line = button->underlay();
    EXPECT_EQ(name->getText(), "Taunt");
    EXPECT_FLOAT_EQ(name->x + name->width, -5.0f);
    EXPECT_GT(name->width, 10.0f);
    EXPECT_FLOAT_EQ(mana->x, button->width + 5.0f);
    EXPECT_EQ(mana->getText(), "40");
    EXPECT_EQ(mana->getColor(), 0x60757A);
    EXPECT_FLOAT_EQ(line->width, 120.0f);
    EXPECT_FLOAT_EQ(line->height, 4.0f);
    EXPECT_FLOAT_EQ(line->x, name->x + name->width - 110.0f);
    EXPECT_FLOAT_EQ(line->y, name->y - 8.0f);
    // On screen: the name's glyphs lie left of the face, none in the 5 units
    // before it; the cost's right of it.
    int nameRight = -1, manaLeft = kAbilityMesaWidth;
    for (int y = 0; y < kAbilityMesaHeight; ++y) {
        for (int x = 0; x < kAbilityMesaWidth; ++x) {
            if (rgbChannel(rgbAt(ready, x, y), 16) < 200 || y < kAbilityCy - 6 || y > kAbilityCy + 12) continue;
            if (x < faceLeft) nameRight = std::max(nameRight, x);
        }
    }
    for (int y = 0; y < kAbilityMesaHeight; ++y) {
        for (int x = faceRight + 1; x < kAbilityMesaWidth; ++x) {
            const int32_t c = rgbAt(ready, x, y);
            if (c != grey) manaLeft = std::min(manaLeft, x);
        }
    }
    EXPECT_LE(nameRight, faceLeft - 5);
    EXPECT_GE(nameRight, faceLeft - 9);
    EXPECT_GE(manaLeft, faceRight + 4);
    EXPECT_LE(manaLeft, faceRight + 9);

    // The cost after the modifiers, rounded; free abilities show 0.
    button->refreshCost();
    EXPECT_EQ(taunt.modifierCalls, 1);
    EXPECT_EQ(mana->getText(), "12");
    for (int id : {137, 139}) {
        SVAbility free(id, 1);
        auto* other = new SVAbilityButton(&free);
        layer->addChild(other);
        other->refreshCost();
        EXPECT_EQ(other->manaLabel()->getText(), "0") << id;
        // No icon texture: nothing to scale by, the icon keeps scale 1.
        EXPECT_FLOAT_EQ(other->iconSprite()->scaleX, 1.0f) << id;
        other->destroy();
    }
    // Without an ability the button builds and refreshCost does nothing.
    auto* empty = new SVAbilityButton(nullptr);
    layer->addChild(empty);
    empty->refreshCost();
    EXPECT_EQ(empty->ability(), nullptr);
    EXPECT_EQ(empty->manaLabel()->getText(), "0");
    EXPECT_EQ(empty->nameLabel()->getText(), "");
    empty->destroy();

    // Pressed: 1.05 of its scale, back on release.
    InputEvent press;
    press.set(kInputDeviceTouch, kInputPress, false, float(kAbilityCx), float(kAbilityCy));
    button->dispatchInput(press);
    stepper->step(1);
    EXPECT_FLOAT_EQ(button->scaleX, 1.05f);
    InputEvent release;
    release.set(kInputDeviceTouch, kInputRelease, false, float(kAbilityCx), float(kAbilityCy));
    button->dispatchInput(release);
    stepper->step(10);
    EXPECT_FLOAT_EQ(button->scaleX, 1.0f);
    button->destroy();
}

}  // namespace
}  // namespace keld::testing
