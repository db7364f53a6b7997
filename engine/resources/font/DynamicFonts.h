#pragma once
// The lists of faces that fonts search for their glyphs, and the text-style
// fonts that are preloaded for the current language. The operations on
// dynamic fonts themselves are FontData's (ensureGlyphs, canDraw,
// preloadStyleFonts).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

// A font name the text styles use, with every size they use it at.
struct StyleFontSizes {
    std::string name;
    std::vector<int32_t> sizes;
};

// What the text-style table hands preloadStyleFonts; repeated names merge.
using StyleFontProvider = std::function<std::vector<StyleFontSizes>()>;
// Installs the provider (the style table at start-up; tests); an empty one
// makes preloadStyleFonts do nothing.
void setStyleFontProvider(StyleFontProvider provider);

// A font name (mostly "dyn_" + a font name) to the face files it searches,
// primary first; no list repeats a face. Lives for the whole run.
using FaceLists = std::map<std::string, std::vector<std::string>, std::less<>>;
FaceLists& faceLists();

// The faces a font of this name searches: its list; for a dynamic name
// without one, {its base font, "asian.otf", "cyrillic.ttf"} (kept as its
// list from then on); null for any other name without one (its own file
// alone).
const std::vector<std::string>* faceNamesFor(std::string_view name);

}  // namespace keld
