// A slider drawn by the engine on Mesa (recorded as version 30 and 20): a
// grey 200 x 20 track at (40, 40) in the 2D layer, one unit per pixel from
// the bottom left, its blue 15 x 30 thumb centred on the value, and the
// focus cursor (a red 6 x 6 sprite standing in for the top layer's marker)
// put by the focus cursor step on the focused slider's anchor. A colour
// slider's swatch rides 20 units above its thumb in the hue's colour
// (yellow at hue 1). The
// frame is written as a PNG artifact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusCursor.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/slider/ColorSlider.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kSliderMesaWidth = 280, kSliderMesaHeight = 160;
constexpr int kSliderMesaClear = 200;

class SliderMesaTest : public UiMesaTest {
protected:
    SliderMesaTest() : UiMesaTest(kSliderMesaWidth, kSliderMesaHeight) {}
    void releaseUiObjects() override { FocusCursor::reset(); }

    static int32_t sliderMesaRgb(const Bytes& pixels, int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * kSliderMesaWidth + size_t(x)) * 4];
        return int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | int32_t(p[2]);
    }
    static bool sliderMesaNear(int32_t got, int32_t want) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(((got >> shift) & 255) - ((want >> shift) & 255)) > 2) return false;
        }
        return true;
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, SliderMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(SliderMesaTest, ThumbOnTheValueAndTheFocusCursorOnTheSlider) {
    makeLayerScene(kSliderMesaClear);
    if (HasFatalFailure()) return;
    auto* slider = new Slider();
    slider->setChildColorAlpha(Slider::kTrackId, 0x444444, 1.0f, 200.0f, 20.0f);
    slider->track()->layout();
    slider->layout();
    slider->setPosition(40.0f, 40.0f, 0.0f);
    slider->setRange(0, 100);
    slider->setValue(false, 25);
    layer->addChild(slider);

    auto* colour = new ColorSlider();
    colour->setChildColorAlpha(Slider::kTrackId, 0x444444, 0.5f, 100.0f, 20.0f);
    colour->track()->layout();
    colour->layout();
    colour->setPosition(40.0f, 100.0f, 0.0f);
    colour->setHue(false, 1.0f);
    layer->addChild(colour);

    auto* cursor = new Sprite();
    cursor->setUntextured(true);
    cursor->setDimensions(6.0f, 6.0f);
    cursor->setColorHex(0xFF0000);
    layer->addChild(cursor);
    FocusCursor::setCursorObject(cursor);
    FocusManager focus;
    focus.addItem(slider, 0, 0);
    focus.focusObject(slider, false);
    FocusCursor::placeFocusCursor(&focus);
    // The default anchor: the bottom right corner (240, 40), then (-5, 5).
    EXPECT_FLOAT_EQ(cursor->x, 235.0f);
    EXPECT_FLOAT_EQ(cursor->y, 45.0f);

    app->runFrame();
    const Bytes pixels = readScreen(kSliderMesaWidth, kSliderMesaHeight);
    keld::test::writeReadBackPng(pixels, kSliderMesaWidth, kSliderMesaHeight,
                                 freshTestArtifact("slider_Es" + std::to_string(GetParam()) + ".png"));
    const int32_t clear = kSliderMesaClear << 16 | kSliderMesaClear << 8 | kSliderMesaClear;
    struct Probe {
        const char* what;
        int x, y;
        int32_t rgb;
    };
    const Probe probes[] = {
        {"thumb centre at a quarter", 90, 50, 0x0000FF},
        {"thumb top, above the track", 90, 62, 0x0000FF},
        {"track left of the thumb", 60, 50, 0x444444},
        {"track right of the thumb", 200, 50, 0x444444},
        {"beside the thumb, above the track", 100, 62, clear},
        {"focus cursor", 238, 48, 0xFF0000},
        {"colour swatch: hue 1 is yellow", 57, 135, 0xFFFF00},
        {"colour slider's thumb under it", 57, 105, 0x0000FF},
    };
    for (const Probe& probe : probes) {
        EXPECT_TRUE(sliderMesaNear(sliderMesaRgb(pixels, probe.x, probe.y), probe.rgb))
            << probe.what << ": " << std::hex << sliderMesaRgb(pixels, probe.x, probe.y);
    }
    focus.clearItems();
}

}  // namespace
}  // namespace keld::testing
