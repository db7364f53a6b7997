// Colour sliders: the hue ramp at each brightness and its wrapping, the
// colours found back by setColor, the brightness steps of the button, and
// the swatch riding with the thumb.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/slider/ColorSlider.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class ColorSliderTest : public UiTest {};

std::string colorSliderHex(int32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", unsigned(rgb));
    return text;
}

TEST_F(ColorSliderTest, FreshSliderIsRedAtFullBrightness) {
    auto* s = addToLayer<ColorSlider>();
    EXPECT_EQ(s->getClassName(), "ColorSlider");
    EXPECT_DOUBLE_EQ(s->getValue(), 0.0);
    EXPECT_DOUBLE_EQ(s->getMaximum(), 6.0);
    EXPECT_FLOAT_EQ(s->brightness, 1.0f);
    EXPECT_EQ(colorSliderHex(s->getColor()), "0xFF0000");
    EXPECT_EQ(s->getRed(), 255);
    EXPECT_EQ(s->getGreen(), 0);
    EXPECT_FLOAT_EQ(s->valueLabel()->alpha, 0.0f);
}

TEST_F(ColorSliderTest, HueRamp) {
    struct Row {
        float hue, brightness;
        const char* rgb;
    };
    const Row rows[] = {
        {0.5f, 1.0f, "0xFF7F00"}, {0.5f, 0.5f, "0x7F3F00"}, {0.5f, 1.5f, "0xFFBF7F"}, {0.5f, 2.0f, "0x151515"},
        {6.0f, 1.0f, "0xFF0000"}, {0.0f, 1.0f, "0xFF0000"}, {7.0f, 1.0f, "0xFFFF00"}, {-1.0f, 1.0f, "0xFF00FF"},
        {1.0f, 1.0f, "0xFFFF00"}, {3.0f, 1.0f, "0x00FFFF"}, {4.0f, 1.0f, "0x0000FF"}, {2.5f, 1.0f, "0x00FF7F"},
        // Hues from outside stay defined.
        {NAN, 1.0f, "0xFF0000"}, {INFINITY, 1.0f, "0xFF0000"}, {1e30f, 1.0f, "0xFF0000"}, {0.5f, NAN, "0xFF7F00"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(colorSliderHex(ColorSlider::hueToColor(row.hue, row.brightness)), row.rgb)
            << row.hue << " at " << row.brightness;
    }
}

TEST_F(ColorSliderTest, SetColorFindsTheHueAndBrightnessBack) {
    struct Row {
        int32_t rgb;
        float brightness;
        double hue;
    };
    const Row rows[] = {
        {0x808080, 2.0f, 6.0 * 128.0 / 255.0},
        {0x00FF00, 1.0f, 2.0},
        {0x007F00, 127.0f / 255.0f, 2.0},
        {0xFFFF80, 1.0f + 128.0f / 255.0f, 1.0},
        {0xFF00FF, 1.0f, 5.0},
        {0x0000FF, 1.0f, 4.0},
    };
    for (const Row& row : rows) {
        auto* s = addToLayer<ColorSlider>();
        EventLog log;
        log.listen(*s);
        s->setColor(row.rgb);
        EXPECT_NEAR(s->brightness, row.brightness, 1e-6) << colorSliderHex(row.rgb);
        EXPECT_NEAR(s->getValue(), row.hue, 1e-5) << colorSliderHex(row.rgb);
        EXPECT_EQ(log.count(Slider::SLIDER_VALUE_CHANGED), 1u);
    }
    auto* grey = addToLayer<ColorSlider>();
    grey->setColor(0x808080);
    EXPECT_EQ(colorSliderHex(grey->getColor()), "0x808080");
}

TEST_F(ColorSliderTest, BrightnessButtonStepsRound) {
    auto* s = addToLayer<ColorSlider>();
    const float expected[] = {1.35f, 1.65f, 2.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (float want : expected) {
        s->brightnessButton()->dispatchEvent(Button::CLICKED);
        EXPECT_FLOAT_EQ(s->brightness, want);
    }
}

TEST_F(ColorSliderTest, SwatchRidesWithTheThumbInTheHuesColour) {
    auto* s = addToLayer<ColorSlider>();
    s->setChildColorAlpha(Slider::kTrackId, 0x444444, 0.5f, 100.0f, 20.0f);
    s->track()->layout();
    s->tintThumb = true;
    s->layout();
    s->setHue(false, 3.0f);
    Sprite* swatch = s->swatch();
    EXPECT_FLOAT_EQ(swatch->x, s->thumb()->x);
    EXPECT_FLOAT_EQ(swatch->y, s->thumb()->y + 20.0f);
    EXPECT_EQ(colorSliderHex(swatch->getColor()), "0x00FFFF");
    EXPECT_EQ(colorSliderHex(s->thumb()->background()->getColor()), "0x00FFFF");
    EXPECT_FLOAT_EQ(s->brightnessButton()->x, 105.0f);
}

}  // namespace
}  // namespace keld::testing
