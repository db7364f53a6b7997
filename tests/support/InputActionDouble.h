#pragma once
// Input actions for tests: named actions with a binding state and a prompt
// (image markup of the action's glyph), plus the key-cap label font, icon
// scale and label offset, installed into the localisation hooks that input
// tokens and rich-text glyphs both ask. The hooks go back to their defaults
// when the double dies.
#include <map>
#include <string>
#include <string_view>

#include "engine/localisation/LocalisationHooks.h"

namespace keld::testing {

class InputActionDouble {
public:
    InputActionDouble() {
        LocalisationHooks& hooks = localisationHooks();
        hooks.inputActionState = [this](std::string_view name) {
            auto found = actions.find(std::string(name));
            return found == actions.end() ? InputActionState::None : found->second.state;
        };
        hooks.inputPromptText = [this](std::string_view name, int) {
            ++promptQuestions;
            auto found = actions.find(std::string(name));
            return found == actions.end() ? std::string() : found->second.prompt;
        };
        hooks.inputLabelFont = [this] { return labelFont; };
        hooks.inputIconScale = [this](std::string_view) { return iconScale; };
        hooks.inputLabelOffset = [this] { return labelOffset; };
    }
    ~InputActionDouble() { resetLocalisationHooks(); }
    InputActionDouble(const InputActionDouble&) = delete;
    InputActionDouble& operator=(const InputActionDouble&) = delete;

    void add(const std::string& name, const std::string& prompt, InputActionState state = InputActionState::Bound) {
        actions[name] = Action{state, prompt};
    }

    struct Action {
        InputActionState state = InputActionState::Bound;
        std::string prompt;
    };
    std::map<std::string, Action> actions;
    InputLabelFont labelFont;
    InputGlyphPair iconScale{0.5f, 0.5f};
    InputGlyphPair labelOffset{0.0f, 0.0f};
    int promptQuestions = 0;
};

}  // namespace keld::testing
