// Text fields: setting the text, laying it out and copying the quads into the
// vertex arrays; the glyph overlay for characters the font lacks.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/string/Strings.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"
#include "engine/resources/font/FontData.h"

namespace keld {

namespace {

bool hasNonAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

// Plain ASCII is what the conversion would leave; skipping it keeps a text
// change free of allocations.
void simplify(std::string& text) {
    if (hasNonAscii(text)) simplifyTextForSingleLanguage(text);
}

int32_t codePointCount(std::string_view text) {
    int32_t n = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

// One buffer for every field's formatted text (game thread only).
constexpr size_t kFormatBufferSize = 2048;
char formatBuffer[kFormatBufferSize];

std::string_view formatInto(const char* format, va_list arguments) {
    const int written = std::vsnprintf(formatBuffer, kFormatBufferSize, format, arguments);
    if (written < 0) {
        formatBuffer[0] = '\0';
        return {};
    }
    return {formatBuffer, std::min(size_t(written), kFormatBufferSize - 1)};
}

}  // namespace

void TextField::setText(std::string_view value) {
    const std::string& current = richText ? richSource : text;
    if (value == current) return;
    text.assign(value.data(), value.size());
    textChanged();
    labelId = -1;
}

void TextField::assignText(std::string_view value) { setText(value); }

void TextField::setLabel(int32_t id) {
    setText(getLabel(id));
    labelId = int16_t(id);
}

void TextField::setTextFormatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string_view formatted = formatInto(format, arguments);
    va_end(arguments);
    const std::string& current = richText ? richSource : text;
    if (formatted == current) return;
    text.assign(formatted.data(), formatted.size());
    textChanged();
    labelId = -1;
}

void TextField::appendText(std::string_view value) {
    if (richText) {
        std::string whole = richSource;
        whole.append(value.data(), value.size());
        setText(whole);
        return;
    }
    text.append(value.data(), value.size());
    simplify(text);
    layout(0);
    buildQuads();
    charColorSpans.clear();
    buildColorArray();
}

void TextField::appendFormatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string_view formatted = formatInto(format, arguments);
    va_end(arguments);
    if (richText) {
        std::string whole = richSource;
        whole.append(formatted.data(), formatted.size());
        assignText(whole);
        return;
    }
    const int32_t from = codePointCount(text);
    text.append(formatted.data(), formatted.size());
    simplify(text);
    layout(from);
    buildQuads();
    charColorSpans.clear();
    buildColorArray();
}

void TextField::replaceInLayoutText(std::string_view search, std::string_view replacement, bool fromLayoutText) {
    if (!findProperty("sdkText")) return;
    const std::string base = fromLayoutText ? getStringProperty("sdkText") : (richText ? richSource : text);
    assignText(replaceAll(search, replacement, base));
}

void TextField::textChanged() {
    simplify(text);
    if (richText) {
        parseRichText();
        if (!isSubField) createStyleSubFields();
    }
    if (typewriter) {
        revealedCount = 0.0f;
        revealDelay = revealStartDelay;
    }
    if (fitRemembered) fitToBox(fitWidth, fitHeight, fitMaxScale);
    layout(0);
    buildQuads();
    charColorSpans.clear();
    if (!richText) {
        buildColorArray();
        return;
    }
    if (isSubField) return;
    // Each sub-field draws its own font's characters of the same markup.
    for (size_t i = 0; i < subFields.size(); ++i) {
        TextField* sub = subFields[i].get();
        if (!sub) continue;
        sub->wordWrap = wordWrap;
        sub->width = width;
        sub->height = height;
        sub->assignText(richSource);
    }
}

const TextLayoutInput& TextField::layoutInput() {
    TextLayoutInput& in = input_;
    in.text = text;
    TextField* owner = isGlyphOverlay ? parentField.get() : nullptr;
    if (owner) {
        // The overlay places the parent's glyphs alike and draws its own.
        in.font = owner->font_;
        in.dynamicFont = font_;
        in.overlay = true;
    } else {
        in.font = font_;
        TextField* overlay = glyphOverlay.get();
        in.dynamicFont = overlay ? overlay->font_ : nullptr;
        in.overlay = false;
    }
    in.fontSize = fontSize;
    in.boxWidth = width;
    in.boxHeight = height;
    in.wordWrap = wordWrap;
    in.alignX = alignX;
    in.alignY = alignY;
    in.lineSpacing = lineSpacing;
    in.letterSpacing = letterSpacing;
    // Rich quads always come in two layers, the shadow's first: a glyph's
    // shadow is its style's, drawn or not by its colours.
    in.shadow = shadowOn || richText;
    in.shadowOffsetX = shadowOffsetX;
    in.shadowOffsetY = shadowOffsetY;
    return in;
}

void TextField::updateGlyphOverlay() {
    const FontData* dynamic = textLayout.prepareDynamicFont(layoutInput());
    TextField* overlay = glyphOverlay.get();
    if (dynamic && !overlay) {
        overlay = new TextField(TextLayout::overlayFontName(fontName), fontSize, 8, 9);
        overlay->isSubField = true;
        overlay->isGlyphOverlay = true;
        overlay->parentField = this;
        overlay->setColor(color[2], color[1], color[0], 1.0f);
        addChild(overlay);
        glyphOverlay = overlay;
    }
    if (overlay) overlay->assignText(text);
}

void TextField::layout(int32_t fromChar) {
    if (isSubField) {
        if (TextField* owner = parentField.get()) {
            lineSpacing = owner->lineSpacing;
            letterSpacing = owner->letterSpacing;
            wordWrap = owner->wordWrap;
            width = owner->width;
            height = owner->height;
            alignX = owner->alignX;
            alignY = owner->alignY;
            if (isGlyphOverlay) {
                color[0] = owner->color[0];
                color[1] = owner->color[1];
                color[2] = owner->color[2];
                alpha = 1.0f;
            }
        }
    }
    if (!fontIsReady()) return;
    if (!isSubField) updateGlyphOverlay();
    lastLayoutFrom = fromChar;
    if (!textLayout.layout(layoutInput(), fromChar)) return;
    textWidth = textLayout.textWidth();
    textHeight = textLayout.textHeight();
    if (height <= 0.0f) {
        height = textHeight;
        queueDimensionChange();
    }
}

void TextField::buildQuads() {
    if (!fontIsReady()) return;
    if (!textLayout.buildQuads(layoutInput())) return;
    glyphCount = textLayout.glyphCount();
    drawnGlyphCount = textLayout.drawnGlyphCount();
    if (drawnGlyphCount > 0) copyQuads();
    // Rich quads carry their colours.
    if (richText) buildColorArray();
    endX = textLayout.endX();
    endY = textLayout.endY();
    builtWidth = width;
    builtHeight = height;
    updateRevealRange();
}

void TextField::copyQuads() {
    const int32_t quads = textLayout.quadCount();
    const int32_t vertices = quads * 4;
    if (quads != quadCapacity) {
        for (VertexAttributeArray* array : {positions, texCoords}) {
            if (array->count < vertices) {
                array->resize(vertices);
            } else {
                array->truncate(vertices);
            }
        }
        quadCapacity = quads;
    }
    const std::vector<float>& xyz = textLayout.positions();
    const std::vector<float>& uv = textLayout.texCoords();
    // Only what both sides hold is copied.
    const size_t positionFloats = std::min({xyz.size(), size_t(positions->count) * 3, size_t(vertices) * 3});
    const size_t uvFloats = std::min({uv.size(), size_t(texCoords->count) * 2, size_t(vertices) * 2});
    if (positionFloats && positions->data) std::memcpy(positions->data, xyz.data(), positionFloats * sizeof(float));
    if (uvFloats && texCoords->data) std::memcpy(texCoords->data, uv.data(), uvFloats * sizeof(float));
    ++positions->changeCount;
    ++texCoords->changeCount;
    if (shadowOn && vertexColors) ++vertexColors->changeCount;
}

namespace {

// The box and alignment of the field as the hit tests read them.
TextLayoutInput boxInput(const TextLayoutInput& last, const TextField& field) {
    TextLayoutInput in = last;
    in.text = field.text;
    in.boxWidth = field.width;
    in.boxHeight = field.height;
    in.alignX = field.alignX;
    in.alignY = field.alignY;
    in.lineSpacing = field.lineSpacing;
    return in;
}

}  // namespace

int32_t TextField::charAtPoint(int32_t lineIndex, float x, float y) const {
    return textLayout.charAtPoint(boxInput(input_, *this), lineIndex, x, y);
}

Rectangle TextField::caretRect(int32_t charIndex) const {
    return textLayout.caretRect(boxInput(input_, *this), charIndex);
}

float TextField::getTextWidth(bool scaled) {
    if (letterSpacing != cachedLetterSpacing || lineSpacing != cachedLineSpacing || width != cachedWidth ||
        height != cachedHeight) {
        layoutDirty = true;
        cachedLetterSpacing = letterSpacing;
        cachedLineSpacing = lineSpacing;
        cachedWidth = width;
        cachedHeight = height;
        layout(0);
    }
    return scaled ? textWidth * scaleX : textWidth;
}

float TextField::getTextHeight(bool scaled) {
    getTextWidth(false);
    return scaled ? textHeight * scaleY : textHeight;
}

float TextField::getTextRunLength() {
    if (textLayout.lineCount() == 0) return getTextWidth(false);
    return textLayout.getTextRunLength(width);
}

}  // namespace keld
