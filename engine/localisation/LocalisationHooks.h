#pragma once
// What the localisation asks of the rest of the program: the device and its
// input state, input actions, the bundle, global events, alerts and fonts.
// Each hook starts with the answer the program gives before the subsystem that
// owns it is running; that subsystem replaces the hook at start-up.
#include <functional>
#include <string>
#include <string_view>

namespace keld {

// Whether an input action of a name exists and is bound for the current device.
enum class InputActionState { None, Unbound, Bound };

// The font key-cap labels on input glyphs take; with an empty name they take
// their text field's font.
struct InputLabelFont {
    std::string fontName;
    int size = 0;
};

// A pair of factors or offsets of the input glyphs, in x and y.
struct InputGlyphPair {
    float x = 0.0f, y = 0.0f;
};

struct LocalisationHooks {
    // Device::deviceClass: 0 phone, 1 tablet, 2 computer.
    std::function<int()> deviceClass;
    // Device::inputMode: 0 pointer, 1 touch, 2 game pad.
    std::function<int()> inputMode;
    // IGamePad::isConnected on the current game-pad interface.
    std::function<bool(int pad)> isGamePadConnected;
    // ApplicationBootUpInterface::defaultInputDevice; asked once, then cached.
    std::function<int()> defaultInputDevice;
    // findInputAction and InputAction::hasBindingForCurrentDevice in one question.
    std::function<InputActionState(std::string_view name)> inputActionState;
    // InputAction::getPromptText (action, index): the action's glyph as image
    // markup ("[{name:key:value...}]"); empty for an unknown action or one
    // without a glyph.
    std::function<std::string(std::string_view action, int index)> inputPromptText;
    // InputIcons::applyLabelFont: the font of key-cap labels.
    std::function<InputLabelFont()> inputLabelFont;
    // InputIcons::getIconScale: how much of a key-cap glyph of that image
    // name its label may fill, in x and y.
    std::function<InputGlyphPair(std::string_view imageName)> inputIconScale;
    // Where key-cap labels sit from the glyph's centre, per unit of label scale.
    std::function<InputGlyphPair()> inputLabelOffset;
    // InputGlyphStyle::sizeText: "size:auto*<scale>" for an input device and button.
    std::function<std::string(int device, int button)> inputGlyphSizeText;
    // Whole bundle file (location 0) into `bytes`; false when it cannot be read.
    // Defaults to File::readAll and File::isBundleResource.
    std::function<bool(const std::string& name, std::string& bytes)> readBundleFile;
    // File::isBundleResource.
    std::function<bool(const std::string& name)> isBundleResource;
    // GlobalEvents::dispatchEvent with no data.
    std::function<void(int eventId)> dispatchGlobalEvent;
    // showAlert of the top layer (text, -1).
    std::function<void(const std::string& text, int value)> showAlert;
    // Device::isLanguageSupported and Device::preferredLanguage.
    std::function<bool(int language)> isLanguageSupported;
    std::function<int()> preferredLanguage;
    // FontData::dropDynamicFonts and KeldApplication::applyLanguageFonts (by
    // default selectLanguageFonts).
    std::function<void()> dropDynamicFonts;
    std::function<void(int language)> applyLanguageFonts;
};

// The process-wide hooks; created with their defaults on first use.
LocalisationHooks& localisationHooks();
// Puts every hook back to its default (tests).
void resetLocalisationHooks();

}  // namespace keld
