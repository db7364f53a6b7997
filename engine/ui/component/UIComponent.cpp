// UI components: construction, input, enabling, size, parts by id, the
// pulse and typed-property defaults.
#include "engine/ui/component/UIComponent.h"

#include "engine/app/InputEventBuffer.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/display/DisplayKinds.h"

namespace keld {

UIComponent::UIComponent() { initComponentDefaults(); }

UIComponent::~UIComponent() {
    childrenById.clear();
    destroyAllChildren();
}

void UIComponent::initComponentDefaults() {
    className_ = "UIComponent";
    kindCode = DisplayKind::kUIComponent;
    enabled = true;
    pulsing = false;
    filtersActions = false;
    passFocusConfirm = true;
    passDrag = false;
    passPress = false;
    passRelease = false;
    passTap = false;
    pulseBaseScaleX = 1.0f;
    pulseBaseScaleY = 1.0f;
}

// --- Input ------------------------------------------------------------------------------------

namespace {

// What the action filter looks at: key and pad button events and named
// actions; pointer events pass it.
bool isFilterable(const InputEvent& event) {
    return !event.actionName.empty() || (event.type >= kInputKeyDown && event.type <= kInputPadButtonUp);
}

}  // namespace

bool UIComponent::dispatchInput(InputEvent& event) {
    // The sprite's dispatch (Sprite::dispatchInput), its two steps taken
    // here: an event passes every component of the UI.
    if (draggable) handleDragInput(event);
    const bool passes = DisplayObject::dispatchInput(event);
    // After the children and handlers have seen it: nothing behind gets it.
    // The filter's own first steps are asked here, the event's first, so
    // that a pointer event costs no further call nor a look at the flag.
    if (isFilterable(event) && filtersActions && blocksInput(event)) return false;
    return passes;
}

bool UIComponent::blocksInput(const InputEvent& event) const {
    if (!filtersActions || !isFilterable(event)) return false;
    return !passActions.contains(event.actionName);
}

bool UIComponent::activateFocus() {
    if (!isVisibleInHierarchy() || !enabled) return true;
    dispatchEvent(FOCUS_CONFIRMED);
    return passFocusConfirm;
}

void UIComponent::setInputPassThrough(bool on) { setPassThrough(on); }

void UIComponent::setPassThrough(bool on) {
    passFocusConfirm = on;
    passDrag = on;
    passPress = on;
    passRelease = on;
    passTap = on;
}

void UIComponent::refreshLayout() { layout(); }

// --- Enabling -------------------------------------------------------------------------------------

void UIComponent::enable(float delay) { setEnabled(true, delay); }

void UIComponent::disable(float delay) { setEnabled(false, delay); }

void UIComponent::setEnabled(bool value, float delay) {
    enabled = value;
    const SpecificFunctor flip(this, &UIComponent::toggleEnabled);
    globalDelayObject().cancelDelayedCall(flip);
    if (delay > 0.0f) delayCall(flip, nullptr, delay);
}

void UIComponent::toggleEnabled() { setEnabled(!isEnabled(), 0.0f); }

// --- Size and parts by id ---------------------------------------------------------------------------

void UIComponent::setSize(float newWidth, float newHeight) {
    setDimensions(newWidth, newHeight);
    layout();
}

void UIComponent::setChildSize(int32_t id, float newWidth, float newHeight) {
    DisplayObject* child = getChildById(id);
    if (!child) return;
    child->width = newWidth;
    child->height = newHeight;
    child->invalidateAnimated(AnimatedProperty::Dimension);
    layout();
}

void UIComponent::removeChildWithId(int32_t id, bool destroy) {
    auto it = childrenById.find(id);
    if (it == childrenById.end()) return;
    if (DisplayObject* child = it->second.get()) {
        if (destroy) {
            child->destroy(true);
        } else {
            child->removeFromParent();
        }
    }
    childrenById.erase(id);
}

void UIComponent::addChildWithId(int32_t id, DisplayObject* child) {
    if (!child) return;
    addChild(child);
    // Refused (itself, an ancestor, a released object): not a part.
    if (child->parent != this) return;
    childrenById[id] = TypedReference<DisplayObject>(child);
}

DisplayObject* UIComponent::getChildById(int32_t id) const {
    auto it = childrenById.find(id);
    return it == childrenById.end() ? nullptr : it->second.get();
}

// --- Pulse ---------------------------------------------------------------------------------------------

namespace {

// A running scale animation's end, else the scale itself.
float pulseBase(const UIComponent& component, const float& scale) {
    const Animation* running = globalAnimator().findAnimation(&component, &scale);
    return running ? running->endValue() : scale;
}

void startPulseAxis(UIComponent& component, float* scale, float base, int32_t easing, float factor, float duration,
                    float delay) {
    auto* pulse = AnimationTemplated<FloatScaleTransform>::allocate();
    pulse->setAnimationTarget(&component);
    pulse->setValueAddress(scale);
    // Every repeat runs from the base up again.
    pulse->setOneWay(true);
    pulse->setRepeatFrom(0, -1, duration, base, 0.0f);
    globalAnimator().addAnimation(pulse, easing, delay == 0.0f ? 1 : 0, duration, base * factor, delay);
}

}  // namespace

void UIComponent::startPulse(int32_t easing, float factor, float duration, float delay) {
    if (pulsing) return;
    if (delay == 0.0f) {
        pulseBaseScaleX = pulseBase(*this, scaleX);
        pulseBaseScaleY = pulseBase(*this, scaleY);
    }
    startPulseAxis(*this, &scaleX, pulseBaseScaleX, easing, factor, duration, delay);
    startPulseAxis(*this, &scaleY, pulseBaseScaleY, easing, factor, duration, delay);
    pulsing = true;
}

void UIComponent::stopPulse() {
    if (!pulsing) return;
    for (auto [scale, base] : {std::pair{&scaleX, pulseBaseScaleX}, std::pair{&scaleY, pulseBaseScaleY}}) {
        auto* back = AnimationTemplated<FloatScaleTransform>::allocate();
        back->setAnimationTarget(this);
        back->setValueAddress(scale);
        globalAnimator().addAnimation(back, 0, 1, 0.1f, base, 0.0f);
    }
    pulsing = false;
}

// --- Typed properties ----------------------------------------------------------------------------------

float UIComponent::getFloatPropertyOr(std::string_view name, float fallback) {
    if (const Property* property = findProperty(name)) return property->floatValue();
    addFloatProperty(name, fallback);
    return fallback;
}

}  // namespace keld
