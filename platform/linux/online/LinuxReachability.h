#pragma once
// This machine's reachability service, from its network interfaces: an
// interface counts when it is up, running, not the loopback and has an
// address. None: not reachable. Only cellular ones ("wwan*"): reachable, not
// via a local wireless network. Any other: both.
//
// The first question reads the interfaces and starts watching the kernel's
// link and address messages (a netlink socket read without blocking in the
// main-thread tick), which keep the answers current without reading the
// interfaces again. The answers are kept in atomics: the game thread asks,
// the main thread updates. Installed on INITIALIZE_INTERFACES, reset on QUIT
// (ServiceTable.h).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/app/Reachability.h"
#include "engine/core/os/Mutex.h"

struct nlmsghdr;

namespace keld::linux_platform {

struct NetworkInterfaceInfo {
    std::string name;
    int index = 0;
    unsigned flags = 0;  // IFF_UP, IFF_RUNNING, IFF_LOOPBACK ...
    std::vector<std::string> addresses;  // as text
};

class LinuxReachability : public IReachability {
public:
    using InterfaceLister = std::function<std::vector<NetworkInterfaceInfo>()>;

    // The system's interfaces (getifaddrs).
    static std::vector<NetworkInterfaceInfo> systemInterfaces();

    // `watchKernel` false leaves the kernel's messages unread: a test feeds
    // them through handleNetlinkMessages.
    explicit LinuxReachability(InterfaceLister lister = &LinuxReachability::systemInterfaces, bool watchKernel = true);
    ~LinuxReachability() override;

    bool isReachable() override;
    bool isReachableViaWifi() override;
    // The loopback ("localhost", 127.0.0.0/8, ::1) needs no network;
    // otherwise isReachable().
    bool isHostReachable(const std::string& host) override;

    // Main thread: reads what the kernel reported since the last tick.
    void mainThreadTick();
    // Applies a buffer of netlink route messages (link and address news).
    void handleNetlinkMessages(const void* bytes, size_t length);

    static bool isLoopbackHost(const std::string& host);
    bool isMonitoring() const { return monitoring_.load(std::memory_order_acquire); }

private:
    struct Interface {
        std::string name;
        unsigned flags = 0;
        std::vector<std::string> addresses;
    };

    void startMonitoring();
    void readInterfaces();
    // Recomputes the answers from the table (hold tableLock).
    void classify();
    // One route message (hold tableLock).
    void applyMessage(const nlmsghdr* header);

    InterfaceLister lister_;
    bool watchKernel_;
    Mutex tableLock;
    std::map<int, Interface> interfaces_;
    int netlinkSocket_ = -1;
    std::vector<uint8_t> readBuffer_;
    std::atomic<bool> reachable_{false};
    std::atomic<bool> reachableViaWifi_{false};
    std::atomic<bool> monitoring_{false};
};

}  // namespace keld::linux_platform
