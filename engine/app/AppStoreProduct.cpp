#include "engine/app/AppStoreProduct.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace keld {

namespace {

std::atomic<AppStoreProduct::PriceFontHook> gPriceFontHook{nullptr};

}  // namespace

AppStoreProduct::AppStoreProduct() { className_ = "AppStoreProduct"; }

AppStoreProduct::~AppStoreProduct() = default;

void AppStoreProduct::setPriceFontHook(PriceFontHook hook) { gPriceFontHook.store(hook); }

AppStoreProduct::PriceFontHook AppStoreProduct::priceFontHook() { return gPriceFontHook.load(); }

std::string AppStoreProduct::formatFallbackPrice(double price, std::string_view currencyCode) {
    char number[64];
    // A value outside int's range is never whole here; the cut would be undefined.
    const bool whole = std::isfinite(price) && std::fabs(price) < 2147483647.0 &&
                       price == static_cast<double>(static_cast<int>(price));
    std::snprintf(number, sizeof(number), whole ? "%.0f" : "%.2f", price);
    std::string text(number);
    text += ' ';
    text += currencyCode;
    return text;
}

std::string AppStoreProduct::priceForFont(std::string_view fontOrStyleName) const {
    PriceFontHook hook = priceFontHook();
    if (hook && hook(fontOrStyleName, localizedPrice)) return localizedPrice;
    return fallbackPrice;
}

}  // namespace keld
