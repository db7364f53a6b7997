// Reachability from the network interfaces: the classification, the kernel's
// link and address messages that keep it current, the loopback hosts, and the
// real system's interfaces read and watched.
#include <gtest/gtest.h>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <arpa/inet.h>
#include <net/if.h>

#include <cstring>

#include "platform/linux/online/LinuxReachability.h"

namespace keld::linux_platform {
namespace {

constexpr unsigned kUpRunning = IFF_UP | IFF_RUNNING;

NetworkInterfaceInfo reachIface(const char* name, int index, unsigned flags, std::vector<std::string> addresses = {}) {
    NetworkInterfaceInfo info;
    info.name = name;
    info.index = index;
    info.flags = flags;
    info.addresses = std::move(addresses);
    return info;
}

// A lister that counts its calls.
struct ReachLister {
    std::vector<NetworkInterfaceInfo> interfaces;
    int calls = 0;
    LinuxReachability::InterfaceLister get() {
        return [this] {
            ++calls;
            return interfaces;
        };
    }
};

// One netlink link message: the interface's index, flags and name.
std::vector<uint8_t> linkMessage(uint16_t type, int index, unsigned flags, const char* name) {
    const size_t nameLength = std::strlen(name) + 1;
    const size_t length = NLMSG_LENGTH(sizeof(ifinfomsg)) + RTA_SPACE(nameLength);
    std::vector<uint8_t> buffer(NLMSG_ALIGN(length), 0);
    auto* header = reinterpret_cast<nlmsghdr*>(buffer.data());
    header->nlmsg_len = uint32_t(length);
    header->nlmsg_type = type;
    auto* info = static_cast<ifinfomsg*>(NLMSG_DATA(header));
    info->ifi_index = index;
    info->ifi_flags = flags;
    auto* attribute = IFLA_RTA(info);
    attribute->rta_type = IFLA_IFNAME;
    attribute->rta_len = uint16_t(RTA_LENGTH(nameLength));
    std::memcpy(RTA_DATA(attribute), name, nameLength);
    return buffer;
}

std::vector<uint8_t> addressMessage(uint16_t type, int index, const char* address) {
    const size_t length = NLMSG_LENGTH(sizeof(ifaddrmsg)) + RTA_SPACE(4);
    std::vector<uint8_t> buffer(NLMSG_ALIGN(length), 0);
    auto* header = reinterpret_cast<nlmsghdr*>(buffer.data());
    header->nlmsg_len = uint32_t(length);
    header->nlmsg_type = type;
    auto* info = static_cast<ifaddrmsg*>(NLMSG_DATA(header));
    info->ifa_family = AF_INET;
    info->ifa_index = uint32_t(index);
    auto* attribute = IFA_RTA(info);
    attribute->rta_type = IFA_LOCAL;
    attribute->rta_len = uint16_t(RTA_LENGTH(4));
    inet_pton(AF_INET, address, RTA_DATA(attribute));
    return buffer;
}

TEST(LinuxReachability, InterfacesClassify) {
    struct Row {
        const char* name;
        std::vector<NetworkInterfaceInfo> interfaces;
        bool reachable;
        bool wifi;
    };
    const std::vector<Row> rows = {
        {"none", {}, false, false},
        {"loopback only", {reachIface("lo", 1, kUpRunning | IFF_LOOPBACK, {"127.0.0.1"})}, false, false},
        {"ethernet",
         {reachIface("lo", 1, kUpRunning | IFF_LOOPBACK, {"127.0.0.1"}), reachIface("eth0", 2, kUpRunning, {"192.0.2.7"})},
         true,
         true},
        {"cellular only", {reachIface("wwan0", 3, kUpRunning, {"198.51.100.4"})}, true, false},
        {"cellular and wifi",
         {reachIface("wwan0", 3, kUpRunning, {"198.51.100.4"}), reachIface("wlan0", 4, kUpRunning, {"10.0.0.2"})},
         true,
         true},
        {"ethernet down", {reachIface("eth0", 2, IFF_RUNNING, {"192.0.2.7"})}, false, false},
        {"ethernet not running", {reachIface("eth0", 2, IFF_UP, {"192.0.2.7"})}, false, false},
        {"ethernet without address", {reachIface("eth0", 2, kUpRunning)}, false, false},
    };
    for (const Row& row : rows) {
        ReachLister lister{row.interfaces};
        LinuxReachability reachability(lister.get(), false);
        EXPECT_EQ(reachability.isReachable(), row.reachable) << row.name;
        EXPECT_EQ(reachability.isReachableViaWifi(), row.wifi) << row.name;
        EXPECT_EQ(lister.calls, 1) << row.name;
    }
}

TEST(LinuxReachability, KernelMessagesKeepTheAnswersCurrent) {
    ReachLister lister{{reachIface("lo", 1, kUpRunning | IFF_LOOPBACK, {"127.0.0.1"}),
                        reachIface("eth0", 2, kUpRunning, {"192.0.2.7"})}};
    LinuxReachability reachability(lister.get(), false);
    ASSERT_TRUE(reachability.isReachable());
    ASSERT_TRUE(reachability.isMonitoring());

    auto down = linkMessage(RTM_NEWLINK, 2, IFF_RUNNING, "eth0");
    reachability.handleNetlinkMessages(down.data(), down.size());
    EXPECT_FALSE(reachability.isReachable());
    EXPECT_EQ(lister.calls, 1);

    // A new cellular link with an address, in one buffer: reachable, not via wifi.
    std::vector<uint8_t> both = linkMessage(RTM_NEWLINK, 5, kUpRunning, "wwan0");
    const auto address = addressMessage(RTM_NEWADDR, 5, "198.51.100.4");
    both.insert(both.end(), address.begin(), address.end());
    reachability.handleNetlinkMessages(both.data(), both.size());
    EXPECT_TRUE(reachability.isReachable());
    EXPECT_FALSE(reachability.isReachableViaWifi());

    auto up = linkMessage(RTM_NEWLINK, 2, kUpRunning, "eth0");
    reachability.handleNetlinkMessages(up.data(), up.size());
    EXPECT_TRUE(reachability.isReachableViaWifi());

    auto removed = addressMessage(RTM_DELADDR, 2, "192.0.2.7");
    reachability.handleNetlinkMessages(removed.data(), removed.size());
    EXPECT_FALSE(reachability.isReachableViaWifi());
    auto gone = linkMessage(RTM_DELLINK, 5, 0, "wwan0");
    reachability.handleNetlinkMessages(gone.data(), gone.size());
    EXPECT_FALSE(reachability.isReachable());
    EXPECT_EQ(lister.calls, 1);
}

TEST(LinuxReachability, TruncatedMessagesAreIgnored) {
    ReachLister lister{{reachIface("eth0", 2, kUpRunning, {"192.0.2.7"})}};
    LinuxReachability reachability(lister.get(), false);
    ASSERT_TRUE(reachability.isReachable());
    auto down = linkMessage(RTM_NEWLINK, 2, IFF_RUNNING, "eth0");
    for (size_t cut = 0; cut < down.size(); ++cut) reachability.handleNetlinkMessages(down.data(), cut);
    EXPECT_TRUE(reachability.isReachable());
    // A length that claims more than the buffer holds.
    reinterpret_cast<nlmsghdr*>(down.data())->nlmsg_len = 4096;
    reachability.handleNetlinkMessages(down.data(), down.size());
    EXPECT_TRUE(reachability.isReachable());
}

TEST(LinuxReachability, LoopbackHostsNeedNoNetwork) {
    ReachLister lister;
    LinuxReachability reachability(lister.get(), false);
    struct Row {
        const char* host;
        bool reachable;
    };
    const Row rows[] = {{"localhost", true},  {"LOCALHOST", true},       {"127.0.0.1", true},
                        {"127.8.9.10", true}, {"::1", true},             {"[::1]", true},
                        {"128.0.0.1", false}, {"relay.example.org", false}, {"localhost.example.org", false},
                        {"", false}};
    for (const Row& row : rows) EXPECT_EQ(reachability.isHostReachable(row.host), row.reachable) << row.host;
}

TEST(LinuxReachability, TheSystemIsReadAndWatched) {
    LinuxReachability reachability;
    const bool reachable = reachability.isReachable();
    EXPECT_EQ(reachability.isReachableViaWifi() && !reachable, false);
    reachability.mainThreadTick();
    EXPECT_EQ(reachability.isReachable(), reachable);
    bool loopbackSeen = false;
    for (const NetworkInterfaceInfo& info : LinuxReachability::systemInterfaces()) {
        loopbackSeen = loopbackSeen || (info.flags & IFF_LOOPBACK);
    }
    EXPECT_TRUE(loopbackSeen);
}

}  // namespace
}  // namespace keld::linux_platform
