#include "platform/linux/store/LocalStore.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "engine/app/AppStoreProduct.h"
#include "engine/app/OSPlugin.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/data/DataManager.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "engine/ui/windows/Window.h"

namespace keld::linux_platform {

namespace {

// Built-in labels.
constexpr int kLabelNoDevicePurchases = 1157;
constexpr int kLabelErrorGeneric = 1441;

Mutex& processValuesLock() {
    static auto* const lock = new Mutex();
    return *lock;
}
std::string& inProgressIdValue() {
    static auto* const value = new std::string();
    return *value;
}
int gNextTransactionNumber = 1;

void setInProgressId(std::string id) {
    ScopedLock lock(processValuesLock());
    inProgressIdValue() = std::move(id);
}

int takeTransactionNumber() {
    ScopedLock lock(processValuesLock());
    return gNextTransactionNumber++;
}

std::string labelOr(int id, const char* fallback) {
    std::string text = getLabel(id);
    return text.empty() ? std::string(fallback) : text;
}

int64_t unixNow() { return static_cast<int64_t>(std::time(nullptr)); }

LocalStore* currentLocalStore() { return dynamic_cast<LocalStore*>(IStore::getInstance()); }


}  // namespace

LocalStore::LocalStore(std::string recordsFolder) : ledger_(std::move(recordsFolder)) {
    className_ = "LocalStore";
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &LocalStore::onUpdateScene));
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                   SpecificFunctor(this, &LocalStore::onMainThreadUpdate));
    GlobalEvents::addEventListener(GlobalEvents::APPLICATION_CREATED, SpecificFunctor(this, &LocalStore::onStart));
    GlobalEvents::addEventListener(GlobalEvents::APPLICATION_DESTROYING, SpecificFunctor(this, &LocalStore::onStop));
}

LocalStore::~LocalStore() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &LocalStore::onUpdateScene));
    GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                      SpecificFunctor(this, &LocalStore::onMainThreadUpdate));
    GlobalEvents::removeEventListener(GlobalEvents::APPLICATION_CREATED, SpecificFunctor(this, &LocalStore::onStart));
    GlobalEvents::removeEventListener(GlobalEvents::APPLICATION_DESTROYING,
                                      SpecificFunctor(this, &LocalStore::onStop));
    ScopedLock lock(productLock());
    for (AppStoreProduct* product : products) delete product;
    products.clear();
}

void LocalStore::onUpdateScene() { update(); }
void LocalStore::onMainThreadUpdate() { mainThreadUpdate(); }
void LocalStore::onStart() { start(); }
void LocalStore::onStop() { stop(); }

// --- Process-wide values ----------------------------------------------------------------

std::string LocalStore::purchaseInProgressId() {
    ScopedLock lock(processValuesLock());
    return inProgressIdValue();
}

int LocalStore::nextTransactionNumber() {
    ScopedLock lock(processValuesLock());
    return gNextTransactionNumber;
}

void LocalStore::resetProcessValues() {
    ScopedLock lock(processValuesLock());
    inProgressIdValue().clear();
    gNextTransactionNumber = 1;
}

// --- Settings ------------------------------------------------------------------------------

void LocalStore::setCatalogueFile(std::string name, int location) {
    catalogueName_ = std::move(name);
    catalogueLocation_ = location;
}

int LocalStore::paymentsMode() const {
    int mode = paymentsOverride_;
    if (mode < 0) {
        OSPlugin* plugin = OSPlugin::current();
        mode = plugin ? static_cast<int>(plugin->config().getInt(kPaymentsKey)) : kPaymentsAsk;
    }
    return mode >= kPaymentsAsk && mode <= kPaymentsOff ? mode : kPaymentsAsk;
}

std::vector<LedgerRecord> LocalStore::ledgerRecords() {
    ScopedLock lock(ledgerLock_);
    return ledger_.records();
}

std::string LocalStore::ledgerDamagedPath() {
    ScopedLock lock(ledgerLock_);
    return ledger_.damagedPath();
}

int LocalStore::bookedCount() {
    ScopedLock lock(stateLock_);
    return static_cast<int>(booked_.size());
}

// --- IStore --------------------------------------------------------------------------------

void LocalStore::update() {
    std::vector<int64_t> reported;
    {
        ScopedLock lock(stateLock_);
        reported.swap(reported_);
    }
    // Everything reported before this point is delivered (or its "uhIap."
    // keys written) by the time the queue is empty.
    deliverQueuedEvents();
    if (reported.empty()) return;
    ScopedLock lock(stateLock_);
    booked_.insert(booked_.end(), reported.begin(), reported.end());
}

void LocalStore::finishTransaction(int number) {
    int64_t ledgerNumber = 0;
    {
        ScopedLock lock(stateLock_);
        auto it = openTransactions.find(number);
        if (it == openTransactions.end()) return;
        ledgerNumber = it->second;
        openTransactions.erase(it);
    }
    ScopedLock lock(ledgerLock_);
    if (LedgerRecord* record = ledger_.find(ledgerNumber)) {
        record->finished = true;
        ledger_.save();
    }
}

void LocalStore::addProduct(const std::string& productId, bool consumable, int value) {
    {
        ScopedLock lock(stateLock_);
        productIds.push_back(productId);
        consumableFlags[productId] = consumable;
        productValues[productId] = value;
    }
    loadPurchaseCounts(productId);
}

bool LocalStore::isConsumable(const std::string& productId) const {
    ScopedLock lock(stateLock_);
    auto it = consumableFlags.find(productId);
    return it == consumableFlags.end() || it->second;
}

int LocalStore::getProductValue(const std::string& productId) const {
    ScopedLock lock(stateLock_);
    auto it = productValues.find(productId);
    return it == productValues.end() ? -1 : it->second;
}

void LocalStore::purchaseProduct(const std::string& productId, int quantity) {
    debugLog("LocalStore::purchaseProduct - x%d %s", quantity, productId.c_str());
    ScopedLock lock(stateLock_);
    pendingPurchaseId = productId;
    pendingPurchaseQuantity = quantity;
}

int LocalStore::getPurchaseCount(const std::string& productId) const {
    auto it = purchaseCounts.find(productId);
    return it == purchaseCounts.end() ? 0 : it->second;
}

// --- Life cycle -------------------------------------------------------------------------------

void LocalStore::start() {
    std::vector<LedgerRecord> unfinished;
    {
        ScopedLock lock(ledgerLock_);
        ledger_.load();
        bool changed = false;
        for (LedgerRecord& record : ledger_.records()) {
            if (record.finished) continue;
            if (record.state == LedgerState::Purchasing) {
                // Its sheet went with the last run: the payment was never made.
                logMessage("LocalStore: payment %lld of %s was left unanswered; failed",
                           static_cast<long long>(record.number), record.productId.c_str());
                record.state = LedgerState::Failed;
                record.finished = true;
                changed = true;
            } else if (record.state == LedgerState::Purchased) {
                unfinished.push_back(record);
            } else {
                record.finished = true;
                changed = true;
            }
        }
        if (changed) ledger_.save();
    }
    // Bought but never booked: not the purchase in progress, so it is held
    // back until the game can take it.
    for (const LedgerRecord& record : unfinished) reportPurchased(record, false);
}

void LocalStore::stop() {
    removeAllEventListeners();
    deleteProducts();
}

void LocalStore::clearCatalogue() {
    ScopedLock lock(stateLock_);
    productIds.clear();
    consumableFlags.clear();
}

void LocalStore::deleteProducts() {
    ScopedLock lock(productLock());
    for (AppStoreProduct* product : products) {
        if (product) product->destroy(true);
    }
    products.clear();
}

// --- Transactions (main thread) ------------------------------------------------------------

void LocalStore::reportPurchased(const LedgerRecord& record, bool inProgress) {
    debugLog("updatedTransaction: %s x %d ... %d", record.productId.c_str(), record.quantity,
             static_cast<int>(LedgerState::Purchased));
    int number = 0;
    if (deferredFinish) {
        number = takeTransactionNumber();
        ScopedLock lock(stateLock_);
        openTransactions[number] = record.number;
    }
    const std::string key = inProgress ? std::string() : "tx" + std::to_string(record.number);
    dispatchPurchaseSuccess(record.productId, record.quantity, false, key, number);
    // Held back, it reaches the game without its number, so the game can
    // never finish it: its booking finishes it, kept open or not.
    if (!deferredFinish || !inProgress) {
        // After the dispatch: the update that takes this list has the purchase
        // queued (or held back) already.
        ScopedLock lock(stateLock_);
        reported_.push_back(record.number);
    }
    setInProgressId({});
}

void LocalStore::completeTransaction(int64_t ledgerNumber, int answer) {
    LedgerRecord record;
    {
        ScopedLock lock(ledgerLock_);
        LedgerRecord* found = ledger_.find(ledgerNumber);
        if (!found || found->finished || found->state != LedgerState::Purchasing) return;
        if (answer == kPaymentsApprove) {
            found->state = LedgerState::Purchased;
        } else {
            found->state = LedgerState::Failed;
            found->finished = true;
        }
        found->time = unixNow();
        // Bought is on disk before anyone hears of it: a kill from here on
        // reports it again at the next start.
        ledger_.save();
        record = *found;
    }
    const bool inProgress = record.productId == purchaseInProgressId();
    if (answer == kPaymentsApprove) {
        reportPurchased(record, inProgress);
        return;
    }
    debugLog("updatedTransaction: %s x %d ... %d", record.productId.c_str(), record.quantity,
             static_cast<int>(LedgerState::Failed));
    if (answer == kPaymentsCancel) {
        // A cancel is reported whether or not it is the purchase in progress.
        dispatchPurchaseCanceled(record.productId);
    } else {
        dispatchPurchaseFailed("The payment was declined.", !inProgress);
    }
    setInProgressId({});
}

void LocalStore::finishBooked() {
    std::vector<int64_t> booked;
    {
        ScopedLock lock(stateLock_);
        if (booked_.empty()) return;
        // Saved means saved: until the store holds the counts (or the
        // held-back keys), the ledger keeps the transaction open.
        if (DataManager::hasUnsavedChanges()) return;
        booked.swap(booked_);
    }
    ScopedLock lock(ledgerLock_);
    bool changed = false;
    for (int64_t number : booked) {
        LedgerRecord* record = ledger_.find(number);
        if (record && !record->finished) {
            record->finished = true;
            changed = true;
        }
    }
    if (changed) ledger_.save();
}

void LocalStore::mainThreadUpdate() {
    finishBooked();

    std::string purchaseId;
    int quantity = 0;
    {
        ScopedLock lock(stateLock_);
        purchaseId.swap(pendingPurchaseId);
        quantity = pendingPurchaseQuantity;
        pendingPurchaseQuantity = 0;
    }
    if (!purchaseId.empty() && quantity >= 1) {
        if (!canMakePayments()) return;  // refused without an event
        CatalogueEntry entry;
        bool listed = false;
        {
            ScopedLock lock(stateLock_);
            auto it = storeProducts.find(purchaseId);
            if (it != storeProducts.end()) {
                entry = it->second;
                listed = true;
            }
        }
        if (!listed) {
            dispatchPurchaseFailed("This product is not in the store.", false);
            return;
        }
        if (OverlayHook hook = overlayHook()) hook(true);
        setInProgressId(purchaseId);
        int64_t number = 0;
        {
            ScopedLock lock(ledgerLock_);
            number = ledger_.add(purchaseId, quantity, LedgerState::Purchasing, unixNow()).number;
            ledger_.save();
        }
        debugLog("Attempting to purchase %s...", purchaseId.c_str());
        const int mode = paymentsMode();
        if (mode != kPaymentsAsk) {
            completeTransaction(number, mode);
            return;
        }
        AppStoreProduct* product = getProduct(purchaseId);
        std::string title;
        std::string price;
        {
            ScopedLock lock(productLock());
            title = product ? product->title : entry.title;
            price = product ? product->localizedPrice : std::string();
        }
        std::string text = "Buy " + title + " for " + price + "? The store on this machine charges nothing.";
        runOnThread(kWorkGameThread, [number, text] {
            if (LocalStore* store = currentLocalStore()) store->openPaymentSheet(number, text);
        });
        return;
    }
    if (restoreRequested.exchange(false)) {
        restore();
        return;
    }
    if (productsRequested.exchange(false)) {
        fetchProducts();
        return;
    }
    // No review prompt on this machine.
    reviewRequested.store(false);
}

void LocalStore::restore() {
    std::vector<std::pair<std::string, bool>> received;  // id, consumable
    {
        ScopedLock lock(productLock());
        for (const AppStoreProduct* product : products) {
            if (product) received.emplace_back(product->productId, isConsumable(product->productId));
        }
    }
    const std::string nothing = "\n" + labelOr(kLabelNoDevicePurchases, "This device hasn't made any previous purchases!");
    if (received.empty()) {
        dispatchRestoreFailed(nothing);
        return;
    }
    const bool anyNonConsumable =
        std::any_of(received.begin(), received.end(), [](const auto& p) { return !p.second; });
    if (anyNonConsumable) {
        // The ledger stands in for the platform's purchase history: one
        // restored transaction per product bought and finished before.
        std::vector<LedgerRecord> restored;
        {
            ScopedLock lock(ledgerLock_);
            for (const auto& entry : received) {
                if (entry.second) continue;
                const std::string& id = entry.first;
                const auto& records = ledger_.records();
                auto bought = std::find_if(records.begin(), records.end(), [&](const LedgerRecord& r) {
                    return r.productId == id && r.state == LedgerState::Purchased && r.finished;
                });
                if (bought == records.end()) continue;
                LedgerRecord& record = ledger_.add(id, bought->quantity, LedgerState::Restored, unixNow());
                record.finished = true;
                restored.push_back(record);
            }
            if (!restored.empty()) ledger_.save();
        }
        for (const LedgerRecord& record : restored) {
            debugLog("updatedTransaction: %s x %d ... %d", record.productId.c_str(), record.quantity,
                     static_cast<int>(LedgerState::Restored));
            // Restored, so it is neither counted in analytics nor added to the
            // secure count a second time.
            dispatchPurchaseSuccess(record.productId, record.quantity, true, {}, 0);
            setInProgressId({});
        }
        dispatchRestoreFinished();
        return;
    }
    for (const auto& [id, consumable] : received) {
        if (DataManager::getSecureInt(id) > 0) {
            dispatchRestoreFinished();  // the consumable restore runs on delivery
            return;
        }
    }
    dispatchRestoreFailed(nothing);
}

void LocalStore::fetchProducts() {
    std::string error;
    StoreCatalogue catalogue;
    if (!catalogue.load(catalogueName_, catalogueLocation_, error)) {
        onProductsRequestFailed(error);
        return;
    }
    std::vector<std::string> ids;
    {
        ScopedLock lock(stateLock_);
        ids = productIds;
    }
    deleteProducts();
    std::map<std::string, CatalogueEntry> listed;
    const std::string generic = labelOr(kLabelErrorGeneric, "Error!");
    for (const std::string& id : ids) {
        const CatalogueEntry* entry = catalogue.find(id, productIdPrefix);
        if (!entry || listed.count(id)) continue;
        listed.emplace(id, *entry);
        auto* product = new AppStoreProduct();
        product->productId = id;
        product->title = entry->title.empty() ? generic : entry->title;
        product->description = entry->description.empty() ? generic : entry->description;
        product->consumable = isConsumable(id);
        product->price = static_cast<float>(entry->price);
        product->fallbackPrice = AppStoreProduct::formatFallbackPrice(product->price, entry->currencyCode);
        char amount[48];
        std::snprintf(amount, sizeof(amount), "%.2f", static_cast<double>(product->price));
        product->localizedPrice =
            entry->currencySymbol.empty() ? product->fallbackPrice : entry->currencySymbol + amount;
        ScopedLock lock(productLock());
        products.push_back(product);
    }
    {
        ScopedLock lock(stateLock_);
        storeProducts = std::move(listed);
    }
    onProductsReceived();
}

// --- The payment sheet (game thread) -----------------------------------------------------------

void LocalStore::openPaymentSheet(int64_t ledgerNumber, const std::string& text) {
    Object* window = showConfirm(text, SpecificFunctor(this, &LocalStore::onSheetConfirmed));
    auto* dispatcher = dynamic_cast<EventDispatcher*>(window);
    if (!dispatcher) {
        logMessage("LocalStore: no payment sheet can open; the purchase is cancelled");
        runOnThread(kWorkMainThread, [ledgerNumber] {
            if (LocalStore* store = currentLocalStore()) store->completeTransaction(ledgerNumber, kPaymentsCancel);
        });
        return;
    }
    sheets_[window] = ledgerNumber;
    dispatcher->addEventListener(ConfirmWindow::CANCELLED, SpecificFunctor(this, &LocalStore::onSheetCancelled));
    // Closed without an answer (every window closed at once): cancelled.
    dispatcher->addEventListener(Window::CLOSED, SpecificFunctor(this, &LocalStore::onSheetCancelled));
}

void LocalStore::answerSheet(Event* event, int answer) {
    if (!event) return;
    auto it = sheets_.find(event->target);
    if (it == sheets_.end()) return;  // answered already
    const int64_t ledgerNumber = it->second;
    sheets_.erase(it);
    runOnThread(kWorkMainThread, [ledgerNumber, answer] {
        if (LocalStore* store = currentLocalStore()) store->completeTransaction(ledgerNumber, answer);
    });
}

void LocalStore::onSheetConfirmed(Event* event) { answerSheet(event, kPaymentsApprove); }

void LocalStore::onSheetCancelled(Event* event) { answerSheet(event, kPaymentsCancel); }

void LocalStore::onProductsRequestFailed(const std::string& errorText) {
    auto* event = new DataEvent(PRODUCTS_REQUEST_FAILED_EVENT);
    event->setString("error", errorText);
    queueEvent(event);
}

}  // namespace keld::linux_platform
