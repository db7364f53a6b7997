#include "engine/input/glyphs/InputIcons.h"

#include <cstdio>

#include "engine/display/text/TextField.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/actions/InputGlyph.h"

namespace keld {

namespace {

// Codes whose pad glyph draws a tenth larger: sticks, stick clicks, the D-pad.
bool isLargePadGlyph(int code) {
    return code == kPadLeftStick || code == kPadRightStick || code == kPadLeftStickClick ||
           code == kPadRightStickClick || code == 19;
}

}  // namespace

InputIcons& InputIcons::settings() {
    static InputIcons* record = new InputIcons();
    return *record;
}

void InputIcons::resetSettings() { settings() = InputIcons(); }

void InputIcons::appendIconName(std::string& out, int device, int code) {
    std::string_view prefix = "key_";
    std::string_view suffix;
    if (code < 0) {
        prefix = "key_long_";
    } else if (device == 28) {
        if (code == kKeyShift || code == kKeySpace) prefix = "key_long_";
        else if (code == kKeyCmd || code == kKeyFn || code == kKeyTab || code == kKeyEnter || code == kKeyEscape)
            prefix = "key_med_";
    } else if (device == 29) {
        if ((code >= kPadLeftShoulder && code <= kPadRightTrigger) || code == kPadBack) {
            prefix = "key_med_";
        } else {
            prefix = "button_";
            switch (code) {
                case kPadLeftStick:
                case kPadRightStick: suffix = "_stick"; break;
                case kPadStart:
                    if (settings().pauseLabel.empty()) suffix = "_pause";
                    break;
                case kPadDpadUp: suffix = "_up"; break;
                case kPadDpadDown: suffix = "_down"; break;
                case kPadDpadLeft: suffix = "_left"; break;
                case kPadDpadRight: suffix = "_right"; break;
                case kPadLeftStickClick:
                case kPadRightStickClick: suffix = "_stick_click"; break;
                case 19: suffix = "_dpad"; break;
                default: break;
            }
        }
    }
    out.append(prefix);
    out.append(settings().light ? "light" : "dark");
    out.append(suffix);
}

std::string InputIcons::iconName(int device, int code) {
    std::string name;
    appendIconName(name, device, code);
    return name;
}

void InputIcons::appendSizeText(std::string& out, int device, int code) {
    float scale = settings().iconSize;
    if (device == 29 && isLargePadGlyph(code)) scale *= 1.1f;
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "size:auto*%.2f", double(scale));
    if (n > 0) out.append(buffer, size_t(n) < sizeof buffer ? size_t(n) : sizeof buffer - 1);
}

std::string InputIcons::sizeTextFor(int device, int code) {
    std::string text;
    appendSizeText(text, device, code);
    return text;
}

std::string InputIcons::sizeText(const InputGlyph& record) { return sizeTextFor(record.device, record.code); }

InputGlyphPair InputIcons::getIconScale(std::string_view iconName) {
    const InputIcons& icons = settings();
    if (iconName == icons.backgroundIcon) return {0.94f, 0.94f};
    if (iconName.find("_stick") != std::string_view::npos) return {icons.widthScale, icons.heightScale * 0.65f};
    return {icons.widthScale, icons.heightScale};
}

void InputIcons::applyLabelFont(TextField& field) {
    const InputIcons& icons = settings();
    if (!icons.styleName.empty()) {
        field.setStyle(icons.styleName);
        return;
    }
    field.setFont(std::string(kDefaultLabelFont), icons.fontSize, 8, 9);
    field.setColorHex(0xFFFFFF, -1.0f);
}

}  // namespace keld
