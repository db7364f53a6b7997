#include "engine/localisation/LocalisationHooks.h"

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/Strings.h"
#include "engine/core/object/TopLayerForwarders.h"

#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/localisation/LanguageFonts.h"

namespace keld {

namespace {

bool readWholeFile(const std::string& name, std::string& bytes) {
    FileBuffer buffer = File::readAll(name, kLocationBundle);
    if (!buffer) {
        bytes.clear();
        return false;
    }
    bytes.assign(buffer.view());
    return true;
}

// The glyph style's size text with its initial scale; pad sticks and the
// whole D-pad draw a tenth larger.
std::string defaultGlyphSizeText(int device, int button) {
    float scale = 1.25f;
    if (device == 29 && (button == 8 || button == 9 || button == 15 || button == 16 || button == 19)) scale *= 1.1f;
    return formatString("size:auto*%.2f", scale);
}

void setDefaults(LocalisationHooks& hooks) {
    hooks.deviceClass = [] { return 0; };
    hooks.inputMode = [] { return 1; };
    hooks.isGamePadConnected = [](int) { return false; };
    hooks.defaultInputDevice = [] { return 1; };
    hooks.inputActionState = [](std::string_view) { return InputActionState::None; };
    hooks.inputPromptText = [](std::string_view, int) { return std::string(); };
    hooks.inputLabelFont = [] { return InputLabelFont(); };
    hooks.inputIconScale = [](std::string_view) { return InputGlyphPair{0.7f, 0.7f}; };
    hooks.inputLabelOffset = [] { return InputGlyphPair(); };
    hooks.inputGlyphSizeText = defaultGlyphSizeText;
    hooks.readBundleFile = readWholeFile;
    hooks.isBundleResource = [](const std::string& name) { return File::isBundleResource(name); };
    hooks.dispatchGlobalEvent = [](int id) { GlobalEvents::dispatchEvent(id); };
    hooks.showAlert = [](const std::string& text, int mode) { showAlert(text, mode); };
    hooks.isLanguageSupported = [](int language) { return language >= 0 && language < 12; };
    hooks.preferredLanguage = [] { return 0; };
    hooks.dropDynamicFonts = [] {};
    hooks.applyLanguageFonts = selectLanguageFonts;
}

}  // namespace

LocalisationHooks& localisationHooks() {
    static LocalisationHooks* hooks = [] {
        auto* created = new LocalisationHooks();
        setDefaults(*created);
        return created;
    }();
    return *hooks;
}

void resetLocalisationHooks() { setDefaults(localisationHooks()); }

}  // namespace keld
