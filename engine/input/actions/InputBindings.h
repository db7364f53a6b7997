#pragma once
// The saved bindings: every profile binds each action's binding fields to
// saved int variables named from its configuration key, the registered
// bindings as defaults. A saved value out of range would later index key and
// pad tables, so after every load and every bind each field is checked and a
// bad one goes back to its default.

#include <string>
#include <string_view>

#include "engine/data/Profile.h"
#include "engine/input/actions/InputAction.h"

namespace keld {

// Binds "iaKeyboard." + key, "iaGamePad.", "iaMouseAction.", "iaMouseButton."
// and, for a directional action, "iaKeyboardDirectional<i>." and
// "iaGamePadDirectional<i>." (i 0-3), where key is the configuration key,
// or that and "." + layer when "iaKeyboard." + configuration key is taken.
// Then checks the action's fields.
void bindInputAction(Profile& profile, InputAction& action);

// Every field of the action outside its range takes its default (-1 when the
// default is out of range too), with one log line naming the variable; how
// many fields were put back.
int repairBindings(InputAction& action);
// The same for every listed action.
int repairAllBindings();

// Whether a value fits the field: key 0-102, pad button 0-17, mouse kind
// 0-6, mouse button 0-63, or -1 for each.
bool isValidKeyBinding(int value);
bool isValidPadBinding(int value);
bool isValidMouseKind(int value);
bool isValidMouseButton(int value);

// Pads take input while the platform supports them and the current
// profile's "gamePadEnabled" is not 0 (-1, never chosen, counts as on).
void applyGamePadSetting();

// The profile extension: binds every listed action on a new profile, and
// repairs and rebuilds the glyphs after a load. Registered once.
class InputBindingsExtension : public ProfileExtension {
public:
    void bindVariables(Profile& profile) override;
    void afterLoad(Profile& profile) override;
};
void installInputBindingsExtension();

}  // namespace keld
