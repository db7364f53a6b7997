#include "framework/currency/GameCurrencyAmount.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/string/StringMap.h"
#include "engine/display/DisplayObject.h"
#include "engine/core/string/TextParse.h"
#include "framework/currency/CurrencyLabels.h"
#include "framework/currency/GameCurrency.h"

namespace keld {

namespace {

constexpr std::string_view kAmountLoopPrefix = "loop.";
constexpr int64_t kAmountLowestValue = std::numeric_limits<int32_t>::min();

// The name a "loop." key counts chunks of: the key past its leading "loop.".
// Only the marker is taken off, so a name that holds "loop." itself saves and
// loads back whole, and no two keys meet on one name.
std::string_view chunkNameOf(std::string_view key) { return key.substr(kAmountLoopPrefix.size()); }

}  // namespace

int64_t currencySaturatingAdd(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return out;
}

int64_t currencySaturatingSubtract(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) {
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return out;
}

void splitCurrencyValue(int64_t value, int32_t& low, int32_t& chunks) {
    const int64_t k = GameCurrencyAmount::kChunkSize;
    if (value <= k) {
        chunks = 0;
        low = static_cast<int32_t>(value);
        return;
    }
    // The fewest chunks that bring the value to 2147483647 or below, by
    // division: the low part stays in [1, 2147483647].
    const int64_t count = (value - k + (k - 1)) / k;
    chunks = static_cast<int32_t>(count);
    low = static_cast<int32_t>(value - count * k);
}

GameCurrencyAmount::GameCurrencyAmount(const GameCurrencyAmount* source) {
    className_ = "GameCurrencyAmount";
    if (!source) return;
    label = source->label;
    cap = source->cap;
    for (const auto& [name, low] : source->low_) addAmount(name, source->getAmount(name));
}

GameCurrencyAmount::GameCurrencyAmount(const GameCurrencyAmount& other)
    : Object(), cap(other.cap), unlimited(other.unlimited), label(other.label), low_(other.low_),
      chunks_(other.chunks_) {
    className_ = "GameCurrencyAmount";
    name_ = other.name_;
}

GameCurrencyAmount& GameCurrencyAmount::operator=(const GameCurrencyAmount& other) {
    if (this == &other) return *this;
    name_ = other.name_;
    cap = other.cap;
    unlimited = other.unlimited;
    label = other.label;
    low_ = other.low_;
    chunks_ = other.chunks_;
    return *this;
}

GameCurrencyAmount::~GameCurrencyAmount() = default;

int64_t GameCurrencyAmount::getAmount(std::string_view name) const {
    int64_t value = 0;
    if (auto it = low_.find(name); it != low_.end()) value = it->second;
    if (auto it = chunks_.find(name); it != chunks_.end()) value += int64_t(it->second) * kChunkSize;
    return value;
}

void GameCurrencyAmount::setAmount(std::string_view name, int64_t value) {
    if (cap >= 0) {
        // The whole present total counts, this currency's own value included.
        const int64_t room = currencySaturatingSubtract(cap, getTotal());
        if (room <= 0) return;
        value = std::min(value, room);
    }
    value = std::clamp(value, kAmountLowestValue, kLargestValue);
    int32_t low = 0, count = 0;
    splitCurrencyValue(value, low, count);
    if (auto it = chunks_.find(name); it != chunks_.end()) {
        it->second = count;
    } else {
        chunks_.emplace(std::string(name), count);
    }
    if (auto it = low_.find(name); it != low_.end()) {
        it->second = low;
    } else {
        low_.emplace(std::string(name), low);
    }
}

void GameCurrencyAmount::addAmount(std::string_view name, int64_t value) {
    int64_t sum = currencySaturatingAdd(getAmount(name), value);
    const int64_t maximum = GameCurrency::getMaximum(name);
    if (maximum > 0 && sum > maximum) sum = maximum;
    setAmount(name, sum);
}

void GameCurrencyAmount::subtractAmount(std::string_view name, int64_t value) {
    if (low_.find(name) == low_.end()) return;
    setAmount(name, std::max<int64_t>(0, currencySaturatingSubtract(getAmount(name), value)));
}

void GameCurrencyAmount::add(const GameCurrencyAmount* other) {
    if (!other) return;
    for (const auto& [name, low] : other->low_) addAmount(name, other->getAmount(name));
}

void GameCurrencyAmount::subtract(const GameCurrencyAmount* other) {
    if (!other) return;
    for (const auto& [name, low] : other->low_) subtractAmount(name, other->getAmount(name));
}

void GameCurrencyAmount::clear() {
    low_.clear();
    chunks_.clear();
}

int64_t GameCurrencyAmount::getTotal() const {
    int64_t total = 0;
    for (const auto& [name, low] : low_) total = currencySaturatingAdd(total, getAmount(name));
    return total;
}

bool GameCurrencyAmount::covers(const GameCurrencyAmount* price) const {
    if (unlimited) return true;
    if (!price) return false;
    for (const auto& [name, low] : price->low_) {
        if (getAmount(name) < price->getAmount(name)) return false;
    }
    return true;
}

bool GameCurrencyAmount::isAffordable(int32_t owner) const {
    if (GameCurrency::freePurchases) return true;
    if (unlimited) return false;
    for (const auto& [name, low] : low_) {
        if (GameCurrency::getAmount(name, owner) < getAmount(name)) return false;
    }
    return true;
}

bool GameCurrencyAmount::discounted(int64_t value, float fraction, int64_t& out) {
    const float product = static_cast<float>(value) * (1.0f - fraction);
    if (std::isnan(product)) return false;
    const float truncated = std::trunc(product);
    // 2^63 is exactly representable; anything at or beyond it saturates.
    if (truncated >= 9223372036854775808.0f) {
        out = std::numeric_limits<int64_t>::max();
    } else if (truncated < -9223372036854775808.0f) {
        out = std::numeric_limits<int64_t>::min();
    } else {
        out = static_cast<int64_t>(truncated);
    }
    return true;
}

void GameCurrencyAmount::applyDiscount(float fraction) {
    for (auto& [name, low] : low_) {
        int64_t value = 0;
        if (discounted(getAmount(name), fraction, value)) setAmount(name, value);
    }
}

void GameCurrencyAmount::applyDiscount(std::string_view name, float fraction) {
    if (low_.find(name) == low_.end()) return;
    int64_t value = 0;
    if (discounted(getAmount(name), fraction, value)) setAmount(name, value);
}

std::string GameCurrencyAmount::serializeProperties() const {
    if (low_.empty() && chunks_.empty()) return {};
    std::map<std::string, std::string> saved;
    for (const auto& [name, low] : low_) saved.emplace(name, std::to_string(low));
    for (const auto& [name, count] : chunks_) {
        std::string key;
        key.reserve(kAmountLoopPrefix.size() + name.size());
        key.append(kAmountLoopPrefix).append(name);
        saved.emplace(std::move(key), std::to_string(count));
    }
    return packStringMap(saved);
}

void GameCurrencyAmount::deserializeProperties(std::string_view packed) {
    if (packed.empty()) return;
    for (auto& [key, text] : unpackStringMap(packed)) {
        const int32_t number = toInt(text);
        if (key.compare(0, kAmountLoopPrefix.size(), kAmountLoopPrefix) == 0) {
            chunks_[std::string(chunkNameOf(key))] = number;
        } else {
            low_[key] = number;
        }
    }
}

void GameCurrencyAmount::writeToLabel(DisplayObject* container, std::string& fontName, int32_t fontSize,
                                      int32_t textColor, bool showZero, bool showIcons, const std::string& prefix,
                                      float iconOffsetX, float iconOffsetY, float iconGap, int32_t group) const {
    if (fontName.empty()) fontName = CurrencyLabelStyle::kDefaultFont;
    if (!container) return;
    container->destroyAllChildren();
    const CurrencyLabelStyle style{fontName, fontSize, textColor, showIcons, prefix, iconOffsetX, iconOffsetY, iconGap};
    if (!label.empty()) addCurrencyNameBox(container, label, style);
    for (const std::string& name : GameCurrency::registrationOrder()) {
        if (low_.find(name) == low_.end()) continue;
        const GameCurrency* currency = GameCurrency::findCurrency(name);
        if (!currency) continue;
        if (group >= 0 && currency->group != group) continue;
        const int64_t value = getAmount(name);
        if (value <= 0 && !showZero) continue;
        addCurrencyBox(container, *currency, value, style);
    }
}

}  // namespace keld
