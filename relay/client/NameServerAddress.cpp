#include "relay/client/NameServerAddress.h"

#include <mutex>

namespace RelayKit::LoadBalancing {

namespace {

// Made on first use and never destroyed: a client may still read it while
// statics go away at exit.
struct NameServerSetting {
    std::mutex lock;
    Common::RelayString address{L"localhost"};
};

NameServerSetting& nameServerSetting() {
    static NameServerSetting* setting = new NameServerSetting();
    return *setting;
}

}  // namespace

Common::RelayString defaultNameServerAddress() {
    NameServerSetting& setting = nameServerSetting();
    std::lock_guard<std::mutex> guard(setting.lock);
    return setting.address;
}

void setDefaultNameServerAddress(const Common::RelayString& address) {
    NameServerSetting& setting = nameServerSetting();
    std::lock_guard<std::mutex> guard(setting.lock);
    setting.address = address;
}

}  // namespace RelayKit::LoadBalancing
