#pragma once
// The store service: the game's catalogue of product ids, the products the
// platform store returned for them, how often each was bought on this device
// (the save section "Keld.Device.Purchases" and, for consumables, the secure
// storage's all-time count), purchases held back until the game can take them
// ("uhIap." keys), and a queue of events that platform code fills from any
// thread and the game thread delivers in order.
//
// One current instance: the default sells nothing (no payments, no products,
// an update that delivers nothing) until the platform installs its own.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/Mutex.h"

namespace keld {

class AppStoreProduct;
class DataEvent;

class IStore : public EventDispatcher {
public:
    // Events, a DataEvent whose target is the store.
    // The products request answered; `products` is filled.
    static constexpr int PRODUCTS_RECEIVED_EVENT = 1231;
    // The products request failed: "error" (text).
    static constexpr int PRODUCTS_REQUEST_FAILED_EVENT = 1232;
    // A purchase completed: "productId" (text), "quantity", "restored",
    // "transactionId" (ints, 0 = none).
    static constexpr int PURCHASE_PRODUCT_SUCCESS_EVENT = 1233;
    // The player cancelled: "productId".
    static constexpr int PURCHASE_PRODUCT_CANCELED_EVENT = 1234;
    // The payment failed: "error".
    static constexpr int PURCHASE_PRODUCT_FAILED_EVENT = 1235;
    // Restoring purchases finished.
    static constexpr int RESTORE_PURCHASES_FINISHED_EVENT = 1236;
    // Restoring purchases failed: "error" (text).
    static constexpr int RESTORE_PURCHASES_FAILED_EVENT = 1237;
    // The product list was emptied.
    static constexpr int PRODUCTS_CLEARED_EVENT = 1239;

    // Where counts and held-back purchases are saved.
    static constexpr const char* kPurchaseSection = "Keld.Device.Purchases";
    static constexpr const char* kUnhandledPrefix = "uhIap.";
    static constexpr const char* kQuantitySuffix = "_q";

    // A purchase held back: product id and quantity.
    struct UnhandledPurchase {
        std::string productId;
        int32_t quantity = 0;
    };

    IStore();
    ~IStore() override;

    // The installed instance, or the default one (made on first use and
    // never destroyed).
    static IStore* getInstance();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(IStore* store);
    // Deletes the installed instance unless it is the default; the default
    // becomes current.
    static void resetInstance();

    // Guards `products` of every instance.
    static Mutex& productLock();

    // Turns the pointer's platform-dialog mark on or off (engine/input
    // installs it; without it nothing happens). Any thread.
    using OverlayHook = void (*)(bool open);
    static void setOverlayHook(OverlayHook hook);
    static OverlayHook overlayHook();

    // --- Virtual operations --------------------------------------------------
    // The platform's per-frame step on the game thread; the default delivers
    // nothing.
    virtual void update() {}
    // The platform keeps bought transactions open until finishTransaction.
    virtual void setDeferredFinish() { deferredFinish = true; }
    virtual void finishTransaction(int number) {}
    // The first received product of the id, or null.
    virtual AppStoreProduct* getProduct(const std::string& productId);
    // Registers a catalogue entry.
    virtual void addProduct(const std::string& productId, bool consumable, int value) {}
    virtual bool hasProductId(const std::string& productId) const;
    virtual void requestProducts() {}
    virtual bool isConsumable(const std::string& productId) const { return false; }
    // The value given to addProduct; -1 when none.
    virtual int getProductValue(const std::string& productId) const { return -1; }
    virtual bool canMakePayments() { return false; }
    virtual void purchaseProduct(const std::string& productId, int quantity) {}
    virtual bool hasAnyPurchase() const;
    virtual int getTotalPurchaseCount() const;
    virtual bool isPurchased(const std::string& productId) const;
    virtual bool hasPurchaseRecord(const std::string& productId) const;
    virtual bool hasNonConsumableRecord() const;
    // Whether the first consumable of purchaseCounts (key order) has a secure
    // count below its local count.
    virtual bool isSecureCountBehind() const;
    virtual std::map<std::string, int32_t> getPurchaseCounts() const { return purchaseCounts; }
    virtual void restorePurchases() {}
    // Memory only.
    virtual void addPurchaseCount(const std::string& productId, int n);
    // The stored count of the product (and its secure count raised to it for
    // a consumable); an empty id reloads every product of the section, as
    // after the save data was replaced.
    virtual void loadPurchaseCounts(const std::string& productId);
    // Whether purchases wait to be taken, in memory or saved. Answered from
    // flags, never by scanning the save store (the top layer asks each frame).
    virtual bool hasUnhandledPurchases();
    // Writes the held-back purchases into the save section, id and quantity
    // of all of them in one batch.
    virtual void saveUnhandledPurchases();
    virtual bool processUnhandledPurchasesIfAny();
    // Every held-back purchase, in memory and saved, each once; the saved
    // keys are erased.
    virtual std::vector<UnhandledPurchase> takeUnhandledPurchases();
    virtual void processUnhandledPurchases();
    // With an unhandled key the purchase is held back under it (replacing one
    // with the same key); otherwise the success event is queued.
    virtual void dispatchPurchaseSuccess(const std::string& productId, int quantity, bool restored,
                                         const std::string& unhandledKey, int transactionNumber);
    virtual void dispatchPurchaseFailed(const std::string& errorText, bool silent);
    virtual void dispatchPurchaseCanceled(const std::string& productId);
    virtual void dispatchRestoreFinished();
    virtual void dispatchRestoreFailed(const std::string& errorText);
    // True: PRODUCTS_RECEIVED_EVENT; false: empties `products` (not deleted)
    // and queues PRODUCTS_CLEARED_EVENT.
    virtual void dispatchProductsReceived(bool success);
    virtual bool supportsReviewPrompt() { return false; }
    // Starts the platform's own rating request; false when there is none.
    virtual bool requestReview() { return false; }
    // Books a success (analytics, counts, secure count; saveNeeded set), then
    // hands any event to the listeners. Game thread.
    virtual void deliverEvent(DataEvent* event, bool& saveNeeded);

    // Events waiting for delivery.
    int queuedEventCount();

    // --- Members ---------------------------------------------------------------
    std::string productIdPrefix = "com.example.NEED_TO_SET.";
    std::vector<std::string> productIds;
    // Under productLock().
    std::vector<AppStoreProduct*> products;
    std::map<std::string, int32_t> purchaseCounts;
    bool deferredFinish = false;
    // Read and changed under the unhandled lock.
    bool unhandledDirty = false;

protected:
    // Appends an event under the queue lock (owned from now on).
    void queueEvent(DataEvent* event);
    // The platform's update: writes held-back purchases when dirty, then
    // delivers every queued event (those queued meanwhile too) with the
    // consumable restore before RESTORE_PURCHASES_FINISHED_EVENT, then saves
    // once when a success was booked. Returns how many it delivered.
    int deliverQueuedEvents();
    // The consumable restore: every unit of a registered consumable that the
    // secure count shows and the local count does not, delivered at once as a
    // restored success.
    void restoreConsumables(bool& saveNeeded);
    DataEvent* makeSuccessEvent(const std::string& productId, int quantity, bool restored, int transactionNumber);
    bool isUnhandledDirty();

private:
    // Takes every held-back purchase, queues its success and delivers;
    // answers how many there were.
    size_t deliverUnhandledPurchases();

    Mutex queueLock_;
    std::deque<DataEvent*> eventQueue_;
    Mutex unhandledLock_;
    std::map<std::string, UnhandledPurchase> unhandledPurchases_;
    // Entries of unhandledPurchases_, kept beside it for the per-frame answer.
    std::atomic<int> unhandledCount_{0};
    // Whether the save section holds "uhIap." keys: -1 not known yet (one scan
    // settles it), 0 no, 1 yes.
    std::atomic<int> savedUnhandled_{-1};
};

}  // namespace keld
