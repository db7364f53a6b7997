#pragma once
// The label boxes that show money in a UI container: one LabelBox per
// currency (its icon and grouped number, or its display name pluralised for
// the count) and the "name" box of an amount's label. Boxes have no
// padding, no word wrap and size to their text; the font size and colour
// are passed only with a ".ttf" font (else 0 and -1: the field's own).

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

class DisplayObject;
class GameCurrency;

struct CurrencyLabelStyle {
    static constexpr const char* kDefaultFont = "Arial.ttf";

    const std::string& fontName;
    int32_t fontSize = 0;
    int32_t textColor = -1;
    bool showIcons = true;
    const std::string& prefix;
    float iconOffsetX = 0.0f;
    float iconOffsetY = 0.0f;
    float iconGap = 5.0f;
};

// The "name" box with the text, added to the container.
void addCurrencyNameBox(DisplayObject* container, const std::string& text, const CurrencyLabelStyle& style);
// The currency's box for the value, added to the container.
void addCurrencyBox(DisplayObject* container, const GameCurrency& currency, int64_t value,
                    const CurrencyLabelStyle& style);

}  // namespace keld
