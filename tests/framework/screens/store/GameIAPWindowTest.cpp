// The store window against this machine's store: its frame and rows, the
// store state with its prompts, purchases and restores, and every store
// event with missing, empty or outsized values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StoreWindowSupport.h"
#include "engine/app/AppStoreProduct.h"
#include "engine/core/object/Event.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/localisation/Languages.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/AlertWindow.h"
#include "framework/currency/GameCurrency.h"
#include "framework/screens/pause/ScreensRigSupport.h"
#include "framework/screens/store/GameIAPWindow.h"
#include "support/LogCapture.h"
#include "support/StoreTestSupport.h"

namespace keld::testing {
namespace {

using Texts = std::vector<std::string>;
using linux_platform::LocalStore;

struct StoreWindowSaves : ProfileExtension {
    int saves = 0;
    void afterSaveCurrent(Profile&) override { ++saves; }
};

class GameIAPWindowTest : public ScreensRigTest {
protected:
    void SetUp() override {
        ScreensRigTest::SetUp();
        registerBuiltInLabels();
        folder = freshTestFolder("keld_store_window");
        Profile::addExtension(&saves);
        Profile::setSingleton(new Profile());
        Profile::setName("ann");
        saves.saves = 0;
        GameCurrency::resetModule();
        GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
        GameCurrency::registerProductReward(storeWindowId(".a"), "gold", 30);
        store = installStoreWindowStore(folder, true);
    }
    void TearDown() override {
        for (const TypedReference<Window>& window : topLayer->getWindows()) {
            if (Window* live = window.get(); live && live->isOpen()) live->close(false);
        }
        if (window && window->isOpen()) window->close(false);
        ScreensRigTest::TearDown();
        IStore::resetInstance();
        LocalStore::resetProcessValues();
        GameCurrency::resetModule();
        Profile::setSingleton(nullptr);
        Profile::setName("");
        Profile::removeExtension(&saves);
        resetLocalization();
        std::filesystem::remove_all(folder);
    }
    GameIAPWindow* openWindow() {
        window = new GameIAPWindow();
        uiLayer->addWindow(window);
        window->open(false, -1);
        frames().run(0.5);
        return window;
    }
    // The rows' names, top first.
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (DisplayObject* item : window->productList->items) names.push_back(item->getName());
        return names;
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (const TypedReference<Window>& entry : topLayer->getWindows()) {
            auto* alert = dynamic_cast<AlertWindow*>(entry.get());
            if (alert && alert->isOpen() && !alert->isClosing()) texts.push_back(alert->getMessage());
        }
        return texts;
    }
    void closeAlerts() {
        for (const TypedReference<Window>& entry : topLayer->getWindows()) {
            if (Window* live = entry.get(); live && live->isOpen()) live->close(false);
        }
        frames().run(0.5);
    }
    void send(int type, const std::map<std::string, std::string>& strings, const std::map<std::string, int>& ints = {}) {
        DataEvent event(type);
        for (const auto& [key, value] : strings) event.setString(key, value);
        for (const auto& [key, value] : ints) event.setInt(key, value);
        store->dispatch(event);
        frames().run(0.5);
    }
    int64_t gold() const { return GameCurrency::getAmount("gold", GameCurrency::CURRENT_WALLET); }

    test::StoreSaveScope saveScope;
    std::filesystem::path folder;
    StoreWindowSaves saves;
    LocalStore* store = nullptr;
    GameIAPWindow* window = nullptr;
};

TEST_F(GameIAPWindowTest, TheFrameFillsMostOfTheBoundsWithTheListBelowTheTitle) {
    openWindow();
    EXPECT_EQ(window->getClassName(), "GameIAPWindow");
    const float w = safeAreaBounds().getWidth(), h = safeAreaBounds().getHeight();
    EXPECT_FLOAT_EQ(window->width, 432.0f);
    EXPECT_FLOAT_EQ(window->height, 288.0f);
    EXPECT_FLOAT_EQ(window->x - window->pivotX, (w - window->width) * 0.5f);
    EXPECT_FLOAT_EQ(window->y - window->pivotY, (h - window->height) * 0.5f);
    List* list = window->productList.get();
    ASSERT_NE(list, nullptr);
    EXPECT_FLOAT_EQ(list->width, 432.0f - 20.0f);
    EXPECT_FLOAT_EQ(list->height, 288.0f - 10.0f - 30.0f - 20.0f);
    EXPECT_FLOAT_EQ(list->x, 10.0f);
    EXPECT_FLOAT_EQ(list->y, 10.0f);
    EXPECT_EQ(list->margin, 5.0f);
    EXPECT_EQ(list->spacing, 5.0f);
    ASSERT_NE(window->getCloseButton(), nullptr);
    EXPECT_EQ(window->children().back(), window->getCloseButton()) << "drawn last";
    ASSERT_NE(window->getTitleField(), nullptr);
    EXPECT_EQ(window->getTitleField()->getText(), "Store");
}

TEST_F(GameIAPWindowTest, RowsComeInReverseOrderWithoutIdsTheStoreHasNoProductFor) {
    loadStoreWindowProducts(*store);
    window = new GameIAPWindow();
    window->showRestoreRow = true;
    uiLayer->addWindow(window);
    window->open(false, -1);
    frames().run(0.5);
    EXPECT_EQ(window->getTag(), GameIAPWindow::kReady);
    EXPECT_EQ(rowNames(), (Texts{storeWindowId(".c"), storeWindowId(".b"), storeWindowId(".a"), "restore"}));
    for (DisplayObject* row : window->productList->items) {
        EXPECT_FLOAT_EQ(row->width, window->productList->width - 10.0f) << row->getName();
    }
    // A second build changes nothing; a clear allows one.
    window->buildProductRows();
    EXPECT_EQ(rowNames().size(), 4u);
    window->clearProductRows();
    EXPECT_TRUE(rowNames().empty());
    window->buildProductRows();
    EXPECT_EQ(rowNames().size(), 4u);
}

TEST_F(GameIAPWindowTest, ARowShowsTitleDescriptionAndPriceAsGiven) {
    loadStoreWindowProducts(*store);
    {
        ScopedLock lock(IStore::productLock());
        store->getProduct(storeWindowId(".b"))->title = "%s%n [{red}] [[Jump]]";
    }
    openWindow();
    auto* row = dynamic_cast<Button*>(window->productList->findItemByName(storeWindowId(".b")));
    ASSERT_NE(row, nullptr);
    TextField* text = nullptr;
    for (DisplayObject* child : row->children()) {
        if (auto* field = dynamic_cast<TextField*>(child)) text = field;
    }
    ASSERT_NE(text, nullptr);
    const std::string price = store->getProduct(storeWindowId(".b"))->priceForFont("Arial.ttf");
    EXPECT_FALSE(price.empty());
    EXPECT_EQ(text->getText(), "%s%n [{red}] [[Jump]]: 75 gems\n" + price);
    EXPECT_TRUE(text->wordWrap);
    EXPECT_FLOAT_EQ(text->x, 5.0f);
}

TEST_F(GameIAPWindowTest, ABoughtProductThatIsKeptIsDimmedAndCannotBePressed) {
    loadStoreWindowProducts(*store);
    store->addPurchaseCount(storeWindowId(".c"), 1);
    store->addPurchaseCount(storeWindowId(".a"), 4);  // consumable: bought again
    openWindow();
    auto* kept = dynamic_cast<Button*>(window->productList->findItemByName(storeWindowId(".c")));
    auto* again = dynamic_cast<Button*>(window->productList->findItemByName(storeWindowId(".a")));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(kept->alpha, 0.5f);
    EXPECT_FALSE(kept->isEnabled());
    EXPECT_FLOAT_EQ(again->alpha, 1.0f);
    EXPECT_TRUE(again->isEnabled());
}

TEST_F(GameIAPWindowTest, OpeningWaitsForTheProductListThenBuildsTheRows) {
    openWindow();
    EXPECT_EQ(window->getTag(), GameIAPWindow::kWaitingForProducts);
    EXPECT_EQ(shown(), Texts{"Loading..."});
    EXPECT_TRUE(store->productsRequested);
    store->mainThreadUpdate();
    frames().run(1.0);
    EXPECT_EQ(window->getTag(), GameIAPWindow::kReady);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(rowNames().size(), 3u);

    // A product list nobody waits for changes nothing.
    window->clearProductRows();
    send(IStore::PRODUCTS_RECEIVED_EVENT, {});
    EXPECT_EQ(window->getTag(), GameIAPWindow::kReady);
    EXPECT_TRUE(rowNames().empty());
}

TEST_F(GameIAPWindowTest, TheStateTakesOnlyItsFourValues) {
    loadStoreWindowProducts(*store);
    openWindow();
    for (int16_t refused : {int16_t(-1), int16_t(4), int16_t(1231)}) {
        window->setTag(refused);
        EXPECT_EQ(window->getTag(), GameIAPWindow::kReady) << refused;
    }
    window->setTag(GameIAPWindow::kRestoreRunning);
    EXPECT_EQ(window->getTag(), GameIAPWindow::kRestoreRunning);
    frames().run(0.5);
    EXPECT_EQ(shown(), Texts{"Loading..."});
}

TEST_F(GameIAPWindowTest, ABoughtProductIsGrantedAndSavedOncePerUnit) {
    loadStoreWindowProducts(*store);
    openWindow();
    // Through the store: the row pressed, the payment approved.
    auto* row = dynamic_cast<Button*>(window->productList->findItemByName(storeWindowId(".a")));
    ASSERT_NE(row, nullptr);
    row->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(window->getTag(), GameIAPWindow::kPurchaseRunning);
    frames().run(0.5);
    EXPECT_EQ(shown(), Texts{"Loading..."});
    store->mainThreadUpdate();
    frames().run(1.0);
    EXPECT_EQ(gold(), 30);
    EXPECT_EQ(saves.saves, 1);
    EXPECT_EQ(shown(), Texts{"Success!"});
    EXPECT_EQ(window->getTag(), GameIAPWindow::kReady);
    closeAlerts();

    struct Case {
        const char* name;
        std::map<std::string, int> values;
        int64_t grants;
        size_t logLines;
    };
    const Case cases[] = {
        {"three", {{"quantity", 3}}, 3, 0},
        {"none", {{"quantity", 0}}, 0, 0},
        {"below none", {{"quantity", -5}}, 0, 0},
        {"missing", {}, 0, 0},
        {"a billion", {{"quantity", 1000000000}}, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t before = gold();
        saves.saves = 0;
        test::LogCapture log;
        window->setTag(GameIAPWindow::kPurchaseRunning);
        send(IStore::PURCHASE_PRODUCT_SUCCESS_EVENT, {{"productId", storeWindowId(".a")}}, c.values);
        EXPECT_EQ(gold() - before, 30 * c.grants);
        EXPECT_EQ(saves.saves, c.grants);
        EXPECT_EQ(shown(), c.grants > 0 ? Texts{"Success!"} : Texts{}) << "shown once";
        EXPECT_EQ(log.lines().size(), c.logLines);
        EXPECT_EQ(window->getTag(), GameIAPWindow::kReady);
        closeAlerts();
    }
    // No product id: nothing granted, nothing saved.
    saves.saves = 0;
    send(IStore::PURCHASE_PRODUCT_SUCCESS_EVENT, {}, {{"quantity", 2}});
    EXPECT_EQ(saves.saves, 0);
    EXPECT_TRUE(shown().empty());
}

TEST_F(GameIAPWindowTest, FailuresShowTheirErrorOrTheKeysTextAndMakeTheWindowReady) {
    loadStoreWindowProducts(*store);
    openWindow();
    struct Case {
        const char* name;
        int type;
        std::map<std::string, std::string> values;
        Texts alerts;
    };
    const Case cases[] = {
        {"purchase failed, no text", IStore::PURCHASE_PRODUCT_FAILED_EVENT, {{"error", ""}}, {"Error!"}},
        {"purchase failed, missing text", IStore::PURCHASE_PRODUCT_FAILED_EVENT, {}, {"Error!"}},
        {"purchase failed with text", IStore::PURCHASE_PRODUCT_FAILED_EVENT, {{"error", "x"}}, {"Error: x"}},
        {"markup in the text", IStore::PURCHASE_PRODUCT_FAILED_EVENT, {{"error", "[{b}]%s"}}, {"Error: ({b})%s"}},
        {"list failed, no text", IStore::PRODUCTS_REQUEST_FAILED_EVENT, {{"error", ""}},
         {"You must be connected to the internet."}},
        {"list failed with text", IStore::PRODUCTS_REQUEST_FAILED_EVENT, {{"error", "down"}}, {"Error: down"}},
        {"cancelled", IStore::PURCHASE_PRODUCT_CANCELED_EVENT, {{"productId", "x"}}, {}},
        {"restore finished", IStore::RESTORE_PURCHASES_FINISHED_EVENT, {}, {}},
        {"restore failed", IStore::RESTORE_PURCHASES_FAILED_EVENT, {{"error", "no"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->setTag(GameIAPWindow::kPurchaseRunning);
        frames().run(0.5);
        send(c.type, c.values);
        EXPECT_EQ(shown(), c.alerts);
        EXPECT_EQ(window->getTag(), GameIAPWindow::kReady);
        closeAlerts();
    }
    // A product-list failure while the window is closed shows nothing.
    window->close(false);
    send(IStore::PRODUCTS_REQUEST_FAILED_EVENT, {{"error", "down"}});
    EXPECT_TRUE(shown().empty());
}

TEST_F(GameIAPWindowTest, PurchasesAndRestoresNeedPaymentsAndAnId) {
    loadStoreWindowProducts(*store);
    openWindow();
    // An empty id reaches the store but starts no purchase state.
    window->purchaseProduct("");
    EXPECT_EQ(LocalStore::purchaseInProgressId(), "");
    EXPECT_EQ(window->getTag(), GameIAPWindow::kReady);
    EXPECT_EQ(store->pendingPurchaseQuantity, 1) << "asked for one";

    store->setPaymentsMode(LocalStore::kPaymentsOff);
    window->purchaseProduct(storeWindowId(".a"));
    frames().run(0.5);
    EXPECT_EQ(shown(), Texts{"You don't have the necessary permissions."});
    EXPECT_EQ(window->getTag(), GameIAPWindow::kReady);
    closeAlerts();
    window->restorePurchases();
    frames().run(0.5);
    EXPECT_EQ(shown(), Texts{"You don't have the necessary permissions."});
    EXPECT_FALSE(store->restoreRequested);
    closeAlerts();

    store->setPaymentsMode(LocalStore::kPaymentsApprove);
    window->restorePurchases();
    EXPECT_TRUE(store->restoreRequested);
    EXPECT_EQ(window->getTag(), GameIAPWindow::kRestoreRunning);
    store->mainThreadUpdate();
    frames().run(1.0);
    EXPECT_EQ(window->getTag(), GameIAPWindow::kReady);
}

TEST_F(GameIAPWindowTest, AWindowGoneHearsTheStoreNoMore) {
    openWindow();
    closeAlerts();
    window->close(false);
    uiLayer->destroyWindow(window);
    window = nullptr;
    deleteDeferredObjects();
    send(IStore::PURCHASE_PRODUCT_FAILED_EVENT, {{"error", "x"}});
    EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace keld::testing
