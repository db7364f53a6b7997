// Random values (any int, huge and negative) in every saved binding variable
// of the game's actions, then a profile load: nothing may crash, every
// binding field must be in range or -1 afterwards, and the glyphs, prompts
// and binding tests must cope with whatever the load left.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/actions/InputBindings.h"
#include "engine/input/glyphs/InputGlyphs.h"
#include "engine/input/glyphs/InputIcons.h"
#include "fuzz/ByteReader.h"
#include "fuzz/FuzzTarget.h"

namespace {

using Reader = keld::fuzz::ByteReader;

struct Rig {
    std::vector<std::string> variables;
    keld::Profile* profile = nullptr;
};

Rig& rig() {
    static Rig* r = [] {
        auto* made = new Rig();
        // The store keeps the save in memory only (no storage installed).
        keld::DataManager::setBackgroundSave(false);
        // Every bad value logs a line: thousands a second otherwise.
        keld::setLogSink([](const std::string&) {});
        keld::registerDefaultInputActions();
        keld::Profile::setSingleton(new keld::Profile);
        keld::Profile::setName("fuzz");
        made->profile = keld::Profile::current();
        made->profile->forEachProperty([&](const keld::Property& p) {
            if (p.name().rfind("ia", 0) == 0) made->variables.push_back(p.name());
        });
        if (made->variables.empty()) std::abort();
        return made;
    }();
    return *r;
}

void checkFields(const keld::InputAction& a) {
    using namespace keld;
    if (!isValidKeyBinding(a.key) || !isValidPadBinding(a.padButton)) std::abort();
    if (!isValidMouseKind(a.mouseKind) || !isValidMouseButton(a.mouseButton)) std::abort();
    for (int i = 0; i < 4; ++i) {
        if (!isValidKeyBinding(a.keyDirections[i]) || !isValidPadBinding(a.padDirections[i])) std::abort();
    }
}

// The action's glyph markup and prompt for each device: every markup
// balanced ("[{" against "}]").
void checkBalanced(const std::string& markup) {
    int depth = 0;
    for (size_t i = 0; i + 1 < markup.size(); ++i) {
        if (markup.compare(i, 2, "[{") == 0) ++depth, ++i;
        else if (markup.compare(i, 2, "}]") == 0 && --depth < 0) std::abort();
    }
    if (depth != 0) std::abort();
}

void checkPrompts(const keld::InputAction& a) {
    for (int device : {27, 28, 29}) checkBalanced(keld::getGlyphMarkup(a, device));
    checkBalanced(keld::getPromptText(a, 0));
    checkBalanced(keld::getPromptText(a, 1));
}

void probe(const keld::InputAction& a, const std::vector<keld::InputAction*>& all) {
    using namespace keld;
    volatile int hits = 0;
    for (int code = -1; code <= kKeyCount; ++code) hits = hits + a.isKeyBound(code);
    for (int button = -1; button <= kGamePadButtonCount + 1; ++button) hits = hits + a.isPadButtonBound(button);
    InputEvent record;
    record.device = kInputDevicePointer;
    for (int type : {kInputPress, kInputTap, kInputDrag, kInputRelease, kInputMove, kInputWheel}) {
        record.type = type;
        record.index = a.mouseButton;
        record.deltaY = static_cast<float>(type - 3);
        hits = hits + a.matchesPointerEvent(record);
    }
    hits = hits + a.hasAnyBinding() + a.hasBindingForCurrentDevice();
    for (const InputAction* higher : all) hits = hits + a.padConflictsWith(*higher) + a.keyConflictsWith(*higher);
    (void)hits;
}

}  // namespace

KELD_FUZZ_TARGET(input_bindings)(const uint8_t* data, size_t size) {
    Rig& r = rig();
    Reader in{data, size};
    const uint8_t mode = in.take<uint8_t>();
    std::map<std::string, std::string> saved;
    for (const std::string& name : r.variables) saved[name] = std::to_string(in.take<int32_t>());
    keld::DataManager::setValue("data", keld::packStringMap(saved), keld::Profile::sectionOf("fuzz"));
    r.profile->load();

    keld::setKeyboardPresent((mode & 1) != 0);
    if (mode & 2) {
        keld::Device::switchToGamePadInput();
    } else {
        keld::Device::switchToPointerInput();
    }
    keld::InputIcons::settings().light = (mode & 4) != 0;
    keld::InputIcons::settings().pauseLabel = (mode & 8) ? "Menu" : "";
    keld::refreshAllGlyphs();
    const std::vector<keld::InputAction*>& all = keld::allInputActions();
    for (const keld::InputAction* action : all) {
        checkFields(*action);
        checkPrompts(*action);
        probe(*action, all);
    }
    return 0;
}
