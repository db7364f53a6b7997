#include "engine/input/actions/InputActionRegistry.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

#include "engine/core/string/Strings.h"
#include "engine/data/Profile.h"
#include "engine/input/actions/InputBindings.h"
#include "engine/input/glyphs/InputGlyphs.h"
#include "engine/localisation/LocalisationHooks.h"

namespace keld {

namespace {

struct Registry {
    // (layer id, layer) in registration order; a repeated id overwrites.
    std::vector<std::pair<int, ActionLayer*>> byId;
    // Every registered layer, owned.
    std::vector<ActionLayer*> layers;
    std::vector<std::unique_ptr<ActionLayer>> owned;
    std::vector<InputAction*> actions;
    std::vector<std::string> names;
    std::unordered_set<const InputAction*> listed;
    InputGlyphRebuild glyphRebuild = nullptr;
    StackedActionLookup stackedLookup = nullptr;
    uint32_t generation = 0;
};

Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

// The saved-binding variables all start with one of these.
constexpr std::string_view kSavedPrefixes[] = {"iaKeyboard", "iaGamePad", "iaMouseAction.", "iaMouseButton."};

}  // namespace

void registerActionLayer(int layerId, ActionLayer* layer) {
    if (!layer) return;
    Registry& r = registry();
    ++r.generation;
    auto entry = std::find_if(r.byId.begin(), r.byId.end(), [&](const auto& e) { return e.first == layerId; });
    if (entry != r.byId.end()) {
        entry->second = layer;
    } else {
        r.byId.emplace_back(layerId, layer);
    }
    if (std::find(r.layers.begin(), r.layers.end(), layer) == r.layers.end()) {
        r.layers.push_back(layer);
        r.owned.emplace_back(layer);
    }
}

ActionLayer* findActionLayer(int layerId) {
    for (const auto& [id, layer] : registry().byId) {
        if (id == layerId) return layer;
    }
    return nullptr;
}

const std::vector<ActionLayer*>& registeredActionLayers() { return registry().layers; }

uint32_t actionLayerRegistryGeneration() { return registry().generation; }

void noteActionLayerChanged() { ++registry().generation; }

InputAction* findInputAction(std::string_view name) {
    if (name.empty()) return nullptr;
    Registry& r = registry();
    if (r.stackedLookup) {
        if (InputAction* stacked = r.stackedLookup(name)) return stacked;
    }
    // The names lie side by side: no visit to the actions until one matches.
    for (size_t i = 0; i < r.names.size(); ++i) {
        if (r.names[i] == name) return r.actions[i];
    }
    return nullptr;
}

bool isActionActiveByName(std::string_view name) {
    for (ActionLayer* layer : registry().layers) {
        for (InputAction* action : layer->actions()) {
            if (action->active && action->name == name) return true;
        }
    }
    return false;
}

void postProcessInputActions() {
    installInputBindingsExtension();
    installInputActionHooks();
    Registry& r = registry();
    Profile* profile = Profile::current();
    for (ActionLayer* layer : r.layers) {
        for (InputAction* action : layer->actions()) {
            if (!r.listed.insert(action).second) continue;
            action->storeDefaults();
            rebuildGlyphs(*action);
            r.actions.push_back(action);
            r.names.push_back(action->name);
            if (profile) bindInputAction(*profile, *action);
        }
    }
}

void refreshAllGlyphs() {
    for (ActionLayer* layer : registry().layers) {
        for (InputAction* action : layer->actions()) rebuildGlyphs(*action);
    }
}

void refreshGlyphsAndNotify() {
    refreshAllGlyphs();
    inputBindingsDispatcher().dispatchEvent(INPUT_BINDINGS_CHANGED);
}

EventDispatcher& inputBindingsDispatcher() {
    static EventDispatcher* dispatcher = new EventDispatcher();
    return *dispatcher;
}

const std::vector<InputAction*>& allInputActions() { return registry().actions; }

const std::vector<std::string>& allInputActionNames() { return registry().names; }

void setInputGlyphRebuild(InputGlyphRebuild rebuild) { registry().glyphRebuild = rebuild; }

void rebuildGlyphs(InputAction& action) {
    if (InputGlyphRebuild rebuild = registry().glyphRebuild) rebuild(action);
}

void setStackedActionLookup(StackedActionLookup lookup) { registry().stackedLookup = lookup; }

void installInputActionHooks() {
    installInputGlyphHooks();
    localisationHooks().inputActionState = [](std::string_view name) {
        const InputAction* action = findInputAction(name);
        if (!action) return InputActionState::None;
        return action->hasBindingForCurrentDevice() ? InputActionState::Bound : InputActionState::Unbound;
    };
}

void resetInputActions() {
    // The profile's variables point into the actions about to go.
    if (Profile* profile = Profile::current()) {
        std::vector<std::string> bound;
        profile->forEachProperty([&](const Property& p) {
            for (std::string_view prefix : kSavedPrefixes) {
                if (startsWith(p.name(), prefix)) bound.push_back(p.name());
            }
        });
        for (const std::string& n : bound) profile->removeProperty(n);
    }
    Registry& r = registry();
    ++r.generation;
    r.byId.clear();
    r.layers.clear();
    r.owned.clear();
    r.actions.clear();
    r.names.clear();
    r.listed.clear();
    r.stackedLookup = nullptr;
}

}  // namespace keld
