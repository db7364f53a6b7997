#pragma once
// One product as the platform store returned it: id, localised title,
// description and price. Filled by the platform, read-only afterwards.

#include <string>
#include <string_view>

#include "engine/core/object/Object.h"

namespace keld {

class AppStoreProduct : public Object {
public:
    AppStoreProduct();
    ~AppStoreProduct() override;

    // Whether the font (a ".ttf" or ".otf" file name) or the text style's
    // font can show every character of the text. engine/display installs it.
    using PriceFontHook = bool (*)(std::string_view fontOrStyle, std::string_view text);
    static void setPriceFontHook(PriceFontHook hook);
    static PriceFontHook priceFontHook();

    // The price as the platform's fallback shows it: "%.0f" for a whole
    // number, else "%.2f", then a blank and the ISO 4217 code.
    static std::string formatFallbackPrice(double price, std::string_view currencyCode);

    // localizedPrice when the named font or style's font can draw it, else
    // fallbackPrice (also without the hook).
    std::string priceForFont(std::string_view fontOrStyleName) const;

    std::string productId;
    std::string title;
    std::string description;
    std::string fallbackPrice;
    std::string localizedPrice;
    float price = 0.0f;
    bool consumable = false;
};

}  // namespace keld
