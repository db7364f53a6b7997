#pragma once
// The game's styled push button: a label button on a blue, green or red
// frame (nine-sliced once sized) or on a flat tinted underlay, its label in
// "bigButton" over a thin underline, and optionally a turning glow behind
// it, a pulsing label, a caption under it, or a price or time cost in place
// of the label.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object/Reference.h"
#include "engine/ui/button/LabelButton.h"

namespace keld {

class GameCurrencyAmount;
class Layout;
class Sprite;
class TextField;

class SVButton : public LabelButton {
public:
    static constexpr int32_t kNoColor = -1, kBlue = 0, kGreen = 1, kRed = 2;
    static constexpr int32_t kBlueTint = 0xa8b2c4;
    static constexpr int32_t kGreenTint = 0xa8c4b2;
    // No window pairs red with the underlay look; a tint in the same family.
    static constexpr int32_t kRedTint = 0xc4a8a8;

    SVButton(bool blue, std::string_view text);
    ~SVButton() override;

    // --- Overrides, in slot order -------------------------------------------------------
    void layout() override;
    void layoutLabel() override;
    void setText(std::string_view text) override;
    using LabelButton::setText;
    void setTextf(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    // --- New virtual operations, in slot order ------------------------------------------
    virtual void setUnderlayLook(float frameWidth, float frameHeight);
    // False when the button had that colour already.
    virtual bool setBlue();
    virtual bool setGreen();
    virtual bool setRed();
    // False when unchanged.
    virtual bool setPulsing(bool on);
    virtual bool setGlow(bool on);
    virtual void setDim(bool on);
    virtual bool isGreen() const { return colorStyle == kGreen; }
    virtual void setCaption(const std::string& text, const std::string& style);
    virtual void setPrice(const std::string& style, const GameCurrencyAmount* amount);
    virtual void setTimeCost(const std::string& style, float value);

    // --- Fields ------------------------------------------------------------------------
    int32_t colorStyle = kNoColor;
    bool pulsing = false;
    bool underlayLook = false;
    TypedReference<Sprite> glow;
    TypedReference<Sprite> underline;
    TypedReference<Layout> priceLayout;
    TypedReference<TextField> caption;

private:
    bool applyColorStyle(int32_t style);
};

// The price row's pivot for a currency style: (1, -2) "inGameCurrencyBuy",
// (2, -2) "crystalCurrencyBig", else (0, 0). Shared with the toggle button.
void setPricePivot(DisplayObject& row, const std::string& style);

}  // namespace keld
