#include "engine/input/glyphs/InputGlyphs.h"

#include <algorithm>
#include <cstdio>

#include "engine/app/Device.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/text/TextStyle.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/input/Mouse.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/InputIcons.h"
#include "engine/localisation/LocalisationHooks.h"

namespace keld {

namespace {

constexpr std::string_view kNoGlyph = "   ";
constexpr int kInputModePointer = 0;
constexpr int kInputModeGamePad = 2;
constexpr std::array<int32_t, 4> kDpadDirections{kPadDpadUp, kPadDpadDown, kPadDpadLeft, kPadDpadRight};

// Up, left, down, right: the order direction labels read in.
constexpr int kLabelOrder[4] = {kDirUp, kDirLeft, kDirDown, kDirRight};

void resetGlyph(InputGlyph& glyph, int32_t device) {
    // Clearing keeps the strings' storage, so a warm rebuild allocates little.
    glyph.present = false;
    glyph.custom = false;
    glyph.code = -1;
    glyph.device = device;
    glyph.icon.clear();
    glyph.text.clear();
    glyph.dark = false;
    glyph.image.clear();
    glyph.yOffset.clear();
    glyph.rotation = 0.0f;
}

int setCount(const std::array<int32_t, 4>& values, int32_t* only) {
    int count = 0;
    for (int32_t v : values) {
        if (v == -1) continue;
        ++count;
        *only = v;
    }
    return count;
}

void setIconName(InputGlyph& glyph, int device, int code) {
    glyph.icon.clear();
    InputIcons::appendIconName(glyph.icon, device, code);
}

void rebuildKeyGlyph(InputAction& action) {
    InputGlyph& glyph = action.keyGlyph;
    resetGlyph(glyph, 28);
    int32_t ch = action.key;
    if (ch == -1) {
        for (int32_t k : action.keyDirections) {
            if (k == -1) continue;
            ch = k;
            break;
        }
    }
    if (action.directional) {
        glyph.text = keyDirectionsText(action);
        int32_t only = -1;
        if (setCount(action.keyDirections, &only) == 1) {
            ch = only;
        } else {
            glyph.present = true;
            setIconName(glyph, 28, -1);
            return;
        }
    }
    if (ch < 0 || ch >= kKeyCount) return;
    glyph.present = true;
    glyph.text.assign(keyName(ch));
    switch (ch) {
        case kKeyEnter: glyph.image = "key_icon_enter"; break;
        case kKeyLeft: glyph.image = "key_icon_arrow", glyph.rotation = -90.0f; break;
        case kKeyRight: glyph.image = "key_icon_arrow", glyph.rotation = 90.0f; break;
        case kKeyUp: glyph.image = "key_icon_arrow", glyph.rotation = 0.0f; break;
        case kKeyDown: glyph.image = "key_icon_arrow", glyph.rotation = 180.0f; break;
        default: break;
    }
    setIconName(glyph, 28, ch);
    if (!glyph.image.empty()) glyph.text.clear();
}

std::string_view mouseIcon(int kind, int button) {
    switch (kind) {
        case kMouseBindTap:
        case kMouseBindAny:
        case kMouseBindClick:
            if (button == 0) return "key_mouse_left";
            if (button == 1) return "key_mouse_right";
            if (button == 2) return "key_mouse_wheel_click";
            if (button >= 3) return "key_mouse_extra_click";
            return {};
        case kMouseBindDrag:
            if (button == -1) return "key_mouse_move";
            if (button == 0) return "key_mouse_drag_left";
            if (button == 1) return "key_mouse_drag_right";
            if (button == 2) return "key_mouse_wheel_click";
            if (button >= 3) return "key_mouse_extra_click";
            return {};
        case kMouseBindWheelUp: return "key_mouse_wheel_up";
        case kMouseBindWheelDown: return "key_mouse_wheel_down";
        case kMouseBindWheel: return "key_mouse_wheel";
        default: return {};
    }
}

void rebuildMouseGlyph(InputAction& action) {
    InputGlyph& glyph = action.mouseGlyph;
    resetGlyph(glyph, -1);
    if (!action.hasMouseBinding()) return;
    glyph.present = true;
    glyph.icon.assign(mouseIcon(action.mouseKind, action.mouseButton));
    if (action.mouseButton > 2) {
        char number[16];
        // Wide: a bound button number may be anything a binding file holds.
        const int n = std::snprintf(number, sizeof number, "%lld", static_cast<long long>(action.mouseButton) + 1);
        if (n > 0) glyph.text.assign(number, size_t(n));
        glyph.dark = true;
    }
    glyph.yOffset = InputIcons::settings().mouseOffset;
}

// The record of one pad button (the glyph already reset for the pad).
void fillPadButtonGlyph(InputGlyph& glyph, int32_t code) {
    glyph.present = true;
    glyph.code = code;
    switch (code) {
        case kPadStart: glyph.text = InputIcons::settings().pauseLabel; break;
        case kPadBack: glyph.text = "<select>"; break;
        case kPadDpadUp:
        case kPadDpadDown:
        case kPadDpadLeft:
        case kPadDpadRight:
        case kPadSetDpad: glyph.text.clear(); break;
        default: glyph.text = IGamePad::getButtonDisplayName(code); break;
    }
    setIconName(glyph, 29, code);
}

void rebuildPadGlyph(InputAction& action) {
    InputGlyph& glyph = action.padGlyph;
    resetGlyph(glyph, 29);
    const InputIcons& icons = InputIcons::settings();
    if (!action.customPadIcon.empty()) {
        glyph.present = true;
        glyph.custom = true;
        if (!icons.backgroundIcon.empty()) {
            glyph.image = action.customPadIcon;
            glyph.icon = icons.backgroundIcon;
        } else {
            glyph.icon = action.customPadIcon;
        }
        return;
    }
    int32_t code = action.padButton;
    if (action.directional) {
        glyph.text = padDirectionsText(action.padButton, action.padDirections, true);
        if (action.padDirections == kDpadDirections) {
            glyph.present = true;
            glyph.code = -1;
            return;
        }
        if (code < 0) {
            int32_t only = -1;
            if (setCount(action.padDirections, &only) != 1) return;
            code = only;
        }
    }
    if (code < 0) {
        resetGlyph(glyph, 29);
        return;
    }
    fillPadButtonGlyph(glyph, code);
}

// A label holding a nested glyph turns it into an inline image.
void appendLabel(std::string& out, std::string_view text) {
    if (text.find("[{") == std::string_view::npos) {
        out.append(text);
        return;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "[{") == 0) {
            out.append("IMG.");
            ++i;
        } else if (text.compare(i, 2, "}]") == 0) {
            out.append(".END");
            ++i;
        } else {
            out.push_back(text[i] == ':' ? ',' : text[i]);
        }
    }
}

const InputGlyph* glyphOfDevice(const InputAction& action, int device) {
    switch (device) {
        case 27: return &action.mouseGlyph;
        case 28: return &action.keyGlyph;
        case 29: return &action.padGlyph;
        default: return nullptr;
    }
}

void onInputGlyphsInputDeviceChanged(Event*) { refreshAllGlyphs(); }

void addInputGlyphsListeners() {
    setInputGlyphRebuild(&rebuildActionGlyphs);
    GlobalEvents::addEventListener(GlobalEvents::INPUT_DEVICE_CHANGED, FunctionFunctor<Event*>(&onInputGlyphsInputDeviceChanged));
}

void removeInputGlyphsListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::INPUT_DEVICE_CHANGED,
                                      FunctionFunctor<Event*>(&onInputGlyphsInputDeviceChanged));
}

INITIALIZER(addInputGlyphsListeners, removeInputGlyphsListeners);

}  // namespace

std::string_view arrowGlyphText(int key) {
    switch (key) {
        case kKeyLeft: return "[{key_icon_arrow:size:auto*0.5:rotation:-90}]";
        case kKeyRight: return "[{key_icon_arrow:size:auto*0.5:rotation:90}]";
        case kKeyUp: return "[{key_icon_arrow:size:auto*0.5:rotation:0}]";
        case kKeyDown: return "[{key_icon_arrow:size:auto*0.5:rotation:180}]";
        default: return {};
    }
}

std::string keyDirectionsText(const InputAction& action) {
    if (!action.directional) return std::string(keyName(action.key));
    std::string text;
    for (int direction : kLabelOrder) {
        const int32_t k = action.keyDirections[size_t(direction)];
        if (k == -1) continue;
        const std::string_view arrow = arrowGlyphText(k);
        text.append(arrow.empty() ? keyName(k) : arrow);
    }
    return text;
}

std::string padDirectionsText(int padButton, const std::array<int32_t, 4>& directions, bool directional) {
    std::string text;
    if (directional && directions == kDpadDirections) {
        text = "[{";
        InputIcons::appendIconName(text, 29, kPadSetDpad);
        text.push_back(':');
        InputIcons::appendSizeText(text, 29, kPadSetDpad);
        text.append(":y:");
        text.append(InputIcons::settings().mouseOffset);
        text.append("}]");
        return text;
    }
    if (directional) {
        for (int direction : kLabelOrder) {
            const int32_t button = directions[size_t(direction)];
            if (button != -1) text.append(IGamePad::getButtonDisplayName(button));
        }
    }
    if (text.empty() && padButton >= 0) text = IGamePad::getButtonDisplayName(padButton);
    return text;
}

void rebuildActionGlyphs(InputAction& action) {
    rebuildPadGlyph(action);
    rebuildKeyGlyph(action);
    rebuildMouseGlyph(action);
}

void appendGlyphMarkup(std::string& out, const InputGlyph& glyph) {
    if (glyph.icon.empty()) {
        out.append(glyph.text);
        return;
    }
    const InputIcons& icons = InputIcons::settings();
    out.append("[{");
    out.append(glyph.icon);
    out.push_back(':');
    InputIcons::appendSizeText(out, glyph.device, glyph.code);
    if (glyph.image.empty() && glyph.text.empty()) {
        out.append(":y:");
        out.append(glyph.yOffset);
        out.append("}]");
        return;
    }
    out.append(":label:HK.");
    if (glyph.dark) out.append("DARK.");
    if (!glyph.image.empty()) {
        char rotation[48];
        const int n = std::snprintf(rotation, sizeof rotation, ",size,auto*0.5,rotation,%.0f", double(glyph.rotation));
        out.append("IMG.");
        out.append(glyph.image);
        if (n > 0) out.append(rotation, size_t(n) < sizeof rotation ? size_t(n) : sizeof rotation - 1);
        out.append(".END");
    } else {
        appendLabel(out, glyph.text);
    }
    out.append(":y:");
    out.append(icons.labelOffset);
    out.append("}]");
}

std::string getGlyphMarkup(const InputAction& action, int device) {
    std::string markup;
    if (const InputGlyph* glyph = glyphOfDevice(action, device)) appendGlyphMarkup(markup, *glyph);
    return markup;
}

void getPromptText(const InputAction& action, int player, std::string& out) {
    out.clear();
    const int mode = Device::inputMode();
    const bool padReady = player == 0 || IGamePad::current()->isSupported();
    if (mode == kInputModeGamePad && padReady) {
        if (action.hasPadBinding()) appendGlyphMarkup(out, action.padGlyph);
        if (out.empty()) out.append(kNoGlyph);
    }
    if (out.empty() && keyboardPresent() && mode != kInputModeGamePad) {
        if (action.hasKeyBinding()) appendGlyphMarkup(out, action.keyGlyph);
        if (out.empty()) out.append(kNoGlyph);
    }
    if (!action.hasMouseBinding() || !Mouse::current()->isMouseAvailable()) return;
    const size_t primary = out.size();
    const bool replace = out.empty() || std::string_view(out) == kNoGlyph;
    appendGlyphMarkup(out, action.mouseGlyph);
    if (out.size() == primary) return;
    if (replace) {
        out.erase(0, primary);
        return;
    }
    // mouse " / " primary, rotated in place so a warm string never grows.
    out.append(" / ");
    std::rotate(out.begin(), out.begin() + std::ptrdiff_t(primary), out.end());
}

std::string getPromptText(const InputAction& action, int player) {
    std::string out;
    getPromptText(action, player, out);
    return out;
}

std::string getPromptTextByName(std::string_view name) {
    const InputAction* action = findInputAction(name);
    return action ? getPromptText(*action, 0) : std::string();
}

void describePadButtonGlyph(int index, InputGlyph& out) {
    resetGlyph(out, 29);
    if (index < 0 || index > kPadSetDpad) return;
    fillPadButtonGlyph(out, index);
}

const InputGlyph& getCurrentGlyph(const InputAction& action) {
    static const InputGlyph empty;
    const int mode = Device::inputMode();
    if (mode == kInputModeGamePad && action.hasPadBinding()) return action.padGlyph;
    if (mode == kInputModePointer) {
        if (action.hasKeyBinding()) return action.keyGlyph;
        if (action.hasMouseBinding()) return action.mouseGlyph;
    }
    return empty;
}

void installInputGlyphHooks() {
    LocalisationHooks& hooks = localisationHooks();
    hooks.inputPromptText = [](std::string_view name, int player) {
        const InputAction* action = findInputAction(name);
        return action ? getPromptText(*action, player) : std::string();
    };
    hooks.inputLabelFont = [] {
        const InputIcons& icons = InputIcons::settings();
        if (!icons.styleName.empty()) {
            if (const TextStyle* style = findTextStyle(icons.styleName)) return InputLabelFont{style->fontName, style->fontSize};
        }
        return InputLabelFont{std::string(InputIcons::kDefaultLabelFont), icons.fontSize};
    };
    hooks.inputIconScale = [](std::string_view icon) { return InputIcons::getIconScale(icon); };
    hooks.inputLabelOffset = [] {
        const InputIcons& icons = InputIcons::settings();
        return InputGlyphPair{icons.labelOffsetX, icons.labelOffsetY};
    };
    hooks.inputGlyphSizeText = [](int device, int button) { return InputIcons::sizeTextFor(device, button); };
}

}  // namespace keld
