#pragma once
// Writes a Data tree as markup that MarkupParser reads back to the same tree.

#include <string>
#include <string_view>

namespace keld {

class Data;

// The tree under a root element of the given name: each child occurrence
// becomes an element, text is escaped and whitespace at its ends kept as
// character references. Empty when the tree has no markup form: the root name
// or a key is not a markup name, a text holds a zero byte, or the root (or an
// occurrence other than the first) has occurrences of its own.
std::string writeMarkup(const Data& node, std::string_view rootName);

}  // namespace keld
