// The store's price text follows what the font can draw: the display's hook
// answers for a font file or a text style's font from the loaded glyphs.
#include <gtest/gtest.h>

#include "engine/app/AppStoreProduct.h"
#include "engine/display/text/TextStyle.h"
#include "engine/resources/font/FontResourceSupport.h"

namespace keld::testing {
namespace {

using StorePriceFontTest = FontResourceTest;

TEST_F(StorePriceFontTest, ACurrencySignTheFontLacksShowsTheFallbackPrice) {
    ASSERT_NE(AppStoreProduct::priceFontHook(), nullptr) << "installed by the display before main";
    FontData::acquireOutline("Arial.ttf", 24);
    AppStoreProduct won;
    won.localizedPrice = "\xE2\x82\xA9" "1,200";  // ₩ is not among the loaded characters
    won.fallbackPrice = "1200 KRW";
    AppStoreProduct dollar;
    dollar.localizedPrice = "$9.99";
    dollar.fallbackPrice = "9.99 USD";
    registerTextStyle("storePriceTestStyle", "Arial.ttf", 24, 0xffffff, -1, false, 0, 0, 0, 0.6f, -1, -1);
    struct Case {
        const AppStoreProduct* product;
        const char* font;
        const char* shown;
    };
    const Case cases[] = {
        {&won, "Arial.ttf", "1200 KRW"},
        {&dollar, "Arial.ttf", "$9.99"},
        {&dollar, "storePriceTestStyle", "$9.99"},
        {&won, "storePriceTestStyle", "1200 KRW"},
        {&dollar, "noSuchStyle", "9.99 USD"},
        {&dollar, "cyrillic.ttf", "9.99 USD"},  // not loaded
    };
    for (const Case& c : cases) EXPECT_EQ(c.product->priceForFont(c.font), c.shown) << c.font;
    textStyleTable().erase("storePriceTestStyle");
}

}  // namespace
}  // namespace keld::testing
