#pragma once
// This machine's platform store. The product list comes from the bundle's
// "store_catalogue.json"; a purchase is asked on a payment sheet (a
// confirmation on the game thread) or answered by the setting
// "localStorePayments" of config_app.json (0 ask, 1 approve, 2 decline,
// 3 cancel, 4 payments off); every transaction is kept in the purchase ledger
// ("store_ledger.json" in the records folder it is given), so a bought
// purchase that was never booked is reported again at the next start. Real
// money is never charged and no review prompt exists here.
//
// Threads as on the device: the game thread records requests; the
// main-thread tick does the store's work and reports transactions; the game
// thread delivers the events in its scene update. A bought transaction is
// finished in the ledger only once its success was delivered (or held back
// under its "tx<number>" key) and the save store has saved it.
//
// Installed on INITIALIZE_INTERFACES with the plug-in's account folder as its
// records folder, removed on APPLICATION_DESTROYED (ServiceTable.h).

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/app/Store.h"
#include "engine/core/os/Mutex.h"
#include "platform/linux/store/StoreCatalogue.h"
#include "platform/linux/store/StoreLedger.h"

namespace keld {
class Event;
}

namespace keld::linux_platform {

class LocalStore : public IStore {
public:
    // How a purchase is answered ("localStorePayments").
    static constexpr int kPaymentsAsk = 0;
    static constexpr int kPaymentsApprove = 1;
    static constexpr int kPaymentsDecline = 2;
    static constexpr int kPaymentsCancel = 3;
    static constexpr int kPaymentsOff = 4;
    static constexpr const char* kPaymentsKey = "localStorePayments";

    // The ledger lives in `recordsFolder` (empty: kept in memory only).
    explicit LocalStore(std::string recordsFolder);
    ~LocalStore() override;

    // --- Process-wide values -------------------------------------------------------
    // The product of the payment submitted last; emptied after each handled
    // transaction.
    static std::string purchaseInProgressId();
    // The number the next transaction kept open takes (1 at start).
    static int nextTransactionNumber();
    // Both back to their start values.
    static void resetProcessValues();

    // --- IStore -------------------------------------------------------------------
    void update() override;
    void finishTransaction(int number) override;
    void addProduct(const std::string& productId, bool consumable, int value) override;
    void requestProducts() override { productsRequested = true; }
    // True for an id never registered.
    bool isConsumable(const std::string& productId) const override;
    int getProductValue(const std::string& productId) const override;
    bool canMakePayments() override { return paymentsMode() != kPaymentsOff; }
    void purchaseProduct(const std::string& productId, int quantity) override;
    void restorePurchases() override { restoreRequested = true; }
    bool supportsReviewPrompt() override { return false; }
    // No review prompt on this machine: the caller opens the rate page.
    bool requestReview() override { return false; }

    // --- Own operations -------------------------------------------------------------
    // Reads the ledger and reports every bought, unfinished transaction again
    // (held back as "tx<number>"); a payment left on its sheet is failed.
    virtual void start();
    virtual void stop();
    virtual void mainThreadUpdate();
    virtual void clearCatalogue();
    virtual void deleteProducts();
    virtual void onProductsReceived() { dispatchProductsReceived(true); }
    virtual void onProductsRequestFailed(const std::string& errorText);
    virtual bool hasProduct(const std::string& productId) { return getProduct(productId) != nullptr; }
    virtual int getPurchaseCount(const std::string& productId) const;

    // The answer on the payment sheet or from the setting (main thread).
    void completeTransaction(int64_t ledgerNumber, int answer);

    // Settings for tests: the catalogue file, and the payments answer (-1
    // reads config_app.json through the current plug-in).
    void setCatalogueFile(std::string name, int location);
    void setPaymentsMode(int mode) { paymentsOverride_ = mode; }
    int paymentsMode() const;

    // Copies, under the ledger's lock.
    std::vector<LedgerRecord> ledgerRecords();
    std::string ledgerPath() const { return ledger_.path(); }
    std::string ledgerDamagedPath();
    // Transactions whose booking waits for the save store's save.
    int bookedCount();

    // --- Members ------------------------------------------------------------------
    std::map<std::string, int32_t> productValues;
    std::map<std::string, bool> consumableFlags;
    // The catalogue entries of the last products answer, by product id.
    std::map<std::string, CatalogueEntry> storeProducts;
    std::atomic<bool> restoreRequested{false};
    std::atomic<bool> productsRequested{false};
    std::atomic<bool> reviewRequested{false};
    int32_t pendingPurchaseQuantity = 0;
    std::string pendingPurchaseId;
    // Transactions kept open while deferredFinish is set: transaction number
    // to ledger number.
    std::map<int, int64_t> openTransactions;

private:
    // Reports a bought transaction as the payment queue's observer does.
    void reportPurchased(const LedgerRecord& record, bool inProgress);
    void fetchProducts();
    void restore();
    // Finishes the booked transactions once the save store holds them.
    void finishBooked();
    void openPaymentSheet(int64_t ledgerNumber, const std::string& text);
    void answerSheet(Event* event, int answer);
    void onSheetConfirmed(Event* event);
    void onSheetCancelled(Event* event);
    void onUpdateScene();
    void onMainThreadUpdate();
    void onStart();
    void onStop();

    // Guards the pending purchase, the registration maps, productIds while
    // read off the game thread, openTransactions and the booking lists.
    mutable Mutex stateLock_;
    Mutex ledgerLock_;
    StoreLedger ledger_;
    StoreCatalogue catalogue_;
    std::string catalogueName_ = StoreCatalogue::kFileName;
    int catalogueLocation_ = 0;
    int paymentsOverride_ = -1;
    // Ledger numbers reported since the last update, and those whose
    // delivery that update has done.
    std::vector<int64_t> reported_;
    std::vector<int64_t> booked_;
    // Open payment sheets (game thread): window to ledger number.
    std::map<const void*, int64_t> sheets_;
};

}  // namespace keld::linux_platform
