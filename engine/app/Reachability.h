#pragma once
// The reachability service's seam: whether the network can be reached, and
// whether over a local wireless network. The default answers no to both, so
// callers that need the network treat it as offline.

#include <string>

#include "engine/core/object/EventDispatcher.h"

namespace keld {

class IReachability : public EventDispatcher {
public:
    IReachability();
    ~IReachability() override;

    // The installed instance, or the default one (made before main, or on
    // first use, and never destroyed).
    static IReachability* getInstance();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(IReachability* reachability);
    // Deletes the installed instance unless it is the default; the default
    // becomes current.
    static void resetInstance();

    virtual bool isReachable() { return false; }
    virtual bool isReachableViaWifi() { return false; }
    // Whether this host can be reached; without a finer answer, whether the
    // network can.
    virtual bool isHostReachable(const std::string& /*host*/) { return isReachable(); }
};

}  // namespace keld
