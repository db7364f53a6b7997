// Text fields: construction, fonts and styles.
#include "engine/display/text/TextField.h"

#include "engine/display/DisplayKinds.h"
#include "engine/display/text/TextStyle.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontNames.h"

namespace keld {

TextField::TextField(const std::string& fontOrStyle, int32_t size, int32_t bitmapRows, int32_t bitmapColumns) {
    className_ = "TextField";
    kindCode = DisplayKind::kTextField;
    RenderRecord* record = addRenderRecord();
    record->setGeometry(1, nullptr, nullptr, nullptr, false, 0);
    record->owner = this;
    record->material.setTextureEnabled(true);
    positions = new VertexAttributeArray();
    positions->init(VertexAttributeArray::kPositions, kComponentFloat, 3, 0, false);
    texCoords = new VertexAttributeArray();
    texCoords->init(5, kComponentFloat, 2, 0, false);
    record->geometry->addAttributeArray(positions);
    record->geometry->addAttributeArray(texCoords);
    allFields().append(this);
    if (!fontOrStyle.empty()) {
        if (const TextStyle* style = findTextStyle(fontOrStyle)) {
            applyStyleRecord(*style);
            styleName = fontOrStyle;
        } else {
            setFont(fontOrStyle, size, bitmapRows, bitmapColumns);
        }
    }
    textHeight = lineSpacing + lineHeight;
    height = textHeight;
    queueDimensionChange();
}

TextField::~TextField() {
    // The overlay child outlives this part of the field (the base destroys
    // the children): it must not reach back.
    if (TextField* overlay = glyphOverlay.get()) overlay->parentField = nullptr;
    allFields().remove(this);
    releaseAnimationSide();
    if (isSubField) {
        if (TextField* owner = parentField.get()) {
            if (isGlyphOverlay && owner->glyphOverlay.get() == this) owner->glyphOverlay = nullptr;
        }
    }
    clearFont();
    destroyRenderRecords();
    // The records go before the arrays they list.
    releaseRenderSide();
    delete positions;
    delete texCoords;
    delete vertexColors;
    positions = texCoords = vertexColors = nullptr;
    glyphOverlay = nullptr;
}

std::string TextField::toString() const { return Object::toString() + ":" + fontName + ":" + text; }

TextField::AllFields& TextField::allFields() {
    static auto* fields = new AllFields();
    return *fields;
}

void TextField::queueDimensionChange() {
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
}

// --- Fonts ---------------------------------------------------------------------------------

bool TextField::fontIsReady() const {
    if (!font_) return false;
    // A font without a texture of its own answers with the placeholder.
    const KdTexture* texture = font_->texture();
    return texture && !texture->isDefault && texture->isReady();
}

void TextField::setFont(const std::string& name, int32_t size, int32_t bitmapRows, int32_t bitmapColumns) {
    if (size == fontSize && name == fontName) return;
    clearFont();
    fontName = name;
    fontSize = size;
    FontData* found = isOutlineFontName(name) ? FontData::acquireOutline(name, size)
                                              : FontData::acquireBitmap(name, bitmapRows, bitmapColumns);
    if (!found) {
        fontName.clear();
        fontSize = 0;
        return;
    }
    // Fonts text fields use stay loaded when their last user goes.
    found->setPersistent();
    font_ = found;
    found->addUser(this);
    fontReady();
}

void TextField::clearFont() {
    fontName.clear();
    fontSize = 0;
    if (FontData* old = font_) {
        font_ = nullptr;
        old->removeUser(this);
        old->release();
    }
    refreshDrawFlag();
}

void TextField::fontReady() {
    if (!fontIsReady()) return;
    const bool bitmap = !font_->isOutline();
    lineHeight = bitmap ? float(fontSize) * 3.0f : font_->ascent;
    layout(0);
    buildQuads();
    applyFontMaterial();
    refreshDrawFlag();
}

void TextField::applyFontMaterial() {
    if (!primaryRecord || !font_) return;
    MaterialState& material = primaryRecord->material;
    const bool bitmap = !font_->isOutline();
    if (TextureSet* set = font_->textureSet()) {
        material.setTextureSet(set);
    } else {
        material.setTexture(0, font_->texture());
    }
    material.setAlphaBlendingEnabled(bitmap || alphaBlendingForced);
    // Outline atlases hold coverage only.
    material.setDiffuseAlphaOnly(!bitmap);
}

void TextField::onGlyphTextureReleased() {
    if (primaryRecord) primaryRecord->material.setTexture(0, nullptr);
    refreshDrawFlag();
}

void TextField::refreshDrawFlag() {
    const bool draws = fontIsReady() && hasVisibleGlyphs && width > 0.0f && textWidth > 0.0f && height > 0.0f;
    if (draws) {
        flags |= kFlagDrawable;
    } else {
        flags &= ~uint32_t(kFlagDrawable);
    }
}

// --- Styles and settings -------------------------------------------------------------------

bool TextField::setStyle(const std::string& name) {
    const TextStyle* style = findTextStyle(name);
    if (!style) return false;
    if (style->serial != appliedStyleSerial || style->stamp != appliedStyleStamp) {
        applyStyleRecord(*style);
        styleName = name;
    }
    return true;
}

void TextField::applyStyleRecord(const TextStyle& style) {
    appliedStyleSerial = style.serial;
    appliedStyleStamp = style.stamp;
    if (!style.fontName.empty() && style.fontSize > 0) setFont(style.fontName, style.fontSize, 8, 9);
    if (style.color >= 0) setColorHex(style.color, -1.0f);
    if (style.alignX >= 0) alignX = uint8_t(style.alignX);
    if (style.alignY >= 0) alignY = uint8_t(style.alignY);
    lineSpacing = style.lineSpacing;
    letterSpacing = style.letterSpacing;
    if (style.hasShadow) {
        setShadow(style.shadowColor, style.shadowAlpha, style.shadowOffsetX, style.shadowOffsetY);
    } else {
        clearShadow();
    }
}

void TextField::setAlign(int32_t x, int32_t y) {
    alignX = uint8_t(x);
    if (y >= 0) alignY = uint8_t(y);
}

void TextField::setLineSpacing(float value) {
    lineSpacing = value;
    layout(0);
    buildQuads();
}

void TextField::setLetterSpacing(float value) {
    letterSpacing = value;
    layout(0);
    buildQuads();
}

void TextField::setWordWrap(bool on) {
    if (wordWrap == on) return;
    wordWrap = on;
    layout(0);
    buildQuads();
}

void TextField::setLayoutParameter(float value) {
    if (value == layoutParameter) return;
    layoutParameter = value;
    layout(0);
    buildQuads();
}

}  // namespace keld
