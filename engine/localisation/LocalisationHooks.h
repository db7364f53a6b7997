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
