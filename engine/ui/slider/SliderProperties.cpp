// A slider configured by one entry of a layout document: the track's
// texture, size and colour, the three labels, the thumb's look, scale and
// offset, then the placement again from the final size.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/string/TextParse.h"
#include "engine/data/Data.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/component/LayoutText.h"
#include "engine/ui/slider/Slider.h"

namespace keld {

namespace {

float sliderNumberOr(const Data& entry, std::string_view key, float fallback) {
    const Data* found = entry.find(key);
    return found ? float(found->doubleValue()) : fallback;
}

const std::string* sliderText(const Data& entry, std::string_view key) {
    const std::string* text = entry.findText(key);
    return text && !text->empty() ? text : nullptr;
}

// Up to three comma-separated numbers; how many were there.
int sliderReadNumbers(std::string_view text, float out[3]) {
    const std::string packed = withoutSpaces(text);
    size_t start = 0;
    int count = 0;
    for (; count < 3; ++count) {
        const size_t comma = packed.find(',', start);
        out[count] = toFloat(std::string_view(packed).substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) return count + 1;
        start = comma + 1;
    }
    return count;
}

// "r,g,b" as 0xRRGGBB, each part held to 0-255; false without three parts.
bool sliderReadRgb(std::string_view text, int32_t& rgb) {
    float parts[3] = {0.0f, 0.0f, 0.0f};
    if (sliderReadNumbers(text, parts) < 3) return false;
    rgb = 0;
    for (float part : parts) {
        const int32_t channel = part >= 255.0f ? 255 : part > 0.0f ? int32_t(part) : 0;
        rgb = rgb << 8 | channel;
    }
    return true;
}

float sliderPivot(float v, float side) { return v >= 0.0f && v <= 1.0f ? v * side : v; }

}  // namespace

void Slider::setProperties(const Data& entry) {
    Button* bar = track();
    Button* handle = thumb();
    // 1.
    for (Button* part : {bar, handle}) {
        if (!part) continue;
        part->rollOver = false;
        part->keepPressOnDragOff = false;
    }
    UIComponent::setProperties(entry);
    if (bar) {
        // 2-5. The track.
        readPartTexture(bar, entry);
        const float oldWidth = bar->width, oldHeight = bar->height;
        if (const std::string* w = sliderText(entry, "w")) {
            bar->setDimensions(evaluateLayoutValue(LayoutValueKind::kWidth, *w, this), bar->height);
        }
        if (const std::string* h = sliderText(entry, "h")) {
            bar->setDimensions(bar->width, evaluateLayoutValue(LayoutValueKind::kHeight, *h, this));
        }
        if (const std::string* balance = sliderText(entry, "wh_balance"); balance && *balance != "0") {
            const bool fill = *balance == "1" || balance->starts_with("Max");
            fitAspect(bar, fill, oldWidth, oldHeight);
        }
        int32_t rgb = 0;
        if (const std::string* color = entry.findText("color"); color && sliderReadRgb(*color, rgb)) {
            if (bar->getTextureName().empty()) bar->setUntextured(true);
            bar->setColorHex(rgb, -1.0f);
        }
        // 6. Only the children draw.
        bar->alpha = alpha;
        bar->invalidateAnimated(AnimatedProperty::Alpha);
    }
    alpha = 1.0f;
    invalidateAnimated(AnimatedProperty::Alpha);
    setTexture(std::string(), 0.0f, 0.0f);
    setDimensions(0.0f, 0.0f);
    setUntextured(false);
    clearNineSlice();

    // 7. The labels.
    struct {
        std::string_view prefix;
        TextField* label;
        std::string* text;
    } labels[] = {{"lbl_min_", minLabel(), &minPrefix}, {"lbl_max_", maxLabel(), &maxPrefix},
                  {"lbl_", valueLabel(), &valuePrefix}};
    std::string key;
    for (const auto& part : labels) {
        const auto keyed = [&](std::string_view suffix) -> const std::string& {
            key.assign(part.prefix);
            key.append(suffix);
            return key;
        };
        if (const std::string* t = sliderText(entry, keyed("t"))) *part.text = expandNewlineEscapes(*t);
        TextField* label = part.label;
        if (!label) continue;
        const std::string* style = entry.findText(keyed("st"));
        label->setFormat(style ? *style : std::string());
        if (const Data* lx = entry.find(keyed("x"))) label->setPivot(-float(lx->doubleValue()), label->pivotY, label->pivotZ);
        if (const Data* ly = entry.find(keyed("y"))) label->setPivot(label->pivotX, -float(ly->doubleValue()), label->pivotZ);
        if (const Data* visible = entry.find(keyed("visible")); visible && visible->intValue() == 0) {
            label->alpha = 0.0f;
            label->invalidateAnimated(AnimatedProperty::Alpha);
        }
        int32_t rgb = 0;
        if (const std::string* color = entry.findText(keyed("color")); color && sliderReadRgb(*color, rgb)) {
            label->setColorHex(rgb, -1.0f);
        }
    }

    // 8-11. The thumb.
    if (const std::string* look = sliderText(entry, "handle_t")) {
        if (look->find(',') != std::string::npos) {
            float size[3] = {0.0f, 0.0f, 0.0f};
            if (sliderReadNumbers(*look, size) >= 2) setChildColorAlpha(kThumbId, 0xFFFFFF, 1.0f, size[0], size[1]);
        } else {
            setChildTexture(kThumbId, *look, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    if (handle) {
        if (const std::string* scale = sliderText(entry, "handle_sc")) {
            float factors[3] = {1.0f, 1.0f, 1.0f};
            const int count = sliderReadNumbers(*scale, factors);
            if (count >= 2) {
                handle->setScale(factors[0], factors[1], 1.0f);
            } else {
                handle->setScale(factors[0], factors[0], factors[0]);
            }
        }
        int32_t rgb = 0;
        if (const std::string* color = entry.findText("handle_color"); color && sliderReadRgb(*color, rgb)) {
            handle->setColorHex(rgb, -1.0f);
        }
    }
    handleOffsetX = sliderNumberOr(entry, "handle_x", handleOffsetX);
    handleOffsetY = sliderNumberOr(entry, "handle_y", handleOffsetY);

    // 12.
    layout();
    // 13-14. Placement from the final size.
    if (const Data* pivot = entry.find("rx")) setPivot(sliderPivot(float(pivot->doubleValue()), width), pivotY, pivotZ);
    if (const Data* pivot = entry.find("ry")) setPivot(pivotX, sliderPivot(float(pivot->doubleValue()), height), pivotZ);
    setPosition(0.0f, 0.0f, 0.0f);
    if (const std::string* t = entry.findText("x")) setPosition(readAnimatedValue(LayoutValueKind::kX, *t, this, &x), y, z);
    if (const std::string* t = entry.findText("y")) setPosition(x, readAnimatedValue(LayoutValueKind::kY, *t, this, &y), z);
    if (const Data* anchor = entry.find("ori"); anchor && parent) {
        DisplayObject* reference = parent;
        if (const std::string* refName = entry.findText("ref"); refName && *refName != getName()) {
            if (DisplayObject* sibling = parent->getChildByName(*refName)) reference = sibling;
        }
        alignTo(reference, anchor->intValue(), false, x, y);
    }
}

}  // namespace keld
