// This machine's store end to end: the product list from the catalogue, the
// payment sheet and the setting that answers it, the ledger that finishes a
// bought transaction only once the save store holds its booking, restarts
// that report what was never booked, restores, and transactions kept open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/PlatformTestSupport.h"
#include "engine/app/Analytics.h"
#include "engine/app/AppStoreProduct.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/data/DataManager.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/localisation/Languages.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "engine/ui/windows/Window.h"
#include "platform/linux/store/LocalStore.h"
#include "support/ServiceDoubles.h"
#include "support/StoreTestSupport.h"

namespace keld::testing {
namespace {

using linux_platform::LedgerRecord;
using linux_platform::LedgerState;
using linux_platform::LocalStore;

constexpr const char* kLocalStorePrefix = "com.keld.test";

constexpr const char* kLocalStoreCatalogue = R"({"products": {
  ".crystals1": {"title": "Handful", "description": "30", "price": 1.00, "currencyCode": "USD", "currencySymbol": "$"},
  ".crystals2": {"title": "Pouch", "description": "75", "price": 0.99, "currencyCode": "USD", "currencySymbol": "$"},
  "com.other.sword": {"price": 4, "currencyCode": "EUR", "currencySymbol": "\u20ac"},
  ".broken": {"title": "No price", "currencyCode": "USD"}
}})";

using LocalStoreEvents = test::StoreEventLog;

// The top layer's confirmations as windows the test answers.
class SheetTopLayer : public test::RecordingTopLayer {
public:
    std::vector<std::unique_ptr<EventDispatcher>> sheets;
    bool refuse = false;
    Object* showConfirm(const std::string& text, const GenericFunctor& onConfirm, int mode) override {
        RecordingTopLayer::showConfirm(text, onConfirm, mode);
        if (refuse) return nullptr;
        sheets.push_back(std::make_unique<EventDispatcher>());
        sheets.back()->addEventListener(ConfirmWindow::CONFIRMED, onConfirm);
        return sheets.back().get();
    }
    void answer(int type) {
        Event event(type);
        sheets.back()->dispatch(event);
    }
};

std::string localStoreId(const char* suffix) { return std::string(kLocalStorePrefix) + suffix; }

class LocalStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.path);
        writeFile("catalogue.json", kLocalStoreCatalogue);
        registerBuiltInLabels();  // the English texts of the store's messages
        recordMainThread();
        recordGameThread();
        LocalStore::resetProcessValues();
        analytics = new test::RecordingAnalytics;
        IAnalytics::setInstance(analytics);
        store = newStore();
    }
    void TearDown() override {
        IStore::resetInstance();
        IAnalytics::resetInstance();
        LocalStore::resetProcessValues();
        resetWorkQueues();
        deleteDeferredObjects();
        resetLocalization();
    }

    // A store as a new run makes it: same records folder, same catalogue.
    LocalStore* newStore(int payments = LocalStore::kPaymentsApprove) {
        auto* made = new LocalStore(folder.text());
        IStore::setInstance(made);
        made->productIdPrefix = kLocalStorePrefix;
        made->setCatalogueFile(folder.text() + "catalogue.json", kLocationAbsolute);
        made->setPaymentsMode(payments);
        events.listenTo(*made);
        return made;
    }
    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(folder.path / name, std::ios::binary) << text;
    }
    std::string readFile(const std::string& name) {
        std::ifstream in(folder.path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // One main-thread tick, then the game thread's scene update.
    void tick() {
        store->mainThreadUpdate();
        store->update();
    }
    void registerCrystals() {
        store->addProduct(localStoreId(".crystals1"), true, -1);
        store->addProduct(localStoreId(".crystals2"), true, 7);
    }
    void receiveProducts() {
        store->requestProducts();
        tick();
    }
    std::string ledgerStates() {
        std::string text;
        for (const LedgerRecord& r : store->ledgerRecords()) {
            text += (text.empty() ? "" : ", ") + std::to_string(r.number) + " " + r.productId.substr(r.productId.rfind('.') + 1) +
                    " " + linux_platform::StoreLedger::stateName(r.state) + (r.finished ? " done" : "");
        }
        return text;
    }
    int stored(const std::string& id) { return DataManager::getInt(id, IStore::kPurchaseSection); }

    test::StoreSaveScope save;
    TemporaryFolder folder;
    test::RecordingAnalytics* analytics = nullptr;
    LocalStoreEvents events;
    LocalStore* store = nullptr;
};

TEST_F(LocalStoreTest, ProductsComeFromTheCatalogueInRegistrationOrder) {
    store->addProduct("com.other.sword", false, 3);
    registerCrystals();
    store->addProduct(localStoreId(".crystals9"), true, -1);  // not listed
    store->addProduct(localStoreId(".broken"), true, -1);     // listed without a price
    receiveProducts();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1231"}));
    ASSERT_EQ(store->products.size(), 3u);
    const AppStoreProduct* sword = store->products[0];
    EXPECT_EQ(sword->productId, "com.other.sword");
    EXPECT_EQ(sword->title, "Error!");
    EXPECT_EQ(sword->fallbackPrice, "4 EUR");
    EXPECT_EQ(sword->localizedPrice, "\xE2\x82\xAC" "4.00");
    EXPECT_FALSE(sword->consumable);
    const AppStoreProduct* one = store->getProduct(localStoreId(".crystals1"));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->title, "Handful");
    EXPECT_EQ(one->fallbackPrice, "1 USD");
    EXPECT_EQ(one->localizedPrice, "$1.00");
    EXPECT_TRUE(one->consumable);
    const AppStoreProduct* two = store->getProduct(localStoreId(".crystals2"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->fallbackPrice, "0.99 USD");
    EXPECT_FLOAT_EQ(two->price, 0.99f);
    EXPECT_EQ(store->getProductValue(localStoreId(".crystals2")), 7);
    EXPECT_EQ(store->getProductValue("never.registered"), -1);
    EXPECT_TRUE(store->isConsumable("never.registered"));
    EXPECT_FALSE(store->isConsumable("com.other.sword"));
    EXPECT_FALSE(store->requestReview()) << "no review prompt here: the caller opens the rate page";
}

TEST_F(LocalStoreTest, AMissingOrBrokenCatalogueFailsTheRequest) {
    registerCrystals();
    receiveProducts();
    ASSERT_EQ(store->products.size(), 2u);
    for (const char* text : {"", "{\"products\": [1, 2]}", "not json"}) {
        events.lines.clear();
        writeFile("catalogue.json", text);
        receiveProducts();
        ASSERT_EQ(events.lines.size(), 1u) << text;
        EXPECT_EQ(events.lines[0].rfind("1232 ", 0), 0u) << events.lines[0];
        EXPECT_EQ(store->products.size(), 2u) << "the product list keeps what it had";
    }
    events.lines.clear();
    store->setCatalogueFile(folder.text() + "missing.json", kLocationAbsolute);
    receiveProducts();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1232 The store's product list " + folder.text() +
                                                      "missing.json could not be read."}));
}

TEST_F(LocalStoreTest, AnApprovedPurchaseIsFinishedOnlyAfterItsBookingWasSaved) {
    registerCrystals();
    receiveProducts();
    events.lines.clear();
    const std::string id = localStoreId(".crystals1");
    store->purchaseProduct(id, 1);
    store->mainThreadUpdate();
    EXPECT_EQ(ledgerStates(), "1 crystals1 purchased");
    EXPECT_NE(readFile("store_ledger.json").find("\"purchased\""), std::string::npos);
    store->update();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1233 " + id + " x1 r0 t0"}));
    EXPECT_EQ(stored(id), 1);
    EXPECT_EQ(ledgerStates(), "1 crystals1 purchased") << "booked, but the ledger waits for the next tick";
    store->mainThreadUpdate();
    EXPECT_EQ(ledgerStates(), "1 crystals1 purchased done");
    EXPECT_NE(readFile("store_ledger.json").find("\"finished\":1"), std::string::npos);
    EXPECT_EQ(LocalStore::purchaseInProgressId(), "");
}

TEST_F(LocalStoreTest, AnUnsavedBookingKeepsTheTransactionOpen) {
    registerCrystals();
    receiveProducts();
    store->purchaseProduct(localStoreId(".crystals1"), 1);
    tick();
    DataManager::beginBatch();  // the booking cannot reach the storage yet
    DataManager::setInt("other", 1, "Keld.Device");
    store->mainThreadUpdate();
    EXPECT_EQ(ledgerStates(), "1 crystals1 purchased");
    DataManager::endBatch();
    store->mainThreadUpdate();
    EXPECT_EQ(ledgerStates(), "1 crystals1 purchased done");
}

TEST_F(LocalStoreTest, TheSettingAnswersWithoutTheSheet) {
    struct Case {
        int mode;
        std::vector<std::string> events;
        const char* ledger;
    };
    const std::string id = localStoreId(".crystals2");
    const Case cases[] = {
        {LocalStore::kPaymentsDecline, {"1235 The payment was declined."}, "1 crystals2 failed done"},
        {LocalStore::kPaymentsCancel, {"1234 " + id}, "1 crystals2 failed done"},
        {LocalStore::kPaymentsOff, {}, ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder.path / "store_ledger.json");
        events.lines.clear();
        store = newStore(c.mode);
        registerCrystals();
        receiveProducts();
        events.lines.clear();
        EXPECT_EQ(store->canMakePayments(), c.mode != LocalStore::kPaymentsOff);
        store->purchaseProduct(id, 2);
        tick();
        EXPECT_EQ(events.lines, c.events) << c.mode;
        EXPECT_EQ(ledgerStates(), c.ledger) << c.mode;
        EXPECT_EQ(stored(id), 0);
    }
}

TEST_F(LocalStoreTest, APurchaseOfAProductNotInTheStoreFails) {
    registerCrystals();
    store->purchaseProduct(localStoreId(".crystals1"), 1);  // before the products arrived
    tick();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1235 This product is not in the store."}));
    EXPECT_EQ(ledgerStates(), "");
}

TEST_F(LocalStoreTest, TheSheetAsksOnceForTheLaterOfTwoPurchases) {
    SheetTopLayer top;
    test::TopLayerScope scope(&top);
    store = newStore(LocalStore::kPaymentsAsk);
    registerCrystals();
    receiveProducts();
    events.lines.clear();
    store->purchaseProduct(localStoreId(".crystals1"), 1);
    store->purchaseProduct(localStoreId(".crystals2"), 1);
    tick();
    ASSERT_EQ(top.sheets.size(), 1u);
    EXPECT_EQ(top.calls, (std::vector<std::string>{
                             "confirm Buy Pouch for $0.99? The store on this machine charges nothing."}));
    EXPECT_EQ(ledgerStates(), "1 crystals2 purchasing");
    EXPECT_TRUE(events.lines.empty());
    top.answer(ConfirmWindow::CONFIRMED);
    top.answer(Window::CLOSED);  // the window closes after its answer
    store->update();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1233 " + localStoreId(".crystals2") + " x1 r0 t0"}));
    EXPECT_EQ(ledgerStates(), "1 crystals2 purchased");
}

TEST_F(LocalStoreTest, NoOnTheSheetOrNoSheetCancels) {
    SheetTopLayer top;
    test::TopLayerScope scope(&top);
    const std::string id = localStoreId(".crystals1");
    for (int answer : {ConfirmWindow::CANCELLED, Window::CLOSED, 0}) {
        std::filesystem::remove(folder.path / "store_ledger.json");
        store = newStore(LocalStore::kPaymentsAsk);
        registerCrystals();
        receiveProducts();
        events.lines.clear();
        top.refuse = answer == 0;
        store->purchaseProduct(id, 1);
        tick();
        if (answer != 0) top.answer(answer);
        store->update();
        EXPECT_EQ(events.lines, (std::vector<std::string>{"1234 " + id})) << answer;
        EXPECT_EQ(ledgerStates(), "1 crystals1 failed done") << answer;
    }
}

TEST_F(LocalStoreTest, APurchaseKilledBeforeDeliveryIsCreditedOnceAfterTheRestart) {
    registerCrystals();
    receiveProducts();
    const std::string id = localStoreId(".crystals2");
    store->purchaseProduct(id, 3);
    store->mainThreadUpdate();  // the ledger says bought; the event waits in memory
    // The process ends here.
    store = newStore();
    events.lines.clear();
    registerCrystals();
    store->start();
    EXPECT_FALSE(store->hasProductId("none"));
    store->update();  // held back as "tx1" and written
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(DataManager::getValue("uhIap.tx1", IStore::kPurchaseSection), id);
    EXPECT_EQ(DataManager::getInt("uhIap.tx1_q", IStore::kPurchaseSection), 3);
    store->mainThreadUpdate();
    EXPECT_EQ(ledgerStates(), "1 crystals2 purchased done") << "the held-back keys were saved";
    ASSERT_TRUE(store->hasUnhandledPurchases());
    store->processUnhandledPurchases();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1233 " + id + " x3 r1 t0"}));
    EXPECT_EQ(stored(id), 3);

    // Another run reports nothing again.
    store = newStore();
    events.lines.clear();
    store->start();
    tick();
    EXPECT_FALSE(store->hasUnhandledPurchases());
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(stored(id), 3);
}

TEST_F(LocalStoreTest, APaymentLeftOnItsSheetFailsAtTheNextStart) {
    writeFile("store_ledger.json", R"({"transactions":[
        {"number":4,"productId":"com.keld.test.crystals1","quantity":1,"state":"purchasing","finished":0,"time":1}],
        "version":1})");
    store->start();
    tick();
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(ledgerStates(), "4 crystals1 failed done");
}

TEST_F(LocalStoreTest, KeptOpenUntilTheGameFinishesIt) {
    registerCrystals();
    receiveProducts();
    events.lines.clear();
    store->setDeferredFinish();
    const std::string id = localStoreId(".crystals1");
    store->purchaseProduct(id, 1);
    tick();
    store->purchaseProduct(id, 1);
    tick();
    store->mainThreadUpdate();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1233 " + id + " x1 r0 t1", "1233 " + id + " x1 r0 t2"}));
    EXPECT_EQ(ledgerStates(), "1 crystals1 purchased, 2 crystals1 purchased");
    EXPECT_EQ(store->openTransactions.size(), 2u);
    store->finishTransaction(2);
    store->finishTransaction(7);  // unknown: nothing
    EXPECT_EQ(ledgerStates(), "1 crystals1 purchased, 2 crystals1 purchased done");
    EXPECT_EQ(LocalStore::nextTransactionNumber(), 3);
}

TEST_F(LocalStoreTest, RestoreWithoutProductsFailsWithoutTouchingTheLedger) {
    writeFile("store_ledger.json", "damaged");
    store->restorePurchases();
    tick();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1237 \nThis device hasn't made any previous purchases!"}));
    EXPECT_EQ(readFile("store_ledger.json"), "damaged");
    EXPECT_FALSE(std::filesystem::exists(folder.path / "store_ledger.json.damaged"));
}

TEST_F(LocalStoreTest, RestoreReportsFinishedPurchasesOfNonConsumablesAsRestored) {
    store->addProduct("com.other.sword", false, -1);
    registerCrystals();
    receiveProducts();
    store->purchaseProduct("com.other.sword", 1);
    tick();
    store->mainThreadUpdate();
    ASSERT_EQ(ledgerStates(), "1 sword purchased done");
    analytics->calls.clear();
    events.lines.clear();
    store->restorePurchases();
    tick();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1233 com.other.sword x1 r1 t0", "1236"}));
    EXPECT_TRUE(analytics->calls.empty()) << "a restored purchase is not counted again";
    EXPECT_EQ(ledgerStates(), "1 sword purchased done, 2 sword restored done");
}

TEST_F(LocalStoreTest, RestoreOfConsumablesComesFromTheSecureCounts) {
    registerCrystals();
    receiveProducts();
    const std::string one = localStoreId(".crystals1");
    DataManager::setSecureInt(one, 3);
    store->addPurchaseCount(one, 1);
    events.lines.clear();
    store->restorePurchases();
    tick();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1233 " + one + " x2 r1 t0", "1236"}));

    DataManager::setSecureInt(one, 0);
    events.lines.clear();
    store->restorePurchases();
    tick();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"1237 \nThis device hasn't made any previous purchases!"}));
}

}  // namespace
}  // namespace keld::testing
