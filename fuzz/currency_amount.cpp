// Loads arbitrary saved data into a currency amount. The first byte picks how
// the rest becomes the saved text: even as it is, odd as newline-separated
// key and value lines packed as a map; the second byte picks the discount's
// fraction (NaN and infinities among them). The total, adding, subtracting,
// the discount and a save/load round trip into a fresh amount must agree on
// every name of the low map, with every value in the stored range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/string/StringMap.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "fuzz/KeyValueLines.h"
#include "fuzz/FuzzTarget.h"

namespace {

using keld::GameCurrencyAmount;

float fuzzDiscountFraction(uint8_t code) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float table[] = {0.25f, std::nanf(""), inf, -inf, 1e30f, -1e30f, 0.1f, 1.0f, -0.5f, 2.0f};
    constexpr size_t n = sizeof table / sizeof table[0];
    return code < n ? table[code] : float(code) / 64.0f - 1.0f;
}

std::string fuzzPackLines(std::string_view text) { return keld::packStringMap(fuzzKeyValueLines(text)); }

// A fresh amount loaded from this one's saved form holds the same values.
void fuzzCheckRoundTrip(const GameCurrencyAmount& amount) {
    GameCurrencyAmount loaded;
    loaded.deserializeProperties(amount.serializeProperties());
    for (const auto& [name, low] : amount.lowParts()) {
        if (loaded.getAmount(name) != amount.getAmount(name)) std::abort();
    }
    if (loaded.getTotal() != amount.getTotal()) std::abort();
}

void fuzzCheckStored(const GameCurrencyAmount& amount, std::string_view name, int64_t lowest) {
    const int64_t value = amount.getAmount(name);
    if (value < lowest || value > GameCurrencyAmount::kLargestValue) std::abort();
}

}  // namespace

KELD_FUZZ_TARGET(currency_amount)(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string text = data[0] % 2 == 0 ? std::string(rest) : fuzzPackLines(rest);
    const float fraction = fuzzDiscountFraction(data[1]);

    GameCurrencyAmount amount;
    amount.deserializeProperties(text);
    int64_t total = 0;
    for (const auto& [name, low] : amount.lowParts()) {
        const int64_t value = amount.getAmount(name);
        total = __builtin_add_overflow(total, value, &total)
                    ? (value > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min())
                    : total;
    }
    if (amount.getTotal() != total) std::abort();
    fuzzCheckRoundTrip(amount);

    GameCurrencyAmount changed(amount);
    int64_t step = int64_t(size) * 2147483647;
    for (const auto& [name, low] : amount.lowParts()) {
        changed.addAmount(name, step);
        fuzzCheckStored(changed, name, std::numeric_limits<int32_t>::min());
        changed.subtractAmount(name, step / 3);
        fuzzCheckStored(changed, name, 0);
        step = -step;
    }
    fuzzCheckRoundTrip(changed);
    changed.applyDiscount(fraction);
    for (const auto& [name, low] : changed.lowParts()) fuzzCheckStored(changed, name, std::numeric_limits<int32_t>::min());
    fuzzCheckRoundTrip(changed);
    return 0;
}
