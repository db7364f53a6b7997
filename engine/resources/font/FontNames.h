#pragma once
// The rules font names follow: outline or bitmap by extension, and the names
// of the dynamic fonts that supply the glyphs a font lacks.
#include <string>
#include <string_view>

namespace keld {

// Whether the extension, compared lower-cased, is "ttf" or "otf".
bool isOutlineFontName(std::string_view name);

// "dyn_" followed by at least one character.
bool isDynamicFontName(std::string_view name);

// "dyn_" + name, unless the name is already a dynamic name; so the bare "dyn_"
// gives "dyn_dyn_".
std::string dynamicFontName(std::string_view name);

}  // namespace keld
