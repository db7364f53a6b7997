#pragma once
// A slider whose value is a hue from 0 to 6, shown in a small swatch that
// rides with the thumb. A brightness factor, stepped by a small button
// beside the track, darkens the hue (below 1), lightens it towards white
// (between 1 and 2) or, at 2, replaces the hue ramp by a ramp of greys. The
// colour reads and sets as 0xRRGGBB: setting one finds the hue and the
// brightness that give it back.
//
// setColor(0xRRGGBB) is the hue's colour; the display object's
// setColor(r, g, b, alpha) tint is a different operation and stays as it is.
#include <cstdint>

#include "engine/ui/slider/Slider.h"

namespace keld {

class Sprite;

class ColorSlider : public Slider {
public:
    static constexpr int32_t kSwatchId = 1010;
    static constexpr int32_t kSwatchInnerId = 1011;
    static constexpr int32_t kBrightnessButtonId = 1012;
    // The top of the hue range.
    static constexpr double kHueRange = 6.0;

    ColorSlider();

    // The tint keeps its name beside the colour operations below.
    using Slider::setColor;

    // --- Virtual operations, in slot order ----------------------------------------------
    // The brightness and the hue that give the colour back; the value is
    // set forced (SLIDER_VALUE_CHANGED).
    virtual void setColor(int32_t rgb);
    virtual int32_t getColor() const;
    virtual int32_t getRed() const;
    virtual int32_t getGreen() const;
    virtual int32_t getBlue() const;
    virtual int32_t colorAt(float hue) const;
    virtual float hueOfColor(int32_t rgb) const;
    // Forced or a different hue: the value, then the swatch.
    virtual void setHue(bool force, float hue);
    // 0.25, 0.5, 0.75, 1, 1.35, 1.65, 2 and round again.
    virtual void cycleBrightness();
    virtual void refreshSwatch();

    // --- Overrides --------------------------------------------------------------------------
    void onFrame() override;
    void layout() override;

    // The hue's colour at a brightness (hues wrap every 6; 6 is red again).
    static int32_t hueToColor(float hue, float brightness);
    // The brightness that setColor finds for a colour.
    static float brightnessOfColor(int32_t rgb);

    Button* brightnessButton() const;
    Sprite* swatch() const;
    Sprite* swatchInner() const;

    float brightness = 1.0f;
    bool tintThumb = false;
    bool tintTrack = false;
    float swatchOffsetX = 0.0f;
    float swatchOffsetY = 20.0f;
    float swatchInnerOffsetX = 0.0f;
    float swatchInnerOffsetY = 0.0f;
    float brightnessButtonOffsetX = 0.0f;
    float brightnessButtonOffsetY = 0.0f;

private:
    TypedReference<Button> brightnessButton_;
    TypedReference<Sprite> swatch_;
    TypedReference<Sprite> swatchInner_;
};

}  // namespace keld
