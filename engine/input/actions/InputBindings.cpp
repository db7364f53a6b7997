#include "engine/input/actions/InputBindings.h"

#include "engine/core/os/Log.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/Mouse.h"
#include "engine/input/actions/InputActionRegistry.h"

namespace keld {

namespace {

constexpr const char* kDirectionalKeyPrefix = "iaKeyboardDirectional";
constexpr const char* kDirectionalPadPrefix = "iaGamePadDirectional";

std::string directionalName(const char* prefix, int i, const std::string& root) {
    std::string out = prefix;
    out += std::to_string(i);
    out += '.';
    out += root;
    return out;
}

// Puts one field back when it is out of range; true when it did. A default
// out of range (a bad registration) gives -1, no binding.
bool repairField(int32_t& field, int32_t fallback, bool (*valid)(int), const std::string& variable) {
    if (valid(field)) return false;
    if (!valid(fallback)) fallback = -1;
    logMessage("Input binding %s holds %d, out of range: back to %d", variable.c_str(), field, fallback);
    field = fallback;
    return true;
}

}  // namespace

bool isValidKeyBinding(int value) { return value == -1 || (value >= 0 && value < kKeyCount); }
bool isValidPadBinding(int value) { return value == -1 || (value >= 0 && value < kGamePadButtonCount); }
void applyGamePadSetting() {
    IGamePad* pad = IGamePad::current();
    const Profile* profile = Profile::current();
    pad->setActive(pad->isSupported() && (!profile || profile->gamePadEnabled != 0));
}

bool isValidMouseKind(int value) { return value >= -1 && value <= kMouseBindKindMax; }
bool isValidMouseButton(int value) { return value >= -1 && value <= kMouseBindButtonMax; }

void bindInputAction(Profile& profile, InputAction& action) {
    std::string root = action.configKey;
    // Two actions with one configuration key would share their variables.
    if (profile.findProperty("iaKeyboard." + root)) {
        root += '.';
        root += std::to_string(action.layer);
    }
    action.savedKey = root;
    const PropertyFlags saved = PropertyFlags::Saved;
    profile.bindIntProperty("iaKeyboard." + root, &action.key, action.defaultKey, saved);
    profile.bindIntProperty("iaGamePad." + root, &action.padButton, action.defaultPadButton, saved);
    profile.bindIntProperty("iaMouseAction." + root, &action.mouseKind, action.defaultMouseKind, saved);
    profile.bindIntProperty("iaMouseButton." + root, &action.mouseButton, action.defaultMouseButton, saved);
    if (action.directional) {
        for (int i = 0; i < 4; ++i) {
            profile.bindIntProperty(directionalName(kDirectionalKeyPrefix, i, root), &action.keyDirections[i],
                                    action.defaultKeyDirections[i], saved);
            profile.bindIntProperty(directionalName(kDirectionalPadPrefix, i, root), &action.padDirections[i],
                                    action.defaultPadDirections[i], saved);
        }
    }
    repairBindings(action);
}

int repairBindings(InputAction& action) {
    const std::string& root = action.savedKey.empty() ? action.configKey : action.savedKey;
    int repaired = 0;
    repaired += repairField(action.key, action.defaultKey, isValidKeyBinding, "iaKeyboard." + root);
    repaired += repairField(action.padButton, action.defaultPadButton, isValidPadBinding, "iaGamePad." + root);
    repaired += repairField(action.mouseKind, action.defaultMouseKind, isValidMouseKind, "iaMouseAction." + root);
    repaired +=
        repairField(action.mouseButton, action.defaultMouseButton, isValidMouseButton, "iaMouseButton." + root);
    for (int i = 0; i < 4; ++i) {
        // The names are built only for a field that is out of range.
        if (!isValidKeyBinding(action.keyDirections[i])) {
            repaired += repairField(action.keyDirections[i], action.defaultKeyDirections[i], isValidKeyBinding,
                                    directionalName(kDirectionalKeyPrefix, i, root));
        }
        if (!isValidPadBinding(action.padDirections[i])) {
            repaired += repairField(action.padDirections[i], action.defaultPadDirections[i], isValidPadBinding,
                                    directionalName(kDirectionalPadPrefix, i, root));
        }
    }
    return repaired;
}

int repairAllBindings() {
    int repaired = 0;
    for (InputAction* action : allInputActions()) repaired += repairBindings(*action);
    return repaired;
}

void InputBindingsExtension::bindVariables(Profile& profile) {
    for (InputAction* action : allInputActions()) bindInputAction(profile, *action);
}

void InputBindingsExtension::afterLoad(Profile& profile) {
    repairAllBindings();
    refreshAllGlyphs();
}

void installInputBindingsExtension() {
    static InputBindingsExtension* extension = [] {
        auto* created = new InputBindingsExtension();
        Profile::addExtension(created);
        return created;
    }();
    (void)extension;
}

}  // namespace keld
