// Reading, adding and spending money on currency names already present must
// not touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/core/object/Object.h"
#include "framework/currency/GameCurrency.h"

namespace {

using namespace keld;

TEST(CurrencyAllocation, ReadingAddingAndSpendingPresentNamesDoNotAllocate) {
    GameCurrency::resetModule();
    GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 0);
    GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0);
    GameCurrency::create("skillPoints", "Skill Points", "currency", "abilities_icon", 0, 0);
    GameCurrencyAmount start;
    GameCurrencyAmount price;
    for (const char* name : {"gold", "crystals", "skillPoints"}) {
        start.setAmount(name, 1000000);
        price.setAmount(name, 3);
    }
    GameCurrency::setWallet(1, &start);
    GameCurrency::setCurrentWallet(1);
    GameCurrencyAmount* wallet = GameCurrency::getWallet(1);
    int64_t seen = 0;
    EXPECT_EQ(countAllocations([&] {
                  seen += wallet->getAmount("gold");
                  wallet->addAmount("crystals", 2);
                  GameCurrency::addAmount("gold", 3, -1);
                  EXPECT_TRUE(GameCurrency::spend(&price, -1));
                  seen += GameCurrency::getAmount("skillPoints", -1);
              }),
              0);
    EXPECT_GT(seen, 0);
    GameCurrency::resetModule();
    deleteDeferredObjects();
}

}  // namespace
