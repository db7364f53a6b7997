// The colour slider: the hue ramp with its brightness, the colour's hue and
// brightness found back, and the swatch that follows the thumb.
#include "engine/ui/slider/ColorSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Colour.h"
#include "engine/core/object/Functor.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"

namespace keld {

namespace {

// 1 / 255 as the colour arithmetic multiplies by it, in single precision.
constexpr float kColorSliderInverse255 = 0.003921569f;

// A channel of the ramp: 255 x part truncated (part within 0..1).
int32_t colorSliderChannel(float part) { return int32_t(255.0f * std::clamp(part, 0.0f, 1.0f)); }

}  // namespace

ColorSlider::ColorSlider() {
    className_ = "ColorSlider";
    for (TextField* label : {minLabel(), maxLabel(), valueLabel()}) {
        if (!label) continue;
        label->alpha = 0.0f;
        label->invalidateAnimated(AnimatedProperty::Alpha);
    }
    auto* plate = new Sprite();
    plate->setUntextured(true);
    plate->setDimensions(20.0f, 20.0f);
    plate->setPivotAlign(6, 6, -1);
    addChildWithId(kSwatchId, plate);
    swatch_.reset(plate);
    auto* inner = new Sprite();
    plate->addChild(inner);
    childrenById[kSwatchInnerId].reset(inner);
    swatchInner_.reset(inner);
    auto* button = new Button();
    addChildWithId(kBrightnessButtonId, button);
    brightnessButton_.reset(button);
    button->addEventListener(Button::CLICKED, SpecificFunctor(this, &ColorSlider::cycleBrightness));
    setRange(0.0, kHueRange);
    setValue(false, 0.0);
    layout();
}

Button* ColorSlider::brightnessButton() const { return brightnessButton_.get(); }
Sprite* ColorSlider::swatch() const { return swatch_.get(); }
Sprite* ColorSlider::swatchInner() const { return swatchInner_.get(); }

int32_t ColorSlider::hueToColor(float h, float b) {
    // Hues from outside (NaN, infinities) are red rather than undefined.
    if (!std::isfinite(h)) h = 0.0f;
    if (std::isnan(b)) b = 1.0f;
    if (h > 6.0f) h -= std::trunc(h / 6.0f) * 6.0f;
    if (h < 0.0f) h += std::trunc(h / -6.0f) * 6.0f + 6.0f;
    // Rounding of very large hues can leave the wrap a step outside.
    h = std::clamp(h, 0.0f, 6.0f);
    int32_t r = 0, g = 0, bl = 0;
    if (b >= 2.0f) {
        const int32_t grey = int32_t(255.0 * std::clamp(double(h) / 6.0, 0.0, 1.0));
        return int32_t(packRgb(uint8_t(grey), uint8_t(grey), uint8_t(grey)));
    }
    if (h <= 1.0f) {
        r = 255, g = colorSliderChannel(h);
    } else if (h <= 2.0f) {
        r = colorSliderChannel(2.0f - h), g = 255;
    } else if (h <= 3.0f) {
        g = 255, bl = colorSliderChannel(h - 2.0f);
    } else if (h <= 4.0f) {
        g = colorSliderChannel(4.0f - h), bl = 255;
    } else if (h <= 5.0f) {
        r = colorSliderChannel(h - 4.0f), bl = 255;
    } else {
        r = 255, bl = colorSliderChannel(6.0f - h);
    }
    int32_t* channels[3] = {&r, &g, &bl};
    if (b <= 1.0f) {
        const float factor = b > 0.0f ? b : 0.0f;
        for (int32_t* c : channels) *c = int32_t(float(*c) * factor);
    } else {
        for (int32_t* c : channels) *c = int32_t(double(*c) + (double(b) - 1.0) * (255.0 - double(*c)));
    }
    return int32_t(packRgb(uint8_t(r), uint8_t(g), uint8_t(bl)));
}

float ColorSlider::brightnessOfColor(int32_t rgb) {
    const RgbInts c = unpackRgb(uint32_t(rgb));
    const int lowest = std::min({c.r, c.g, c.b});
    const int highest = std::max({c.r, c.g, c.b});
    if (c.r == c.g && c.g == c.b) return 2.0f;
    if (highest >= 255) return lowest < 1 ? 1.0f : 1.0f + float(lowest) * kColorSliderInverse255;
    return float(highest) * kColorSliderInverse255;
}

float ColorSlider::hueOfColor(int32_t rgb) const {
    const RgbInts c = unpackRgb(uint32_t(rgb));
    if (c.r == c.g && c.g == c.b) return float(getMaximum() * double(float(c.r) * kColorSliderInverse255));
    int r = c.r, g = c.g, b = c.b;
    const int lowest = std::min({r, g, b});
    const int highest = std::max({r, g, b});
    if (highest <= 254) {
        // Brought up to full: the largest component becomes 255.
        const double s = 255.0 / double(highest);
        r = int(std::lround(double(r) * s));
        g = int(std::lround(double(g) * s));
        b = int(std::lround(double(b) * s));
    } else if (lowest >= 1) {
        // The white taken out: the smallest component becomes 0.
        const double t = double(float(lowest) * kColorSliderInverse255);
        r = int((double(r) - 255.0 * t) / (1.0 - t));
        g = int((double(g) - 255.0 * t) / (1.0 - t));
        b = int((double(b) - 255.0 * t) / (1.0 - t));
    }
    if (r == 255) return g >= 1 ? float(g) / 255.0f : b < 1 ? 0.0f : 6.0f - float(b) / 255.0f;
    if (g == 255) return r >= 1 ? 2.0f - float(r) / 255.0f : b < 1 ? 2.0f : 2.0f + float(b) / 255.0f;
    if (b == 255) return r >= 1 ? 4.0f + float(r) / 255.0f : g < 1 ? 4.0f : 4.0f - float(g) / 255.0f;
    return 0.0f;
}

void ColorSlider::setColor(int32_t rgb) {
    brightness = brightnessOfColor(rgb);
    setProgress(true, double(hueOfColor(rgb)));
}

int32_t ColorSlider::getColor() const { return colorAt(float(value)); }
int32_t ColorSlider::getRed() const { return unpackRgb(uint32_t(getColor())).r; }
int32_t ColorSlider::getGreen() const { return unpackRgb(uint32_t(getColor())).g; }
int32_t ColorSlider::getBlue() const { return unpackRgb(uint32_t(getColor())).b; }

int32_t ColorSlider::colorAt(float hue) const { return hueToColor(hue, brightness); }

void ColorSlider::setHue(bool force, float hue) {
    if (!force && double(hue) == value) return;
    Slider::setValue(force, double(hue));
    refreshSwatch();
}

void ColorSlider::cycleBrightness() {
    const float b = brightness;
    if (b >= 2.0f || b < 0.2f) {
        brightness = 0.25f;
    } else if (b < 0.45f) {
        brightness = 0.5f;
    } else if (b < 0.7f) {
        brightness = 0.75f;
    } else if (b < 0.95f) {
        brightness = 1.0f;
    } else if (b < 1.3f) {
        brightness = 1.35f;
    } else if (b < 1.6f) {
        brightness = 1.65f;
    } else {
        brightness = 2.0f;
    }
    setHue(true, float(value));
}

void ColorSlider::refreshSwatch() {
    const int32_t c = hueToColor(float(value), brightness);
    Sprite* plate = swatch();
    const Button* handle = thumb();
    if (plate) {
        plate->setColorHex(c, -1.0f);
        plate->setPivotAlign(6, 6, -1);
        if (handle) plate->setPosition(handle->x + swatchOffsetX, handle->y + swatchOffsetY, plate->z);
        if (Sprite* inner = swatchInner()) {
            inner->setPosition((plate->width - inner->width) * 0.5f + swatchInnerOffsetX,
                               (plate->height - inner->height) * 0.5f + swatchInnerOffsetY, 0.0f);
        }
    }
    if (tintThumb && handle) {
        if (DisplayObject* back = handle->background()) back->setColorHex(c, -1.0f);
    }
    if (tintTrack) {
        if (const Button* bar = track()) {
            if (DisplayObject* back = bar->background()) back->setColorHex(c, -1.0f);
        }
    }
}

void ColorSlider::onFrame() {
    Slider::onFrame();
    refreshSwatch();
}

void ColorSlider::layout() {
    Slider::layout();
    const Button* bar = track();
    if (Button* button = brightnessButton(); button && bar) {
        button->setPosition(bar->x + bar->width + 5.0f + brightnessButtonOffsetX,
                            bar->y + (bar->height - button->height) * 0.5f + brightnessButtonOffsetY, 0.0f);
    }
    refreshSwatch();
}

}  // namespace keld
