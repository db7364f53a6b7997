#include "engine/display/text/TextLayout.h"

#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontNames.h"

namespace keld {

bool TextLayout::layout(const TextLayoutInput&, int32_t) { return false; }
bool TextLayout::buildQuads(const TextLayoutInput&) { return false; }
const std::string& TextLayout::collectMissing(const TextLayoutInput&) { return missing_; }
const FontData* TextLayout::prepareDynamicFont(const TextLayoutInput&) { return nullptr; }
std::string TextLayout::overlayFontName(std::string_view fontName) { return dynamicFontName(fontName); }
bool TextLayout::canBreakBetween(uint32_t, uint32_t) { return false; }
int32_t TextLayout::getLineWidth(int32_t) const { return 0; }
int32_t TextLayout::lineOfChar(int32_t) const { return 0; }
int32_t TextLayout::charAtPoint(const TextLayoutInput&, int32_t, float, float) const { return 0; }
int64_t TextLayout::wordAt(int32_t) const { return -1; }
float TextLayout::getTextRunLength(float) const { return 0; }
bool TextLayout::needsLayout(const TextLayoutInput&) const { return true; }
void TextLayout::clear() { lines_.clear(); glyphs_.clear(); }

}  // namespace keld
