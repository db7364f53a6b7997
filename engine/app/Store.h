#pragma once
// The store service's seam: one current instance (a do-nothing default until
// the platform installs its own) whose purchase and restore events the game
// listens to, and the platform's own rating request. The default sells
// nothing and has no rating request. Catalogue, purchases and restores come
// with the online services.

#include "engine/core/object/EventDispatcher.h"

namespace keld {

class IStore : public EventDispatcher {
public:
    // A purchase completed: "productId" (text), "quantity", "restored",
    // "transactionId" (ints).
    static constexpr int PURCHASE_PRODUCT_SUCCESS_EVENT = 1233;
    // Restoring purchases finished.
    static constexpr int RESTORE_PURCHASES_FINISHED_EVENT = 1236;
    // Restoring purchases failed: "error" (text).
    static constexpr int RESTORE_PURCHASES_FAILED_EVENT = 1237;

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

    // Starts the platform's own rating request; false when there is none.
    virtual bool requestReview() { return false; }
};

}  // namespace keld
