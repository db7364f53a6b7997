// The currency registry and wallets: owner codes row by row, the events
// they send, spending with and without free purchases, wallets and the
// current wallet, product rewards, replacing a currency, and the redeem
// listener with hostile replies and one store write per reply.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/core/object/Functor.h"
#include "engine/data/Data.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "framework/currency/GameCurrency.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

struct CurrencyEventCounter : ReferenceObject {
    void hear(Event*) { ++heard; }
    int heard = 0;
};

class CurrencyRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameCurrency::resetModule();
        GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 999)->group = 10;
        GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0)->group = 9;
        GameCurrency::dispatcher().addEventListener(GameCurrency::CURRENCY_CHANGED,
                                                    SpecificFunctor(&events, &CurrencyEventCounter::hear));
    }
    void TearDown() override {
        GameCurrency::dispatcher().removeEventListenersOf(&events);
        GameCurrency::resetModule();
        INetworking::getInstance()->data().clear();
        INetworking::resetInstance();
        deleteDeferredObjects();
    }
    static int64_t own(std::string_view name) { return GameCurrency::getAmount(name, GameCurrency::OWN_COUNTER); }
    static GameCurrencyAmount price(int64_t gold, int64_t crystals = -1) {
        GameCurrencyAmount p;
        p.setAmount("gold", gold);
        if (crystals >= 0) p.setAmount("crystals", crystals);
        return p;
    }
    // Wallets 1 and 2 with the gold given.
    static void twoWallets(int64_t first, int64_t second) {
        GameCurrencyAmount a = price(first), b = price(second);
        GameCurrency::setWallet(1, &a);
        GameCurrency::setWallet(2, &b);
    }

    CurrencyEventCounter events;
};

TEST_F(CurrencyRegistryTest, OwnersWithoutWalletsReachTheOwnCounters) {
    GameCurrency::setAmount("gold", 7, GameCurrency::OWN_COUNTER);
    EXPECT_EQ(GameCurrency::getAmount("gold", 5), 7);
    EXPECT_EQ(GameCurrency::getAmount("gold", -1), 7);
    EXPECT_EQ(GameCurrency::getAmount("gold", -7), 7);  // any other negative is -1
    EXPECT_EQ(GameCurrency::getAmount("gold", -2), 0);  // the sum over no wallets
    EXPECT_EQ(events.heard, 0);

    GameCurrency::addAmount("gold", 10, 5);
    EXPECT_EQ(own("gold"), 17);
    EXPECT_EQ(events.heard, 1);

    events.heard = 0;
    GameCurrencyAmount both = price(2, 3);
    GameCurrency::add(&both, 5);
    EXPECT_EQ(own("gold"), 19);
    EXPECT_EQ(own("crystals"), 3);
    EXPECT_EQ(events.heard, 3);  // one per currency, one more

    events.heard = 0;
    GameCurrency::addAmount("gold", 5000, -3);
    EXPECT_EQ(own("gold"), 999);
    GameCurrency::subtractAmount("gold", 5000, -3);
    EXPECT_EQ(own("gold"), 0);
    GameCurrency::addAmount("crystals", -50, -3);
    EXPECT_EQ(own("crystals"), 0);  // never below the minimum
    EXPECT_EQ(events.heard, 0);

    // Unregistered: nothing read, nothing changed, no event.
    GameCurrency::addAmount("skillPoints", 5, 4);
    GameCurrency::setAmount("skillPoints", 5, -1);
    EXPECT_EQ(GameCurrency::getAmount("skillPoints", 4), 0);
    EXPECT_EQ(GameCurrency::findCurrency("skillPoints"), nullptr);
    EXPECT_EQ(GameCurrency::getMaximum("skillPoints"), -1);
    EXPECT_EQ(events.heard, 0);
    GameCurrency::add(nullptr, 5);
    EXPECT_EQ(events.heard, 0);
}

TEST_F(CurrencyRegistryTest, WalletsByOwner) {
    twoWallets(10, 20);
    struct Row {
        const char* what;
        int32_t owner;
        int64_t gold1, gold2, ownGold;
        int events;
    };
    // Each row adds 5 gold from the state 10, 20 and own counter 0.
    const Row rows[] = {
        {"wallet 1", 1, 15, 20, 0, 1},
        {"every wallet", -2, 15, 25, 0, 0},
        {"own counter", -3, 10, 20, 5, 0},
        {"no wallet 4: own counter", 4, 10, 20, 5, 1},
        {"current wallet 2", -1, 10, 25, 0, 1},
    };
    for (const Row& row : rows) {
        twoWallets(10, 20);
        GameCurrency::setAmount("gold", 0, -3);
        GameCurrency::setCurrentWallet(2);
        events.heard = 0;
        GameCurrency::addAmount("gold", 5, row.owner);
        EXPECT_EQ(GameCurrency::getWallet(1)->getAmount("gold"), row.gold1) << row.what;
        EXPECT_EQ(GameCurrency::getWallet(2)->getAmount("gold"), row.gold2) << row.what;
        EXPECT_EQ(own("gold"), row.ownGold) << row.what;
        EXPECT_EQ(events.heard, row.events) << row.what;
    }
    EXPECT_EQ(GameCurrency::getAmount("gold", -2), 35);
    // Wallets keep their own maxima through addAmount.
    GameCurrency::addAmount("gold", 5000, 1);
    EXPECT_EQ(GameCurrency::getWallet(1)->getAmount("gold"), 999);
}

TEST_F(CurrencyRegistryTest, HasAmountAndCanAfford) {
    // No wallets: every wallet passes.
    GameCurrencyAmount five = price(5);
    EXPECT_TRUE(GameCurrency::canAfford(&five, -2));
    EXPECT_TRUE(GameCurrency::hasAmount("gold", 5, -2));
    EXPECT_FALSE(GameCurrency::canAfford(&five, -1));
    EXPECT_FALSE(GameCurrency::hasAmount("gold", 5, -3));
    EXPECT_FALSE(GameCurrency::canAfford(nullptr, -1));

    twoWallets(10, 4);
    EXPECT_FALSE(GameCurrency::canAfford(&five, -2));
    EXPECT_FALSE(GameCurrency::hasAmount("gold", 5, -2));
    EXPECT_TRUE(GameCurrency::canAfford(&five, 1));
    EXPECT_FALSE(GameCurrency::canAfford(&five, 2));
    GameCurrency::getWallet(2)->unlimited = true;
    EXPECT_TRUE(GameCurrency::hasAmount("gold", 5, -2));
    EXPECT_TRUE(GameCurrency::hasAmount("gold", 5, 2));
    EXPECT_TRUE(GameCurrency::canAfford(&five, -2));

    GameCurrency::freePurchases = true;
    EXPECT_TRUE(GameCurrency::hasAmount("gold", 5, -3));
    EXPECT_TRUE(GameCurrency::canAfford(&five, -3));
    GameCurrency::getWallet(2)->unlimited = false;
    // Every wallet is tested whatever the switch.
    EXPECT_FALSE(GameCurrency::hasAmount("gold", 5, -2));
    EXPECT_FALSE(GameCurrency::canAfford(&five, -2));
    EXPECT_TRUE(GameCurrency::canAfford(&five, 2));
}

TEST_F(CurrencyRegistryTest, Spending) {
    GameCurrencyAmount three = price(3, 1);
    twoWallets(10, 2);
    GameCurrency::getWallet(1)->setAmount("crystals", 1);
    GameCurrency::getWallet(2)->setAmount("crystals", 1);

    // One wallet cannot cover the price: neither changes.
    events.heard = 0;
    EXPECT_FALSE(GameCurrency::spend(&three, -2));
    EXPECT_EQ(GameCurrency::getWallet(1)->getAmount("gold"), 10);
    EXPECT_EQ(GameCurrency::getWallet(2)->getAmount("gold"), 2);
    EXPECT_EQ(events.heard, 0);

    EXPECT_TRUE(GameCurrency::spend(&three, 1));
    EXPECT_EQ(GameCurrency::getWallet(1)->getAmount("gold"), 7);
    EXPECT_EQ(GameCurrency::getWallet(1)->getAmount("crystals"), 0);
    EXPECT_FALSE(GameCurrency::spend(&three, 1));
    EXPECT_FALSE(GameCurrency::spend(nullptr, 1));

    // Free purchases: tested and taken nothing, except from every wallet.
    GameCurrency::freePurchases = true;
    twoWallets(10, 20);
    EXPECT_TRUE(GameCurrency::spend(&three, 1));
    EXPECT_EQ(GameCurrency::getWallet(1)->getAmount("gold"), 10);
    EXPECT_TRUE(GameCurrency::spendAmount("gold", 100, 1));
    EXPECT_EQ(GameCurrency::getWallet(1)->getAmount("gold"), 10);
    GameCurrencyAmount goldOnly = price(4);
    events.heard = 0;
    EXPECT_TRUE(GameCurrency::spend(&goldOnly, -2));
    EXPECT_EQ(GameCurrency::getWallet(1)->getAmount("gold"), 6);
    EXPECT_EQ(GameCurrency::getWallet(2)->getAmount("gold"), 16);
    EXPECT_EQ(events.heard, 1);
    EXPECT_FALSE(GameCurrency::spendAmount("gold", 7, -2));
    EXPECT_TRUE(GameCurrency::spendAmount("gold", 6, -2));
    EXPECT_EQ(GameCurrency::getAmount("gold", -2), 10);
    GameCurrency::freePurchases = false;

    // A value past 32 bits is checked whole.
    GameCurrency::setAmount("crystals", 5, -3);
    EXPECT_FALSE(GameCurrency::spendAmount("crystals", 4294967296LL + 5, -3));
    EXPECT_EQ(own("crystals"), 5);
    EXPECT_TRUE(GameCurrency::spendAmount("crystals", 5, -3));
    EXPECT_EQ(own("crystals"), 0);
}

TEST_F(CurrencyRegistryTest, SpendWithEveryWalletAndNoWallets) {
    GameCurrencyAmount p = price(5);
    events.heard = 0;
    EXPECT_TRUE(GameCurrency::spend(&p, -2));
    EXPECT_EQ(events.heard, 1);
}

TEST_F(CurrencyRegistryTest, WalletsAndTheCurrentWallet) {
    GameCurrency::setCurrentWallet(7);
    EXPECT_EQ(GameCurrency::currentWallet(), nullptr);
    EXPECT_EQ(GameCurrency::currentWalletIndex, 7);
    GameCurrency::setAmount("crystals", 9, -3);
    EXPECT_EQ(GameCurrency::getAmount("crystals", -1), 9);

    GameCurrencyAmount lots = price(5000);
    GameCurrency::setWallet(1, &lots);
    GameCurrency::setWallet(1, &lots);
    GameCurrencyAmount* wallet = GameCurrency::getWallet(1);
    EXPECT_EQ(wallet->getAmount("gold"), 999);
    GameCurrency::setWallet(1, nullptr);
    EXPECT_EQ(GameCurrency::getWallet(1), wallet);
    EXPECT_EQ(wallet->getAmount("gold"), 999);
    GameCurrency::setWallet(1, wallet);
    EXPECT_EQ(wallet->getAmount("gold"), 999);
    GameCurrencyAmount crystals = price(0, 4);
    GameCurrency::setWallet(1, &crystals);
    EXPECT_EQ(wallet->lowParts().count("gold"), 1u);  // emptied, then the source added
    EXPECT_EQ(wallet->getAmount("gold"), 0);
    EXPECT_EQ(wallet->getAmount("crystals"), 4);

    GameCurrency::setCurrentWallet(1);
    EXPECT_EQ(GameCurrency::currentWallet(), wallet);
    EXPECT_EQ(GameCurrency::getAmount("crystals", -1), 4);

    GameCurrency::clearWallets();
    EXPECT_TRUE(wallet->isReleased());  // readable until the deferred pass
    EXPECT_EQ(GameCurrency::getWallet(1), nullptr);
    EXPECT_EQ(GameCurrency::currentWallet(), nullptr);
    EXPECT_EQ(GameCurrency::currentWalletIndex, -1);
    EXPECT_EQ(GameCurrency::getAmount("crystals", -1), 9);
    deleteDeferredObjects();
}

TEST_F(CurrencyRegistryTest, CreatingANameAgainReplacesTheCurrency) {
    GameCurrency::create("skillPoints", "Skill Points", "currency", "abilities_icon", 0, 0);
    GameCurrency* old = GameCurrency::findCurrency("gold");
    GameCurrency* fresh = GameCurrency::create("gold", "Gold", "currency", "coin", 5000, 100);
    EXPECT_TRUE(old->isReleased());
    EXPECT_EQ(GameCurrency::findCurrency("gold"), fresh);
    EXPECT_EQ(GameCurrency::registrationOrder(), (std::vector<std::string>{"crystals", "skillPoints", "gold"}));
    EXPECT_EQ(fresh->ownCounter(), 100);  // the initial value clamped
    EXPECT_EQ(fresh->group, 0);
    EXPECT_EQ(fresh->getClassName(), "GameCurrency");
    EXPECT_EQ(GameCurrency::getMaximum("gold"), 100);
    EXPECT_EQ(GameCurrency::create("x", "X", "currency", "", -4, 0)->ownCounter(), 0);
    EXPECT_EQ(GameCurrency::create("y", "Y", "currency", "", 4294967295LL, 0)->ownChunks, 2);
    deleteDeferredObjects();
}

TEST_F(CurrencyRegistryTest, ProductRewards) {
    GameCurrency::registerProductReward("p.crystals1", "crystals", 30);
    GameCurrency::registerProductReward("p.crystals1", "crystals", 30);
    ASSERT_NE(GameCurrency::getProductReward("p.crystals1"), nullptr);
    EXPECT_EQ(GameCurrency::getProductReward("p.crystals2"), nullptr);
    GameCurrency::grantProductReward("p.crystals1", -1);
    EXPECT_EQ(own("crystals"), 60);
    events.heard = 0;
    GameCurrency::grantProductReward("p.unknown", -1);
    EXPECT_EQ(own("crystals"), 60);
    EXPECT_EQ(events.heard, 0);
}

// --- Redeem -----------------------------------------------------------------------------------------

// Counts the store's writes.
struct CurrencyRecordingStorage : IDataManagerIO {
    bool write(std::string_view) override {
        ++writes;
        return true;
    }
    int writes = 0;
};

class CurrencyRedeemTest : public CurrencyRegistryTest {
protected:
    void SetUp() override {
        CurrencyRegistryTest::SetUp();
        GameCurrency::create("skillPoints", "Skill Points", "currency", "abilities_icon", 0, 0);
    }
    // The reply as the service stores it, then its success event.
    static void reply(std::string_view json) {
        INetworking* networking = INetworking::getInstance();
        ASSERT_TRUE(networking->data().fromJson(json)) << json;
        networking->dispatchEvent(INetworking::REDEEM_SUCCESS);
    }
};

TEST_F(CurrencyRedeemTest, TheListenerIsInstalledOnce) {
    for (int i = 0; i < 3; ++i) GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 999);
    reply(R"({"redeem": {"data": {"gold": 5}}})");
    EXPECT_EQ(own("gold"), 5);
}

TEST_F(CurrencyRedeemTest, NoListenerWhileRedeemRewardsIsOff) {
    GameCurrency::resetModule();
    GameCurrency::redeemRewards = false;
    GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 999);
    reply(R"({"redeem": {"data": {"gold": 5}}})");
    EXPECT_EQ(own("gold"), 0);
}

TEST_F(CurrencyRedeemTest, OnlySoundNumbersAreCredited) {
    GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 0);  // no maximum
    struct Row {
        const char* what;
        const char* json;
        int64_t gold, crystals, skillPoints;
        size_t logLines;
    };
    const Row rows[] = {
        {"truncated, negative, not a number", R"({"redeem":{"data":{"gold":2.9,"crystals":-40,"skillPoints":"nan"}}})",
         2, 0, 0, 2},
        {"far too large", R"({"redeem":{"data":{"crystals":1e30}}})", 0, 0, 0, 1},
        {"the largest credit", R"({"redeem":{"data":{"crystals":1000000}}})", 0, 1000000, 0, 0},
        {"just past it", R"({"redeem":{"data":{"crystals":1000000.5}}})", 0, 0, 0, 1},
        {"a text number", R"({"redeem":{"data":{"gold":"12"}}})", 12, 0, 0, 0},
        {"infinite text", R"({"redeem":{"data":{"gold":"inf","crystals":"-0"}}})", 0, 0, 0, 1},
        {"nested data", R"({"redeem":{"data":{"gold":{"data":5},"crystals":[1,2]}}})", 0, 0, 0, 2},
        {"no data", R"({"redeem":{"message":""}})", 0, 0, 0, 0},
        {"no redeem", R"({"other":1})", 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        for (const char* name : {"gold", "crystals", "skillPoints"}) GameCurrency::setAmount(name, 0, -3);
        test::LogCapture log;
        reply(row.json);
        EXPECT_EQ(own("gold"), row.gold) << row.what;
        EXPECT_EQ(own("crystals"), row.crystals) << row.what;
        EXPECT_EQ(own("skillPoints"), row.skillPoints) << row.what;
        EXPECT_EQ(log.matching("onRedeemSuccess").size(), row.logLines) << row.what;
    }
    // The reply tree is read, never changed.
    const Data before = INetworking::getInstance()->data();
    INetworking::getInstance()->dispatchEvent(INetworking::REDEEM_SUCCESS);
    EXPECT_TRUE(INetworking::getInstance()->data() == before);
}

TEST_F(CurrencyRedeemTest, CreditsGoToTheCurrentWallet) {
    GameCurrency::setWallet(3, nullptr);
    GameCurrency::setCurrentWallet(3);
    reply(R"({"redeem":{"data":{"gold":40}}})");
    EXPECT_EQ(GameCurrency::getWallet(3)->getAmount("gold"), 40);
    EXPECT_EQ(own("gold"), 0);
}

TEST_F(CurrencyRedeemTest, ATenMegabyteNumberCreditsNothing) {
    std::string json = R"({"redeem":{"data":{"gold":)";
    json.append(10 * 1024 * 1024, '9');
    json += "}}}";
    test::LogCapture log;
    reply(json);
    EXPECT_EQ(own("gold"), 0);
    ASSERT_EQ(log.matching("onRedeemSuccess").size(), 1u);
    EXPECT_LT(log.matching("onRedeemSuccess")[0].size(), 200u);
}

TEST_F(CurrencyRedeemTest, OneStoreWritePerReply) {
    auto owned = std::make_unique<CurrencyRecordingStorage>();
    CurrencyRecordingStorage* storage = owned.get();
    DataManager::setIO(std::move(owned));
    DataManager::setBackgroundSave(false);
    Profile::setSingleton(new Profile);
    ASSERT_TRUE(Profile::setName("redeemer"));
    const int before = storage->writes;

    reply(R"({"redeem":{"data":{"gold":1,"crystals":2,"skillPoints":3}}})");
    EXPECT_EQ(storage->writes - before, 1);
    EXPECT_EQ(own("skillPoints"), 3);

    Profile::setSingleton(nullptr);
    Profile::setName("");
    DataManager::eraseAll();
    DataManager::resetIO();
    DataManager::setBackgroundSave(true);
}

TEST_F(CurrencyRedeemTest, AReplacedServiceHearsNothingUntilTheNextCreate) {
    INetworking::setInstance(new INetworking());
    reply(R"({"redeem":{"data":{"gold":5}}})");
    EXPECT_EQ(own("gold"), 0);
    GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 999);
    reply(R"({"redeem":{"data":{"gold":5}}})");
    EXPECT_EQ(own("gold"), 5);
}

}  // namespace
}  // namespace keld
