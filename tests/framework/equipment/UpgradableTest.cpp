// Upgrade levels on the weapon row: caps, prices paid from the current
// wallet, refunds, setLevel's steps, prerequisites (a dead one included),
// with the hook's calls and the "level" announcements recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/currency/GameCurrency.h"
#include "framework/equipment/Upgradable.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using UpgradableRow = Upgradable<Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>>;

struct UpgradableItem : UpgradableRow {
    UpgradableItem() { addPropertyListener("level", SpecificFunctor(this, &UpgradableItem::onLevel)); }
    void onLevelChanged(int32_t previous) override { hooks.push_back(previous); }
    void onLevel(int32_t v) { heard.push_back(v); }
    std::vector<int32_t> hooks;
    std::vector<int32_t> heard;
};

class UpgradableTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameCurrency::resetModule();
        GameCurrency::create("gold", "Gold", "currency", "command_points", 0, 999)->group = 10;
        wallet(25);
    }
    void TearDown() override {
        GameCurrency::resetModule();
        deleteDeferredObjects();
    }
    // The current wallet 0 with that much gold.
    static void wallet(int64_t gold) {
        GameCurrencyAmount start;
        start.setAmount("gold", gold);
        GameCurrency::setWallet(0, &start);
        GameCurrency::setCurrentWallet(0);
    }
    static int64_t gold() { return GameCurrency::getAmount("gold", -1); }
    void clearRecords() {
        item.hooks.clear();
        item.heard.clear();
    }

    test::SimStepper sim;
    UpgradableItem item;
};

TEST_F(UpgradableTest, AFreshObject) {
    EXPECT_EQ(item.getIntProperty("Upgradable"), 1);
    EXPECT_EQ(item.level, 0);
    EXPECT_EQ(item.maxLevel, -1);
    EXPECT_EQ(item.minLevel, 0);
    ASSERT_NE(item.upgradeCost, nullptr);
    ASSERT_NE(item.downgradeRefund, nullptr);
    EXPECT_TRUE(item.canUpgrade(false));
    EXPECT_FALSE(item.canDowngrade());
    EXPECT_FALSE(item.downgrade(true));
}

TEST_F(UpgradableTest, Caps) {
    item.maxLevel = 3;
    item.level = 3;
    wallet(999);
    EXPECT_FALSE(item.canUpgrade(false));
    EXPECT_FALSE(item.canUpgrade(true));
    item.maxLevel = -5;
    EXPECT_TRUE(item.canUpgrade(false));
    item.minLevel = 1;
    item.level = 1;
    EXPECT_FALSE(item.downgrade(false));
    EXPECT_EQ(item.level, 1);
}

TEST_F(UpgradableTest, UpgradesAndTheirPrice) {
    struct Row {
        const char* what;
        int64_t cost;
        int64_t walletGold;
        bool pay;
        bool result;
        int32_t level;
        int64_t goldAfter;
    };
    const Row rows[] = {
        {"empty cost, paid", 0, 25, true, true, 1, 25},
        {"10 gold, wallet 4", 10, 4, true, false, 0, 4},
        {"10 gold, not paid", 10, 4, false, true, 1, 4},
        {"10 gold, wallet 25", 10, 25, true, true, 1, 15},
    };
    for (const Row& row : rows) {
        UpgradableItem fresh;
        if (row.cost > 0) fresh.upgradeCost->setAmount("gold", row.cost);
        wallet(row.walletGold);
        EXPECT_EQ(fresh.upgrade(row.pay), row.result) << row.what;
        EXPECT_EQ(fresh.level, row.level) << row.what;
        EXPECT_EQ(gold(), row.goldAfter) << row.what;
        EXPECT_EQ(fresh.hooks, row.result ? std::vector<int32_t>{0} : std::vector<int32_t>{}) << row.what;
        EXPECT_EQ(fresh.heard, row.result ? std::vector<int32_t>{1} : std::vector<int32_t>{}) << row.what;
    }
}

TEST_F(UpgradableTest, SetLevelStepsOneLevelAtATime) {
    item.level = 2;
    item.maxLevel = 4;
    EXPECT_FALSE(item.setLevel(5, false));
    EXPECT_EQ(item.level, 4);
    EXPECT_EQ(item.hooks, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(item.heard, (std::vector<int32_t>{3, 4}));

    clearRecords();
    item.level = 3;
    EXPECT_TRUE(item.setLevel(3, false));
    EXPECT_EQ(item.hooks, (std::vector<int32_t>{3}));
    EXPECT_TRUE(item.heard.empty());
}

TEST_F(UpgradableTest, DowngradesRefund) {
    item.downgradeRefund->setAmount("gold", 5);
    item.minLevel = -1;
    EXPECT_TRUE(item.downgrade(true));
    EXPECT_EQ(item.level, -1);
    EXPECT_EQ(gold(), 30);
    EXPECT_EQ(item.hooks, (std::vector<int32_t>{0}));
    EXPECT_EQ(item.heard, (std::vector<int32_t>{-1}));

    item.level = 3;
    EXPECT_TRUE(item.setLevel(0, true));
    EXPECT_EQ(item.level, 0);
    EXPECT_EQ(gold(), 45);
    // Without the wallet nothing is credited.
    EXPECT_TRUE(item.setLevel(-1, false));
    EXPECT_EQ(gold(), 45);
}

TEST_F(UpgradableTest, TheLevelPropertyFromOutside) {
    item.setIntProperty("level", 7);
    EXPECT_EQ(item.level, 7);
    EXPECT_TRUE(item.hooks.empty());
}

TEST_F(UpgradableTest, Prerequisites) {
    UpgradableItem prerequisite;
    prerequisite.level = 2;
    item.addRequirement(&prerequisite, 3);
    EXPECT_FALSE(item.canUpgrade(false));
    EXPECT_FALSE(item.upgrade(false));
    prerequisite.level = 3;
    EXPECT_TRUE(item.canUpgrade(false));
    prerequisite.level = 2;
    item.addRequirement(&prerequisite, 3);
    item.addRequirement(nullptr, 1);
    item.removeRequirement(&prerequisite);
    EXPECT_TRUE(item.canUpgrade(false));
    // The emptied list stays and blocks nothing.
    ASSERT_EQ(item.requirements.count(3), 1u);
    EXPECT_TRUE(item.requirements[3].empty());

    // Walked in ascending required level: a met low one does not hide a
    // failing high one.
    UpgradableItem low;
    low.level = 1;
    item.addRequirement(&low, 1);
    item.addRequirement(&prerequisite, 5);
    EXPECT_FALSE(item.canUpgrade(false));
}

TEST_F(UpgradableTest, ADeadPrerequisiteBlocksNothing) {
    auto* prerequisite = new UpgradableItem();
    item.addRequirement(prerequisite, 3);
    EXPECT_FALSE(item.canUpgrade(false));
    prerequisite->destroy(false);
    EXPECT_TRUE(item.canUpgrade(false));
    EXPECT_TRUE(item.requirements[3].empty());
    EXPECT_TRUE(item.upgrade(false));
}

TEST_F(UpgradableTest, AmountsAreReleasedDeferred) {
    auto* doomed = new UpgradableItem();
    GameCurrencyAmount* cost = doomed->upgradeCost;
    doomed->destroy(false);
    EXPECT_TRUE(cost->isReleased());  // readable until the deferred pass
    deleteDeferredObjects();
}

}  // namespace
}  // namespace keld
