#include "engine/localisation/LocalisationHooks.h"

#include "engine/core/Strings.h"

#include <cstdio>
#include <sys/stat.h>

namespace keld {

namespace {

std::string& bundleRoot() {
    static std::string* root = new std::string();
    return *root;
}

std::string bundlePath(const std::string& name) {
    const std::string& root = bundleRoot();
    if (root.empty()) return name;
    return root.back() == '/' ? root + name : root + "/" + name;
}

bool readWholeFile(const std::string& name, std::string& bytes) {
    bytes.clear();
    FILE* file = std::fopen(bundlePath(name).c_str(), "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= maxBundleTextFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok;
}

bool isRegularFile(const std::string& name) {
    struct stat info;
    return stat(bundlePath(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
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
    hooks.inputGlyphSizeText = defaultGlyphSizeText;
    hooks.readBundleFile = readWholeFile;
    hooks.isBundleResource = isRegularFile;
    hooks.dispatchGlobalEvent = [](int) {};
    hooks.showAlert = [](const std::string&, int) {};
    hooks.isLanguageSupported = [](int language) { return language >= 0 && language < 12; };
    hooks.preferredLanguage = [] { return 0; };
    hooks.dropDynamicFonts = [] {};
    hooks.applyLanguageFonts = [](int) {};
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

void setLocalisationBundleRoot(const std::string& path) { bundleRoot() = path; }

}  // namespace keld
