// Layout values: a small unit language for positions and sizes, so that one
// layout document fits every screen. A number with a decimal point is a
// share of a unit (the UI bounds' width or height, the screen's with "g",
// the parent's with "p"), one without is in units, except that a size from
// 0 to 1 is always a share; "l", "r", "b" and "t" reach out past the safe
// area by its insets ("o" turns them round), "w" and "h" measure against
// the other axis, and comma terms add to the offset and the unit.
//
// The text is read in place, the removed unit letters skipped, so a text
// without global UI variables allocates nothing.
#include <cmath>
#include <string>

#include "engine/app/Device.h"
#include "engine/data/DataFile.h"
#include "engine/data/GlobalUIVariables.h"
#include "engine/display/AnimatedValue.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/ui/component/LayoutText.h"
#include "engine/ui/component/UIComponent.h"

namespace keld {

namespace {

bool isLayoutKind(int32_t kind) {
    return kind == LayoutValueKind::kX || kind == LayoutValueKind::kY || kind == LayoutValueKind::kWidth ||
           kind == LayoutValueKind::kHeight;
}

// The UI bounds in layout units.
struct LayoutFrame {
    float width = 0.0f, height = 0.0f;
    float screenWidth = 0.0f, screenHeight = 0.0f;
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
};

LayoutFrame currentFrame() {
    LayoutFrame f;
    const IUIBounds* bounds = uiBounds();
    if (!bounds) {
        // No bounds object: the whole stage, no insets.
        f.width = f.screenWidth = stageWidth();
        f.height = f.screenHeight = stageHeight();
        return f;
    }
    const float scale = bounds->scale();
    const float inverse = scale > 0.0f && std::isfinite(scale) ? 1.0f / scale : 1.0f;
    f.width = bounds->width() * inverse;
    f.height = bounds->height() * inverse;
    f.screenWidth = bounds->getScreenWidth();
    f.screenHeight = bounds->getScreenHeight();
    f.left = bounds->getX();
    f.bottom = bounds->getY();
    f.right = f.screenWidth - f.width - f.left;
    f.top = f.screenHeight - f.height - f.bottom;
    return f;
}

// Every term that names a variable replaced by its text; a text without
// commas only as a whole.
std::string substituteVariables(std::string_view text, bool byTerm) {
    if (!byTerm) return lookupGlobalUIVariable(text, true);
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string_view term = text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                           : comma - start);
        out += lookupGlobalUIVariable(term, true);
        if (comma == std::string_view::npos) break;
        out += ',';
        start = comma + 1;
    }
    return out;
}

// What a pass over the text found.
struct Letters {
    bool w = false, h = false, g = false, p = false, b = false, t = false, l = false, r = false, o = false;
    bool comma = false;
};

Letters scanLetters(std::string_view text) {
    Letters found;
    for (char c : text) {
        switch (c) {
            case 'w': case 'W': found.w = true; break;
            case 'h': case 'H': found.h = true; break;
            case 'g': case 'G': found.g = true; break;
            case 'p': case 'P': found.p = true; break;
            case 'b': case 'B': found.b = true; break;
            case 't': case 'T': found.t = true; break;
            case 'l': case 'L': found.l = true; break;
            case 'r': case 'R': found.r = true; break;
            case 'o': case 'O': found.o = true; break;
            case ',': found.comma = true; break;
            default: break;
        }
    }
    return found;
}

float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

float UIComponent::evaluateLayoutValue(int32_t kind, std::string_view text, const DisplayObject* component) {
    std::string substituted;
    if (hasGlobalUIVariables()) {
        const bool byTerm = isLayoutKind(kind) && text.find(',') != std::string_view::npos;
        substituted = substituteVariables(text, byTerm);
        text = substituted;
    }
    if (!isLayoutKind(kind)) return leadingNumber(text);

    const Letters letters = scanLetters(text);
    bool vertical = kind == LayoutValueKind::kY || kind == LayoutValueKind::kHeight;
    if (vertical && letters.w) vertical = false;
    else if (!vertical && letters.h) vertical = true;
    ByteSet removed("wWhHgG");

    const LayoutFrame frame = currentFrame();
    float unit = vertical ? frame.height : frame.width;
    if (letters.g) unit = vertical ? frame.screenHeight : frame.screenWidth;
    const DisplayObject* parent = component ? component->parent : nullptr;
    if (parent && letters.p) {
        unit = vertical ? parent->height : parent->width;
        removed.add('p');
        removed.add('P');
    }

    // Positions move out past the start insets, sizes grow by them.
    const bool position = kind == LayoutValueKind::kX || kind == LayoutValueKind::kY;
    const float sign = position ? -1.0f : 1.0f;
    float offset = 0.0f;
    if (vertical) {
        if (letters.b) offset += sign * frame.bottom;
        if (letters.t) offset += frame.top;
        for (char c : std::string_view("bBtT")) removed.add(c);
    } else {
        if (letters.l) offset += sign * frame.left;
        if (letters.r) offset += frame.right;
        for (char c : std::string_view("lLrR")) removed.add(c);
    }
    if (offset != 0.0f && letters.o) offset = -offset;

    std::string_view first = text;
    if (letters.comma) {
        const bool versionOne = currentDataFileVersion() == 1;
        size_t start = text.find(',');
        first = text.substr(0, start);
        for (int term = 2; start != std::string_view::npos; ++term) {
            const size_t next = text.find(',', start + 1);
            const std::string_view piece =
                text.substr(start + 1, next == std::string_view::npos ? std::string_view::npos : next - start - 1);
            const float number = leadingNumberWithout(piece, removed);
            // Version 1 documents put the unit term first.
            if ((term == 2) == versionOne) {
                unit += number;
            } else {
                offset += number;
            }
            start = next;
        }
    }

    const float value = leadingNumberWithout(first, removed);
    const bool size = !position;
    if (size && value >= 0.0f && value <= 1.0f) return finiteOrZero(value * unit + offset);
    const bool relative = first.find('.') != std::string_view::npos;
    return finiteOrZero(relative ? value * unit + offset : value + offset);
}

}  // namespace keld
