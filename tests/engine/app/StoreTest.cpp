// The store service above the platform: booking of successes (counts, secure
// counts, analytics), delivery order and the single save, the consumable
// restore, the counts' queries and the do-nothing default.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/app/Analytics.h"
#include "engine/app/AppStoreProduct.h"
#include "engine/app/Store.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "support/ServiceDoubles.h"
#include "support/StoreTestSupport.h"

namespace keld {
namespace {

// A platform store reduced to what the service needs: an update that
// delivers, and consumable flags.
class StoreBookingDouble : public IStore {
public:
    std::set<std::string> consumables;
    void update() override { deliverQueuedEvents(); }
    bool isConsumable(const std::string& productId) const override { return consumables.count(productId) != 0; }
};

using StoreDeliveryLog = test::StoreEventLog;

int64_t storeTestClock() { return 1000000; }

class StoreBookingTest : public ::testing::Test {
protected:
    void SetUp() override {
        analytics = new test::RecordingAnalytics;
        IAnalytics::setInstance(analytics);
        log.listenTo(store);
    }
    void TearDown() override {
        IAnalytics::resetInstance();
        Profile::setSingleton(nullptr);
        Profile::setClock(nullptr);
    }
    int stored(const std::string& id) { return DataManager::getInt(id, IStore::kPurchaseSection); }

    test::StoreSaveScope save;
    test::RecordingAnalytics* analytics = nullptr;
    StoreBookingDouble store;
    StoreDeliveryLog log;
};

TEST_F(StoreBookingTest, ASuccessStoresTheNewCountAtLeastOne) {
    struct Case {
        int before;
        int quantity;
        int after;
    };
    const Case cases[] = {{0, 3, 3}, {0, 0, 1}, {2, 1, 3}, {5, -9, 1}, {2147483640, 100, 2147483647}};
    for (const Case& c : cases) {
        DataManager::setInt("gem", c.before, IStore::kPurchaseSection);
        store.dispatchPurchaseSuccess("gem", c.quantity, false, "", 0);
        store.update();
        EXPECT_EQ(stored("gem"), c.after) << c.before << " + " << c.quantity;
        EXPECT_EQ(store.getPurchaseCounts()["gem"], c.after);
    }
}

TEST_F(StoreBookingTest, ARestoredSuccessNeverRaisesTheSecureCountAgain) {
    store.consumables = {"gem"};
    DataManager::setSecureInt("gem", 5);
    DataManager::setInt("gem", 1, IStore::kPurchaseSection);
    store.dispatchPurchaseSuccess("gem", 1, true, "", 0);
    store.update();
    EXPECT_EQ(stored("gem"), 2);
    EXPECT_EQ(DataManager::getSecureInt("gem"), 5);
    store.dispatchPurchaseSuccess("gem", 2, false, "", 0);
    store.update();
    EXPECT_EQ(stored("gem"), 4);
    EXPECT_EQ(DataManager::getSecureInt("gem"), 7);
    // Never below the local count, even when the secure storage lost it.
    DataManager::setSecureInt("gem", 0);
    store.dispatchPurchaseSuccess("gem", 1, true, "", 0);
    store.update();
    EXPECT_EQ(DataManager::getSecureInt("gem"), 5);
    // Not consumable: no secure count at all.
    store.dispatchPurchaseSuccess("sword", 1, false, "", 0);
    store.update();
    EXPECT_EQ(DataManager::getSecureInt("sword"), 0);
}

TEST_F(StoreBookingTest, QueuedEventsArriveInOrderWithOneSave) {
    store.dispatchPurchaseSuccess("a", 1, false, "", 4);
    store.dispatchPurchaseCanceled("c");
    store.dispatchPurchaseSuccess("b", 2, true, "", 0);
    store.dispatchPurchaseFailed("no money", false);
    save.state.writes = 0;
    store.update();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1233 a x1 r0 t4", "1234 c", "1233 b x2 r1 t0", "1235 no money"}));
    EXPECT_EQ(save.state.writes, 1);
    EXPECT_EQ(store.queuedEventCount(), 0);
    // Nothing queued: nothing delivered, nothing saved.
    store.update();
    EXPECT_EQ(save.state.writes, 1);
}

TEST_F(StoreBookingTest, AnEventQueuedByAListenerArrivesInTheSamePass) {
    struct Requeue : ReferenceObject {
        IStore* store = nullptr;
        void onSuccess(Event* event) {
            if (static_cast<DataEvent*>(event)->getString("productId") == "a") store->dispatchRestoreFailed("later");
        }
    } requeue;
    requeue.store = &store;
    store.addEventListener(IStore::PURCHASE_PRODUCT_SUCCESS_EVENT, SpecificFunctor(&requeue, &Requeue::onSuccess));
    store.dispatchPurchaseSuccess("a", 1, false, "", 0);
    store.dispatchPurchaseSuccess("b", 1, false, "", 0);
    store.update();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1233 a x1 r0 t0", "1233 b x1 r0 t0", "1237 later"}));
}

TEST_F(StoreBookingTest, AnalyticsRecordNewPurchasesOnly) {
    Profile::setClock(&storeTestClock);
    auto* profile = new Profile();
    Profile::setSingleton(profile);
    profile->lastPurchaseTime = Profile::serverNow() - 150;  // 2.5 minutes: away from zero
    profile->playTime = 90.0f;                                // 1.5 minutes
    store.dispatchPurchaseSuccess("gem", 1, false, "", 0);
    store.update();
    ASSERT_EQ(analytics->calls.size(), 1u);
    EXPECT_EQ(analytics->calls[0],
              "logEvent IAP Product ID=gem Purchase Number=1 Minutes From Last Purchase=3 Playtime (Minutes)=2");
    EXPECT_EQ(profile->lastPurchaseTime, Profile::serverNow());

    store.dispatchPurchaseSuccess("gem", 1, true, "", 0);
    store.update();
    EXPECT_EQ(analytics->calls.size(), 1u) << "a restored purchase is not a new one";

    store.dispatchPurchaseSuccess("orb", 3, false, "", 0);
    store.update();
    ASSERT_EQ(analytics->calls.size(), 2u);
    EXPECT_NE(analytics->calls[1].find("Purchase Number=5 "), std::string::npos) << analytics->calls[1];
}

TEST_F(StoreBookingTest, TheFirstPurchaseEverIsNumberOneWithoutAProfile) {
    store.dispatchPurchaseSuccess("gem", 1, false, "", 0);
    store.update();
    ASSERT_EQ(analytics->calls.size(), 1u);
    EXPECT_NE(analytics->calls[0].find("Purchase Number=1 "), std::string::npos) << analytics->calls[0];
}

TEST_F(StoreBookingTest, TheConsumableRestoreCreditsWhatOnlyTheSecureCountShowsBeforeTheEnd) {
    store.consumables = {"a", "b", "c"};
    store.productIds = {"a", "b", "c", "d"};
    DataManager::setSecureInt("a", 3);
    DataManager::setSecureInt("c", 1);
    DataManager::setSecureInt("d", 9);  // not consumable: StoreKit's part
    store.addPurchaseCount("a", 1);
    store.addPurchaseCount("c", 1);
    store.dispatchRestoreFinished();
    store.update();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1233 a x2 r1 t0", "1236"}));
    EXPECT_EQ(stored("a"), 2);
    EXPECT_EQ(DataManager::getSecureInt("a"), 3);
    EXPECT_TRUE(analytics->calls.empty());
}

TEST_F(StoreBookingTest, ProductsClearedEmptiesTheListWithoutDeleting) {
    AppStoreProduct product;
    product.productId = "gem";
    store.products.push_back(&product);
    EXPECT_EQ(store.getProduct("gem"), &product);
    EXPECT_EQ(store.getProduct("orb"), nullptr);
    store.dispatchProductsReceived(true);
    store.dispatchProductsReceived(false);
    EXPECT_TRUE(store.products.empty());
    store.update();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1231", "1239"}));
}

namespace {
std::vector<int> gStoreOverlayCalls;
void recordStoreOverlay(bool open) { gStoreOverlayCalls.push_back(open ? 1 : 0); }
}  // namespace

TEST_F(StoreBookingTest, FailuresCancelsAndBookingsClearThePlatformDialogMark) {
    const IStore::OverlayHook previous = IStore::overlayHook();
    IStore::setOverlayHook(&recordStoreOverlay);
    gStoreOverlayCalls.clear();
    store.dispatchPurchaseFailed("quiet", true);
    store.dispatchPurchaseFailed("loud", false);
    store.dispatchPurchaseCanceled("gem");
    store.dispatchRestoreFinished();
    EXPECT_EQ(gStoreOverlayCalls, (std::vector<int>{0, 0, 0}));
    store.dispatchPurchaseSuccess("gem", 1, false, "", 0);
    store.update();
    EXPECT_EQ(gStoreOverlayCalls.size(), 4u);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1235 loud", "1234 gem", "1236", "1233 gem x1 r0 t0"}));
    IStore::setOverlayHook(previous);
}

TEST_F(StoreBookingTest, CountQueries) {
    store.consumables = {"gem"};
    EXPECT_FALSE(store.hasAnyPurchase());
    EXPECT_FALSE(store.hasNonConsumableRecord());
    EXPECT_FALSE(store.isSecureCountBehind());
    store.addPurchaseCount("gem", 2);
    store.addPurchaseCount("debt", -1);
    store.addPurchaseCount("zero", 0);
    EXPECT_TRUE(store.hasAnyPurchase());
    EXPECT_EQ(store.getTotalPurchaseCount(), 1);
    EXPECT_TRUE(store.isPurchased("gem"));
    EXPECT_FALSE(store.isPurchased("debt"));
    EXPECT_TRUE(store.hasPurchaseRecord("debt"));
    EXPECT_FALSE(store.hasPurchaseRecord("zero"));
    EXPECT_FALSE(store.hasPurchaseRecord("none"));
    EXPECT_TRUE(store.hasNonConsumableRecord());
    EXPECT_TRUE(store.isSecureCountBehind());
    DataManager::setSecureInt("gem", 2);
    EXPECT_FALSE(store.isSecureCountBehind());
}

TEST_F(StoreBookingTest, LoadingCountsRaisesTheSecureCountAndSkipsHeldBackKeys) {
    store.consumables = {"gem"};
    DataManager::setInt("gem", 4, IStore::kPurchaseSection);
    DataManager::setInt("sword", 1, IStore::kPurchaseSection);
    DataManager::setValue("uhIap.tx1", "gem", IStore::kPurchaseSection);
    DataManager::setInt("uhIap.tx1_q", 2, IStore::kPurchaseSection);
    store.addPurchaseCount("stale", 3);
    store.loadPurchaseCounts("");
    EXPECT_EQ(store.getPurchaseCounts(), (std::map<std::string, int32_t>{{"gem", 4}, {"sword", 1}}));
    EXPECT_EQ(DataManager::getSecureInt("gem"), 4);
    EXPECT_EQ(DataManager::getSecureInt("sword"), 0);
    store.loadPurchaseCounts("new");
    EXPECT_EQ(store.getPurchaseCounts()["new"], 0);
}

TEST(StoreDefault, SellsNothingAndDeliversNothing) {
    IStore::resetInstance();
    IStore* store = IStore::getInstance();
    EXPECT_FALSE(store->canMakePayments());
    EXPECT_FALSE(store->isConsumable("gem"));
    EXPECT_EQ(store->getProductValue("gem"), -1);
    EXPECT_FALSE(store->supportsReviewPrompt());
    EXPECT_FALSE(store->requestReview());
    EXPECT_EQ(store->getProduct("gem"), nullptr);
    store->addProduct("gem", true, 5);
    EXPECT_FALSE(store->hasProductId("gem"));
    EXPECT_EQ(IStore::PRODUCTS_RECEIVED_EVENT, 1231);
    EXPECT_EQ(IStore::PRODUCTS_REQUEST_FAILED_EVENT, 1232);
    EXPECT_EQ(IStore::PURCHASE_PRODUCT_CANCELED_EVENT, 1234);
    EXPECT_EQ(IStore::PURCHASE_PRODUCT_FAILED_EVENT, 1235);
    EXPECT_EQ(IStore::PRODUCTS_CLEARED_EVENT, 1239);
}

}  // namespace
}  // namespace keld
