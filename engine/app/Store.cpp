#include "engine/app/Store.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "engine/app/Analytics.h"
#include "engine/app/AppStoreProduct.h"
#include "engine/app/ServiceInstance.h"
#include "engine/core/object/Event.h"
#include "engine/core/os/Log.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"

namespace keld {

namespace {

ServiceInstance<IStore>& storeSlot() {
    static ServiceInstance<IStore> slot;
    return slot;
}

std::atomic<IStore::OverlayHook> gOverlayHook{nullptr};

void clearOverlayMark() {
    if (IStore::OverlayHook hook = gOverlayHook.load()) hook(false);
}

// Counts never wrap, whatever the save data holds.
int32_t saturatingAdd(int32_t a, int64_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Rounded to the nearest whole number, halves away from zero, in single precision.
std::string roundedMinutes(float seconds) {
    const float minutes = std::round(seconds / 60.0f);
    if (!std::isfinite(minutes)) return "0";
    return std::to_string(static_cast<long long>(minutes));
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

IStore::IStore() { className_ = "IStore"; }

IStore::~IStore() {
    ScopedLock lock(queueLock_);
    for (DataEvent* event : eventQueue_) delete event;
    eventQueue_.clear();
}

IStore* IStore::getInstance() { return storeSlot().current(); }

void IStore::setInstance(IStore* store) { storeSlot().install(store); }

void IStore::resetInstance() { storeSlot().reset(); }

Mutex& IStore::productLock() {
    static auto* const lock = new Mutex();  // never destroyed: any thread may still take it at exit
    return *lock;
}

void IStore::setOverlayHook(OverlayHook hook) { gOverlayHook.store(hook); }

IStore::OverlayHook IStore::overlayHook() { return gOverlayHook.load(); }

// --- Catalogue and counts ------------------------------------------------------

AppStoreProduct* IStore::getProduct(const std::string& productId) {
    ScopedLock lock(productLock());
    for (AppStoreProduct* product : products) {
        if (product && product->productId == productId) return product;
    }
    return nullptr;
}

bool IStore::hasProductId(const std::string& productId) const {
    return std::find(productIds.begin(), productIds.end(), productId) != productIds.end();
}

bool IStore::hasAnyPurchase() const {
    for (const auto& [id, count] : purchaseCounts) {
        if (count > 0) return true;
    }
    return false;
}

int IStore::getTotalPurchaseCount() const {
    int64_t total = 0;
    for (const auto& [id, count] : purchaseCounts) total += count;
    return static_cast<int>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

bool IStore::isPurchased(const std::string& productId) const {
    auto it = purchaseCounts.find(productId);
    return it != purchaseCounts.end() && it->second > 0;
}

bool IStore::hasPurchaseRecord(const std::string& productId) const {
    auto it = purchaseCounts.find(productId);
    return it != purchaseCounts.end() && it->second != 0;
}

bool IStore::hasNonConsumableRecord() const {
    for (const auto& [id, count] : purchaseCounts) {
        if (!isConsumable(id)) return true;
    }
    return false;
}

bool IStore::isSecureCountBehind() const {
    for (const auto& [id, count] : purchaseCounts) {
        if (!isConsumable(id)) continue;
        return DataManager::getSecureInt(id) < count;
    }
    return false;
}

void IStore::addPurchaseCount(const std::string& productId, int n) {
    auto it = purchaseCounts.find(productId);
    if (it == purchaseCounts.end()) purchaseCounts.emplace(productId, n);
    else it->second = saturatingAdd(it->second, n);
}

void IStore::loadPurchaseCounts(const std::string& productId) {
    if (productId.empty()) {
        purchaseCounts.clear();
        // The save data was replaced: whether it holds held-back purchases is
        // asked again.
        savedUnhandled_.store(-1);
        for (const std::string& key : DataManager::getKeys(kPurchaseSection)) {
            if (key.rfind(kUnhandledPrefix, 0) == 0) continue;  // held-back purchases, not counts
            loadPurchaseCounts(key);
        }
        return;
    }
    const int stored = DataManager::getInt(productId, kPurchaseSection);
    purchaseCounts[productId] = stored;
    if (isConsumable(productId) && DataManager::getSecureInt(productId) < stored) {
        DataManager::setSecureInt(productId, stored);
    }
}

// --- Held-back purchases ----------------------------------------------------------

bool IStore::hasUnhandledPurchases() {
    if (unhandledCount_.load(std::memory_order_acquire) > 0) return true;
    int saved = savedUnhandled_.load(std::memory_order_acquire);
    if (saved < 0) {
        saved = DataManager::getKeys(kPurchaseSection, kUnhandledPrefix).empty() ? 0 : 1;
        int unknown = -1;
        savedUnhandled_.compare_exchange_strong(unknown, saved);
    }
    return saved > 0;
}

bool IStore::isUnhandledDirty() {
    ScopedLock lock(unhandledLock_);
    return unhandledDirty;
}

void IStore::saveUnhandledPurchases() {
    std::map<std::string, UnhandledPurchase> copy;
    {
        ScopedLock lock(unhandledLock_);
        copy = unhandledPurchases_;
        unhandledDirty = false;
    }
    if (copy.empty()) return;
    // Id and quantity land in one save: a crash between them must not leave
    // a purchase without its quantity.
    DataManager::beginBatch();
    for (const auto& [key, purchase] : copy) {
        const std::string name = kUnhandledPrefix + key;
        DataManager::setValue(name, purchase.productId, kPurchaseSection);
        DataManager::setInt(name + kQuantitySuffix, purchase.quantity, kPurchaseSection);
    }
    savedUnhandled_.store(1);
    DataManager::endBatch();
}

std::vector<IStore::UnhandledPurchase> IStore::takeUnhandledPurchases() {
    std::map<std::string, UnhandledPurchase> moved;
    {
        ScopedLock lock(unhandledLock_);
        moved.swap(unhandledPurchases_);
        unhandledCount_.store(0, std::memory_order_release);
    }
    std::vector<UnhandledPurchase> result;
    result.reserve(moved.size());
    for (auto& [key, purchase] : moved) {
        if (purchase.quantity < 1) purchase.quantity = 1;
        result.push_back(purchase);
    }

    const std::string previous = DataManager::currentSection();
    DataManager::beginBatch();
    DataManager::setSection(kPurchaseSection);
    const size_t prefixLength = std::char_traits<char>::length(kUnhandledPrefix);
    const std::string quantitySuffix = kQuantitySuffix;
    std::vector<std::string> listed;
    for (std::string& name : DataManager::getKeys(kPurchaseSection, kUnhandledPrefix)) {
        listed.push_back(name.substr(prefixLength));
    }
    const std::set<std::string> listedSet(listed.begin(), listed.end());
    for (const std::string& key : listed) {
        // "K_q" is the quantity of "K" when "K" is listed or was taken from memory.
        if (endsWith(key, quantitySuffix)) {
            const std::string base = key.substr(0, key.size() - quantitySuffix.size());
            if (listedSet.count(base) || moved.count(base)) continue;
        }
        // Taken from memory already: exactly its own keys, never one that
        // merely contains it ("12" is not "123").
        if (moved.count(key)) continue;
        const std::string name = kUnhandledPrefix + key;
        UnhandledPurchase purchase;
        purchase.productId = DataManager::getValue(name, kPurchaseSection);
        if (purchase.productId.empty()) {
            logMessage("Skipping unhandled purchase %s without a product id", key.c_str());
            continue;
        }
        const std::string quantityName = name + kQuantitySuffix;
        // A missing quantity is one unit: a purchase is never credited as nothing.
        purchase.quantity = listedSet.count(key + quantitySuffix)
                                ? DataManager::getInt(quantityName, kPurchaseSection)
                                : 1;
        if (purchase.quantity < 1) purchase.quantity = 1;
        result.push_back(std::move(purchase));
    }
    DataManager::eraseSection(kUnhandledPrefix, true);
    savedUnhandled_.store(0);
    DataManager::setSection(previous);
    DataManager::endBatch();
    return result;
}

size_t IStore::deliverUnhandledPurchases() {
    debugLog("Get unhandled purchases...");
    const std::vector<UnhandledPurchase> purchases = takeUnhandledPurchases();
    debugLog("Got x%d unhandled purchases!", static_cast<int>(purchases.size()));
    for (const UnhandledPurchase& purchase : purchases) {
        debugLog("Do unhandled purchase - %s x%d", purchase.productId.c_str(), purchase.quantity);
        dispatchPurchaseSuccess(purchase.productId, purchase.quantity, true, {}, 0);
    }
    update();
    return purchases.size();
}

void IStore::processUnhandledPurchases() { deliverUnhandledPurchases(); }

bool IStore::processUnhandledPurchasesIfAny() {
    if (!hasUnhandledPurchases()) return false;
    return deliverUnhandledPurchases() != 0;
}

// --- Dispatch (any thread) ----------------------------------------------------------

void IStore::queueEvent(DataEvent* event) {
    event->target = this;
    ScopedLock lock(queueLock_);
    eventQueue_.push_back(event);
}

int IStore::queuedEventCount() {
    ScopedLock lock(queueLock_);
    return static_cast<int>(eventQueue_.size());
}

void IStore::dispatchPurchaseSuccess(const std::string& productId, int quantity, bool restored,
                                     const std::string& unhandledKey, int transactionNumber) {
    debugLog("Dispatch PURCHASE_PRODUCT_SUCCESS_EVENT - x%d %s (restored = %d, unhandled = %d)", quantity,
             productId.c_str(), restored ? 1 : 0, unhandledKey.empty() ? 0 : 1);
    if (!unhandledKey.empty()) {
        ScopedLock lock(unhandledLock_);
        unhandledPurchases_[unhandledKey] = UnhandledPurchase{productId, quantity};
        unhandledCount_.store(static_cast<int>(unhandledPurchases_.size()), std::memory_order_release);
        unhandledDirty = true;
        return;
    }
    queueEvent(makeSuccessEvent(productId, quantity, restored, transactionNumber));
}

DataEvent* IStore::makeSuccessEvent(const std::string& productId, int quantity, bool restored,
                                    int transactionNumber) {
    auto* event = new DataEvent(PURCHASE_PRODUCT_SUCCESS_EVENT);
    event->target = this;
    event->setString("productId", productId);
    event->setInt("quantity", quantity);
    event->setInt("restored", restored ? 1 : 0);
    event->setInt("transactionId", transactionNumber);
    return event;
}

void IStore::dispatchPurchaseFailed(const std::string& errorText, bool silent) {
    clearOverlayMark();
    if (silent) return;
    debugLog("Dispatch PURCHASE_PRODUCT_FAILED_EVENT - %s", errorText.c_str());
    auto* event = new DataEvent(PURCHASE_PRODUCT_FAILED_EVENT);
    event->setString("error", errorText);
    queueEvent(event);
}

void IStore::dispatchPurchaseCanceled(const std::string& productId) {
    clearOverlayMark();
    debugLog("Dispatch PURCHASE_PRODUCT_CANCELED_EVENT - %s", productId.c_str());
    auto* event = new DataEvent(PURCHASE_PRODUCT_CANCELED_EVENT);
    event->setString("productId", productId);
    queueEvent(event);
}

void IStore::dispatchRestoreFinished() { queueEvent(new DataEvent(RESTORE_PURCHASES_FINISHED_EVENT)); }

void IStore::dispatchRestoreFailed(const std::string& errorText) {
    auto* event = new DataEvent(RESTORE_PURCHASES_FAILED_EVENT);
    event->setString("error", errorText);
    queueEvent(event);
}

void IStore::dispatchProductsReceived(bool success) {
    if (success) {
        queueEvent(new DataEvent(PRODUCTS_RECEIVED_EVENT));
        return;
    }
    {
        ScopedLock lock(productLock());
        products.clear();
    }
    queueEvent(new DataEvent(PRODUCTS_CLEARED_EVENT));
}

// --- Delivery (game thread) ------------------------------------------------------------

void IStore::deliverEvent(DataEvent* event, bool& saveNeeded) {
    if (!event) return;
    if (event->type != PURCHASE_PRODUCT_SUCCESS_EVENT) {
        dispatch(*event);
        return;
    }
    const std::string productId = event->getString("productId");
    const int32_t quantity = event->getInt("quantity");
    const bool restored = event->getInt("restored") != 0;
    debugLog("Dispatching successful product event - x%d %s (restored = %d)", quantity, productId.c_str(),
             restored ? 1 : 0);

    if (!restored) {
        Profile* profile = Profile::current();
        const int32_t now = static_cast<int32_t>(Profile::serverNow());
        const int64_t lastPurchase = profile ? profile->lastPurchaseTime : 0;
        const float playTime = profile ? profile->playTime : 0.0f;
        const int64_t purchaseNumber = static_cast<int64_t>(quantity) + getTotalPurchaseCount();
        IAnalytics::getInstance()->logEvent(
            "IAP", "Product ID", productId, "Purchase Number", std::to_string(purchaseNumber),
            "Minutes From Last Purchase", roundedMinutes(static_cast<float>(static_cast<int64_t>(now) - lastPurchase)),
            "Playtime (Minutes)", roundedMinutes(playTime));
        if (profile) profile->lastPurchaseTime = now;
    }

    clearOverlayMark();
    saveNeeded = true;

    const int32_t stored = DataManager::getInt(productId, kPurchaseSection);
    const int32_t count = std::max<int32_t>(1, saturatingAdd(stored, quantity));
    DataManager::setInt(productId, count, kPurchaseSection);
    if (isConsumable(productId)) {
        const int32_t secure = DataManager::getSecureInt(productId);
        const int32_t raised = restored ? secure : saturatingAdd(secure, quantity);
        DataManager::setSecureInt(productId, std::max(count, raised));
    }
    purchaseCounts[productId] = count;
    dispatch(*event);
}

void IStore::restoreConsumables(bool& saveNeeded) {
    const std::map<std::string, int32_t> counts = purchaseCounts;
    for (const std::string& id : productIds) {
        if (!isConsumable(id)) continue;
        const int32_t secure = DataManager::getSecureInt(id);
        if (secure < 1) continue;
        auto it = counts.find(id);
        const int32_t local = it == counts.end() ? 0 : it->second;
        const int64_t missing = static_cast<int64_t>(secure) - local;
        debugLog("Restoring consumable purchase %s (%d purchased all time, %d stored locally) ---> restoring x%d",
                 id.c_str(), secure, local, static_cast<int>(missing));
        if (missing < 1) continue;
        // Delivered here, so the credits come before the restore's end.
        DataEvent* event = makeSuccessEvent(id, static_cast<int>(missing), true, 0);
        deliverEvent(event, saveNeeded);
        delete event;
    }
}

int IStore::deliverQueuedEvents() {
    if (isUnhandledDirty()) saveUnhandledPurchases();
    bool saveNeeded = false;
    int delivered = 0;
    bool batchOpen = false;
    for (;;) {
        DataEvent* event = nullptr;
        {
            ScopedLock lock(queueLock_);
            if (eventQueue_.empty()) break;
            event = eventQueue_.front();
            eventQueue_.pop_front();
        }
        if (!batchOpen) {
            // The bookings of one pass go out in one save.
            DataManager::beginBatch();
            batchOpen = true;
        }
        if (event->type == RESTORE_PURCHASES_FINISHED_EVENT) {
            restoreConsumables(saveNeeded);
            dispatch(*event);
        } else {
            deliverEvent(event, saveNeeded);
        }
        delete event;
        ++delivered;
    }
    if (batchOpen) {
        if (saveNeeded) {
            DataManager::endBatchWithoutSave();
            DataManager::save();
        } else {
            DataManager::endBatch();
        }
    }
    return delivered;
}

}  // namespace keld
