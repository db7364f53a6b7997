#include "engine/app/NetworkStatus.h"

namespace keld {

namespace {

class DefaultNetworkStatus final : public INetworkStatus {
public:
    std::string getServiceName() const override { return "The Game Network"; }
    int getRoundTripTime() const override { return 0; }
    bool isInRoom() const override { return false; }
};

INetworkStatus* gNetworkStatusInstalled = nullptr;
INetworkStatus* gNetworkStatusDefault = nullptr;

}  // namespace

INetworkStatus& networkStatus() {
    static auto* fallback = new DefaultNetworkStatus();  // never destroyed
    if (gNetworkStatusInstalled) return *gNetworkStatusInstalled;
    return gNetworkStatusDefault ? *gNetworkStatusDefault : *fallback;
}

void setNetworkStatus(INetworkStatus* status) { gNetworkStatusInstalled = status; }

void setDefaultNetworkStatus(INetworkStatus* status) { gNetworkStatusDefault = status; }

}  // namespace keld
