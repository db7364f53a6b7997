#include "engine/display/text/TextStyle.h"

#include <set>

#include "engine/core/string/TextParse.h"
#include "engine/data/Data.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/resources/font/FontData.h"

namespace keld {

namespace {

int32_t& styleSerialCounter() {
    static int32_t counter = 0;
    return counter;
}

// The default-font slot a letter names ("p"/"1" primary ... "f"/"4"
// fourth), or -1.
int slotOfLetter(char c) {
    switch (c) {
        case 'p': case 'P': case '1': return 0;
        case 's': case 'S': case '2': return 1;
        case 't': case 'T': case '3': return 2;
        case 'f': case 'F': case '4': return 3;
        default: return -1;
    }
}

// The style's font from a "font" value: "name,slot" makes the name that
// default font; a lone slot letter is the current default font of it.
std::string resolveStyleFont(const std::string& value) {
    std::string font;
    const size_t comma = value.find(',');
    if (comma != std::string::npos) {
        font = value.substr(0, comma);
        const size_t end = value.find(',', comma + 1);
        const std::string_view second =
            std::string_view(value).substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1);
        const int slot = second.empty() ? -1 : slotOfLetter(second.front());
        if (slot >= 0) {
            std::string names[kDefaultFontSlots];
            for (int i = 0; i < kDefaultFontSlots; ++i) names[i] = getDefaultFont(i);
            names[slot] = font;
            setDefaultFonts(names[0], names[1], names[2], names[3]);
        }
    } else if (value.size() == 1 && slotOfLetter(value[0]) >= 0) {
        font = getDefaultFont(slotOfLetter(value[0]));
    } else {
        font = value;
    }
    if (const std::string* mapped = mapDefaultFontToLanguage(font)) font = *mapped;
    return font;
}

void addStyleFontSizes(std::vector<StyleFontSizes>& out, std::map<std::string, std::set<int32_t>>& sizes) {
    for (auto& [name, set] : sizes) out.push_back({name, std::vector<int32_t>(set.rbegin(), set.rend())});
}

}  // namespace

TextStyleTable& textStyleTable() {
    static auto* table = new TextStyleTable();
    return *table;
}

TextStyle* registerTextStyle(const std::string& name, const std::string& fontName, int32_t fontSize, int32_t color,
                             int32_t alignX, bool hasShadow, int32_t shadowColor, float lineSpacing,
                             float letterSpacing, float shadowAlpha, float shadowOffsetX, float shadowOffsetY) {
    TextStyleTable& table = textStyleTable();
    auto it = table.find(name);
    if (it == table.end()) {
        it = table.emplace(name, TextStyle{}).first;
        it->second.serial = styleSerialCounter()++;
    }
    TextStyle& style = it->second;
    style.fontName = fontName;
    style.fontSize = fontSize;
    style.lineSpacing = lineSpacing;
    style.color = color;
    style.letterSpacing = letterSpacing;
    style.alignX = alignX;
    style.hasShadow = hasShadow;
    style.shadowColor = shadowColor;
    style.shadowAlpha = shadowAlpha;
    style.shadowOffsetX = shadowOffsetX;
    style.shadowOffsetY = shadowOffsetY;
    style.fontSlot = getDefaultFontSlot(fontName);
    return &style;
}

TextStyle* findTextStyle(std::string_view name) {
    TextStyleTable& table = textStyleTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

int32_t parseTextStyleColor(std::string_view text) {
    std::string packed;
    packed.reserve(text.size());
    for (char c : text) {
        if (c != ' ') packed.push_back(c);
    }
    if (packed.empty()) return 0xFFFFFF;
    int pieces[3] = {0, 0, 0};
    int count = 0;
    size_t start = 0;
    while (count < 3) {
        const size_t comma = packed.find(',', start);
        pieces[count++] = toInt(std::string_view(packed).substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    const int red = pieces[0];
    const int green = count >= 2 ? pieces[1] : red;
    const int blue = count >= 3 ? pieces[2] : green;
    // No clamping: out-of-range components spill into their neighbours.
    return int32_t((uint32_t(red) << 16) + (uint32_t(green) << 8) + uint32_t(blue));
}

TextStyle* parseTextStyle(Data& node) {
    auto text = [&node](std::string_view key) -> std::string {
        const std::string* value = node.findText(key);
        return value ? *value : std::string();
    };
    auto integer = [&node](std::string_view key, int absent) {
        const Data* child = node.find(key);
        return child ? child->intValue() : absent;
    };
    auto number = [&node](std::string_view key, float absent) {
        const Data* child = node.find(key);
        return child ? child->floatValue() : absent;
    };
    const std::string name = text("name");
    const std::string font = resolveStyleFont(text("font"));
    const int32_t fontSize = integer("fontSize", 6);
    const float lineSpacing = float(integer("lineSpacing", 0));
    const float letterSpacing = float(integer("letterSpacing", 0));
    const int32_t color = parseTextStyleColor(text("color"));

    const std::string& align = node.child("align").text();
    int32_t alignX = 2;
    if (!align.empty()) {
        if (align[0] == 'r' || align[0] == 'R') alignX = 3;
        if (align[0] == 'c' || align[0] == 'C') alignX = 6;
    }
    const std::string& alignYText = node.child("alignY").text();
    int32_t alignY = -1;
    if (!alignYText.empty()) {
        switch (alignYText[0]) {
            case 't': case 'T': alignY = 0; break;
            case 'c': case 'C': alignY = 6; break;
            case 'b': case 'B': alignY = 1; break;
            default: break;
        }
    }
    const float shadowAlpha = number("shadowAlpha", 1.0f);
    const float shadowOffsetX = number("shadowOffsetX", -1.0f);
    const float shadowOffsetY = number("shadowOffsetY", -1.0f);
    const std::string shadowText = text("shadowColor");
    const int32_t shadowColor = shadowText.empty() ? -1 : parseTextStyleColor(shadowText);
    const bool hasShadow = shadowColor >= 0 && shadowAlpha > 0.0f;

    TextStyle* style = registerTextStyle(name, font, fontSize, color, alignX, hasShadow, shadowColor, lineSpacing,
                                         letterSpacing, shadowAlpha, shadowOffsetX, shadowOffsetY);
    style->alignY = alignY;
    return style;
}

TextStyle* registerTextStyleFromField(const std::string& name, const TextField& field) {
    const int slot = getDefaultFontSlot(field.fontName);
    if (slot < 0) return nullptr;
    // The colour bytes are stored blue, green, red.
    const int32_t rgb = (int32_t(field.color[2]) << 16) | (int32_t(field.color[1]) << 8) | int32_t(field.color[0]);
    const int32_t shadowRgb = (int32_t(field.shadowR) << 16) | (int32_t(field.shadowG) << 8) | int32_t(field.shadowB);
    return registerTextStyle(name, getDefaultFont(slot), field.fontSize, rgb, field.alignX, field.shadowOn, shadowRgb,
                             field.lineSpacing, field.letterSpacing, field.shadowAlpha, field.shadowOffsetX,
                             field.shadowOffsetY);
}

std::vector<StyleFontSizes> textStyleFonts() {
    std::map<std::string, std::set<int32_t>> sizes;
    for (const auto& [name, style] : textStyleTable()) {
        if (style.fontName.empty() || style.fontSize <= 0) continue;
        sizes[style.fontName].insert(style.fontSize);
    }
    std::vector<StyleFontSizes> out;
    addStyleFontSizes(out, sizes);
    return out;
}

void installTextStyleFontProvider() { setStyleFontProvider(&textStyleFonts); }

void clearTextStyleFonts() {
    for (auto& [name, style] : textStyleTable()) style.fontName.clear();
}

void restoreTextStyleFonts() {
    for (auto& [name, style] : textStyleTable()) {
        if (style.fontSlot >= 0 && style.fontSlot < kDefaultFontSlots) style.fontName = getDefaultFont(style.fontSlot);
    }
    FontData::preloadStyleFonts("asian.otf", "cyrillic.ttf");
}

}  // namespace keld
