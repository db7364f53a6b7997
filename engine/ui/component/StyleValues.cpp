// Values of layout entries beyond the plain layout value: a value with an
// entrance animation ("final{start", "final{parameters{start"), kept on the
// object as a show transition that windows and layouts play when they open;
// the easing names of those parameters; nine-slice insets; aspect fitting.
#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Data.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/Transitions.h"
#include "engine/ui/component/LayoutText.h"
#include "engine/ui/component/UIComponent.h"

namespace keld {

namespace {

constexpr float kDefaultDuration = 0.25f;
constexpr int32_t kDefaultEasing = 2;
constexpr int32_t kEasingCount = 22;

struct NamedEasing {
    std::string_view name;
    int32_t code;
};
constexpr std::array<NamedEasing, 12> kEasingNames = {{{"ri", 1},
                                                       {"ro", 2},
                                                       {"rio", 3},
                                                       {"si", 4},
                                                       {"so", 5},
                                                       {"sio", 6},
                                                       {"boi", 16},
                                                       {"boo", 17},
                                                       {"boio", 18},
                                                       {"bai", 19},
                                                       {"bao", 20},
                                                       {"baio", 21}}};

char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsLowered(std::string_view text, std::string_view lowerName) {
    if (text.size() != lowerName.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (lowered(text[i]) != lowerName[i]) return false;
    }
    return true;
}

// The i-th piece of the text between separators (the text itself for 0
// without separators); empty past the last.
std::string_view piece(std::string_view text, char separator, size_t index) {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) return {};
        start = at + 1;
    }
    const size_t end = text.find(separator, start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

size_t pieceCount(std::string_view text, char separator) {
    return size_t(std::count(text.begin(), text.end(), separator)) + 1;
}

// A show transition of one value of the object, by the value's kind.
Animation* makeShow(int32_t kind, DisplayObject* object, float* property) {
    Animation* show = nullptr;
    void* address = property;
    switch (kind) {
        case LayoutValueKind::kX:
        case LayoutValueKind::kY: show = AnimationTemplated<FloatPositionTransform>::allocate(); break;
        case LayoutValueKind::kAlpha: show = AnimationTemplated<FloatAlphaTransform>::allocate(); break;
        case LayoutValueKind::kRotation: show = AnimationTemplated<FloatRotationTransform>::allocate(); break;
        case LayoutValueKind::kScaleX:
        case LayoutValueKind::kScaleY: show = AnimationTemplated<FloatScaleTransform>::allocate(); break;
        case LayoutValueKind::kWidth:
        case LayoutValueKind::kHeight: show = AnimationTemplated<FloatDimensionTransform>::allocate(); break;
        case LayoutValueKind::kObjectType:
            show = AnimationTemplated<IntValue>::allocate();
            // The caller passed the int32 object type through the float slot.
            address = reinterpret_cast<int32_t*>(property);
            break;
        default: show = AnimationTemplated<FloatValue>::allocate(); break;
    }
    show->setAnimationTarget(object);
    show->setValueAddress(address);
    show->setKind(uint8_t(kind));
    return show;
}

float readAnimated(int32_t kind, std::string_view text, DisplayObject* object, float* property) {
    return UIComponent::readAnimatedValue(kind, text, object, property);
}

void installReader() { setReadAnimatedValueHook(&readAnimated); }

void removeReader() {
    const ReadAnimatedValueHook previous = setReadAnimatedValueHook(nullptr);
    // A reader installed after this one stays.
    if (previous != &readAnimated) setReadAnimatedValueHook(previous);
}

}  // namespace

INITIALIZER(installReader, removeReader);

int32_t UIComponent::easingFromName(std::string_view text) {
    if (text.empty()) return kDefaultEasing;
    for (const NamedEasing& named : kEasingNames) {
        if (equalsLowered(text, named.name)) return named.code;
    }
    const char first = lowered(text.front());
    if (first == 'r' || first == 's' || first == 'b') return kDefaultEasing;
    const int64_t code = leadingInteger(text);
    return code >= 0 && code < kEasingCount ? int32_t(code) : kDefaultEasing;
}

float UIComponent::readAnimatedValue(int32_t kind, std::string_view text, DisplayObject* object, float* property) {
    // Without a property to drive there is nothing to animate.
    if (!object || !property || text.find('{') == std::string_view::npos) {
        return evaluateLayoutValue(kind, text, object);
    }
    const size_t parts = pieceCount(text, '{');
    const std::string_view finalText = piece(text, '{', 0);
    const std::string_view startText = piece(text, '{', parts == 3 ? 2 : 1);
    float duration = kDefaultDuration;
    float delay = 0.0f;
    int32_t easing = kDefaultEasing;
    if (parts == 3) {
        const std::string_view parameters = piece(text, '{', 1);
        if (parameters.find(',') != std::string_view::npos) {
            duration = leadingNumber(piece(parameters, ',', 0));
            easing = easingFromName(piece(parameters, ',', 1));
            if (pieceCount(parameters, ',') >= 3) delay = leadingNumber(piece(parameters, ',', 2));
        } else {
            duration = leadingNumber(parameters);
        }
    }

    // One stored transition per kind: the newer one replaces it.
    const auto sameKind = [kind](const TransitionRecord& record) {
        return record.show && record.show->kind() == uint8_t(kind);
    };
    std::erase_if(object->transitions, sameKind);

    const float end = evaluateLayoutValue(kind, finalText, object);
    const float start = evaluateLayoutValue(kind, startText, object);
    Animation* show = makeShow(kind, object, property);
    show->setEasing(easing);
    show->setDuration(duration);
    show->setEndValue(end);
    show->setStartValue(start);
    object->addTransition(show, delay);
    return end;
}

// --- Nine-slice insets --------------------------------------------------------------------------------

namespace {

// Both insets of one axis; a value strictly between 0 and 1 is a share of
// the side.
std::pair<float, float> axisInsets(std::string_view text, float side) {
    const std::string packed = withoutSpaces(text);
    if (packed.empty()) return {0.0f, 0.0f};
    const std::string_view all = packed;
    float first = leadingNumber(piece(all, ',', 0));
    float second = pieceCount(all, ',') >= 2 ? leadingNumber(piece(all, ',', 1)) : first;
    const auto share = [side](float v) { return v > 0.0f && v < 1.0f ? v * side : v; };
    return {share(first), share(second)};
}

}  // namespace

NineSliceInsets UIComponent::readNineSliceInsets(std::string_view horizontal, std::string_view vertical, float width,
                                                 float height) {
    NineSliceInsets insets;
    std::tie(insets.horizontalFirst, insets.horizontalSecond) = axisInsets(horizontal, width);
    std::tie(insets.verticalFirst, insets.verticalSecond) = axisInsets(vertical, height);
    return insets;
}

bool UIComponent::readNineSlice(Sprite* component, const Data& entry, std::string_view suffix) {
    if (!component) return false;
    std::string key = "9h";
    key.append(suffix);
    const std::string* horizontal = entry.findText(key);
    key[1] = 'v';
    const std::string* vertical = entry.findText(key);
    const std::string_view h = horizontal ? std::string_view(*horizontal) : std::string_view();
    const std::string_view v = vertical ? std::string_view(*vertical) : std::string_view();
    if (h.empty() && v.empty()) return false;
    const NineSliceInsets insets = readNineSliceInsets(h, v, component->width, component->height);
    if (!insets.any()) return false;
    // The sprite takes (top, right, bottom, left): the second vertical
    // inset is the top one.
    component->setNineSlice(insets.verticalSecond, insets.horizontalSecond, insets.verticalFirst,
                            insets.horizontalFirst);
    return true;
}

// --- Aspect fitting ---------------------------------------------------------------------------------------

bool UIComponent::fitAspect(DisplayObject* component, bool fill, float oldWidth, float oldHeight) {
    if (!component) return false;
    float w = component->width, h = component->height;
    const auto widthFromHeight = [&] { w = oldHeight > 0.0f ? oldWidth * h / oldHeight : h; };
    const auto heightFromWidth = [&] { h = oldWidth > 0.0f ? oldHeight * w / oldWidth : w; };
    if (w > 0.0f && h <= 0.0f) {
        if (w == oldWidth) return false;
        heightFromWidth();
    } else if (w > 0.0f && h > 0.0f && w != oldWidth && h != oldHeight) {
        const float ratioW = oldWidth > 0.0f ? w / oldWidth : w;
        const float ratioH = oldHeight > 0.0f ? h / oldHeight : h;
        // Fill keeps the larger ratio (the box is covered), fit the smaller.
        const bool byWidth = fill ? ratioH < ratioW : ratioW < ratioH;
        if (byWidth) {
            heightFromWidth();
        } else {
            widthFromHeight();
        }
    } else if (w > 0.0f && h > 0.0f && w != oldWidth) {
        heightFromWidth();
    } else if (w > 0.0f && h > 0.0f) {
        if (h == oldHeight) return false;
        widthFromHeight();
    } else {
        if (!(h > 0.0f && h != oldHeight)) return false;
        widthFromHeight();
    }
    component->width = w;
    component->height = h;
    component->invalidateAnimated(AnimatedProperty::Dimension);
    return true;
}

}  // namespace keld
