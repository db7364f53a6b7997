// Answers the store's question whether a font can show a product's localised
// price: a name with ".ttf" or ".otf" is a font file, any other a text style
// whose font is asked. Currency signs the game's fonts lack stay off screen.
#include <string>
#include <string_view>

#include "engine/app/AppStoreProduct.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/text/TextStyle.h"
#include "engine/resources/font/FontData.h"

namespace keld {

namespace {

bool fontCanShowPrice(std::string_view fontOrStyle, std::string_view text) {
    std::string fontName;
    if (fontOrStyle.find(".ttf") != std::string_view::npos || fontOrStyle.find(".otf") != std::string_view::npos) {
        fontName = fontOrStyle;
    } else if (const TextStyle* style = findTextStyle(fontOrStyle)) {
        fontName = style->fontName;
    }
    if (fontName.empty()) return false;
    return FontData::canDraw(fontName, text);
}

void installPriceFontHook() { AppStoreProduct::setPriceFontHook(&fontCanShowPrice); }

void removePriceFontHook() {
    if (AppStoreProduct::priceFontHook() == &fontCanShowPrice) AppStoreProduct::setPriceFontHook(nullptr);
}

INITIALIZER(installPriceFontHook, removePriceFontHook);

}  // namespace

}  // namespace keld
