// The outline sprite of a display object: an untextured nine-slice border
// child sized to the object (plus an optional margin on every side).
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"

namespace keld {

namespace {

Sprite* asOutline(const TypedReference<DisplayObject>& reference) {
    // Only the outline operations fill the reference, always with a sprite.
    return static_cast<Sprite*>(reference.get());
}

}  // namespace

void DisplayObject::setOutlineVisible(bool on) {
    if (on && !outlineSprite.get()) {
        createOutline();
    } else if (!on && outlineSprite.get()) {
        destroyOutline();
    }
}

void DisplayObject::createOutline() {
    if (outlineSprite.get()) return;
    auto* outline = new Sprite();
    outline->setUntextured(true);
    outlineMargin = 0.0f;
    outline->setDimensions(width, height);
    outline->setNineSliceBorder(outlineWidth);
    outline->setColorHex(outlineColor, outlineAlpha);
    addChild(outline);
    outlineSprite.reset(outline);
}

void DisplayObject::createOutlineWithMargin(int32_t rgb, float outlineAlphaIn, float lineWidth, float margin) {
    if (outlineSprite.get()) return;
    auto* outline = new Sprite();
    outline->setUntextured(true);
    outlineMargin = margin;
    outline->setDimensions(width + 2.0f * margin, height + 2.0f * margin);
    outline->setPosition(-margin, -margin, 0.0f);
    addChild(outline);
    outlineSprite.reset(outline);
    setOutlineColor(rgb, outlineAlphaIn);
    setOutlineWidth(lineWidth);
}

void DisplayObject::destroyOutline() {
    if (DisplayObject* outline = outlineSprite.get()) outline->destroy(true);
    outlineSprite.reset();
    outlineMargin = 0.0f;
}

void DisplayObject::setOutlineColor(int32_t rgb, float outlineAlphaIn) {
    outlineColor = rgb & 0xFFFFFF;
    outlineAlpha = outlineAlphaIn;
    if (Sprite* outline = asOutline(outlineSprite)) outline->setColorHex(rgb, outlineAlphaIn);
}

void DisplayObject::setOutlineWidth(float lineWidth) {
    outlineWidth = lineWidth;
    if (Sprite* outline = asOutline(outlineSprite)) outline->setNineSliceBorder(lineWidth);
}

void DisplayObject::onDimensionsChanged() {
    // The margin stays: a framed object that grows keeps its frame around it.
    if (Sprite* outline = asOutline(outlineSprite)) {
        outline->setDimensions(width + 2.0f * outlineMargin, height + 2.0f * outlineMargin);
    }
}

}  // namespace keld
