#pragma once
// The game's wide text toggle on a blue or green button image: on, fully
// opaque with an underline bar; off, at half opacity without it. A price
// (a currency amount) can stand in place of its text.

#include <string>
#include <string_view>

#include "engine/core/object/Reference.h"
#include "engine/ui/button/LabelToggle.h"

namespace keld {

class GameCurrencyAmount;
class Layout;
class Sprite;

class SVToggleButton : public LabelToggle {
public:
    SVToggleButton(bool blue, std::string_view text);

    // The toggle's layout, then the amount row (shown only while both labels
    // are empty) and the underline (shown while on).
    void layout() override;
    virtual void setUnderlayBackground(float backWidth, float backHeight);
    // Both labels emptied, the amount written in the style into amountRow.
    virtual void showPrice(const std::string& style, const GameCurrencyAmount* amount);

    TypedReference<Sprite> underline;
    TypedReference<Layout> amountRow;
    float underlineWidthFraction = 0.7f;
};

}  // namespace keld
