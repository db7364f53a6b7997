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
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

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

// The UI bounds in layout units, asked for only what a text needs.
class LayoutFrame {
public:
    LayoutFrame() : bounds_(uiBounds()) {
        if (!bounds_) return;
        const float scale = bounds_->scale();
        // Most screens run at scale 1: no division then.
        if (scale != 1.0f) inverse_ = scale > 0.0f && std::isfinite(scale) ? 1.0f / scale : 1.0f;
    }
    // Without a bounds object: the whole stage, no insets.
    float side(bool vertical) const {
        if (!bounds_) return vertical ? stageHeight() : stageWidth();
        return (vertical ? bounds_->height() : bounds_->width()) * inverse_;
    }
    float screen(bool vertical) const {
        if (!bounds_) return vertical ? stageHeight() : stageWidth();
        return vertical ? bounds_->getScreenHeight() : bounds_->getScreenWidth();
    }
    // The left (bottom) inset: where the bounds start.
    float startInset(bool vertical) const {
        if (!bounds_) return 0.0f;
        return vertical ? bounds_->getY() : bounds_->getX();
    }
    // The right (top) inset.
    float endInset(bool vertical) const {
        if (!bounds_) return 0.0f;
        return screen(vertical) - side(vertical) - startInset(vertical);
    }

private:
    const IUIBounds* bounds_;
    float inverse_ = 1.0f;
};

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

// The letters a layout text may hold, as bits.
enum Letter : uint16_t {
    kLetterW = 1 << 0,
    kLetterH = 1 << 1,
    kLetterG = 1 << 2,
    kLetterP = 1 << 3,
    kLetterB = 1 << 4,
    kLetterT = 1 << 5,
    kLetterL = 1 << 6,
    kLetterR = 1 << 7,
    kLetterO = 1 << 8,
    kComma = 1 << 9,
    kPoint = 1 << 10,
};

constexpr std::array<uint16_t, 256> kLetterBits = [] {
    std::array<uint16_t, 256> bits{};
    const std::pair<char, uint16_t> letters[] = {{'w', kLetterW}, {'h', kLetterH}, {'g', kLetterG}, {'p', kLetterP},
                                                 {'b', kLetterB}, {'t', kLetterT}, {'l', kLetterL}, {'r', kLetterR},
                                                 {'o', kLetterO}};
    for (const auto& [c, bit] : letters) {
        bits[static_cast<unsigned char>(c)] = bit;
        bits[static_cast<unsigned char>(c - 'a' + 'A')] = bit;
    }
    bits[static_cast<unsigned char>(',')] = kComma;
    bits[static_cast<unsigned char>('.')] = kPoint;
    return bits;
}();

uint16_t scanLetters(std::string_view text) {
    uint16_t found = 0;
    for (char c : text) found |= kLetterBits[static_cast<unsigned char>(c)];
    return found;
}

// Both cases of each letter of the mask.
ByteSet lettersOf(uint16_t mask) {
    static constexpr ByteSet kCases[] = {ByteSet("wW"), ByteSet("hH"), ByteSet("gG"), ByteSet("pP"), ByteSet("bB"),
                                         ByteSet("tT"), ByteSet("lL"), ByteSet("rR"), ByteSet("oO")};
    ByteSet set;
    for (int bit = 0; bit < 9; ++bit) {
        if (mask & (1u << bit)) set |= kCases[bit];
    }
    return set;
}

// The number a term starts with once the removed letters are left out; the
// plain reading when the text holds none of them.
float termNumber(std::string_view term, const ByteSet& removedBytes, bool textHasRemoved) {
    return textHasRemoved ? leadingNumberWithout(term, removedBytes) : leadingNumber(term);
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

    const uint16_t letters = scanLetters(text);
    bool vertical = kind == LayoutValueKind::kY || kind == LayoutValueKind::kHeight;
    if (vertical && (letters & kLetterW)) vertical = false;
    else if (!vertical && (letters & kLetterH)) vertical = true;
    uint16_t removed = kLetterW | kLetterH | kLetterG;

    const LayoutFrame frame;
    float unit = (letters & kLetterG) ? frame.screen(vertical) : frame.side(vertical);
    const DisplayObject* parent = component ? component->parent : nullptr;
    if (parent && (letters & kLetterP)) {
        unit = vertical ? parent->height : parent->width;
        removed |= kLetterP;
    }

    // Positions move out past the start insets, sizes grow by them.
    const bool position = kind == LayoutValueKind::kX || kind == LayoutValueKind::kY;
    const float sign = position ? -1.0f : 1.0f;
    const uint16_t startLetter = vertical ? kLetterB : kLetterL;
    const uint16_t endLetter = vertical ? kLetterT : kLetterR;
    removed |= startLetter | endLetter;
    float offset = 0.0f;
    if (letters & startLetter) offset += sign * frame.startInset(vertical);
    if (letters & endLetter) offset += frame.endInset(vertical);
    if (offset != 0.0f && (letters & kLetterO)) offset = -offset;

    // Built only for a text that holds a removed letter.
    const bool hasRemoved = (letters & removed) != 0;
    const ByteSet removedBytes = hasRemoved ? lettersOf(removed) : ByteSet();
    std::string_view first = text;
    if (letters & kComma) {
        const bool versionOne = currentDataFileVersion() == 1;
        size_t start = text.find(',');
        first = text.substr(0, start);
        for (int term = 2; start != std::string_view::npos; ++term) {
            const size_t next = text.find(',', start + 1);
            const std::string_view piece =
                text.substr(start + 1, next == std::string_view::npos ? std::string_view::npos : next - start - 1);
            const float number = termNumber(piece, removedBytes, hasRemoved);
            // Version 1 documents put the unit term first.
            if ((term == 2) == versionOne) {
                unit += number;
            } else {
                offset += number;
            }
            start = next;
        }
    }

    const float value = termNumber(first, removedBytes, hasRemoved);
    const bool size = !position;
    if (size && value >= 0.0f && value <= 1.0f) return finiteOrZero(value * unit + offset);
    const bool relative =
        (letters & kComma) ? first.find('.') != std::string_view::npos : (letters & kPoint) != 0;
    return finiteOrZero(relative ? value * unit + offset : value + offset);
}

Vector2 UIComponent::layoutBoundsSize() {
    const LayoutFrame frame;
    return {frame.side(false), frame.side(true)};
}

}  // namespace keld
