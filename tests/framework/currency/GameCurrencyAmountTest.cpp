// Currency amounts: the split of a value into its low part and chunks, the
// registered maximum, subtraction to 0, covering and affording a price,
// discounts, the cap, copies, and the saved form with hostile saved data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "engine/core/string/StringMap.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"

namespace keld {
namespace {

class CurrencyAmountTest : public ::testing::Test {
protected:
    void SetUp() override { GameCurrency::resetModule(); }
    void TearDown() override {
        GameCurrency::resetModule();
        deleteDeferredObjects();
    }
    static void registerGold() { GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 999)->group = 10; }
    static int32_t lowOf(const GameCurrencyAmount& a, const std::string& name) {
        auto it = a.lowParts().find(name);
        return it == a.lowParts().end() ? -999 : it->second;
    }
    static int32_t chunksOf(const GameCurrencyAmount& a, const std::string& name) {
        auto it = a.chunkCounts().find(name);
        return it == a.chunkCounts().end() ? -999 : it->second;
    }
};

TEST_F(CurrencyAmountTest, SetAmountSplitsIntoLowPartAndChunks) {
    struct Row {
        int64_t value;
        int32_t low, chunks;
    };
    const Row rows[] = {
        {0, 0, 0},
        {2147483647, 2147483647, 0},
        {2147483648, 1, 1},
        {4294967294, 2147483647, 1},
        {4294967295, 1, 2},
        {-5, -5, 0},
        {-2147483648LL, std::numeric_limits<int32_t>::min(), 0},
        {GameCurrencyAmount::kLargestValue, 2147483647, 2147483647},
    };
    for (const Row& row : rows) {
        GameCurrencyAmount a;
        a.setAmount("gold", row.value);
        EXPECT_EQ(lowOf(a, "gold"), row.low) << row.value;
        EXPECT_EQ(chunksOf(a, "gold"), row.chunks) << row.value;
        EXPECT_EQ(a.getAmount("gold"), row.value) << row.value;
    }
}

TEST_F(CurrencyAmountTest, ValuesOutsideTheStoredRangeAreHeldAtItsEnds) {
    GameCurrencyAmount a;
    a.setAmount("gold", std::numeric_limits<int64_t>::max());
    EXPECT_EQ(a.getAmount("gold"), GameCurrencyAmount::kLargestValue);
    EXPECT_EQ(chunksOf(a, "gold"), 2147483647);
    // Below the data model's lower bound: held there, never wrapped to a gain.
    a.setAmount("gold", -3000000000LL);
    EXPECT_EQ(a.getAmount("gold"), -2147483648LL);
    a.setAmount("gold", 10);
    a.addAmount("gold", std::numeric_limits<int64_t>::min());
    EXPECT_EQ(a.getAmount("gold"), -2147483648LL);
    a.setAmount("gold", GameCurrencyAmount::kLargestValue);
    a.addAmount("gold", std::numeric_limits<int64_t>::max());
    EXPECT_EQ(a.getAmount("gold"), GameCurrencyAmount::kLargestValue);
}

TEST_F(CurrencyAmountTest, AddHoldsToTheRegisteredMaximumAndSubtractStopsAtZero) {
    GameCurrencyAmount unregistered;
    unregistered.addAmount("gold", 5000);
    EXPECT_EQ(unregistered.getAmount("gold"), 5000);
    registerGold();
    GameCurrencyAmount a;
    a.addAmount("gold", 5000);
    EXPECT_EQ(a.getAmount("gold"), 999);
    // No lower bound on adding.
    a.addAmount("gold", -1200);
    EXPECT_EQ(a.getAmount("gold"), -201);

    GameCurrencyAmount four;
    four.setAmount("gold", 4);
    four.subtractAmount("gold", 10);
    EXPECT_EQ(four.getAmount("gold"), 0);
    GameCurrencyAmount none;
    none.subtractAmount("gold", 10);
    EXPECT_TRUE(none.lowParts().empty());
    EXPECT_TRUE(none.chunkCounts().empty());
    none.add(nullptr);
    none.subtract(nullptr);
    EXPECT_TRUE(none.lowParts().empty());
}

TEST_F(CurrencyAmountTest, CoversAndIsAffordable) {
    GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0);
    GameCurrency::setWallet(0, nullptr);
    GameCurrencyAmount* wallet = GameCurrency::getWallet(0);
    wallet->setAmount("gold", 10);
    GameCurrency::setCurrentWallet(0);

    struct Row {
        const char* what;
        int64_t gold;
        int64_t crystals;  // -1: not in the price
        bool expected;
    };
    const Row rows[] = {
        {"fully held", 10, -1, true},
        {"one short", 11, -1, false},
        {"a currency the holder lacks, priced 5", 5, 5, false},
        {"a currency the holder lacks, priced 0", 5, 0, true},
    };
    for (const Row& row : rows) {
        GameCurrencyAmount price;
        price.setAmount("gold", row.gold);
        if (row.crystals >= 0) price.setAmount("crystals", row.crystals);
        EXPECT_EQ(wallet->covers(&price), row.expected) << row.what;
        EXPECT_EQ(price.isAffordable(-1), row.expected) << row.what;
    }

    GameCurrencyAmount huge;
    huge.setAmount("gold", 1000000);
    GameCurrencyAmount unlimitedHolder;
    unlimitedHolder.unlimited = true;
    EXPECT_TRUE(unlimitedHolder.covers(&huge));
    EXPECT_FALSE(wallet->covers(nullptr));

    GameCurrencyAmount unlimitedPrice;
    unlimitedPrice.unlimited = true;
    EXPECT_FALSE(unlimitedPrice.isAffordable(-1));
    GameCurrency::freePurchases = true;
    EXPECT_TRUE(unlimitedPrice.isAffordable(-1));
    EXPECT_TRUE(huge.isAffordable(-1));
}

TEST_F(CurrencyAmountTest, Discounts) {
    GameCurrencyAmount a;
    a.setAmount("gold", 15);
    a.applyDiscount(0.1f);
    EXPECT_EQ(a.getAmount("gold"), 13);  // 15 x 0.9 = 13.5

    GameCurrencyAmount b;
    b.setAmount("gold", 100);
    b.setAmount("crystals", 100);
    b.applyDiscount("gold", 0.25f);
    b.applyDiscount("skillPoints", 0.25f);
    EXPECT_EQ(b.getAmount("gold"), 75);
    EXPECT_EQ(b.getAmount("crystals"), 100);
    EXPECT_EQ(b.lowParts().count("skillPoints"), 0u);

    struct Row {
        const char* what;
        float fraction;
        int64_t expected;
    };
    const Row rows[] = {
        {"NaN leaves the value", std::nanf(""), 100},
        {"a fraction of 1 takes all", 1.0f, 0},
        {"a negative fraction adds", -0.5f, 150},
        {"an infinite product saturates", -std::numeric_limits<float>::infinity(), GameCurrencyAmount::kLargestValue},
        {"a huge product saturates", -1e30f, GameCurrencyAmount::kLargestValue},
        {"an infinite discount", std::numeric_limits<float>::infinity(), -2147483648LL},
    };
    for (const Row& row : rows) {
        GameCurrencyAmount c;
        c.setAmount("gold", 100);
        c.applyDiscount(row.fraction);
        EXPECT_EQ(c.getAmount("gold"), row.expected) << row.what;
    }
}

TEST_F(CurrencyAmountTest, TheCapLeavesOnlyWhatTheWholeTotalLeavesFree) {
    GameCurrencyAmount a;
    a.cap = 10;
    a.setAmount("y", 8);
    a.setAmount("x", 5);
    EXPECT_EQ(a.getAmount("x"), 2);  // cap - total
    // At the cap nothing changes, not even downwards.
    a.subtractAmount("y", 8);
    EXPECT_EQ(a.getAmount("y"), 8);
    EXPECT_EQ(a.getTotal(), 10);
}

TEST_F(CurrencyAmountTest, CopiesAndSourceAmounts) {
    registerGold();
    GameCurrencyAmount source;
    source.label = "Cost";
    source.unlimited = true;
    source.setAmount("gold", 5000);
    source.setAmount("crystals", 3);
    source.setName("price");

    const GameCurrencyAmount exact(source);
    EXPECT_EQ(exact.getClassName(), "GameCurrencyAmount");
    EXPECT_EQ(exact.getName(), "price");
    EXPECT_EQ(exact.label, "Cost");
    EXPECT_TRUE(exact.unlimited);
    EXPECT_EQ(exact.getAmount("gold"), 5000);  // no clamping
    EXPECT_NE(exact.getId(), source.getId());

    GameCurrencyAmount assigned;
    assigned.setAmount("skillPoints", 1);
    assigned = source;
    EXPECT_EQ(assigned.getAmount("gold"), 5000);
    EXPECT_EQ(assigned.lowParts().count("skillPoints"), 0u);
    EXPECT_TRUE(assigned.unlimited);

    const GameCurrencyAmount added(&source);
    EXPECT_EQ(added.label, "Cost");
    EXPECT_FALSE(added.unlimited);
    EXPECT_EQ(added.getAmount("gold"), 999);  // through addAmount
    EXPECT_EQ(added.getAmount("crystals"), 3);
    EXPECT_EQ(added.getTotal(), 1002);
}

TEST_F(CurrencyAmountTest, SavedForm) {
    GameCurrencyAmount empty;
    EXPECT_EQ(empty.serializeProperties(), "");

    GameCurrencyAmount seven;
    seven.setAmount("gold", 7);
    seven.deserializeProperties("");
    EXPECT_EQ(seven.getAmount("gold"), 7);

    GameCurrencyAmount five;
    five.setAmount("gold", 5);
    EXPECT_EQ(unpackStringMap(five.serializeProperties()),
              (std::map<std::string, std::string>{{"gold", "5"}, {"loop.gold", "0"}}));

    GameCurrencyAmount big;
    big.setAmount("gold", GameCurrencyAmount::kLargestValue);
    big.setAmount("crystals", -12);
    GameCurrencyAmount loaded;
    loaded.deserializeProperties(big.serializeProperties());
    EXPECT_EQ(loaded.getAmount("gold"), GameCurrencyAmount::kLargestValue);
    EXPECT_EQ(loaded.getAmount("crystals"), -12);
    EXPECT_EQ(loaded.lowParts(), big.lowParts());
    EXPECT_EQ(loaded.chunkCounts(), big.chunkCounts());

    // A name holding "loop." keeps its chunks through a save and a load.
    GameCurrencyAmount odd;
    odd.setAmount("sloop.gold", 3LL * 2147483647 + 5);
    GameCurrencyAmount oddLoaded;
    oddLoaded.deserializeProperties(odd.serializeProperties());
    EXPECT_EQ(oddLoaded.getAmount("sloop.gold"), odd.getAmount("sloop.gold"));
    EXPECT_EQ(oddLoaded.chunkCounts(), odd.chunkCounts());
}

TEST_F(CurrencyAmountTest, LoadingHostileSavedData) {
    struct Row {
        const char* what;
        std::map<std::string, std::string> saved;
        const char* name;
        int64_t value;
        int32_t chunks;  // -999: no chunk entry
    };
    const Row rows[] = {
        {"loop entry first", {{"loop.gold", "1"}, {"gold", "5"}}, "gold", 2147483652LL, 1},
        {"only the leading loop. is the marker", {{"loop.loop.gold", "2"}}, "loop.gold", 2LL * 2147483647, 2},
        {"no other name is touched", {{"loop.loop.gold", "2"}}, "gold", 0, -999},
        {"a loop. inside stays", {{"loop.sloop.gold", "3"}}, "sloop.gold", 3LL * 2147483647, 3},
        {"leading blanks, sign, junk after", {{"gold", " -12x"}}, "gold", -12, -999},
        {"no digits", {{"gold", "x"}}, "gold", 0, -999},
        {"beyond int32 saturates", {{"gold", "99999999999"}}, "gold", 2147483647, -999},
        {"huge chunk count", {{"gold", "2147483647"}, {"loop.gold", "2147483647"}}, "gold",
         GameCurrencyAmount::kLargestValue, 2147483647},
        {"negative chunk count", {{"gold", "0"}, {"loop.gold", "-2147483648"}}, "gold",
         -2147483648LL * 2147483647, -2147483648},
    };
    for (const Row& row : rows) {
        GameCurrencyAmount a;
        a.deserializeProperties(packStringMap(row.saved));
        EXPECT_EQ(a.getAmount(row.name), row.value) << row.what;
        auto it = a.chunkCounts().find(row.name);
        EXPECT_EQ(it == a.chunkCounts().end() ? -999 : it->second, row.chunks) << row.what;
    }

    // Text that is no packed map loads nothing and keeps what was there.
    GameCurrencyAmount kept;
    kept.setAmount("gold", 7);
    for (const char* junk : {"%%%", "AAAA", "eJw=", "not base64 at all"}) {
        kept.deserializeProperties(junk);
        EXPECT_EQ(kept.getAmount("gold"), 7) << junk;
        EXPECT_EQ(kept.lowParts().size(), 1u) << junk;
    }
}

TEST_F(CurrencyAmountTest, SumsOfSavedExtremesSaturate) {
    GameCurrencyAmount a;
    const std::map<std::string, std::string> saved = {
        {"a", "2147483647"}, {"loop.a", "2147483647"}, {"b", "2147483647"}, {"loop.b", "2147483647"},
        {"c", "2147483647"}, {"loop.c", "2147483647"}};
    a.deserializeProperties(packStringMap(saved));
    EXPECT_EQ(a.getTotal(), std::numeric_limits<int64_t>::max());
    GameCurrencyAmount low;
    const std::map<std::string, std::string> negative = {
        {"a", "-2147483648"}, {"loop.a", "-2147483648"}, {"b", "-2147483648"}, {"loop.b", "-2147483648"},
        {"c", "-2147483648"}, {"loop.c", "-2147483648"}};
    low.deserializeProperties(packStringMap(negative));
    EXPECT_EQ(low.getTotal(), std::numeric_limits<int64_t>::min());
    // Adding to a saturated value stays at the largest stored value.
    a.addAmount("a", GameCurrencyAmount::kLargestValue);
    EXPECT_EQ(a.getAmount("a"), GameCurrencyAmount::kLargestValue);
}

}  // namespace
}  // namespace keld
