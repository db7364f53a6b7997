// Label toggles: the two labels, which of them shows, and their places.
#include "engine/ui/button/LabelToggle.h"

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/text/TextField.h"
#include "engine/input/Mouse.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/component/ChildFactory.h"

namespace keld {

namespace {

DisplayObject* labelToggleMakeForEntry() { return new LabelToggle(); }

void labelToggleRegister() { registerChildType("togglebutton", &labelToggleMakeForEntry); }
void labelToggleUnregister() {
    // Another factory registered since stays.
    const ChildFactory previous = registerChildType("togglebutton", nullptr);
    if (previous != &labelToggleMakeForEntry && previous) registerChildType("togglebutton", previous);
}

void labelToggleSetAlpha(TextField& text, float value) {
    if (text.alpha == value) return;
    text.alpha = value;
    text.invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace

INITIALIZER(labelToggleRegister, labelToggleUnregister);

LabelToggle::LabelToggle() {
    className_ = "LabelToggle";
    kindCode = DisplayKind::kLabelToggle;
    on = false;
    TypedReference<TextField>* parts[2] = {&onLabel_, &offLabel_};
    for (int32_t id = kOnLabelId; id <= kOffLabelId; ++id) {
        auto* text = new TextField(std::string(kDefaultLabelFont), 6, 8, 9);
        text->setAlign(6, -1);
        parts[id]->reset(text);
        addChildWithId(id, text);
    }
    layoutLabels();
}

// --- Labels ------------------------------------------------------------------------------------------

void LabelToggle::placeLabel(TextField& text, int32_t verticalAlignment, float offsetX, float offsetY) {
    const float px = text.alignX == 2 ? offsetX : (width - text.width * text.scaleX) * 0.5f + offsetX;
    const float py = labelButtonLabelY(verticalAlignment, text.alignY, height, text.height * text.scaleY,
                                       text.getTextHeight(true)) +
                     offsetY;
    text.setPosition(px, py, text.z);
}

void LabelToggle::layoutLabels() {
    TextField* onText = onLabel();
    TextField* offText = offLabel();
    if (!onText || !offText) return;
    if (fitLabelWidth) {
        for (TextField* text : {onText, offText}) {
            if (text->scaleX == 0.0f) continue;
            const float boxWidth = width / text->scaleX;
            if (text->width == boxWidth) continue;
            text->width = boxWidth;
            text->invalidateAnimated(AnimatedProperty::Dimension);
        }
    }
    // While pressed, a toggle whose labels read alike previews the on label.
    const bool onLook = on || (!Mouse::current()->isPointerModeActive() && isPressed() &&
                               onText->getText() == offText->getText());
    if (onLook) {
        labelToggleSetAlpha(*offText, hiddenLabelAlpha);
        labelToggleSetAlpha(*onText, shownLabelAlpha * onLabelAlphaFactor);
    } else {
        labelToggleSetAlpha(*offText, shownLabelAlpha * offLabelAlphaFactor);
        labelToggleSetAlpha(*onText, hiddenLabelAlpha);
    }
    placeLabel(*onText, onLabelVerticalAlignment, onLabelOffsetX, onLabelOffsetY);
    placeLabel(*offText, offLabelVerticalAlignment, offLabelOffsetX, offLabelOffsetY);
}

void LabelToggle::setLabelAlignment(int32_t code) {
    for (TextField* text : {onLabel(), offLabel()}) {
        if (text) text->setAlign(code, -1);
    }
    layoutLabels();
}

void LabelToggle::setLabelText(std::string_view value, const std::string& style) {
    for (TextField* text : {onLabel(), offLabel()}) {
        if (!text) continue;
        if (!style.empty()) text->setStyle(style);
        text->setText(value);
    }
    layoutLabels();
}

void LabelToggle::setLabelBox(float boxWidth, float boxHeight) {
    const DisplayObject* back = background();
    if (boxWidth <= 0.0f) boxWidth = back ? back->width : width;
    if (boxHeight <= 0.0f) boxHeight = back ? back->height : height;
    for (TextField* text : {offLabel(), onLabel()}) {
        if (text) text->fitToBox(boxWidth, boxHeight, 1.0f);
    }
    layout();
}

void LabelToggle::setLabelOffsets(float offsetX, float offsetY) {
    setLabelOffsetX(offsetX);
    setLabelOffsetY(offsetY);
}

void LabelToggle::setLabelOffsetX(float offsetX) { onLabelOffsetX = offLabelOffsetX = offsetX; }

void LabelToggle::setLabelOffsetY(float offsetY) { onLabelOffsetY = offLabelOffsetY = offsetY; }

void LabelToggle::setOnText(std::string_view value) {
    if (TextField* text = onLabel()) text->setText(value);
    layoutLabels();
}

void LabelToggle::setOffText(std::string_view value) {
    if (TextField* text = offLabel()) text->setText(value);
    layoutLabels();
}

std::string LabelToggle::getOnText() const {
    const TextField* text = onLabel();
    return text ? text->getText() : std::string();
}

std::string LabelToggle::getOffText() const {
    const TextField* text = offLabel();
    return text ? text->getText() : std::string();
}

// --- Overrides -----------------------------------------------------------------------------------------

void LabelToggle::setState(bool value) {
    ToggleButton::setState(value);
    layout();
}

void LabelToggle::refresh() {
    ToggleButton::refresh();
    layoutLabels();
}

void LabelToggle::layout() {
    Button::layout();
    layoutLabels();
}

std::string LabelToggle::toString() const {
    const DisplayObject* back = background();
    return DisplayObject::toString() + ":on=" + getOnText() + "&off=" + getOffText() +
           "&tex=" + (back ? back->getTextureName() : std::string());
}

}  // namespace keld
