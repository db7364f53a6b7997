#pragma once
// The registered action layers and the flat list of every registered action:
// lookup by layer id and by action name, the step after registration that
// stores defaults, binds the saved bindings and builds the glyphs, and the
// dispatcher that hears of rebuilt bindings. Game thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputAction.h"

namespace keld {

// Dispatched on inputBindingsDispatcher() once the glyphs were rebuilt after
// a change of bindings.
inline constexpr int INPUT_BINDINGS_CHANGED = 1893;

// Enters the layer under its id (an id already present is overwritten) and
// appends it to the list of all layers; the registry owns it from now on.
void registerActionLayer(int layerId, ActionLayer* layer);
// The layer entered under the id; null when absent.
ActionLayer* findActionLayer(int layerId);
// Every registered layer, in registration order.
const std::vector<ActionLayer*>& registeredActionLayers();
// Changes whenever findActionLayer may answer differently or a layer gains
// an action: whoever keeps their answers compares this first.
uint32_t actionLayerRegistryGeneration();
void noteActionLayerChanged();

// Null for an empty name; otherwise the stacked layers' action (when a
// lookup is installed), else the first action of that name in the flat list.
InputAction* findInputAction(std::string_view name);
// Any action of any registered layer with that name is held.
bool isActionActiveByName(std::string_view name);

// After the layers were registered: for every action not yet listed, in
// layer and action order, stores its defaults, rebuilds its glyphs, lists it
// and its name and binds it to the current profile's saved bindings. Also
// installs the saved-bindings profile extension and the localisation's
// action-state question.
void postProcessInputActions();
// Rebuilds the glyphs of every action of every registered layer.
void refreshAllGlyphs();
// The same, then INPUT_BINDINGS_CHANGED on inputBindingsDispatcher().
void refreshGlyphsAndNotify();
// Buttons, toggle managers and the pad map listen here.
EventDispatcher& inputBindingsDispatcher();

// The flat list and the names, in postProcessInputActions order.
const std::vector<InputAction*>& allInputActions();
const std::vector<std::string>& allInputActionNames();

// The glyph builder; InputAction::rebuildGlyphs does nothing until one is
// installed.
using InputGlyphRebuild = void (*)(InputAction& action);
void setInputGlyphRebuild(InputGlyphRebuild rebuild);
void rebuildGlyphs(InputAction& action);

// The controller's search of its stacked layers, top first; null removes it.
using StackedActionLookup = InputAction* (*)(std::string_view name);
void setStackedActionLookup(StackedActionLookup lookup);

// Installs the localisation's question of whether an action exists and is
// bound for the current device.
void installInputActionHooks();

// Forgets every layer and action, and removes their saved-binding variables
// from the current profile first (tests).
void resetInputActions();

}  // namespace keld
