// The child setters of UI components: a part found by id is treated by its
// class-name string. A sprite is re-textured or recoloured, a text field gets
// text; a button passes texture and colour requests on to its background
// (1000), a label button or label box also its text requests to its label
// (1001). An id no part has changes nothing, but the texture, colour and
// frame setters still end with onChildChanged.
#include <string_view>

#include "engine/display/text/TextField.h"
#include "engine/ui/component/UIComponent.h"

namespace keld {

UIComponent::PartKind UIComponent::partKind(DisplayObject* child) const {
    if (!child) return PartKind::None;
    const std::string& name = child->getClassName();
    // The is-a tests guard the casts the setters make.
    if (name == "Sprite" && child->isSprite()) return PartKind::Sprite;
    if (name == "TextField" && child->isTextField()) return PartKind::TextField;
    if (name == "Button") return PartKind::Button;
    if (name == "LabelButton" || name == "LabelBox") return PartKind::LabelHolder;
    return PartKind::Other;
}

UIComponent* UIComponent::asComponent(DisplayObject* child) {
    return child && child->isUIComponent() ? static_cast<UIComponent*>(child) : nullptr;
}

namespace {

// A part's size, dimensions marked changed.
void resize(DisplayObject& part, float newWidth, float newHeight) {
    part.width = newWidth;
    part.height = newHeight;
    part.invalidateAnimated(AnimatedProperty::Dimension);
}

// Textured again in white, the alpha kept.
void texturedWhite(Sprite& part) {
    part.setUntextured(false);
    part.setColorHex(0xFFFFFF, -1.0f);
}

}  // namespace

void UIComponent::setChildTexture(int32_t id, const std::string& textureName, float newWidth, float newHeight,
                                  float regionX, float regionY) {
    DisplayObject* child = getChildById(id);
    switch (partKind(child)) {
        case PartKind::Sprite: {
            auto& part = static_cast<Sprite&>(*child);
            texturedWhite(part);
            part.setTexture(textureName, newWidth, newHeight);
            if (regionX != 0.0f || regionY != 0.0f) part.setTextureRegion(regionX, regionY, 0.0f, 0.0f);
            layout();
            break;
        }
        case PartKind::Button:
            if (UIComponent* part = asComponent(child)) {
                part->setChildTexture(kBackgroundId, textureName, newWidth, newHeight, 0.0f, 0.0f);
                layout();
            }
            break;
        default: break;
    }
    onChildChanged(id);
}

void UIComponent::setChildImage(int32_t id, const std::string& textureName, float newWidth, float newHeight) {
    DisplayObject* child = getChildById(id);
    const PartKind kind = partKind(child);
    if (kind == PartKind::Button || kind == PartKind::LabelHolder) {
        if (UIComponent* part = asComponent(child)) {
            part->setChildImage(kBackgroundId, textureName, newWidth, newHeight);
            layout();
        }
        return;
    }
    setChildTexture(id, textureName, 0.0f, 0.0f, 0.0f, 0.0f);
    if (!child) return;
    // Below 1 a share of the natural size, else the size itself.
    float w = child->width, h = child->height;
    if (newWidth > 0.0f) w = newWidth < 1.0f ? w * newWidth : newWidth;
    if (newHeight > 0.0f) h = newHeight < 1.0f ? h * newHeight : newHeight;
    resize(*child, w, h);
    layout();
}

void UIComponent::setChildImageScaled(int32_t id, const std::string& textureName, float factorX, float factorY) {
    setChildTexture(id, textureName, 0.0f, 0.0f, 0.0f, 0.0f);
    DisplayObject* child = getChildById(id);
    if (!child) return;
    resize(*child, factorX > 0.0f ? child->width * factorX : child->width,
           factorY > 0.0f ? child->height * factorY : child->height);
    layout();
}

void UIComponent::setChildColor(int32_t id, int32_t rgb, float newWidth, float newHeight) {
    DisplayObject* child = getChildById(id);
    switch (partKind(child)) {
        case PartKind::Sprite: {
            auto& part = static_cast<Sprite&>(*child);
            part.setTexture(std::string(), newWidth, newHeight);
            part.setUntextured(true);
            part.setColorHex(rgb, -1.0f);
            layout();
            break;
        }
        case PartKind::Button:
        case PartKind::LabelHolder:
            if (UIComponent* part = asComponent(child)) {
                part->setChildColor(kBackgroundId, rgb, newWidth, newHeight);
                layout();
            }
            break;
        default: break;
    }
    onChildChanged(id);
}

void UIComponent::setChildColorAlpha(int32_t id, int32_t rgb, float newAlpha, float newWidth, float newHeight) {
    setChildColor(id, rgb, newWidth, newHeight);
    DisplayObject* child = getChildById(id);
    const PartKind kind = partKind(child);
    DisplayObject* target = child;
    if (kind == PartKind::Button || kind == PartKind::LabelHolder) {
        UIComponent* part = asComponent(child);
        target = part ? part->getChildById(kBackgroundId) : nullptr;
    }
    if (!target) return;
    target->alpha = newAlpha;
    target->invalidateAnimated(AnimatedProperty::Alpha);
}

void UIComponent::setChildTextureFrames(int32_t id, const std::string& textureName, int32_t frameCount, int32_t rows,
                                        int32_t columns, int32_t frameWidth, int32_t frameHeight) {
    DisplayObject* child = getChildById(id);
    switch (partKind(child)) {
        case PartKind::Sprite: {
            auto& part = static_cast<Sprite&>(*child);
            texturedWhite(part);
            part.setTexture(textureName, float(frameWidth), float(frameHeight));
            if (frameCount < 2) {
                part.setFrameLayout(1, 1, 1);
            } else {
                part.setFrameLayout(frameCount, rows, columns);
            }
            layout();
            break;
        }
        case PartKind::Button:
        case PartKind::LabelHolder:
            if (UIComponent* part = asComponent(child)) {
                part->setChildTextureFrames(kBackgroundId, textureName, frameCount, rows, columns, frameWidth,
                                            frameHeight);
                layout();
            }
            break;
        default: break;
    }
    onChildChanged(id);
}

namespace {

// The font or style, then the colour; the text in between is the caller's.
void applyFont(TextField& field, const std::string& fontOrStyle, int32_t size) {
    if (fontOrStyle.empty()) return;
    if (size < 1) {
        field.setStyle(fontOrStyle);
    } else {
        field.setFont(fontOrStyle, size, 8, 9);
    }
}

}  // namespace

void UIComponent::setChildText(int32_t id, const std::string& text, const std::string& fontOrStyle, int32_t size,
                               int32_t rgb) {
    DisplayObject* child = getChildById(id);
    switch (partKind(child)) {
        case PartKind::TextField: {
            auto& field = static_cast<TextField&>(*child);
            applyFont(field, fontOrStyle, size);
            field.setText(text);
            if (rgb >= 0) field.setColorHex(rgb, -1.0f);
            layout();
            break;
        }
        case PartKind::LabelHolder:
            if (UIComponent* part = asComponent(child)) part->setChildText(kLabelId, text, fontOrStyle, size, rgb);
            break;
        default: break;
    }
}

void UIComponent::setChildLabel(int32_t id, int32_t labelId, const std::string& fontOrStyle, int32_t size,
                                int32_t rgb) {
    DisplayObject* child = getChildById(id);
    switch (partKind(child)) {
        case PartKind::TextField: {
            auto& field = static_cast<TextField&>(*child);
            applyFont(field, fontOrStyle, size);
            field.setLabel(labelId);
            if (rgb >= 0) field.setColorHex(rgb, -1.0f);
            layout();
            break;
        }
        case PartKind::LabelHolder:
            if (UIComponent* part = asComponent(child)) part->setChildLabel(kLabelId, labelId, fontOrStyle, size, rgb);
            break;
        default: break;
    }
}

}  // namespace keld
