#pragma once
// The networking service's seam: one current instance (a do-nothing default
// until the platform installs its own), the reply tree of the latest redeem
// request, the redeem events the game listens to and the store's rating page.
// The service's requests, links and mails come with the online services.

#include "engine/core/object/EventDispatcher.h"
#include "engine/data/Data.h"

namespace keld {

class INetworking : public EventDispatcher {
public:
    // Dispatched on the service once the reply is stored in data().
    static constexpr int REDEEM_SUCCESS = 4325;
    static constexpr int REDEEM_FAILED = 4326;

    INetworking();
    ~INetworking() override;

    // The installed instance, or the default one (made on first use and
    // never destroyed).
    static INetworking* getInstance();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(INetworking* networking);
    // Deletes the installed instance unless it is the default; the default
    // becomes current.
    static void resetInstance();

    // The reply data: "redeem" -> "data" holds the rewards by key,
    // "redeem" -> "message" the text of a refusal.
    Data& data() { return data_; }
    const Data& data() const { return data_; }

    // Opens the platform store's rating page of the app; nothing on the default.
    virtual void openRatePage(int appId) {}

private:
    Data data_;
};

}  // namespace keld
