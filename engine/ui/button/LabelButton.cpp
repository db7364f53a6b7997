// Label buttons: the label part, its box and its place over the background,
// the text setters and the label style of the normal look.
#include "engine/ui/button/LabelButton.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/Utf8.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/component/ChildFactory.h"

namespace keld {

namespace {

char labelButtonFormatBuffer[LabelButton::kFormatBufferBytes];

DisplayObject* labelButtonMakeForEntry() { return new LabelButton(); }

void labelButtonRegister() { registerChildType("button", &labelButtonMakeForEntry); }
void labelButtonUnregister() {
    // Another factory registered since stays.
    const ChildFactory previous = registerChildType("button", nullptr);
    if (previous != &labelButtonMakeForEntry && previous) registerChildType("button", previous);
}

}  // namespace

INITIALIZER(labelButtonRegister, labelButtonUnregister);

float labelButtonLabelY(int32_t verticalAlignment, int32_t labelCode, float height, float box, float text) {
    if (verticalAlignment == 0) {
        if (labelCode == 6) return height - (box + text) * 0.5f;
        if (labelCode == 0) return height - box;
        return height - text;
    }
    if (verticalAlignment == 1) {
        if (labelCode == 6) return (text - box) * 0.5f;
        if (labelCode == 0) return text - box;
        return 0.0f;
    }
    if (labelCode == 6) return (height - box) * 0.5f;
    if (labelCode == 0) return height * 0.5f - box + text * 0.5f;
    return (height - text) * 0.5f;
}

LabelButton::LabelButton() {
    className_ = "LabelButton";
    kindCode = DisplayKind::kLabelButton;
    auto* text = new TextField(std::string(), 10, 8, 9);
    text->setAlign(6, -1);
    label_.reset(text);
    addChildWithId(kLabelId, text);
}

LabelButton::~LabelButton() = default;

// --- Label -----------------------------------------------------------------------------------------

void LabelButton::setLabelBox(float boxWidth, float boxHeight) {
    const DisplayObject* back = background();
    const float backWidth = back ? back->width : width;
    const float backHeight = back ? back->height : height;
    if (boxWidth <= 0.0f) boxWidth = backWidth - 8.0f;
    if (boxHeight <= 0.0f) boxHeight = backHeight - 8.0f;
    if (TextField* text = label()) text->fitToBox(boxWidth, boxHeight, 1.0f);
    layout();
}

void LabelButton::layoutLabel() {
    TextField* text = label();
    if (!text) return;
    if (fitLabelWidth && text->scaleX != 0.0f) {
        const float boxWidth = width / text->scaleX;
        if (text->width != boxWidth) {
            text->width = boxWidth;
            text->invalidateAnimated(AnimatedProperty::Dimension);
        }
    }
    const float scaledBoxWidth = text->width * text->scaleX;
    const float px = text->alignX == 2 ? labelOffsetX : (width - scaledBoxWidth) * 0.5f + labelOffsetX;
    const float py = labelButtonLabelY(labelVerticalAlignment, text->alignY, height, text->height * text->scaleY,
                                       text->getTextHeight(true)) +
                     labelOffsetY;
    text->setPosition(px, py, text->z);
}

void LabelButton::setLabelAlignment(int32_t code) {
    TextField* text = label();
    if (!text) return;
    text->setAlign(code, -1);
    const std::string current = text->getText();
    setText(std::string_view(current));
}

void LabelButton::setText(std::string_view value) {
    if (TextField* text = label()) text->setText(value);
    layoutLabel();
}

void LabelButton::setTextf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string_view text = formatWholeUtf8(labelButtonFormatBuffer, kFormatBufferBytes, format, arguments);
    va_end(arguments);
    setText(text);
}

std::string LabelButton::getText() const {
    const TextField* text = label();
    return text ? text->getText() : std::string();
}

// --- Overrides ---------------------------------------------------------------------------------------

void LabelButton::layout() {
    Button::layout();
    layoutLabel();
}

void LabelButton::setChildText(int32_t id, const std::string& text, const std::string& fontOrStyle, int32_t size,
                               int32_t rgb) {
    UIComponent::setChildText(id, text, fontOrStyle, size, rgb);
    if (id != kLabelId || fontOrStyle.empty()) return;
    if (size > 0) {
        labelStyle.clear();
    } else {
        labelStyle = fontOrStyle;
    }
}

void LabelButton::setChildLabel(int32_t id, int32_t labelId, const std::string& fontOrStyle, int32_t size,
                                int32_t rgb) {
    UIComponent::setChildLabel(id, labelId, fontOrStyle, size, rgb);
    if (id != kLabelId) return;
    if (size <= 0 && !fontOrStyle.empty()) {
        labelStyle = fontOrStyle;
    } else {
        labelStyle.clear();
    }
}

void LabelButton::showNormalLook(InputEvent* event, bool jumpFirst) {
    Button::showNormalLook(event, jumpFirst);
    if (labelStyle.empty()) return;
    if (TextField* text = label()) text->setStyle(labelStyle);
}

}  // namespace keld
