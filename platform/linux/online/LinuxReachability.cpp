#include "platform/linux/online/LinuxReachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"

namespace keld::linux_platform {

namespace {


constexpr size_t kNetlinkBufferBytes = 16 * 1024;

std::string addressText(int family, const void* bytes) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(family, bytes, text, sizeof text)) return {};
    return text;
}

bool counts(const std::string& name, unsigned flags, const std::vector<std::string>& addresses) {
    return (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) && !addresses.empty() && !name.empty();
}

}  // namespace

std::vector<NetworkInterfaceInfo> LinuxReachability::systemInterfaces() {
    std::vector<NetworkInterfaceInfo> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name) continue;
        auto found = std::find_if(out.begin(), out.end(),
                                  [&](const NetworkInterfaceInfo& known) { return known.name == entry->ifa_name; });
        if (found == out.end()) {
            NetworkInterfaceInfo info;
            info.name = entry->ifa_name;
            info.index = int(if_nametoindex(entry->ifa_name));
            info.flags = entry->ifa_flags;
            out.push_back(std::move(info));
            found = out.end() - 1;
        }
        const sockaddr* address = entry->ifa_addr;
        std::string text;
        if (address && address->sa_family == AF_INET) {
            text = addressText(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
        } else if (address && address->sa_family == AF_INET6) {
            text = addressText(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
        }
        if (!text.empty()) found->addresses.push_back(text);
    }
    freeifaddrs(list);
    return out;
}

LinuxReachability::LinuxReachability(InterfaceLister lister, bool watchKernel)
    : lister_(std::move(lister)), watchKernel_(watchKernel) {
    className_ = "LinuxReachability";
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                   SpecificFunctor(this, &LinuxReachability::mainThreadTick));
}

LinuxReachability::~LinuxReachability() {
    GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                      SpecificFunctor(this, &LinuxReachability::mainThreadTick));
    ScopedLock guard(tableLock);
    if (netlinkSocket_ >= 0) close(netlinkSocket_);
    netlinkSocket_ = -1;
}

bool LinuxReachability::isReachable() {
    if (!monitoring_.load(std::memory_order_acquire)) startMonitoring();
    return reachable_.load(std::memory_order_acquire);
}

bool LinuxReachability::isReachableViaWifi() {
    return isReachable() && reachableViaWifi_.load(std::memory_order_acquire);
}

bool LinuxReachability::isLoopbackHost(const std::string& host) {
    std::string name = host;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    std::string lower = name;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    if (lower == "localhost" || lower == "localhost.") return true;
    in_addr v4 {};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

bool LinuxReachability::isHostReachable(const std::string& host) {
    return isLoopbackHost(host) || isReachable();
}

void LinuxReachability::startMonitoring() {
    ScopedLock guard(tableLock);
    if (monitoring_.load(std::memory_order_relaxed)) return;
    bool watching = !watchKernel_;
    if (watchKernel_ && netlinkSocket_ < 0) {
        // Opened before the interfaces are read, so no change falls between.
        const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (fd >= 0) {
            sockaddr_nl local {};
            local.nl_family = AF_NETLINK;
            local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
            if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) {
                netlinkSocket_ = fd;
            } else {
                close(fd);
            }
        }
        if (netlinkSocket_ < 0) logMessage("LinuxReachability: network changes cannot be watched: %s", std::strerror(errno));
    }
    watching = watching || netlinkSocket_ >= 0;
    readInterfaces();
    // Without a watch the next question reads the interfaces again.
    monitoring_.store(watching, std::memory_order_release);
}

void LinuxReachability::readInterfaces() {
    interfaces_.clear();
    if (lister_) {
        for (NetworkInterfaceInfo& info : lister_()) {
            Interface& entry = interfaces_[info.index];
            entry.name = std::move(info.name);
            entry.flags = info.flags;
            entry.addresses = std::move(info.addresses);
        }
    }
    classify();
}

void LinuxReachability::classify() {
    bool any = false;
    bool other = false;
    for (const auto& [index, entry] : interfaces_) {
        if (!counts(entry.name, entry.flags, entry.addresses)) continue;
        any = true;
        if (entry.name.compare(0, 4, "wwan") != 0) other = true;
    }
    reachableViaWifi_.store(other, std::memory_order_release);
    reachable_.store(any, std::memory_order_release);
}

void LinuxReachability::mainThreadTick() {
    if (!monitoring_.load(std::memory_order_acquire)) return;
    ScopedLock guard(tableLock);
    if (netlinkSocket_ < 0) return;
    if (readBuffer_.empty()) readBuffer_.resize(kNetlinkBufferBytes);
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t got = recv(netlinkSocket_, readBuffer_.data(), readBuffer_.size(), MSG_DONTWAIT);
        if (got > 0) {
            handleNetlinkMessages(readBuffer_.data(), size_t(got));
            continue;
        }
        if (got < 0 && errno == ENOBUFS) {
            // Messages were lost: read the whole picture again.
            readInterfaces();
            continue;
        }
        break;
    }
}

void LinuxReachability::handleNetlinkMessages(const void* bytes, size_t length) {
    ScopedLock guard(tableLock);
    const auto* base = static_cast<const uint8_t*>(bytes);
    size_t at = 0;
    while (base && length - at >= sizeof(nlmsghdr)) {
        const auto* header = reinterpret_cast<const nlmsghdr*>(base + at);
        const size_t messageLength = header->nlmsg_len;
        if (messageLength < sizeof(nlmsghdr) || messageLength > length - at) break;
        if (header->nlmsg_type == NLMSG_DONE) break;
        applyMessage(header);
        at += std::min<size_t>(NLMSG_ALIGN(messageLength), length - at);
    }
    classify();
}

void LinuxReachability::applyMessage(const nlmsghdr* header) {
    const unsigned type = header->nlmsg_type;
    if (type == NLMSG_OVERRUN) {
        readInterfaces();
        return;
    }
    if (type == RTM_NEWLINK || type == RTM_DELLINK) {
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return;
        const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(header));
        if (type == RTM_DELLINK) {
            interfaces_.erase(info->ifi_index);
            return;
        }
        Interface& entry = interfaces_[info->ifi_index];
        entry.flags = info->ifi_flags;
        int attributesLength = int(header->nlmsg_len - NLMSG_LENGTH(sizeof(ifinfomsg)));
        for (auto* attribute = IFLA_RTA(info); RTA_OK(attribute, attributesLength);
             attribute = RTA_NEXT(attribute, attributesLength)) {
            if (attribute->rta_type != IFLA_IFNAME) continue;
            const auto* name = static_cast<const char*>(RTA_DATA(attribute));
            entry.name.assign(name, strnlen(name, RTA_PAYLOAD(attribute)));
        }
        return;
    }
    if (type != RTM_NEWADDR && type != RTM_DELADDR) return;
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) return;
    const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(header));
    const size_t addressBytes = info->ifa_family == AF_INET ? 4 : info->ifa_family == AF_INET6 ? 16 : 0;
    if (addressBytes == 0) return;
    std::string text;
    int attributesLength = int(header->nlmsg_len - NLMSG_LENGTH(sizeof(ifaddrmsg)));
    for (auto* attribute = IFA_RTA(info); RTA_OK(attribute, attributesLength);
         attribute = RTA_NEXT(attribute, attributesLength)) {
        if ((attribute->rta_type == IFA_LOCAL || (attribute->rta_type == IFA_ADDRESS && text.empty())) &&
            RTA_PAYLOAD(attribute) >= addressBytes) {
            text = addressText(info->ifa_family, RTA_DATA(attribute));
        }
    }
    if (text.empty()) return;
    const int index = int(info->ifa_index);
    if (type == RTM_DELADDR) {
        auto found = interfaces_.find(index);
        if (found == interfaces_.end()) return;
        auto& addresses = found->second.addresses;
        addresses.erase(std::remove(addresses.begin(), addresses.end(), text), addresses.end());
        return;
    }
    auto& addresses = interfaces_[index].addresses;
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.push_back(text);
}

}  // namespace keld::linux_platform
