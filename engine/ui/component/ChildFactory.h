#pragma once
// The child factory of the component builder: a type name of a layout entry
// to the display object it makes. The component base registers "sprite"
// and "sdkobject" (plain components), "textfield" and "effect"; each widget
// registers its own types (a static initializer of its source). Types are
// compared exactly: the builder passes them lowered.
#include <string_view>

namespace keld {

class DisplayObject;

using ChildFactory = DisplayObject* (*)();

// Makes the factory the one of the type; null removes the type. Answers the
// factory it replaced (null for none), so that a stand-in can be undone.
ChildFactory registerChildType(std::string_view type, ChildFactory factory);
// A new object of the type, or null for a type nobody registered.
DisplayObject* createChildOfType(std::string_view type);

}  // namespace keld
