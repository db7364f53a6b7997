#include "platform/linux/gameservice/LocalLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"

namespace keld::linux_platform {

namespace {

constexpr const char* kLoopbackBroadcast = "127.255.255.255";
// Per connection and service, so one busy peer cannot starve the others.
constexpr size_t kReadBudget = 1u << 20;
// Datagrams read per service at most.
constexpr int kDatagramBudget = 256;

std::string randomPeerId() {
    std::random_device device;
    const uint64_t value = (uint64_t{device()} << 32) ^ device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

sockaddr_in makeAddress(in_addr address, uint16_t port) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_addr = address;
    out.sin_port = htons(port);
    return out;
}

uint16_t localPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return ntohs(address.sin_port);
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int openSocket(int type) { return ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

void setFlag(int fd, int option) {
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, option, &on, sizeof on);
}

}  // namespace

struct LocalLink::Connection {
    int fd = -1;
    ConnState state = ConnState::Hello;
    std::string peer;
    std::string name;
    in_addr address{};
    uint16_t udpPort = 0;
    double deadline = 0;
    link_wire::FrameReader reader;
    std::vector<uint8_t> out;
    size_t outOffset = 0;
    // Closing once what is queued has gone (a decline).
    bool closing = false;
};

std::vector<LocalLinkInterface> LocalLink::systemInterfaces() {
    std::vector<LocalLinkInterface> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        LocalLinkInterface item;
        item.name = entry->ifa_name ? entry->ifa_name : "";
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if ((entry->ifa_flags & IFF_BROADCAST) != 0 && entry->ifa_broadaddr != nullptr &&
            entry->ifa_broadaddr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_broadaddr);
            if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) item.broadcast = text;
        }
        out.push_back(item);
    }
    ::freeifaddrs(list);
    return out;
}

LocalLink::LocalLink(Settings settings, LocalLinkListener* listener)
    : settings_(std::move(settings)), listener_(listener) {}

LocalLink::~LocalLink() { stop(); }

in_addr LocalLink::bindAddress() const {
    in_addr address{};
    address.s_addr = htonl(settings_.localNetwork ? INADDR_ANY : INADDR_LOOPBACK);
    return address;
}

bool LocalLink::start(Mode mode, const std::string& sessionId, const std::string& displayName) {
    stop();
    if (sessionId.size() > link_wire::kMaxSessionIdLength) return false;
    mode_ = mode;
    sessionId_ = sessionId;
    // Cut at a character's start, so the name stays whole UTF-8.
    name_ = displayName.substr(0, link_wire::kMaxNameLength);
    while (name_.size() < displayName.size() && !name_.empty() &&
           (static_cast<uint8_t>(displayName[name_.size()]) & 0xc0) == 0x80) {
        name_.pop_back();
    }
    peerId_ = randomPeerId();
    available_ = mode != Mode::Client;
    if (!openSockets()) {
        stop();
        return false;
    }
    nextAnnounce_ = processClock().steadySeconds();
    return true;
}

bool LocalLink::openSockets() {
    const sockaddr_in own = makeAddress(bindAddress(), 0);
    udp_ = openSocket(SOCK_DGRAM);
    tcp_ = openSocket(SOCK_STREAM);
    if (udp_ < 0 || tcp_ < 0) return false;
    setFlag(udp_, SO_BROADCAST);
    if (::bind(udp_, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0 ||
        ::bind(tcp_, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0 || ::listen(tcp_, 16) != 0) {
        KELD_LOG_ERROR("LocalLink: cannot open the session's sockets: errno %d", errno);
        return false;
    }
    udpPort_ = localPort(udp_);
    tcpPort_ = localPort(tcp_);
    if (mode_ == Mode::Server) return true;
    // Every session of the machine shares the announcement port; bound to
    // the broadcast address it hears announcements and nothing else.
    announceSocket_ = openSocket(SOCK_DGRAM);
    if (announceSocket_ < 0) return false;
    setFlag(announceSocket_, SO_REUSEADDR);
    in_addr listenOn = bindAddress();
    if (!settings_.localNetwork) ::inet_pton(AF_INET, kLoopbackBroadcast, &listenOn);
    const sockaddr_in shared = makeAddress(listenOn, settings_.port);
    if (::bind(announceSocket_, reinterpret_cast<const sockaddr*>(&shared), sizeof shared) != 0) {
        KELD_LOG_ERROR("LocalLink: cannot listen on port %u: errno %d", unsigned{settings_.port}, errno);
        return false;
    }
    return true;
}

void LocalLink::stop() {
    for (auto& connection : connections_) closeFd(connection->fd);
    connections_.clear();
    heard_.clear();
    reports_.clear();
    closeFd(udp_);
    closeFd(tcp_);
    closeFd(announceSocket_);
    udpPort_ = tcpPort_ = 0;
}

std::vector<sockaddr_in> LocalLink::announcementTargets() const {
    std::vector<sockaddr_in> out;
    in_addr loopback{};
    ::inet_pton(AF_INET, kLoopbackBroadcast, &loopback);
    out.push_back(makeAddress(loopback, settings_.port));
    if (!settings_.localNetwork) return out;
    const std::vector<LocalLinkInterface> interfaces =
        settings_.interfaces ? settings_.interfaces() : systemInterfaces();
    for (const LocalLinkInterface& item : interfaces) {
        in_addr address{};
        if (!item.up || item.loopback || ::inet_pton(AF_INET, item.broadcast.c_str(), &address) != 1) continue;
        const sockaddr_in target = makeAddress(address, settings_.port);
        const bool known = std::any_of(out.begin(), out.end(), [&](const sockaddr_in& other) {
            return other.sin_addr.s_addr == target.sin_addr.s_addr;
        });
        if (!known) out.push_back(target);
    }
    return out;
}

std::vector<sockaddr_in> LocalLink::boundAddresses() const {
    std::vector<sockaddr_in> out;
    for (int fd : {udp_, tcp_, announceSocket_}) {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        if (fd >= 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) out.push_back(address);
    }
    return out;
}

void LocalLink::setAvailable(bool available) {
    if (available_ == available) return;
    available_ = available;
    // Heard at once, not a second later.
    nextAnnounce_ = processClock().steadySeconds();
}

LocalLink::Connection* LocalLink::findConnection(const std::string& peer) {
    for (auto& connection : connections_) {
        if (connection->peer == peer && connection->state != ConnState::Hello) return connection.get();
    }
    return nullptr;
}

const LocalLink::Connection* LocalLink::findConnection(const std::string& peer) const {
    return const_cast<LocalLink*>(this)->findConnection(peer);
}

bool LocalLink::isConnected(const std::string& peer) const {
    const Connection* connection = findConnection(peer);
    return connection && connection->state == ConnState::Connected && !connection->closing;
}

std::string LocalLink::peerName(const std::string& peer) const {
    if (const Connection* connection = findConnection(peer)) return connection->name;
    const auto found = heard_.find(peer);
    return found == heard_.end() ? std::string() : found->second.name;
}

std::vector<std::string> LocalLink::connectedPeers() const {
    std::vector<std::string> out;
    for (const auto& connection : connections_) {
        if (connection->state == ConnState::Connected && !connection->closing) out.push_back(connection->peer);
    }
    return out;
}

void LocalLink::acceptPeer(const std::string& peer) {
    Connection* connection = findConnection(peer);
    if (!connection || connection->state != ConnState::Requested) return;
    link_wire::appendFrame(connection->out, link_wire::kAccept, nullptr, 0);
    connection->state = ConnState::Connected;
    flush(*connection);
    report(peer, connection->name, kConnected);
}

void LocalLink::declinePeer(const std::string& peer) {
    Connection* connection = findConnection(peer);
    if (!connection || connection->state != ConnState::Requested) return;
    link_wire::appendFrame(connection->out, link_wire::kDecline, nullptr, 0);
    connection->closing = true;
    connection->deadline = processClock().steadySeconds() + 1.0;
    flush(*connection);
}

bool LocalLink::connectToPeer(const std::string& peer, double timeoutSeconds) {
    const auto found = heard_.find(peer);
    if (!isRunning() || mode_ == Mode::Server || found == heard_.end() || !found->second.reported ||
        findConnection(peer)) {
        return false;
    }
    const Heard& host = found->second;
    auto connection = std::make_unique<Connection>();
    connection->fd = openSocket(SOCK_STREAM);
    if (connection->fd < 0) return false;
    // From the address the session listens on, so a loopback session stays there.
    const sockaddr_in own = makeAddress(bindAddress(), 0);
    const sockaddr_in to = makeAddress(host.address, host.tcpPort);
    if (::bind(connection->fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0 ||
        (::connect(connection->fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        closeFd(connection->fd);
        return false;
    }
    link_wire::Hello hello{sessionId_, peerId_, name_, udpPort_};
    const std::vector<uint8_t> body = encodeHello(hello);
    link_wire::appendFrame(connection->out, link_wire::kHello, body.data(), body.size());
    connection->state = ConnState::Connecting;
    connection->peer = peer;
    connection->name = host.name;
    connection->address = host.address;
    connection->udpPort = host.udpPort;
    connection->deadline =
        processClock().steadySeconds() + (timeoutSeconds > 0 ? timeoutSeconds : kDefaultConnectSeconds);
    connections_.push_back(std::move(connection));
    return true;
}

void LocalLink::disconnectPeer(const std::string& peer) {
    for (size_t i = 0; i < connections_.size(); ++i) {
        if (connections_[i]->peer == peer && connections_[i]->state != ConnState::Hello) {
            closeConnection(i, true);
            return;
        }
    }
}

void LocalLink::disconnectAll() {
    while (!connections_.empty()) closeConnection(connections_.size() - 1, true);
}

bool LocalLink::send(const std::vector<std::string>& peers, const uint8_t* bytes, size_t length, bool reliable) {
    if (peers.empty() || length > (reliable ? link_wire::kMaxMessage : link_wire::kMaxUnreliablePayload)) return false;
    bool all = true;
    for (const std::string& peer : peers) {
        Connection* connection = findConnection(peer);
        if (!connection || connection->state != ConnState::Connected || connection->closing) {
            all = false;
            continue;
        }
        all = (reliable ? sendReliable(*connection, bytes, length) : sendUnreliable(*connection, bytes, length)) && all;
    }
    return all;
}

bool LocalLink::sendToAll(const uint8_t* bytes, size_t length, bool reliable) {
    const std::vector<std::string> peers = connectedPeers();
    return send(peers, bytes, length, reliable);
}

bool LocalLink::sendReliable(Connection& connection, const uint8_t* bytes, size_t length) {
    if (connection.out.size() - connection.outOffset + length > kMaxQueuedBytes) return false;
    link_wire::appendFrame(connection.out, link_wire::kMessage, bytes, length);
    // A failed write is found and reported by the next service.
    flush(connection);
    return true;
}

bool LocalLink::sendUnreliable(const Connection& connection, const uint8_t* bytes, size_t length) {
    const std::vector<uint8_t> datagram = link_wire::encodeData(sessionId_, peerId_, bytes, length);
    const sockaddr_in to = makeAddress(connection.address, connection.udpPort);
    return !datagram.empty() && ::sendto(udp_, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                         reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0;
}

void LocalLink::service() {
    if (isRunning()) {
        const double now = processClock().steadySeconds();
        announce(now);
        readAnnouncements(now);
        readDatagrams();
        acceptConnections(now);
        serviceConnections(now);
        for (auto it = heard_.begin(); it != heard_.end();) {
            if (now - it->second.lastHeard > kSilentSeconds) {
                if (it->second.reported && !findConnection(it->first)) report(it->first, it->second.name, kUnavailable);
                it = heard_.erase(it);
            } else {
                ++it;
            }
        }
    }
    deliver();
}

void LocalLink::announce(double now) {
    if (mode_ == Mode::Client || now < nextAnnounce_) return;
    nextAnnounce_ = now + kAnnounceSeconds;
    link_wire::Announcement announcement{sessionId_, peerId_, name_, available_, udpPort_, tcpPort_};
    const std::vector<uint8_t> bytes = encodeAnnouncement(announcement);
    for (const sockaddr_in& to : announcementTargets()) {
        if (settings_.sender) {
            settings_.sender(to, bytes.data(), bytes.size());
        } else {
            ::sendto(udp_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }
}

void LocalLink::readAnnouncements(double now) {
    if (announceSocket_ < 0) return;
    uint8_t buffer[link_wire::kMaxDatagram + 1];
    for (int i = 0; i < kDatagramBudget; ++i) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got =
            ::recvfrom(announceSocket_, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0) return;
        link_wire::Datagram datagram;
        if (static_cast<size_t>(got) > link_wire::kMaxDatagram ||
            !decodeDatagram(buffer, static_cast<size_t>(got), datagram) ||
            datagram.type != link_wire::kAnnouncement || size != sizeof from || from.sin_family != AF_INET) {
            ++dropped_;
            continue;
        }
        const link_wire::Announcement& a = datagram.announcement;
        // Other games' sessions share the port: not an error.
        if (a.sessionId != sessionId_ || a.peerId == peerId_) continue;
        Heard& heard = heard_[a.peerId];
        heard.name = a.name;
        heard.address = from.sin_addr;
        heard.udpPort = a.udpPort;
        heard.tcpPort = a.tcpPort;
        heard.lastHeard = now;
        if (a.takesConnections && !heard.reported) {
            heard.reported = true;
            report(a.peerId, a.name, kAvailable);
        } else if (!a.takesConnections && heard.reported) {
            heard.reported = false;
            // A host closing its session to newcomers is not lost to those in it.
            if (!findConnection(a.peerId)) report(a.peerId, a.name, kUnavailable);
        }
    }
}

void LocalLink::readDatagrams() {
    uint8_t buffer[link_wire::kMaxDatagram + 1];
    for (int i = 0; i < kDatagramBudget; ++i) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got = ::recvfrom(udp_, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0) return;
        link_wire::Datagram datagram;
        if (static_cast<size_t>(got) > link_wire::kMaxDatagram ||
            !decodeDatagram(buffer, static_cast<size_t>(got), datagram) || datagram.type != link_wire::kData ||
            datagram.sessionId != sessionId_) {
            ++dropped_;
            continue;
        }
        // Only a connected peer, from the address it connected from.
        const Connection* connection = findConnection(datagram.peerId);
        if (!connection || connection->state != ConnState::Connected || connection->closing ||
            connection->address.s_addr != from.sin_addr.s_addr || connection->udpPort != ntohs(from.sin_port)) {
            ++dropped_;
            continue;
        }
        Report item;
        item.peer = datagram.peerId;
        item.isData = true;
        item.data.assign(datagram.payload, datagram.payload + datagram.payloadLength);
        reports_.push_back(std::move(item));
    }
}

void LocalLink::acceptConnections(double now) {
    for (int i = 0; i < 16; ++i) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const int fd = ::accept4(tcp_, reinterpret_cast<sockaddr*>(&from), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (mode_ == Mode::Client) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->state = ConnState::Hello;
        connection->address = from.sin_addr;
        connection->deadline = now + kHelloSeconds;
        connections_.push_back(std::move(connection));
    }
}

void LocalLink::serviceConnections(double now) {
    for (size_t i = 0; i < connections_.size();) {
        Connection& connection = *connections_[i];
        bool keep = true;
        if (connection.state == ConnState::Connecting) {
            pollfd item{connection.fd, POLLOUT, 0};
            if (::poll(&item, 1, 0) > 0) {
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &size);
                if (error != 0) {
                    keep = false;
                } else {
                    connection.state = ConnState::AwaitingAccept;
                }
            }
        }
        if (keep && connection.state != ConnState::Connecting) keep = flush(connection) && readConnection(connection);
        const bool waiting = connection.state == ConnState::Connecting ||
                             connection.state == ConnState::AwaitingAccept || connection.state == ConnState::Hello ||
                             connection.closing;
        if (keep && waiting && now > connection.deadline) keep = false;
        if (keep && connection.closing && connection.outOffset == connection.out.size()) keep = false;
        if (!keep) {
            // A declined request was reported by whoever declined it.
            closeConnection(i, !connection.closing);
            continue;
        }
        ++i;
    }
}

bool LocalLink::flush(Connection& connection) {
    while (connection.outOffset < connection.out.size()) {
        const ssize_t sent = ::send(connection.fd, connection.out.data() + connection.outOffset,
                                    connection.out.size() - connection.outOffset, MSG_NOSIGNAL);
        if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN || errno == EINTR;
        connection.outOffset += static_cast<size_t>(sent);
    }
    connection.out.clear();
    connection.outOffset = 0;
    return true;
}

bool LocalLink::readConnection(Connection& connection) {
    uint8_t buffer[64 << 10];
    size_t total = 0;
    while (total < kReadBudget) {
        const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (got == 0) return false;
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        total += static_cast<size_t>(got);
        if (!connection.reader.feed(buffer, static_cast<size_t>(got))) {
            ++dropped_;
            logMessage("LocalLink: peer %s sent a frame past the largest message; closed", connection.peer.c_str());
            return false;
        }
        link_wire::FrameReader::Frame frame;
        while (connection.reader.next(frame)) {
            if (!handleFrame(connection, frame)) return false;
        }
    }
    return true;
}

bool LocalLink::handleFrame(Connection& connection, const link_wire::FrameReader::Frame& frame) {
    switch (connection.state) {
        case ConnState::Hello: {
            link_wire::Hello hello;
            if (frame.type != link_wire::kHello || !decodeHello(frame.body.data(), frame.body.size(), hello) ||
                hello.sessionId != sessionId_ || hello.peerId == peerId_ || !available_ || findConnection(hello.peerId)) {
                ++dropped_;
                return false;
            }
            connection.peer = hello.peerId;
            connection.name = hello.name;
            connection.udpPort = hello.udpPort;
            connection.state = ConnState::Requested;
            report(connection.peer, connection.name, kRequested);
            return true;
        }
        case ConnState::AwaitingAccept:
            if (frame.type == link_wire::kAccept && frame.body.empty()) {
                connection.state = ConnState::Connected;
                report(connection.peer, connection.name, kConnected);
                return true;
            }
            return false;
        case ConnState::Connected:
            if (frame.type != link_wire::kMessage) return false;
            if (!connection.closing) {
                Report item;
                item.peer = connection.peer;
                item.isData = true;
                item.data = frame.body;
                reports_.push_back(std::move(item));
            }
            return true;
        default:
            // A peer not yet accepted delivers nothing.
            ++dropped_;
            return true;
    }
}

void LocalLink::closeConnection(size_t index, bool reportIt) {
    std::unique_ptr<Connection> connection = std::move(connections_[index]);
    connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
    closeFd(connection->fd);
    if (!reportIt || connection->state == ConnState::Hello) return;
    const bool asked = connection->state == ConnState::Connecting || connection->state == ConnState::AwaitingAccept;
    report(connection->peer, connection->name, asked ? kConnectFailed : kDisconnected);
}

void LocalLink::report(const std::string& peer, const std::string& name, int state) {
    Report item;
    item.peer = peer;
    item.name = name;
    item.state = state;
    reports_.push_back(std::move(item));
}

void LocalLink::deliver() {
    // A listener that calls back in adds reports: they follow in this loop.
    if (delivering_ || listener_ == nullptr) return;
    delivering_ = true;
    while (!reports_.empty()) {
        Report item = std::move(reports_.front());
        reports_.pop_front();
        if (item.isData) {
            listener_->onLinkData(item.peer, item.data.data(), item.data.size());
        } else if (item.state == kConnectFailed) {
            listener_->onLinkConnectFailed(item.peer);
        } else {
            listener_->onLinkPeerState(item.peer, item.name, item.state);
        }
    }
    delivering_ = false;
}

}  // namespace keld::linux_platform
