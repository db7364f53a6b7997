#include "engine/input/actions/InputAction.h"

#include <cmath>
#include <cstdio>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/string/MurmurHash3.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/input/Mouse.h"
#include "engine/input/PointerUiRegistration.h"
#include "engine/localisation/GroupLabels.h"
#include "engine/localisation/Languages.h"

namespace keld {

namespace {

int32_t& createdActions() {
    static int32_t count = 0;
    return count;
}

constexpr int32_t letterKey(char c) { return kKeyA + (c - 'A'); }

constexpr std::array<int32_t, 4> kWasd{letterKey('W'), letterKey('S'), letterKey('A'), letterKey('D')};
constexpr std::array<int32_t, 4> kArrows{kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
constexpr std::array<int32_t, 4> kPlusMinus{kKeyPlus, kKeyMinus, kKeyMinus, kKeyPlus};
constexpr std::array<int32_t, 4> kDpad{kPadDpadUp, kPadDpadDown, kPadDpadLeft, kPadDpadRight};

bool anySet(const std::array<int32_t, 4>& set) {
    for (int32_t v : set) {
        if (v != -1) return true;
    }
    return false;
}

bool padIsCurrent() { return Device::inputMode() == 2; }

bool mouseUsable() {
    Mouse* mouse = Mouse::current();
    return mouse && mouse->isMouseAvailable();
}

constexpr std::string_view kLegacyPrefix = "legacy_";

}  // namespace

InputAction::InputAction() : serial(createdActions()++) {}

InputAction::~InputAction() = default;

int32_t InputAction::createdCount() { return createdActions(); }

void InputAction::configure(std::string_view actionName, int layerId, int group, int label, int keyCode,
                            int padCode, int menu) {
    name = std::string(actionName);
    layer = layerId;
    labelGroup = group;
    labelId = label;
    key = keyCode;
    padButton = padCode;
    menuFlag = static_cast<uint8_t>(menu);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%d.", layer);
    configKey = prefix;
    configKey += name;
    hash = hashInputName(name);
    directional = 0;
    padDirections.fill(-1);
    keyDirections.fill(-1);
    if (padButton == kPadLeftStick || padButton == kPadRightStick) directional = 1;
    if (padButton == kPadSetDpad) {
        directional = 1;
        padButton = -1;
        padDirections = kDpad;
    }
    const std::array<int32_t, 4>* keySet = nullptr;
    if (key == kKeySetWasd) keySet = &kWasd;
    if (key == kKeySetArrows) keySet = &kArrows;
    if (key == kKeySetPlusMinus) keySet = &kPlusMinus;
    if (keySet) {
        key = -1;
        directional = 1;
        keyDirections = *keySet;
    }
}

void InputAction::setLabel(int label, int group) {
    labelId = label;
    labelGroup = group;
}

void InputAction::setComposedLabel(int label, int second, int group) {
    labelId = label;
    secondLabelId = second;
    labelGroup = group;
}

void InputAction::bindMouseWheel() {
    mouseButton = Mouse::kMiddleSlot;
    mouseKind = kMouseBindWheel;
}

void InputAction::addBindings(int extraKey, int extraPadButton) {
    if (extraKey >= 0) extraKeys.insert(extraKey);
    if (extraPadButton >= 0) extraPadButtons.insert(extraPadButton);
}

void InputAction::storeDefaults() {
    defaultKey = key;
    defaultPadButton = padButton;
    defaultMouseButton = mouseButton;
    defaultMouseKind = mouseKind;
    defaultPadDirections = padDirections;
    defaultKeyDirections = keyDirections;
}

// --- Binding tests -----------------------------------------------------------

bool InputAction::isClickHeldOffByNavigation() const {
    if (layer != kMouseModeActionLayer || name != "GenericMouseModeClick") return false;
    const PointerUiRegistration& ui = pointerUiRegistration();
    Mouse* mouse = Mouse::current();
    return ui.focusNavigationActive && ui.focusNavigationActive() && mouse && mouse->hiddenForNavigation;
}

bool InputAction::matchesPointerKind(const InputEvent& event) const {
    if (event.device != kInputDevicePointer) return false;
    switch (mouseKind) {
        case kMouseBindTap:
            return event.type == kInputTap && event.index == mouseButton;
        case kMouseBindAny:
            return event.index == mouseButton;
        case kMouseBindDrag:
            return (event.type == kInputDrag || event.type == kInputMove) &&
                   (mouseButton == -1 || event.index == mouseButton);
        case kMouseBindWheelUp:
            return event.type == kInputWheel && event.deltaY > 0.0f;
        case kMouseBindWheelDown:
            return event.type == kInputWheel && event.deltaY < 0.0f;
        case kMouseBindWheel:
            return event.type == kInputWheel;
        case kMouseBindClick:
            return (event.type == kInputPress || event.type == kInputTap || event.type == kInputRelease) &&
                   event.index == mouseButton;
        default:
            return false;
    }
}

bool InputAction::padConflictsWith(const InputAction& higher) const {
    if (directional) {
        for (int32_t d : padDirections) {
            if (higher.isPadButtonBound(d)) return false;
        }
    }
    if (!higher.isPadButtonBound(padButton)) return false;
    for (int32_t b : extraPadButtons) {
        if (!higher.isPadButtonBound(b)) return false;
    }
    return true;
}

bool InputAction::keyConflictsWith(const InputAction& higher) const {
    if (directional) {
        for (int32_t d : keyDirections) {
            if (d >= 0 && higher.isKeyBound(d)) return false;
        }
    }
    if (key < 0 || !higher.isKeyBound(key)) return false;
    for (int32_t k : extraKeys) {
        if (!higher.isKeyBound(k)) return false;
    }
    return true;
}

void InputAction::setActive(bool on, bool byPad, bool byKey, bool byMouse) {
    if (on == (active != 0)) return;
    if (on) suppressed = 0;
    active = on ? 1 : 0;
    if (on) {
        if (byPad) {
            activeByPad = 1;
        } else if (byKey) {
            activeByKey = 1;
        } else if (byMouse) {
            activeByMouse = 1;
        }
    } else {
        activeByPad = activeByKey = activeByMouse = 0;
    }
    if (freezesPointer) {
        Mouse* mouse = Mouse::current();
        if (mouse) {
            if (on) {
                mouse->freezePosition();
            } else {
                mouse->unfreezePosition();
            }
        }
    }
}

Vector2 InputAction::applyResponseCurve(float x, float y) const {
    float s = x * x + y * y;
    float r = s > 1e-6f ? std::sqrt(s) : 0.001f;
    float k = std::pow(r, curveExponent);
    return Vector2{x * curveScaleX * k * curveMultiplier, y * curveScaleY * k * curveMultiplier};
}

// --- Current-device checks ---------------------------------------------------

bool InputAction::hasPadBinding() const { return padButton >= 0 || (padButton == -1 && anySet(padDirections)); }

bool InputAction::hasKeyBinding() const { return key >= 0 || (key == -1 && anySet(keyDirections)); }

bool InputAction::hasMouseBinding() const { return mouseButton != -1 || mouseKind != -1; }

bool InputAction::hasAnyBinding() const {
    if (padIsCurrent() && hasPadBinding()) return true;
    if (keyboardPresent() && hasKeyBinding()) return true;
    return hasMouseBinding() && mouseUsable();
}

bool InputAction::hasBindingForCurrentDevice() const {
    if (padIsCurrent()) return hasPadBinding();
    return (keyboardPresent() && hasKeyBinding()) || (hasMouseBinding() && mouseUsable());
}

// --- Display name ------------------------------------------------------------

std::string InputAction::getDisplayName(bool deviceVariant) const {
    std::string text = labelRef.text();
    if (!text.empty()) return text;
    if (labelId == -1) return name;
    if (secondLabelId == -1) {
        if (labelGroup != -1) {
            if (deviceVariant) {
                text = getGroupLabel(labelGroup, labelId, 4);
                if (!text.empty()) return text;
            }
            return getGroupLabel(labelGroup, labelId, 0);
        }
        return labelArgument >= 0 ? getLabel(labelId, labelArgument) : getLabel(labelId);
    }
    // Before start-up (language -1) the texts are the built-in English ones.
    std::string joiner = getLanguage() > 0 ? getLabel(117) : std::string();
    std::string first = getLabel(labelId);
    std::string second;
    if (labelGroup != -1) {
        second = getGroupLabel(labelGroup, secondLabelId, 0);
    } else {
        second = labelArgument >= 0 ? getLabel(secondLabelId, labelArgument) : getLabel(secondLabelId);
    }
    return joinWithSpace(first, second, joiner);
}

// --- Names -------------------------------------------------------------------

std::string legacyInputName(int button) {
    std::string out(kLegacyPrefix);
    out += IGamePad::getButtonName(button);
    return out;
}

bool isLegacyInputName(std::string_view name) { return name.substr(0, kLegacyPrefix.size()) == kLegacyPrefix; }

int legacyButtonIndex(std::string_view name) {
    if (!isLegacyInputName(name)) return -1;
    std::string_view rest = name.substr(kLegacyPrefix.size());
    for (int b = 0; b < kGamePadButtonCount; ++b) {
        if (rest == IGamePad::getButtonName(b)) return b;
    }
    return -1;
}

uint32_t hashInputName(std::string_view name) { return murmurHash3(name, kInputNameHashSeed); }

}  // namespace keld
