// A progress bar configured by one entry of a layout document: the frame's
// image and size, the colours, the label, the bar image with its segments,
// spacing, direction, tiling and nine-slice, the two caps, and the
// placement again from the size these gave. Afterwards the bar is always at
// range 0..1, value 0, with animate on.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/string/TextParse.h"
#include "engine/data/Data.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/component/LayoutText.h"
#include "engine/ui/progress/ProgressBar.h"

namespace keld {

namespace {

float progressBarNumberOr(const Data& entry, std::string_view key, float fallback) {
    const Data* found = entry.find(key);
    return found ? float(found->doubleValue()) : fallback;
}

// Present and not 0.
bool progressBarSwitch(const Data& entry, std::string_view key) {
    const Data* found = entry.find(key);
    return found && found->intValue() != 0;
}

const std::string* progressBarText(const Data& entry, std::string_view key) {
    const std::string* text = entry.findText(key);
    return text && !text->empty() ? text : nullptr;
}

// Up to three comma-separated integers (atoi); a missing part is -1.
struct ProgressBarRgb {
    int32_t parts[3] = {-1, -1, -1};
    int count = 0;
    // Packed on unsigned 32 bits: a missing part sets every bit it reaches.
    int32_t packed() const {
        const uint32_t bits = uint32_t(parts[0]) * 65536u | uint32_t(parts[1]) * 256u | uint32_t(parts[2]);
        return int32_t(bits & 0xFFFFFFu);
    }
};

ProgressBarRgb progressBarReadRgb(std::string_view text) {
    const std::string packed = withoutSpaces(text);
    ProgressBarRgb rgb;
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = packed.find(',', start);
        rgb.parts[i] = toInt(std::string_view(packed).substr(start, comma == std::string::npos ? comma : comma - start));
        rgb.count = i + 1;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return rgb;
}

// A pivot from 0 to 1 is a share of the side, any other value in units.
float progressBarPivot(float v, float side) { return v >= 0.0f && v <= 1.0f ? v * side : v; }

}  // namespace

void ProgressBar::readFrameTexture(const Data& entry) {
    if (Sprite* back = frame()) readPartTexture(back, entry);
}

void ProgressBar::readCap(const Data& entry, int which) {
    char key[16];
    std::snprintf(key, sizeof key, "cap%d_t", which);
    const std::string* image = progressBarText(entry, key);
    if (!image) return;
    float sx = 1.0f, sy = 1.0f;
    std::snprintf(key, sizeof key, "cap%d_sc", which);
    if (const Data* scale = entry.find(key)) {
        const std::string text = withoutSpaces(scale->text());
        const size_t comma = text.find(',');
        if (comma == std::string::npos) {
            sx = sy = float(scale->doubleValue());
        } else {
            sx = toFloat(std::string_view(text).substr(0, comma));
            const size_t next = text.find(',', comma + 1);
            sy = toFloat(std::string_view(text).substr(comma + 1, next == std::string::npos ? next : next - comma - 1));
        }
    }
    std::snprintf(key, sizeof key, "cap%d_x", which);
    const float offsetX = progressBarNumberOr(entry, key, 0.0f);
    std::snprintf(key, sizeof key, "cap%d_y", which);
    const float offsetY = progressBarNumberOr(entry, key, 0.0f);
    const int32_t id = which == 1 ? kCap1Id : kCap2Id;
    setChildTexture(id, *image, 0.0f, 0.0f, 0.0f, 0.0f);
    (which == 1 ? cap1Offset : cap2Offset) = Vector2{offsetX, offsetY};
    if (DisplayObject* cap = getChildById(id)) cap->setScale(sx, sy, 1.0f);
}

void ProgressBar::buildFromEntry(const Data& entry, bool frameResized) {
    const float length = progressBarNumberOr(entry, "bar_sz", 0.0f);
    const float gap = progressBarNumberOr(entry, "bar_sp", 0.0f);
    const std::string* imageText = entry.findText("bar_t");
    const std::string image = imageText ? *imageText : std::string();
    const int32_t frames = imageFrames;
    const bool fit = fitToSegments;
    // 1-2. A colour fill, or an image with a segment length.
    if (image.empty() || length != 0.0f) {
        setSegmentLength(image, frames, fit, length, gap, width, height);
        return;
    }
    // 3. Segments as long as the image.
    if (gap != 0.0f) {
        Sprite probe(image, 0.0f, 0.0f);
        setSegmentLength(image, frames, fit, probe.width, gap, width, height);
        return;
    }
    // 4. A single image.
    Sprite* back = frame();
    if (!progressBarSwitch(entry, "bar_autoSz") || !back) {
        setBarImage(image, 1, false, width, height);
        return;
    }
    const float fw = back->width, fh = back->height;
    setBarImage(image, 1, false, 0.0f, 0.0f);
    if (entry.has("w") || entry.has("h")) {
        if (frameResized && (fw > 0.0f || fh > 0.0f)) {
            const float both = fw > 0.0f ? (width > 0.0f ? fw / width : 1.0f) : (height > 0.0f ? fh / height : 1.0f);
            imageScaleX = imageScaleY = both;
        } else if (fw > 0.0f && width > 0.0f) {
            imageScaleX = fw / width;
        } else if (fh > 0.0f && height > 0.0f) {
            imageScaleY = fh / height;
        }
        if (imageScaleX != 1.0f || imageScaleY != 1.0f) setBarImage(image, 1, false, 0.0f, 0.0f);
    }
    back->setDimensions(width, height);
}

void ProgressBar::setProperties(const Data& entry) {
    // 1.
    UIComponent::setProperties(entry);
    Sprite* back = frame();
    TextField* text = label();
    // 2. The frame's texture.
    readFrameTexture(entry);
    // 3-5. The frame's size.
    bool frameResized = false;
    if (back) {
        const float oldWidth = back->width, oldHeight = back->height;
        if (const std::string* w = progressBarText(entry, "w")) {
            back->setDimensions(evaluateLayoutValue(LayoutValueKind::kWidth, *w, this), back->height);
        }
        if (const std::string* h = progressBarText(entry, "h")) {
            back->setDimensions(back->width, evaluateLayoutValue(LayoutValueKind::kHeight, *h, this));
        }
        if (const std::string* balance = progressBarText(entry, "wh_balance"); balance && *balance != "0") {
            const bool fill = *balance == "1" || balance->starts_with("Max");
            frameResized = fitAspect(back, fill, oldWidth, oldHeight);
        }
    }
    // 6-7. Colours.
    if (const std::string* color = entry.findText("color"); color && back) {
        const ProgressBarRgb rgb = progressBarReadRgb(*color);
        if (rgb.count == 3 && back->getTextureName().empty()) back->setUntextured(true);
        if (rgb.parts[0] >= 0) back->setColorHex(rgb.packed(), -1.0f);
    }
    if (const std::string* color = entry.findText("color_bar")) {
        const ProgressBarRgb rgb = progressBarReadRgb(*color);
        if (rgb.parts[0] >= 0) setBarColor(rgb.packed());
    }
    // 8. The alpha moves to the frame; the bar's own goes to the segments.
    if (const Data* barA = entry.find("bar_a")) {
        if (back) {
            back->alpha = alpha;
            back->invalidateAnimated(AnimatedProperty::Alpha);
        }
        alpha = 1.0f;
        invalidateAnimated(AnimatedProperty::Alpha);
        setBarAlpha(float(barA->doubleValue()));
    }
    // 9. The bar draws nothing itself.
    setTexture(std::string(), 0.0f, 0.0f);
    setUntextured(false);
    clearNineSlice();
    // 10-17. The label.
    std::string newLabelText;
    if (const std::string* t = entry.findText("lbl_t")) newLabelText = expandNewlineEscapes(*t);
    const std::string* formatText = entry.findText("lbl_st");
    const std::string format = formatText ? *formatText : std::string();
    if (const Data* centred = entry.find("lbl_c")) labelCentered = centred->intValue() != 0;
    if (const Data* wrap = entry.find("lbl_ww"); wrap && text) text->setWordWrap(wrap->intValue() != 0);
    if (const std::string* lx = entry.findText("lbl_x")) labelOffset.x = evaluateLayoutValue(LayoutValueKind::kX, *lx, this);
    if (const std::string* ly = entry.findText("lbl_y")) labelOffset.y = evaluateLayoutValue(LayoutValueKind::kY, *ly, this);
    if (text) text->setFormat(format);
    if (!format.empty()) showLabel = true;
    if (const std::string* color = entry.findText("lbl_color"); color && text) {
        const ProgressBarRgb rgb = progressBarReadRgb(*color);
        const int32_t current = text->getColor();
        const int32_t red = rgb.count >= 1 ? rgb.parts[0] : (current >> 16) & 0xFF;
        const int32_t green = rgb.count >= 2 ? rgb.parts[1] : (current >> 8) & 0xFF;
        const int32_t blue = rgb.count >= 3 ? rgb.parts[2] : current & 0xFF;
        text->setColor(red, green, blue, -1.0f);
    }
    if (!newLabelText.empty()) {
        showLabel = true;
        labelText = newLabelText;
    }
    // 18-23. The bar's own keys.
    const int32_t newDirection = progressBarSwitch(entry, "bar_dirV") ? kVertical : kHorizontal;
    if (progressBarSwitch(entry, "texture_bar_tile")) tileImage = true;
    const std::string* sliceH = entry.findText("9h_bar");
    const std::string* sliceV = entry.findText("9v_bar");
    if ((sliceH && !sliceH->empty()) || (sliceV && !sliceV->empty())) {
        const std::string* imageText = entry.findText("bar_t");
        Sprite probe(imageText ? *imageText : std::string(), 0.0f, 0.0f);
        const NineSliceInsets insets = readNineSliceInsets(sliceH ? *sliceH : std::string_view(),
                                                           sliceV ? *sliceV : std::string_view(), probe.width,
                                                           probe.height);
        nineSlice[0] = insets.verticalSecond;
        nineSlice[1] = insets.horizontalSecond;
        nineSlice[2] = insets.verticalFirst;
        nineSlice[3] = insets.horizontalFirst;
        minFillLength = newDirection == kVertical ? insets.verticalFirst + insets.verticalSecond
                                                  : insets.horizontalFirst + insets.horizontalSecond;
    }
    // 24. Direction, the frame's size, the bar.
    setDirection(newDirection);
    if (back) setDimensions(back->width, back->height);
    buildFromEntry(entry, frameResized);
    // 25-26. The caps.
    readCap(entry, 1);
    readCap(entry, 2);
    // 27.
    layout();
    // 28-31. Placement from the final size.
    if (const Data* pivot = entry.find("rx")) {
        setPivot(progressBarPivot(float(pivot->doubleValue()), width), pivotY, pivotZ);
    }
    if (const Data* pivot = entry.find("ry")) {
        setPivot(pivotX, progressBarPivot(float(pivot->doubleValue()), height), pivotZ);
    }
    if (std::abs(pivotX) >= 0.001f || std::abs(pivotY) >= 0.001f || std::abs(pivotZ) >= 0.001f) {
        flags |= kFlagLocalTransform;
    }
    setPosition(0.0f, 0.0f, 0.0f);
    if (const std::string* t = entry.findText("x")) {
        setPosition(readAnimatedValue(LayoutValueKind::kX, *t, this, &x), y, z);
    }
    if (const std::string* t = entry.findText("y")) {
        setPosition(x, readAnimatedValue(LayoutValueKind::kY, *t, this, &y), z);
    }
    if (const Data* orientation = entry.find("ori"); orientation && parent) {
        DisplayObject* reference = parent;
        if (const std::string* refName = entry.findText("ref"); refName && *refName != getName()) {
            if (DisplayObject* sibling = parent->getChildByName(*refName)) reference = sibling;
        }
        alignTo(reference, orientation->intValue(), false, x, y);
    }
    // 32.
    setRange(0.0, 1.0);
    setValue(true, 0.0);
    animate = true;
}

}  // namespace keld
