#pragma once
// Named text styles: a font, size, spacing, colour, alignment and drop
// shadow under one name, in one process-wide table that lives for the whole
// run. Styles come from code, from layout documents (parseTextStyle) and
// from the current settings of a text field; text fields apply them by name.
// The table follows language switches: a style whose font is one of the four
// default fonts takes the new language's font. Game thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/font/DynamicFonts.h"

namespace keld {

class Data;
class TextField;

struct TextStyle {
    // Applying the style sets the font only when this is not empty and
    // fontSize is above 0.
    std::string fontName;
    int32_t fontSize = 0;
    float lineSpacing = 0.0f;
    // 0xRRGGBB; negative leaves the colour unchanged.
    int32_t color = -1;
    float letterSpacing = 0.0f;
    // 2 left, 3 right, 6 centre / 0 top, 1 bottom, 6 centre; negative: unchanged.
    int32_t alignX = -1;
    int32_t alignY = -1;
    // Applying the style turns the shadow on or off.
    bool hasShadow = false;
    int32_t shadowColor = 0;
    float shadowAlpha = 0.6f;
    // The y axis points up: -1 is one unit down.
    float shadowOffsetX = -1.0f;
    float shadowOffsetY = -1.0f;
    // A second identity number; the display list never changes it.
    int32_t stamp = 0;
    // Unique per entry; kept when a name is registered again.
    int32_t serial = 0;
    // 0-3 when fontName is one of the default fonts, else -1.
    int32_t fontSlot = -1;
};

using TextStyleTable = std::map<std::string, TextStyle, std::less<>>;
// The table, made on first use and never emptied.
TextStyleTable& textStyleTable();

// Finds or creates the entry (a new one gets the next serial), then
// overwrites everything but alignY, stamp and serial.
TextStyle* registerTextStyle(const std::string& name, const std::string& fontName, int32_t fontSize, int32_t color,
                             int32_t alignX, bool hasShadow, int32_t shadowColor, float lineSpacing,
                             float letterSpacing, float shadowAlpha, float shadowOffsetX, float shadowOffsetY);
// The entry or null.
TextStyle* findTextStyle(std::string_view name);
// Reads one style from a layout-document node and registers it. The node
// gains empty "align" and "alignY" children when it lacks them.
TextStyle* parseTextStyle(Data& node);
// A style that reproduces the field's settings; null (nothing registered)
// unless the field's font is one of the four default fonts.
TextStyle* registerTextStyleFromField(const std::string& name, const TextField& field);

// "r,g,b" with spaces ignored: one number is grey, two give blue = green;
// "" is white. Packed red << 16 | green << 8 | blue.
int32_t parseTextStyleColor(std::string_view text);

// Every (font name, sizes) the styles use, names in byte order, sizes
// largest first; what preloadStyleFonts preloads.
std::vector<StyleFontSizes> textStyleFonts();
// Installs textStyleFonts as the style-font provider (done before main).
void installTextStyleFontProvider();

// The styles' part of the language switch: every font name cleared before
// the fields save theirs; afterwards the default-font styles take their
// slot's new font and the style fonts are preloaded with the fallback faces.
void clearTextStyleFonts();
void restoreTextStyleFonts();

}  // namespace keld
