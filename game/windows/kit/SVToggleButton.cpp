#include "game/windows/kit/SVToggleButton.h"

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVButton.h"

namespace keld {

namespace {
namespace svtoggle {

void setAlphaOf(DisplayObject& object, float value) {
    if (object.alpha == value) return;
    object.alpha = value;
    object.invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace svtoggle
}  // namespace

SVToggleButton::SVToggleButton(bool blue, std::string_view text) {
    className_ = "SVToggleButton";
    underlineWidthFraction = 0.7f;
    auto* line = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    addChild(line);
    underline.reset(line);
    auto* row = new Layout(1, 0.0f, 5.0f);
    addChild(row);
    amountRow.reset(row);
    setChildImage(kBackgroundId, blue ? "button_blue" : "button_green", 0.0f, 0.0f);
    setLabelText(text, "bigButton");
    setPivotAlign(6, 6, -1);
    setPressedScale(1.05f, -1.0f);
    setOnOffAlpha(1.0f, 0.5f);
    layout();
}

void SVToggleButton::layout() {
    LabelToggle::layout();
    Layout* row = amountRow.get();
    if (row) {
        row->arrange();
        svtoggle::setAlphaOf(*row, getOnText().empty() && getOffText().empty() ? 1.0f : 0.0f);
        row->setPosition((width - row->width) * 0.5f, (height - row->height) * 0.5f, row->z);
    }
    Sprite* line = underline.get();
    if (!line) return;
    const float lineWidth = width * underlineWidthFraction;
    line->setDimensions(lineWidth, 3.0f);
    svtoggle::setAlphaOf(*line, isOn() ? 1.0f : 0.0f);
    const TextField* on = onLabel();
    const float onY = on ? on->y : 0.0f;
    line->setPosition((width - lineWidth) * 0.5f + onLabelOffsetX, onY - line->height + 3.0f, line->z);
}

void SVToggleButton::setUnderlayBackground(float backWidth, float backHeight) {
    setChildImage(kBackgroundId, "double_sided_underlay", 0.0f, 0.0f);
    setChildSize(kBackgroundId, backWidth, backHeight);
    layout();
}

void SVToggleButton::showPrice(const std::string& style, const GameCurrencyAmount* amount) {
    setLabelText("", "");
    if (Layout* row = amountRow.get()) {
        gameState().showCurrencyAmount(row, style, amount);
        setPricePivot(*row, style);
    }
    layout();
}

}  // namespace keld
