// The layout-entry steps shared by the label button and the label toggle.
#include "engine/ui/button/LabelEntrySteps.h"

#include <cmath>
#include <limits>

#include "engine/core/string/TextParse.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/component/LayoutText.h"
#include "engine/ui/component/UIComponent.h"

namespace keld {

namespace {

// Truncated toward 0 and held within int32 (not a number: 0).
int32_t labelEntryWhole(double value) {
    if (!(value == value)) return 0;
    if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// The key's text when present and not empty.
const std::string* labelEntryText(const Data& entry, std::string_view key) {
    const std::string* text = entry.findText(key);
    return text && !text->empty() ? text : nullptr;
}

// A pivot from 0 to 1 is a share of the side, any other value in units.
float labelEntryPivot(float value, float side) { return value >= 0.0f && value <= 1.0f ? value * side : value; }

// One side of a label box against the background's side.
float labelEntrySide(float value, float side) {
    if (value == 0.0f) return side;
    if (std::fabs(value) <= 1.0f) return side * (1.0f + value);
    return side + value;
}

// The n-th comma part (from 0); empty past the end.
std::string_view labelEntryPart(std::string_view text, int n) {
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) return {};
        start = comma + 1;
    }
    const size_t end = text.find(',', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

int labelEntryPartCount(std::string_view text) {
    int count = 1;
    for (char c : text) count += c == ',';
    return count;
}

}  // namespace

float labelEntryNumber(const Data& entry, std::string_view key, float fallback) {
    const Data* value = entry.find(key);
    if (!value) return fallback;
    const double number = value->doubleValue();
    if (!std::isfinite(number) || std::fabs(number) > double(std::numeric_limits<float>::max())) return 0.0f;
    return float(number);
}

int32_t LabelEntryRgb::packed() const {
    if (count < 3 || parts[0] < 0 || parts[1] < 0 || parts[2] < 0) return -1;
    return int32_t((uint32_t(parts[0] & 0xFF) << 16) | (uint32_t(parts[1] & 0xFF) << 8) | uint32_t(parts[2] & 0xFF));
}

LabelEntryRgb labelEntryReadRgb(std::string_view text) {
    const std::string packed = withoutSpaces(text);
    LabelEntryRgb rgb;
    const int count = labelEntryPartCount(packed);
    for (int i = 0; i < 3 && i < count; ++i) {
        rgb.parts[i] = toInt(labelEntryPart(packed, i));
        rgb.count = i + 1;
    }
    return rgb;
}

void labelEntryApplyRgb(DisplayObject& object, const LabelEntryRgb& rgb) {
    // color[] holds blue, green, red: the first part is red.
    for (int i = 0; i < rgb.count; ++i) object.color[2 - i] = uint8_t(rgb.parts[i]);
}

DisplayObject* labelEntryBaseAndBackground(Button& button, const Data& entry) {
    button.UIComponent::setProperties(entry);
    button.useDefaultSounds = true;
    DisplayObject* back = button.background();
    if (back) {
        labelEntryBackgroundTexture(*back, entry);
        labelEntryBackgroundSize(*back, entry);
    }
    return back;
}

void labelEntryPlainBackground(DisplayObject& background, const LabelEntryRgb& rgb) {
    if (rgb.complete() && background.isSprite() && background.getTextureName().empty()) {
        static_cast<Sprite&>(background).setUntextured(true);
    }
}

void labelEntryBackgroundTexture(DisplayObject& background, const Data& entry) {
    const std::string* texture = entry.findText("texture");
    if (!texture) return;
    auto* sprite = background.isSprite() ? static_cast<Sprite*>(&background) : nullptr;
    float frameWidth = labelEntryNumber(entry, "texture_frame_width", 0.0f);
    float frameHeight = labelEntryNumber(entry, "texture_frame_height", 0.0f);
    float rows = labelEntryNumber(entry, "texture_num_rows", 1.0f);
    float columns = labelEntryNumber(entry, "texture_num_cols", 1.0f);
    const Data* frames = entry.find("texture_num_frames");
    int32_t frameTotal = frames ? frames->intValue() : labelEntryWhole(double(rows) * double(columns));
    const Data* anim = entry.find("anim");
    if (anim && anim->intValue() != 0) {
        // Two frames side by side: the normal and the pressed look.
        background.setTexture(*texture, 0.0f, 0.0f);
        frameTotal = 2;
        rows = 1.0f;
        columns = 2.0f;
        frameWidth = background.width * 0.5f;
        frameHeight = background.height;
    }
    const Data* tile = entry.find("texture_tile");
    if (sprite && tile && tile->intValue() != 0) sprite->setTiling(0, 0);
    if (sprite) sprite->setUntextured(false);
    background.setTexture(*texture, frameWidth, frameHeight);
    if (frameTotal > 1) background.setFrameLayout(frameTotal, labelEntryWhole(rows), labelEntryWhole(columns));
    background.frameCount = frameTotal;
    if (sprite) UIComponent::readNineSlice(sprite, entry, "");
}

void labelEntryBackgroundSize(DisplayObject& background, const Data& entry) {
    const float oldWidth = background.width, oldHeight = background.height;
    if (const std::string* text = labelEntryText(entry, "w")) {
        background.width = UIComponent::evaluateLayoutValue(LayoutValueKind::kWidth, *text, &background);
        background.invalidateAnimated(AnimatedProperty::Dimension);
    }
    if (const std::string* text = labelEntryText(entry, "h")) {
        background.height = UIComponent::evaluateLayoutValue(LayoutValueKind::kHeight, *text, &background);
        background.invalidateAnimated(AnimatedProperty::Dimension);
    }
    if (const std::string* balance = labelEntryText(entry, "wh_balance"); balance && *balance != "0") {
        const bool fill = *balance == "1" || balance->starts_with("Max");
        UIComponent::fitAspect(&background, fill, oldWidth, oldHeight);
    }
}

void labelEntryEmptyOwnQuad(Button& button) {
    button.setTexture(std::string(), 0.0f, 0.0f);
    button.setUntextured(false);
    button.clearNineSlice();
}

void labelEntryButtonKeys(Button& button, const Data& entry) {
    if (const Data* value = entry.find("enabled")) button.setEnabled(value->intValue() != 0);
    if (const Data* value = entry.find("btnId")) button.buttonId = value->intValue();
    if (const Data* value = entry.find("actionId")) button.actionId = value->intValue();
    if (const std::string* value = entry.findText("sound")) button.clickSound = *value;
}

bool labelEntryBox(std::string_view text, float backgroundWidth, float backgroundHeight, float& outWidth,
                   float& outHeight) {
    const std::string packed = withoutSpaces(text);
    const float w = leadingNumber(labelEntryPart(packed, 0));
    const float h = labelEntryPartCount(packed) > 1 ? leadingNumber(labelEntryPart(packed, 1)) : 0.0f;
    const float boxWidth = labelEntrySide(w, backgroundWidth);
    const float boxHeight = labelEntrySide(h, backgroundHeight);
    if (!(boxWidth > 0.0f && boxHeight > 0.0f) || !std::isfinite(boxWidth) || !std::isfinite(boxHeight)) return false;
    outWidth = boxWidth;
    outHeight = boxHeight;
    return true;
}

void labelEntryLabelKeys(const Data& entry, std::string_view prefix, const DisplayObject& owner,
                         const DisplayObject& background, const LabelEntryLabel& target) {
    TextField* label = target.label;
    if (!label) return;
    std::string key(prefix);
    const size_t base = key.size();
    const auto named = [&key, base](std::string_view suffix) -> const std::string& {
        key.resize(base);
        key.append(suffix);
        return key;
    };
    std::string text;
    if (const std::string* value = entry.findText(named("t"))) text = expandNewlineEscapes(*value);
    std::string format;
    if (const std::string* value = entry.findText(named("st"))) format = *value;
    if (const Data* value = entry.find(named("ww"))) label->setWordWrap(value->intValue() != 0);
    if (const std::string* value = entry.findText(named("x")); value && target.offsetX) {
        *target.offsetX = UIComponent::evaluateLayoutValue(LayoutValueKind::kX, *value, &owner);
    }
    if (const std::string* value = entry.findText(named("y")); value && target.offsetY) {
        *target.offsetY = UIComponent::evaluateLayoutValue(LayoutValueKind::kY, *value, &owner);
    }
    if (const std::string* value = entry.findText(named("ay")); value && !value->empty() && target.verticalAlignment) {
        const char first = (*value)[0];
        if (first == 't' || first == 'T') *target.verticalAlignment = 0;
        if (first == 'b' || first == 'B') *target.verticalAlignment = 1;
    }
    const std::string* colorText = entry.findText(named("color"));
    const auto applyColor = [label, colorText] {
        if (!colorText) return;
        const LabelEntryRgb rgb = labelEntryReadRgb(*colorText);
        int32_t channels[3] = {label->color[2], label->color[1], label->color[0]};
        for (int i = 0; i < rgb.count; ++i) channels[i] = rgb.parts[i] & 0xFF;
        label->setColor(channels[0], channels[1], channels[2]);
    };
    if (!target.buttonOrder) applyColor();
    label->setFormat(format);
    if (target.buttonOrder) applyColor();
    if (!text.empty()) {
        label->setText(text);
        if (target.buttonOrder) label->addStringProperty("sdkText", label->getText(), true);
    }
    float boxWidth = 0.0f, boxHeight = 0.0f;
    if (const std::string* value = entry.findText(named("wh"))) {
        if (!labelEntryBox(*value, background.width, background.height, boxWidth, boxHeight)) return;
    } else if (currentDataFileVersion() > 1) {
        boxWidth = background.width;
        boxHeight = background.height;
    } else {
        return;
    }
    if (target.fitLabelWidth) *target.fitLabelWidth = false;
    label->fitToBoxRemembered(boxWidth, boxHeight, 1.0f);
}

void labelEntryHotkey(Button& button, std::string_view text) {
    const int count = labelEntryPartCount(text);
    const std::string_view horizontal = labelEntryPart(text, 0);
    if (horizontal.size() == 1) {
        switch (horizontal[0]) {
            case 'c': case 'C': button.promptAlignH = 6; break;
            case 'l': case 'L': button.promptAlignH = 2; break;
            case 'r': case 'R': button.promptAlignH = 3; break;
            default: break;
        }
    }
    const std::string_view vertical = count > 1 ? labelEntryPart(text, 1) : std::string_view();
    if (vertical.size() == 1) {
        switch (vertical[0]) {
            case 'b': case 'B': button.promptAlignV = 1; break;
            case 'c': case 'C': button.promptAlignV = 6; break;
            case 't': case 'T': button.promptAlignV = 0; break;
            default: break;
        }
    }
    if (count > 2) button.promptOffsetX = leadingNumber(labelEntryPart(text, 2));
    if (count > 3) button.promptOffsetY = leadingNumber(labelEntryPart(text, 3));
    if (count > 4) button.setInputAction(std::string(labelEntryPart(text, 4)));
}

void labelEntryIcon(Button& button, const Data& entry, const DisplayObject* label) {
    const std::string* texture = labelEntryText(entry, "icon_t");
    if (!texture) return;
    const Data* scale = entry.find("icon_sc");
    const float iconScale = labelEntryNumber(entry, "icon_sc", 1.0f);
    const std::string* xText = entry.findText("icon_x");
    const std::string* yText = entry.findText("icon_y");
    const float offsetX = xText ? UIComponent::evaluateLayoutValue(LayoutValueKind::kX, *xText, &button) : 0.0f;
    const float offsetY = yText ? UIComponent::evaluateLayoutValue(LayoutValueKind::kY, *yText, &button) : 0.0f;
    button.setIconAt(*texture, iconScale, offsetX, offsetY);
    DisplayObject* iconPart = button.icon();
    if (iconPart && label && label->parent == &button) button.setChildIndex(iconPart, button.getChildIndex(label));
    if (scale && currentDataFileVersion() > 2) button.setIconFitScale(true, iconScale);
}

void labelEntryPlacement(UIComponent& component, const Data& entry) {
    if (entry.find("rx")) {
        component.setPivot(labelEntryPivot(labelEntryNumber(entry, "rx", 0.0f), component.width), component.pivotY,
                           component.pivotZ);
    }
    if (entry.find("ry")) {
        component.setPivot(component.pivotX, labelEntryPivot(labelEntryNumber(entry, "ry", 0.0f), component.height),
                           component.pivotZ);
    }
    component.setPosition(0.0f, 0.0f, 0.0f);
    if (const std::string* text = entry.findText("x")) {
        component.setPosition(UIComponent::readAnimatedValue(LayoutValueKind::kX, *text, &component, &component.x),
                              component.y, component.z);
    }
    if (const std::string* text = entry.findText("y")) {
        component.setPosition(component.x,
                              UIComponent::readAnimatedValue(LayoutValueKind::kY, *text, &component, &component.y),
                              component.z);
    }
    DisplayObject* parent = component.parent;
    if (const Data* orientation = entry.find("ori"); orientation && parent) {
        DisplayObject* reference = parent;
        if (const std::string* refName = entry.findText("ref"); refName && *refName != component.getName()) {
            if (DisplayObject* sibling = parent->getChildByName(*refName)) reference = sibling;
        }
        component.alignTo(reference, orientation->intValue(), false, component.x, component.y);
    }
}

}  // namespace keld
