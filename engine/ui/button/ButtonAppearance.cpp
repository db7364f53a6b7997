// The display side of a button: the look setters, pressed overlay and
// highlight fill, icon, badge, attachment, touch padding, the hit area and
// layout.
#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"

namespace keld {

namespace {

constexpr const char* kButtonPaddingName = "padding";

// Each channel of 0xRRGGBB moved `factor` of the way towards black, truncated.
int32_t buttonDarkened(int32_t rgb, float factor) {
    int32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const int32_t channel = (rgb >> shift) & 0xFF;
        const int32_t moved = std::clamp(int32_t(float(channel) * (1.0f - factor)), 0, 255);
        out |= moved << shift;
    }
    return out;
}

void buttonDestroyPart(DisplayObject* part) {
    if (!part || part->isReleased()) return;
    part->destroy(true);
}

}  // namespace

// --- Look setters --------------------------------------------------------------------------------------

void Button::setPressedScale(float pressedValue, float normalValue) {
    changesScale = true;
    pressedScale = pressedValue;
    normalScale = normalValue < 0.0f ? scaleX : normalValue;
    const float now = showsPressedLook() ? pressedScale : normalScale;
    setScale(now, now, now);
}

void Button::setPressedRotation(float pressedValue, float normalValue) {
    changesRotation = true;
    pressedRotation = pressedValue;
    normalRotation = normalValue < 0.0f ? rotationZ : normalValue;
    setRotationZ(showsPressedLook() ? pressedRotation : normalRotation);
}

void Button::setPressedAlpha(float pressedValue, float normalValue) {
    changesAlpha = true;
    pressedAlpha = pressedValue;
    normalAlpha = normalValue < 0.0f ? alpha : normalValue;
    alpha = showsPressedLook() ? pressedAlpha : normalAlpha;
    invalidateAnimated(AnimatedProperty::Alpha);
}

void Button::setPressedBackgroundAlpha(float pressedValue, float normalValue) {
    changesBackgroundAlpha = true;
    changesAlpha = false;
    DisplayObject* back = background();
    pressedAlpha = pressedValue;
    normalAlpha = normalValue < 0.0f ? (back ? back->alpha : 1.0f) : normalValue;
    if (!back) return;
    back->alpha = showsPressedLook() ? pressedAlpha : normalAlpha;
    back->invalidateAnimated(AnimatedProperty::Alpha);
}

void Button::setPressedColor(int32_t pressedValue, int32_t normalValue) {
    changesColor = true;
    DisplayObject* back = background();
    pressedColor = pressedValue;
    normalColor = float(normalValue < 0 ? (back ? back->getColor() : 0xFFFFFF) : normalValue);
    if (back) back->setColorRecursive(showsPressedLook() ? pressedColor : int32_t(normalColor));
}

void Button::darkenOnPress(float factor) {
    if (factor < 0.0f) factor = 0.25f;
    const DisplayObject* back = background();
    const int32_t current = back ? back->getColor() : 0xFFFFFF;
    setPressedColor(buttonDarkened(current, factor), current);
}

void Button::clearPressedColor() {
    if (!changesColor) return;
    if (DisplayObject* back = background()) back->setColorRecursive(int32_t(normalColor));
    changesColor = false;
}

void Button::clearPressedBackgroundAlpha() {
    if (!changesBackgroundAlpha) return;
    if (DisplayObject* back = background()) {
        back->alpha = normalAlpha;
        back->invalidateAnimated(AnimatedProperty::Alpha);
    }
    changesBackgroundAlpha = false;
}

void Button::setPressedOverlay(DisplayObject* newOverlay, bool swapBackground, int32_t index, float px, float py) {
    DisplayObject* previous = overlay.get();
    if (previous && previous != newOverlay) buttonDestroyPart(previous);
    overlay.reset(newOverlay);
    swapsBackground = swapBackground;
    if (!newOverlay) return;
    if (newOverlay->parent != this) {
        newOverlay->setPosition(px, py, 0.0f);
        if (index < 0) {
            const DisplayObject* back = background();
            index = back ? getChildIndex(back) + 1 : 0;
        }
        addChildAt(newOverlay, index);
    }
    newOverlay->setVisible(showsPressedLook() ? 1 : 0);
}

void Button::setHighlightFill(float fillAlpha) {
    buttonDestroyPart(fill.get());
    fill.reset();
    if (!(fillAlpha > 0.0f)) return;
    auto* made = new Fill(0, width, height, fillAlpha);
    fill.reset(made);
    addChild(made);
}

DisplayObject* Button::highlightFill() const { return fill.get(); }

// --- Icon and badge ----------------------------------------------------------------------------------------

void Button::setIconPosition(float offsetX, float offsetY) {
    iconAlignH = iconAlignV = 6;
    iconOffsetX = offsetX;
    iconOffsetY = offsetY;
    layout();
}

DisplayObject* Button::setIconObject(DisplayObject* object) {
    DisplayObject* previous = iconObject.get();
    if (previous && previous != object) buttonDestroyPart(previous);
    iconObject.reset(object);
    if (object) {
        addChildWithId(kIconId, object);
    } else {
        childrenById.erase(kIconId);
    }
    layout();
    return object;
}

// The icon's or badge's sprite showing the texture, made and recorded under
// the id on first use; laid out afterwards.
DisplayObject* Button::setPartTexture(TypedReference<DisplayObject>& part, int32_t id, const std::string& textureName) {
    DisplayObject* current = part.get();
    if (current && current->getTextureName() != textureName) {
        current->setTexture(textureName);
    } else if (!current) {
        current = new Sprite(textureName, 0.0f, 0.0f);
        part.reset(current);
        addChildWithId(id, current);
    }
    layout();
    return current;
}

void Button::setPartScale(DisplayObject* part, float scale) {
    if (!part) return;
    part->setScale(scale, scale, scale);
    layout();
}

DisplayObject* Button::setIcon(const std::string& textureName) { return setPartTexture(iconObject, kIconId, textureName); }

void Button::setIconScaled(const std::string& textureName, float scale) { setPartScale(setIcon(textureName), scale); }

void Button::setIconAt(const std::string& textureName, float scale, float offsetX, float offsetY) {
    iconOffsetX = offsetX;
    iconOffsetY = offsetY;
    setIconScaled(textureName, scale);
}

void Button::setIconFitScale(bool keep, float scale) {
    iconFitScale = scale;
    if (iconObject) layout();
    if (!keep) iconFitScale = 0.0f;
}

DisplayObject* Button::setBadge(const std::string& textureName) { return setPartTexture(badge, kBadgeId, textureName); }

void Button::setBadgeScaled(const std::string& textureName, float scale) { setPartScale(setBadge(textureName), scale); }

void Button::setBadgeAt(const std::string& textureName, float scale, float offsetX, float offsetY) {
    badgeOffsetX = offsetX;
    badgeOffsetY = offsetY;
    setBadgeScaled(textureName, scale);
}

void Button::setBadgeAligned(const std::string& textureName, int32_t h, int32_t v, float scale, float offsetX,
                             float offsetY) {
    badgeAlignH = h;
    badgeAlignV = v;
    setBadgeAt(textureName, scale, offsetX, offsetY);
}

TextField* Button::setBadgeText(const std::string& text, const std::string& style) {
    DisplayObject* holder = badge.get();
    if (!holder) return nullptr;
    TextField* label = badgeLabel.get();
    if (!label) {
        label = new TextField(std::string(), 10, 8, 9);
        badgeLabel.reset(label);
        holder->addChild(label);
    }
    if (!style.empty()) label->setStyle(style);
    label->setAlign(6, 6);
    label->setText(text);
    label->setPosition(holder->width * 0.5f - holder->pivotX, holder->height * 0.5f - holder->pivotY, 0.0f);
    return label;
}

void Button::removeBadge() {
    buttonDestroyPart(badge.get());
    badge.reset();
    badgeLabel.reset();
    childrenById.erase(kBadgeId);
}

DisplayObject* Button::addChild(DisplayObject* child) {
    DisplayObject* added = UIComponent::addChild(child);
    DisplayObject* top = badge.get();
    if (top && child != top && top->parent == this) setChildIndex(top, getNumChildren() - 1);
    return added;
}

// --- Attachment -----------------------------------------------------------------------------------------------

void Button::setAttachment(DisplayObject* object, int32_t h, int32_t v, bool show, float offsetX, float offsetY,
                           float autoHide) {
    DisplayObject* previous = attachmentObject.get();
    if (previous && previous != object) buttonDestroyPart(previous);
    attachmentShown = false;
    attachmentObject.reset(object);
    if (!object) return;
    attachmentAlignH = h;
    attachmentAlignV = v;
    attachmentOffsetX = offsetX;
    attachmentOffsetY = offsetY;
    addChild(object);
    layout();
    if (show) showAttachment(0.1f, autoHide);
}

void Button::showAttachment(float duration, float autoHide) {
    DisplayObject* shown = attachmentObject.get();
    if (attachmentShown || !shown) return;
    attachmentShown = true;
    layout();
    animateAlpha(shown, 0, 0, duration, 1.0f, 0.0f);
    if (autoHide > 0.0f) animateAlpha(shown, 0, 0, std::max(duration, 0.01f), 0.0f, autoHide);
}

void Button::hideAttachment(float duration) {
    if (!attachmentShown) return;
    attachmentShown = false;
    if (DisplayObject* shown = attachmentObject.get()) animateAlpha(shown, 0, 0, duration, 0.0f, 0.0f);
}

bool Button::isAttachmentVisible() const {
    const DisplayObject* shown = attachmentObject.get();
    return attachmentShown && shown && shown->alpha > 0.0f;
}

void Button::layoutAttachment() {
    DisplayObject* part = attachmentObject.get();
    if (!part) return;
    float px = -part->width;
    if (attachmentAlignH == 3) {
        px = width;
    } else if (attachmentAlignH == 6) {
        px = (width - part->width) * 0.5f;
    }
    float py = -part->height;
    if (attachmentAlignV == 0) {
        py = height;
    } else if (attachmentAlignV == 6) {
        py = (height - part->height) * 0.5f;
    }
    part->setPosition(px + attachmentOffsetX, py + attachmentOffsetY, part->z);
}

// --- Hit area ----------------------------------------------------------------------------------------------------

DisplayObject* Button::setTouchPadding(float left, float top, float right, float bottom) {
    if (right < 0.0f) right = left;
    if (bottom < 0.0f) bottom = top;
    hitIncludesPadding = true;
    if (DisplayObject* old = getChildByName(kButtonPaddingName)) destroyChild(old);
    if (!(left > 0.0f || top > 0.0f || right > 0.0f || bottom > 0.0f)) return nullptr;
    auto* padding = new Fill(-1, width + left + right, height + top + bottom, 1.0f);
    padding->setName(kButtonPaddingName);
    padding->setVisible(0);
    padding->setPosition(-left, -bottom, 0.0f);
    addChild(padding);
    return padding;
}

bool Button::hitTest(float px, float py) {
    if (alwaysHit) return true;
    if (customHitArea) {
        const Vector2 local = globalToLocal2D(true, 0, px, py);
        return local.x >= customHit.left() && local.x <= customHit.right() && local.y >= customHit.bottom() &&
               local.y <= customHit.top();
    }
    if (!hitTestEnabled) return false;
    return Sprite::hitTestPoint(nullptr, hitIncludesPadding, px, py);
}

bool Button::hitTestPoint(const InputEvent* event, bool recursive, float px, float py) {
    (void)event;
    (void)recursive;
    return hitTest(px, py);
}

// --- Layout ----------------------------------------------------------------------------------------------------------

void Button::placeIconOrBadge(DisplayObject* part, int32_t alignH, int32_t alignV, float offsetX, float offsetY,
                              bool centredOnEdges) {
    const float partWidth = part->width * part->scaleX;
    const float partHeight = part->height * part->scaleY;
    float px = part->x;
    float py = part->y;
    if (alignH == 6) {
        px = (width - partWidth) * 0.5f;
    } else if (alignH == 3) {
        px = centredOnEdges ? width - partWidth * 0.5f : width - partWidth;
    } else if (alignH == 2) {
        px = centredOnEdges ? -partWidth * 0.5f : 0.0f;
    }
    if (alignV == 6) {
        py = (height - partHeight) * 0.5f;
    } else if (alignV == 0) {
        py = centredOnEdges ? height - partHeight * 0.5f : height - partHeight;
    } else if (alignV == 1) {
        py = centredOnEdges ? -partHeight * 0.5f : 0.0f;
    }
    px += part->pivotX * part->scaleX + offsetX;
    py += part->pivotY * part->scaleY + offsetY;
    part->setPosition(px, py, part->z);
}

// Alignment and anchor of the prompt glyph by its codes: inside or outside
// an edge, centred, or the code itself as the glyph's alignment.
void Button::placePromptGlyph(DisplayObject& glyph) {
    int32_t alignH = promptAlignH;
    float anchorX = 0.5f;
    switch (promptAlignH) {
        case 2: alignH = 2, anchorX = 0.0f; break;
        case 7: alignH = 3, anchorX = 0.0f; break;
        case 3: alignH = 3, anchorX = 1.0f; break;
        case 8: alignH = 2, anchorX = 1.0f; break;
        case -1: alignH = 6; break;
        default: break;
    }
    int32_t alignV = promptAlignV;
    float anchorY = 0.5f;
    switch (promptAlignV) {
        case 0: alignV = 0, anchorY = 1.0f; break;
        case 9: alignV = 1, anchorY = 1.0f; break;
        case 1: alignV = 1, anchorY = 0.0f; break;
        case 10: alignV = 0, anchorY = 0.0f; break;
        case -1: alignV = 6; break;
        default: break;
    }
    glyph.setPivotAlign(alignH, alignV);
    glyph.setPosition(width * anchorX + promptOffsetX, height * anchorY + promptOffsetY, glyph.z);
}

void Button::layout() {
    UIComponent::layout();
    updateFrameListening();
    if (sizeFromBackground) {
        const DisplayObject* back = background();
        if (back && back->width > 0.0f && back->height > 0.0f && (back->width != width || back->height != height)) {
            setDimensions(back->width, back->height);
        }
    }
    if (DisplayObject* glyph = promptGlyph.get()) placePromptGlyph(*glyph);
    DisplayObject* part = iconObject.get();
    if (part && iconFit) {
        if (iconFitScale > 0.0f && part->width > 0.0f && part->height > 0.0f) {
            const float s = std::min(width, height) * iconFitScale / std::max(part->width, part->height);
            part->setScale(std::copysign(s, part->scaleX), std::copysign(s, part->scaleY), s);
        }
        part->setPivotAlign(6, 6);
        placeIconOrBadge(part, iconAlignH, iconAlignV, iconOffsetX, iconOffsetY, false);
    }
    if (DisplayObject* mark = badge.get()) {
        placeIconOrBadge(mark, badgeAlignH, badgeAlignV, badgeOffsetX, badgeOffsetY, true);
    }
    layoutTooltip();
    layoutAttachment();
    if (Fill* cover = fill.get()) {
        if (cover->width != width || cover->height != height) cover->setDimensions(width, height);
        if (cover->parent == this) setChildIndex(cover, getNumChildren() - 1);
    }
}

}  // namespace keld
