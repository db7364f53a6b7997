// Label boxes: the parts, the shared format buffer and the layout.
#include "engine/ui/progress/LabelBox.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/core/string/Utf8.h"
#include "engine/display/text/TextField.h"

namespace keld {

namespace {

char labelBoxFormatBuffer[LabelBox::kFormatBufferBytes];

// Sets a size only when it changed, so an unchanged layout queues nothing.
void resizeTo(Sprite& sprite, float newWidth, float newHeight) {
    if (sprite.width != newWidth || sprite.height != newHeight) sprite.setDimensions(newWidth, newHeight);
}

// Divides by a scale that is not 0.
float unscaled(float size, float scale) { return scale != 0.0f ? size / scale : size; }

}  // namespace

LabelBox::LabelBox() { init(); }

void LabelBox::init() {
    initComponentDefaults();
    className_ = "LabelBox";
    autoSize = true;
    autoHeight = false;
    fitLabelWidth = true;
    minWidth = 0.0f;
    paddingTop = paddingBottom = paddingLeft = paddingRight = 5.0f;
    verticalAlign = 1;
    iconSide = 2;
    iconSpacing = 5.0f;
    iconOffset = {0.0f, 0.0f};
    labelOffset = {0.0f, 0.0f};

    addChildWithId(kBackgroundId, new Sprite());
    auto* text = new TextField(std::string(kDefaultLabelFont), 6, 8, 9);
    text->setWordWrap(true);
    text->width = 100.0f;
    text->invalidateAnimated(AnimatedProperty::Dimension);
    addChildWithId(kLabelId, text);
    addChildWithId(kIconId, new Sprite());
}

Sprite* LabelBox::background() const {
    DisplayObject* part = getChildById(kBackgroundId);
    return part && part->isSprite() ? static_cast<Sprite*>(part) : nullptr;
}

TextField* LabelBox::label() const {
    DisplayObject* part = getChildById(kLabelId);
    return part && part->isTextField() ? static_cast<TextField*>(part) : nullptr;
}

Sprite* LabelBox::icon() const {
    DisplayObject* part = getChildById(kIconId);
    return part && part->isSprite() ? static_cast<Sprite*>(part) : nullptr;
}

void LabelBox::setText(std::string_view text) {
    if (TextField* field = label()) field->setText(text);
    layout();
}

void LabelBox::setTextf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string_view text = formatWholeUtf8(labelBoxFormatBuffer, kFormatBufferBytes, format, arguments);
    va_end(arguments);
    if (TextField* field = label()) field->setText(text);
    layout();
}

void LabelBox::setPadding(float a, float b, float c, float d) {
    if (b < 0.0f && c < 0.0f && d < 0.0f) {
        paddingTop = paddingBottom = paddingLeft = paddingRight = a;
    } else if (c < 0.0f && d < 0.0f) {
        paddingTop = paddingBottom = b;
        paddingLeft = paddingRight = a;
    } else {
        paddingTop = a;
        paddingRight = b;
        paddingBottom = c;
        paddingLeft = d;
    }
    layout();
}

void LabelBox::layout() {
    UIComponent::layout();
    Sprite* back = background();
    TextField* text = label();
    if (!back || !text) return;
    const Sprite* image = icon();
    const float iconWidth = image ? image->width : 0.0f;
    const float iconScaledWidth = image ? image->width * image->scaleX : 0.0f;
    const float iconScaledHeight = image ? image->height * image->scaleY : 0.0f;
    const float spacing = iconWidth > 0.0f ? iconSpacing : 0.0f;

    // The measures lay the text out again first when it changed.
    const float measuredWidth = text->getTextWidth(false);
    const float textHeight = text->getTextHeight(false);
    // The text field keeps no extra height beside its measured block.
    const float boxHeight = textHeight + paddingTop + paddingBottom;
    if (autoSize) {
        const bool wrapped = text->wordWrap && text->textLayout.lineCount() >= 2;
        const float textWidth = wrapped ? text->width : measuredWidth;
        float boxWidth = textWidth + paddingLeft + paddingRight + iconScaledWidth + spacing;
        if (boxWidth < minWidth) boxWidth = minWidth;
        resizeTo(*back, unscaled(boxWidth, back->scaleX), unscaled(boxHeight, back->scaleY));
    } else {
        if (autoHeight) resizeTo(*back, back->width, unscaled(boxHeight, back->scaleY));
        if (fitLabelWidth) {
            const float fitted = back->getScaledWidth() - paddingLeft - paddingRight - iconScaledWidth - spacing;
            if (text->width != fitted) {
                text->width = fitted;
                text->invalidateAnimated(AnimatedProperty::Dimension);
            }
        }
    }
    const float ownWidth = std::fabs(back->getScaledWidth());
    const float ownHeight = std::fabs(back->getScaledHeight());
    resizeTo(*this, ownWidth, ownHeight);

    // Vertically: the icon's top on the text's top.
    const float labelHeight = text->getTextHeight(true);
    const float backHeight = back->getScaledHeight();
    float labelY = paddingBottom;
    if (verticalAlign == 0) {
        labelY = backHeight - paddingTop - labelHeight;
    } else if (verticalAlign == 6) {
        labelY = (backHeight - labelHeight) * 0.5f;
    }
    const float iconY = labelY + labelHeight - iconScaledHeight;

    // Horizontally, by the label's own alignment.
    const float labelScaledWidth = text->getScaledWidth();
    const float scaledTextWidth = text->getTextWidth(true);
    const bool iconFirst = iconSide == 2;
    float labelX = 0.0f, iconX = 0.0f;
    if (text->alignX == 6) {
        labelX = (ownWidth - labelScaledWidth) * 0.5f;
        const float middle = labelX + labelScaledWidth * 0.5f;
        const float halfText = scaledTextWidth * 0.5f;
        iconX = iconFirst ? middle - halfText - spacing - iconScaledWidth : middle + halfText + spacing;
    } else if (text->alignX == 3) {
        if (iconFirst) {
            labelX = ownWidth - labelScaledWidth - paddingRight;
            iconX = labelX + labelScaledWidth - text->getTextWidth(false) - spacing - iconScaledWidth;
        } else {
            iconX = ownWidth - iconScaledWidth - paddingRight;
            labelX = iconX - labelScaledWidth - spacing;
        }
    } else if (iconFirst) {
        iconX = paddingLeft;
        labelX = paddingLeft + iconScaledWidth + spacing;
    } else {
        labelX = paddingLeft;
        iconX = labelX + scaledTextWidth + spacing;
    }
    text->setPosition(labelX + labelOffset.x, labelY + labelOffset.y, text->z);
    if (DisplayObject* iconPart = getChildById(kIconId)) {
        iconPart->setPosition(iconX + iconOffset.x, iconY + iconOffset.y, iconPart->z);
    }
}

}  // namespace keld
