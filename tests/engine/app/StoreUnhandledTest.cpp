// Purchases held back until the game can take them: written to the save
// section in one save, taken exactly once (in memory, saved or both), found
// again after a restart, and answered each frame without a scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Store.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/data/DataManager.h"
#include "support/StoreTestSupport.h"

namespace keld {
namespace {

class UnhandledStoreDouble : public IStore {
public:
    void update() override { deliverQueuedEvents(); }
};

class UnhandledCredits : public ReferenceObject {
public:
    std::vector<std::string> lines;
    void onSuccess(Event* event) {
        auto* data = static_cast<DataEvent*>(event);
        lines.push_back(data->getString("productId") + " x" + std::to_string(data->getInt("quantity")) + " r" +
                        std::to_string(data->getInt("restored")));
    }
};

std::string describeUnhandled(const std::vector<IStore::UnhandledPurchase>& purchases) {
    std::string text;
    for (const auto& p : purchases) text += (text.empty() ? "" : ", ") + p.productId + " x" + std::to_string(p.quantity);
    return text;
}

class StoreUnhandledTest : public ::testing::Test {
protected:
    std::vector<std::string> savedKeys() {
        return DataManager::getKeys(IStore::kPurchaseSection, IStore::kUnhandledPrefix);
    }
    void saveKey(const std::string& key, const std::string& value) {
        DataManager::setValue(key, value, IStore::kPurchaseSection);
    }

    test::StoreSaveScope save;
};

TEST_F(StoreUnhandledTest, HeldBackPurchasesAreSavedInOneSaveAndStayInMemory) {
    UnhandledStoreDouble store;
    store.dispatchPurchaseSuccess("gem", 3, false, "tx7", 0);
    store.dispatchPurchaseSuccess("orb", 1, false, "tx8", 0);
    store.dispatchPurchaseSuccess("gem", 4, false, "tx7", 0);  // the same key replaces
    EXPECT_EQ(store.queuedEventCount(), 0);
    EXPECT_TRUE(store.unhandledDirty);
    save.state.writes = 0;
    store.update();
    EXPECT_FALSE(store.unhandledDirty);
    EXPECT_EQ(save.state.writes, 1) << "id and quantity of every purchase in one save";
    EXPECT_EQ(savedKeys(), (std::vector<std::string>{"uhIap.tx7", "uhIap.tx7_q", "uhIap.tx8", "uhIap.tx8_q"}));
    EXPECT_EQ(DataManager::getValue("uhIap.tx7", IStore::kPurchaseSection), "gem");
    EXPECT_EQ(DataManager::getInt("uhIap.tx7_q", IStore::kPurchaseSection), 4);
    EXPECT_TRUE(store.hasUnhandledPurchases());
    // Saved and still in memory: each is taken once and no key is left.
    EXPECT_EQ(describeUnhandled(store.takeUnhandledPurchases()), "gem x4, orb x1");
    EXPECT_TRUE(savedKeys().empty());
    EXPECT_FALSE(store.hasUnhandledPurchases());
    EXPECT_TRUE(store.takeUnhandledPurchases().empty());
}

TEST_F(StoreUnhandledTest, AKeyContainingAMovedKeyIsNotDropped) {
    UnhandledStoreDouble store;
    saveKey("uhIap.123", "orb");
    saveKey("uhIap.123_q", "2");
    store.dispatchPurchaseSuccess("gem", 1, false, "12", 0);
    store.update();  // writes "uhIap.12" beside "uhIap.123"
    EXPECT_EQ(describeUnhandled(store.takeUnhandledPurchases()), "gem x1, orb x2");
    EXPECT_TRUE(savedKeys().empty());
}

TEST_F(StoreUnhandledTest, SavedQuantitiesAreAtLeastOne) {
    UnhandledStoreDouble store;
    const char* rows[][3] = {
        // key, product id, quantity text (null: no "_q" key)
        {"a", "gem", "5"}, {"b", "orb", nullptr}, {"c", "gem", "0"}, {"d", "orb", "-3"}, {"e", "gem", "many"},
        {"f", "", "2"},  // no product id: nothing to credit
    };
    for (const auto& row : rows) {
        saveKey(std::string("uhIap.") + row[0], row[1]);
        if (row[2]) saveKey(std::string("uhIap.") + row[0] + "_q", row[2]);
    }
    EXPECT_EQ(describeUnhandled(store.takeUnhandledPurchases()), "gem x5, orb x1, gem x1, orb x1, gem x1");
    EXPECT_TRUE(savedKeys().empty());
}

TEST_F(StoreUnhandledTest, ARestartFindsTheSavedKeysAndCreditsThemOnce) {
    {
        UnhandledStoreDouble before;
        before.dispatchPurchaseSuccess("gem", 2, false, "tx3", 0);
        before.update();
    }
    // A new run: only the saved keys remain.
    UnhandledStoreDouble store;
    UnhandledCredits credits;
    store.addEventListener(IStore::PURCHASE_PRODUCT_SUCCESS_EVENT,
                           SpecificFunctor(&credits, &UnhandledCredits::onSuccess));
    EXPECT_TRUE(store.hasUnhandledPurchases());
    EXPECT_TRUE(store.processUnhandledPurchasesIfAny());
    EXPECT_EQ(credits.lines, (std::vector<std::string>{"gem x2 r1"}));
    EXPECT_EQ(DataManager::getInt("gem", IStore::kPurchaseSection), 2);
    EXPECT_FALSE(store.hasUnhandledPurchases());
    EXPECT_FALSE(store.processUnhandledPurchasesIfAny());
    store.processUnhandledPurchases();
    EXPECT_EQ(credits.lines.size(), 1u);
}

TEST_F(StoreUnhandledTest, ReplacedSaveDataIsAskedAgain) {
    UnhandledStoreDouble store;
    EXPECT_FALSE(store.hasUnhandledPurchases());
    // Keys arriving with replaced save data (a cloud transfer) ...
    saveKey("uhIap.x", "gem");
    // ... are found once the store reloads its counts, as the transfer asks.
    store.loadPurchaseCounts("");
    EXPECT_TRUE(store.hasUnhandledPurchases());
}

}  // namespace
}  // namespace keld
