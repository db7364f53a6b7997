// The product record: the fallback price text and the choice between the
// localised price and the fallback by what the font can draw.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/app/AppStoreProduct.h"

namespace keld {
namespace {

TEST(AppStoreProductPrice, FallbackTextIsWholeOrTwoDecimalsThenTheCode) {
    struct Case {
        double price;
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {1.00, "USD", "1 USD"},       {0.99, "USD", "0.99 USD"},   {static_cast<float>(0.99), "USD", "0.99 USD"},
        {1200.0, "KRW", "1200 KRW"},  {19.5, "EUR", "19.50 EUR"},  {0.0, "USD", "0 USD"},
        {5e9, "USD", "5000000000.00 USD"},
    };
    for (const Case& c : cases) EXPECT_EQ(AppStoreProduct::formatFallbackPrice(c.price, c.code), c.text) << c.price;
}

// Draws everything but the won sign.
bool storeTestFontLacksWon(std::string_view font, std::string_view text) {
    return font == "Arial.ttf" && text.find("\xE2\x82\xA9") == std::string_view::npos;
}

TEST(AppStoreProductPrice, AFontThatCannotDrawThePriceShowsTheFallback) {
    const AppStoreProduct::PriceFontHook previous = AppStoreProduct::priceFontHook();
    AppStoreProduct product;
    EXPECT_EQ(product.getClassName(), "AppStoreProduct");
    product.fallbackPrice = "1200 KRW";
    product.localizedPrice = "\xE2\x82\xA9" "1,200";
    AppStoreProduct::setPriceFontHook(&storeTestFontLacksWon);
    EXPECT_EQ(product.priceForFont("Arial.ttf"), "1200 KRW");
    product.localizedPrice = "$9.99";
    EXPECT_EQ(product.priceForFont("Arial.ttf"), "$9.99");
    EXPECT_EQ(product.priceForFont("other.ttf"), product.fallbackPrice);
    AppStoreProduct::setPriceFontHook(nullptr);
    EXPECT_EQ(product.priceForFont("Arial.ttf"), product.fallbackPrice) << "without the hook, the fallback";
    AppStoreProduct::setPriceFontHook(previous);
}

}  // namespace
}  // namespace keld
