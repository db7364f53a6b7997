#include "engine/localisation/InputTokens.h"

#include "engine/core/string/Strings.h"
#include "engine/localisation/LocalisationHooks.h"

#include <cstring>

namespace keld {

const char* const inputGlyphOffsetY = "auto*-0.125";

namespace {

// Input device number of the pointer for the glyph style.
constexpr int pointerInputDevice = 27;

struct PointerGlyph {
    const char* token;
    const char* glyph;
};

constexpr PointerGlyph pointerGlyphs[] = {
    {"MouseLeft", "key_mouse_left"},
    {"MouseRight", "key_mouse_right"},
    {"MouseMiddle", "key_mouse_wheel_click"},
    {"MouseMove", "key_mouse_move"},
    {"MouseWheel", "key_mouse_wheel"},
    {"MouseWheelUp", "key_mouse_wheel_up"},
    {"MouseWheelDown", "key_mouse_wheel_down"},
};

std::string replacementFor(std::string_view token) {
    LocalisationHooks& hooks = localisationHooks();
    InputActionState state = hooks.inputActionState(token);
    if (state == InputActionState::None && token.find('/') != std::string_view::npos) {
        for (const std::string& alternative : splitString(token, "/")) {
            if (hooks.inputActionState(alternative) == InputActionState::Bound) {
                state = InputActionState::Bound;
                break;
            }
        }
    }
    if (state == InputActionState::Bound) {
        std::string markup = "[{<";
        markup.append(token);
        markup += ">}]";
        return markup;
    }
    return pointerGlyphMarkup(token);
}

}  // namespace

std::string pointerGlyphMarkup(std::string_view token) {
    for (const PointerGlyph& entry : pointerGlyphs) {
        if (token != entry.token) continue;
        std::string size = localisationHooks().inputGlyphSizeText(pointerInputDevice, -1);
        std::string markup = "[{";
        markup += entry.glyph;
        markup += ':';
        markup += size;
        markup += ":y:";
        markup += inputGlyphOffsetY;
        markup += "}]";
        return markup;
    }
    return std::string();
}

void expandInputTokensInPlace(std::string& text) {
    static constexpr std::string_view tapTo = "Tap to ";
    if (startsWith(text, tapTo) && localisationHooks().deviceClass() == 2) {
        text.replace(0, tapTo.size(), localisationHooks().inputMode() == 0 ? "Click to " : "[[Build]] to ");
    }
    size_t open = text.find("[[");
    if (open != std::string::npos && text.find("]]", open + 2) != std::string::npos) {
        // Built anew rather than edited in place, so many tokens stay linear.
        std::string out;
        out.reserve(text.size() + 64);
        size_t copied = 0;
        while (open != std::string::npos) {
            size_t close = text.find("]]", open + 2);
            if (close == std::string::npos) break;
            std::string_view token = std::string_view(text).substr(open + 2, close - open - 2);
            out.append(text, copied, open - copied);
            if (token.find(':') != std::string_view::npos) out.append(text, open, close + 2 - open);
            else out += replacementFor(token);
            copied = close + 2;
            open = text.find("[[", copied);
        }
        out.append(text, copied, std::string::npos);
        text.swap(out);
    }
    size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
}

std::string expandInputTokens(std::string_view text) {
    std::string out(text);
    expandInputTokensInPlace(out);
    return out;
}

std::string prependText(const char* prefix, const std::string& text) {
    std::string out = prefix ? prefix : "";
    out += text;
    return out;
}

}  // namespace keld
