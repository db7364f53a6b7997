#pragma once
// A quantity of several currencies at once, by currency name: a price, a
// reward or a wallet. Each count is 64-bit, held as a signed 32-bit low part
// plus a signed 32-bit count of chunks of 2147483647 so that it saves with
// 32-bit fields: value = low + chunks x 2147483647.
//
// The names present are the keys of the low-part map, walked in byte order
// by every total, copy, test, rendering and save; a name that only loading
// put in the chunk map adds to its value but is never walked. Sums of
// values saturate at the int64 limits. Game thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/object/Object.h"

namespace keld {

class DisplayObject;

class GameCurrencyAmount : public Object {
public:
    // The size of one chunk.
    static constexpr int64_t kChunkSize = 2147483647;
    // The largest value stored: a low part of 2147483647 on 2147483647 chunks.
    static constexpr int64_t kLargestValue = kChunkSize + kChunkSize * kChunkSize;

    using PartMap = std::map<std::string, int32_t, std::less<>>;

    // Empty; with a source: its label and cap (not its unlimited flag), then
    // each of its currencies through addAmount, so maxima and the cap apply.
    explicit GameCurrencyAmount(const GameCurrencyAmount* source = nullptr);
    // Exact copies (name, cap, unlimited flag, label and both maps), without
    // clamping. The object's properties are not copied.
    GameCurrencyAmount(const GameCurrencyAmount& other);
    GameCurrencyAmount& operator=(const GameCurrencyAmount& other);
    ~GameCurrencyAmount() override;

    // low + chunks x 2147483647; 0 for an absent name.
    int64_t getAmount(std::string_view name) const;
    // Stores the value under the cap: both parts are written. A value above
    // the largest stored value is stored as that; one below -2147483648 as
    // -2147483648.
    void setAmount(std::string_view name, int64_t value);
    // Adds, then holds the sum to the currency's registered maximum.
    void addAmount(std::string_view name, int64_t value);
    // Subtracts, never below 0; nothing for an absent name.
    void subtractAmount(std::string_view name, int64_t value);
    // addAmount / subtractAmount of each currency of the other; nothing for null.
    void add(const GameCurrencyAmount* other);
    void subtract(const GameCurrencyAmount* other);
    // Empties both maps; cap, flag and label stay.
    void clear();
    int64_t getTotal() const;
    // As a holder of money: at least the price's value of every currency of
    // the price (a lacking currency counts 0). An unlimited holder covers
    // everything; a null price is refused.
    bool covers(const GameCurrencyAmount* price) const;
    // As a price: the owner's balance of each currency at least its value
    // (owner codes of GameCurrency). An unlimited price is never affordable
    // unless purchases are free.
    bool isAffordable(int32_t owner) const;
    // value x (1 - fraction) in 32-bit floats, truncated toward zero, for
    // every currency or the one named (when present). A NaN product leaves
    // the value; one beyond the int64 range saturates.
    void applyDiscount(float fraction);
    void applyDiscount(std::string_view name, float fraction);

    // The saved form: a packed string map of name -> low part and
    // "loop." + name -> chunk count, decimal; empty text for no currency.
    std::string serializeProperties() const override;
    // Reads a saved form over the present entries (nothing is cleared
    // first). Numbers read as toInt does: leading blanks and a sign, up to
    // the first other character, 0 without digits, saturating.
    void deserializeProperties(std::string_view packed) override;

    // One LabelBox per registered currency present (registration order),
    // preceded by a "name" box with the label when there is one; the
    // container's children are destroyed first. See CurrencyLabels.h.
    void writeToLabel(DisplayObject* container, std::string& fontName, int32_t fontSize, int32_t textColor,
                      bool showZero, bool showIcons, const std::string& prefix, float iconOffsetX, float iconOffsetY,
                      float iconGap, int32_t group) const;

    const PartMap& lowParts() const { return low_; }
    const PartMap& chunkCounts() const { return chunks_; }

    // --- Fields ------------------------------------------------------------------
    // The limit of the sum of all currencies; negative: none.
    int64_t cap = -1;
    bool unlimited = false;
    std::string label;

private:
    // The new value of the name after a discount, or false to leave it.
    static bool discounted(int64_t value, float fraction, int64_t& out);

    PartMap low_;
    PartMap chunks_;
};

// Saturating int64 arithmetic of money sums.
int64_t currencySaturatingAdd(int64_t a, int64_t b);
int64_t currencySaturatingSubtract(int64_t a, int64_t b);
// Splits a value already within [-2147483648, kLargestValue] into its parts.
void splitCurrencyValue(int64_t value, int32_t& low, int32_t& chunks);

}  // namespace keld
