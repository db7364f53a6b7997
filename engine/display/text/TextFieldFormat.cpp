// Text fields: format strings, layout-document attributes, sizing the box to
// the text, fitting the text into a box, and the text's edges.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/Strings.h"
#include "engine/data/Data.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/LanguageFonts.h"

namespace keld {

namespace {

// The default-font slot a one-letter font piece names, or -1.
int defaultFontSlot(std::string_view piece) {
    if (piece.size() != 1) return -1;
    switch (piece[0]) {
        case 'p': case 'P': case '1': return 0;
        case 's': case 'S': case '2': return 1;
        case 't': case 'T': case '3': return 2;
        case 'f': case 'F': case '4': return 3;
        default: return -1;
    }
}

// A plain conversion: leading digits as far as they go, 0 for none.
int leadingInt(std::string_view piece) { return std::atoi(std::string(piece).c_str()); }
float leadingFloat(std::string_view piece) { return std::strtof(std::string(piece).c_str(), nullptr); }

// A key counts only when present with text.
const Data* valued(const Data& node, std::string_view key) {
    const Data* entry = node.find(key);
    return entry && !entry->text().empty() ? entry : nullptr;
}

// Kinds of animatable values (the reader may start an entrance animation).
enum ValueKind { kValueX = 0, kValueY = 1, kValueAlpha = 2, kValueRotation = 3, kValueScaleX = 4, kValueScaleY = 5,
                 kValueWidth = 6, kValueHeight = 7, kValueObjectType = 8 };

// A pivot value in 0..1 is a fraction of the box side.
float pivotFrom(float value, float side) { return value >= 0.0f && value <= 1.0f ? side * value : value; }

void retarget(TextField& field, float* value) {
    if (Animation* running = globalAnimator().findAnimation(&field, value)) running->setEndValue(*value);
}

}  // namespace

// --- Format strings --------------------------------------------------------------------------

void TextField::setFormat(const std::string& format) {
    enableRichText();
    if (format.empty()) {
        if (!font()) setFont(getDefaultFont(0), 6, 8, 9);
        return;
    }
    if (format.find(',') == std::string::npos) {
        if (!setStyle(format)) setFont(format, 6, 8, 9);
        return;
    }
    std::string_view pieces[5];
    int count = 0;
    std::string_view rest = format;
    while (count < 5) {
        const size_t comma = rest.find(',');
        pieces[count++] = rest.substr(0, comma);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    const int slot = defaultFontSlot(pieces[0]);
    setFont(slot >= 0 ? getDefaultFont(slot) : std::string(pieces[0]), leadingInt(pieces[1]), 8, 9);
    if (count > 2 && !pieces[2].empty()) {
        switch (pieces[2][0]) {
            case 'r': case 'R': alignX = 3; break;
            case 'c': case 'C': alignX = 6; break;
            case 'l': case 'L': alignX = 2; break;
            default: break;
        }
    }
    if (count > 3) lineSpacing = leadingFloat(pieces[3]);
    if (count > 4) {
        std::string alphaText(pieces[4]);
        const size_t before = alphaText.size();
        alphaText.erase(std::remove_if(alphaText.begin(), alphaText.end(), [](char c) { return c == 'r' || c == 'R'; }),
                        alphaText.end());
        const float offsetX = alphaText.size() != before ? 1.0f : -1.0f;
        setShadow(0, leadingFloat(alphaText), offsetX, -1.0f);
    }
}

// --- Layout-document attributes ------------------------------------------------------------

void TextField::applyAttributes(const Data& node) {
    enableRichText();
    if (const Data* e = valued(node, "otype")) {
        objectType = objectTypeFromValue(
            readAnimatedValue(kValueObjectType, e->text(), this, reinterpret_cast<float*>(&objectType)));
    }
    if (const Data* e = valued(node, "a")) {
        alpha = readAnimatedValue(kValueAlpha, e->text(), this, &alpha);
        queueCumulative();
    }
    if (const Data* e = valued(node, "x")) {
        x = readAnimatedValue(kValueX, e->text(), this, &x), flags |= kFlagLocalTransform;
        markWorldMoved();
    }
    if (const Data* e = valued(node, "y")) {
        y = readAnimatedValue(kValueY, e->text(), this, &y), flags |= kFlagLocalTransform;
        markWorldMoved();
    }
    const Data* w = valued(node, "w");
    const Data* h = valued(node, "h");
    if (w) width = readAnimatedValue(kValueWidth, w->text(), this, &width);
    if (h) height = readAnimatedValue(kValueHeight, h->text(), this, &height);
    if (w || h) queueDimensionChange();
    const float boxWidth = width, boxHeight = height;
    if (const Data* e = valued(node, "rx")) {
        setPivot(pivotFrom(e->floatValue(), width), pivotY, pivotZ);
        flags |= kFlagLocalTransform;
    }
    if (const Data* e = valued(node, "ry")) {
        const float value = e->floatValue();
        setPivot(pivotX, pivotFrom(value, height), pivotZ);
        flags |= kFlagLocalTransform;
        if (std::fabs(value) <= 0.01f) {
            alignY = 1;
        } else if (std::fabs(value - 0.5f) <= 0.01f) {
            alignY = 6;
        } else if (std::fabs(value - 1.0f) <= 0.01f) {
            alignY = 0;
        }
    }
    if (const Data* e = valued(node, "r")) setRotationZ(readAnimatedValue(kValueRotation, e->text(), this, &rotationZ));
    if (const Data* e = valued(node, "lbl_ww")) wordWrap = e->intValue() != 0;
    std::string layoutText;
    if (const std::string* t = node.findText("lbl_t")) layoutText = replaceAll("\\n", "\n", *t);
    const std::string* format = node.findText("lbl_st");

    setFormat(format ? *format : std::string());
    assignText(layoutText);
    addStringProperty("sdkText", richText ? richSource : text);

    if (const Data* e = valued(node, "color")) {
        std::string digits = e->text();
        digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
        std::string_view rest = digits;
        // Red, green, blue as far as given.
        for (int channel = 2; channel >= 0 && !rest.empty(); --channel) {
            const size_t comma = rest.find(',');
            color[channel] = uint8_t(leadingInt(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    const Data* sx = valued(node, "sx");
    scaleX = sx ? readAnimatedValue(kValueScaleX, sx->text(), this, &scaleX) : 1.0f;
    if (const Data* sy = valued(node, "sy")) {
        scaleY *= readAnimatedValue(kValueScaleY, sy->text(), this, &scaleY);
    } else {
        scaleY = scaleX;
    }
    flags |= kFlagLocalTransform;
    queueCumulative();
    markWorldMoved();

    // The format and the text may have changed the box.
    width = boxWidth;
    height = boxHeight;
    if ((!w && !h) || (boxWidth == 0.0f && boxHeight == 0.0f)) {
        sizeToText();
    } else {
        fitToBoxRemembered(boxWidth, boxHeight, scaleX);
    }

    const Data* ori = valued(node, "ori");
    if (ori && parent) {
        DisplayObject* reference = parent;
        const std::string* ref = node.findText("ref");
        if (ref && !ref->empty() && *ref != getName()) {
            if (DisplayObject* child = parent->getChildByName(*ref)) reference = child;
        }
        alignTo(reference, ori->intValue(), false, x, y);
    }
}

// --- Fitting -----------------------------------------------------------------------------------

void TextField::sizeToText() {
    fitRemembered = false;
    width = getTextWidth(false);
    height = getTextHeight(false);
    queueDimensionChange();
    layout(0);
    buildQuads();
}

void TextField::fitToBoxRemembered(float w, float h, float maxScale) {
    fitRemembered = true;
    fitWidth = w;
    fitHeight = h;
    fitMaxScale = maxScale;
    fitToBox(w, h, maxScale);
}

void TextField::fitToBox(float w, float h, float maxScale) {
    // The downward search would never end on NaN.
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(maxScale)) {
        KELD_LOG_ERROR("fitToBox(%g, %g, %g): not a finite box; the field is left as it is", double(w), double(h),
                       double(maxScale));
        return;
    }
    const float relativeX = width > 0.0f ? pivotX / width : 0.0f;
    const float relativeY = height > 0.0f ? pivotY / height : 0.0f;
    width = w;
    if (h > 0.0f) height = h;
    if (wordWrap) {
        const float step = std::max(0.01f, (maxScale - 0.2f) / 12.0f);
        const float limit = w * 1.1f;
        float c = maxScale;
        while (true) {
            width = w / c;
            setScale(c, c, 1.0f);
            layout(0);
            c -= step;
            if (c < 0.2f) break;
            if (textWidth * scaleX <= limit && (h <= 0.0f || textHeight * scaleY <= h)) break;
        }
    } else {
        layout(0);
        const float ratio = w / textWidth;
        const float m = ratio < 0.2f ? 0.2f : std::min(maxScale, ratio);
        width = w / m;
        setScale(m, m, 1.0f);
        layout(0);
    }
    if (h > 0.0f) height = wordWrap ? h / scaleY : h;
    queueDimensionChange();
    setPivot(width * relativeX, height * relativeY, pivotZ);
    flags |= kFlagLocalTransform;
    retarget(*this, &scaleX);
    retarget(*this, &scaleY);
    retarget(*this, &width);
    retarget(*this, &height);
}

// --- The text's edges ----------------------------------------------------------------------------

float TextField::getTextTop() { return getTop(); }

float TextField::getTextBottom() { return getTextTop() + getTextHeight(true); }

float TextField::getTextLeft() {
    const float scaledWidth = getTextWidth(true);
    if (alignX == 3) return getRight() - scaledWidth;
    if (alignX == 6) return getCenterX() - scaledWidth * 0.5f;
    return getLeft();
}

float TextField::getTextRight() {
    const float scaledWidth = getTextWidth(true);
    if (alignX == 3) return getRight();
    if (alignX == 6) return getCenterX() + scaledWidth * 0.5f;
    return getLeft() + scaledWidth;
}

float TextField::getTextCenterX() { return getTextLeft() + getTextWidth(true) * 0.5f; }

float TextField::getTextCenterY() { return getTextTop() + getTextHeight(true) * 0.5f; }

}  // namespace keld
