#include "relay/server/RelayServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "relay/common/RelayTime.h"
#include "relay/peer/KeyExchange.h"
#include "relay/peer/PayloadCipher.h"
#include "relay/peer/RegionPing.h"
#include "relay/peer/TcpFrameReader.h"
#include "relay/peer/UdpChannel.h"
#include "relay/peer/UdpWire.h"
#include "relay/server/ServerMessages.h"

namespace RelayKit::Server {

namespace W = Transport::Internal::UdpWire;
using Transport::Internal::UdpChannel;
using Transport::Internal::UdpCommand;

namespace {

constexpr uint8_t kMagic = 0xF3;
constexpr uint8_t kEncrypted = 0x80;
constexpr uint8_t kInit = 0;
constexpr uint8_t kInitResponse = 1;
constexpr uint8_t kOperation = 2;
constexpr uint8_t kOperationResponse = 3;
constexpr uint8_t kInternalOperation = 6;
constexpr uint8_t kInternalResponse = 7;
constexpr uint8_t kExchangeKeys = 0;
// Reliable commands a session may have unacknowledged: well inside the
// client's receive window.
constexpr size_t kInFlight = 512;
constexpr uint8_t kDisconnectByLogic = 1;
constexpr uint8_t kDisconnectTimeout = 0;

bool sameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

socklen_t lengthOf(const sockaddr_storage& a) {
    return a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

bool knownType(uint8_t type) {
    return (type >= W::CommandType::ACK && type <= W::CommandType::FRAGMENT) || type == W::CommandType::SERVER_TIME;
}

}  // namespace

struct RelayServer::Session {
    struct Sent {
        UdpCommand command;
        uint32_t firstSent = 0;
        uint32_t lastSent = 0;
        uint32_t interval = 0;
    };

    uint16_t id = 0;
    int endpoint = 0;
    sockaddr_storage address{};
    uint32_t challenge = 0;
    bool initialised = false;
    bool closing = false;  // over a bound: closed after this step
    uint32_t created = 0;
    uint32_t lastReceive = 0;
    std::array<uint8_t, 32> key{};
    bool hasKey = false;
    std::vector<UdpChannel> channels;
    std::vector<uint32_t> reliableNumbers;
    std::vector<uint32_t> unreliableNumbers;
    std::deque<UdpCommand> pending;
    std::deque<Sent> inFlight;
    std::vector<UdpCommand> acks;
    std::vector<UdpCommand> unreliable;
    size_t buffered = 0;
    size_t held = 0;  // received, not yet handed over (UDP)
    int budget = 0;
    // TCP only: the connection, its reader, bytes read but not yet cut,
    // and bytes still to write.
    int tcp = -1;
    std::unique_ptr<Transport::Internal::TcpFrameReader> reader;
    std::vector<uint8_t> tcpIn;
    std::vector<uint8_t> tcpOut;

    ~Session() {
        OPENSSL_cleanse(key.data(), key.size());
        if (tcp >= 0) ::close(tcp);
    }
    // The index of channel `number` (the internal channel last).
    size_t index(uint8_t number) const { return number == W::INTERNAL_CHANNEL ? channels.size() - 1 : number; }
};

RelayServer::RelayServer(RelayServerConfig config)
    : config_(std::move(config)), logger_(config_.logLevel), rooms_(config_, *this) {
    const int regions = static_cast<int>(config_.regions.size());
    endpoints_.resize(static_cast<size_t>(regions) + 2);
    endpoints_[0].role = RoomService::Role::NameServer;
    for (int i = 0; i < regions; ++i) {
        endpoints_[static_cast<size_t>(i) + 1].role = RoomService::Role::Master;
        endpoints_[static_cast<size_t>(i) + 1].region = i;
    }
    endpoints_.back().role = RoomService::Role::GameServer;
}

RelayServer::~RelayServer() {
    stop();
    sessions_.clear();
    for (Endpoint& e : endpoints_) {
        if (e.fd >= 0) ::close(e.fd);
        if (e.tcpFd >= 0) ::close(e.tcpFd);
    }
}

bool RelayServer::open(std::string& error) {
    if (endpoints_.front().fd >= 0) return true;
    sockaddr_storage bound{};
    socklen_t length = sizeof(sockaddr_in);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&bound);
    v4->sin_family = AF_INET;
    if (::inet_pton(AF_INET, config_.address.c_str(), &v4->sin_addr) != 1) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&bound);
        bound = sockaddr_storage{};
        v6->sin6_family = AF_INET6;
        length = sizeof(sockaddr_in6);
        if (::inet_pton(AF_INET6, config_.address.c_str(), &v6->sin6_addr) != 1) {
            error = "bad address " + config_.address;
            return false;
        }
    }
    for (size_t i = 0; i < endpoints_.size(); ++i) {
        Endpoint& e = endpoints_[i];
        uint16_t port = config_.namePort;
        if (e.role == RoomService::Role::Master)
            port = config_.masterPort ? static_cast<uint16_t>(config_.masterPort + 10 * e.region) : 0;
        else if (e.role == RoomService::Role::GameServer)
            port = config_.gamePort;
        e.fd = ::socket(bound.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (bound.ss_family == AF_INET)
            v4->sin_port = htons(port);
        else
            reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port = htons(port);
        if (e.fd < 0 || ::bind(e.fd, reinterpret_cast<sockaddr*>(&bound), length) != 0) {
            error = "UDP port " + std::to_string(port) + ": " + std::strerror(errno);
            for (Endpoint& other : endpoints_) {
                if (other.fd >= 0) ::close(other.fd);
                other.fd = -1;
            }
            return false;
        }
        // A burst of players must not overflow the kernel's queue.
        const int buffer = 4 << 20;
        ::setsockopt(e.fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        ::setsockopt(e.fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        sockaddr_storage actual{};
        socklen_t actualLength = sizeof actual;
        ::getsockname(e.fd, reinterpret_cast<sockaddr*>(&actual), &actualLength);
        e.port = ntohs(actual.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(actual).sin6_port
                                                    : reinterpret_cast<sockaddr_in&>(actual).sin_port);
        if (!config_.tcp) continue;
        uint16_t tcpPort = config_.tcpNamePort;
        if (e.role == RoomService::Role::Master)
            tcpPort = config_.tcpMasterPort ? static_cast<uint16_t>(config_.tcpMasterPort + 10 * e.region) : 0;
        else if (e.role == RoomService::Role::GameServer)
            tcpPort = config_.tcpGamePort;
        e.tcpFd = ::socket(bound.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int yes = 1;
        if (e.tcpFd >= 0) ::setsockopt(e.tcpFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bound.ss_family == AF_INET)
            v4->sin_port = htons(tcpPort);
        else
            reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port = htons(tcpPort);
        if (e.tcpFd < 0 || ::bind(e.tcpFd, reinterpret_cast<sockaddr*>(&bound), length) != 0 ||
            ::listen(e.tcpFd, 128) != 0) {
            error = "TCP port " + std::to_string(tcpPort) + ": " + std::strerror(errno);
            for (Endpoint& other : endpoints_) {
                if (other.fd >= 0) ::close(other.fd);
                if (other.tcpFd >= 0) ::close(other.tcpFd);
                other.fd = other.tcpFd = -1;
            }
            return false;
        }
        actualLength = sizeof actual;
        ::getsockname(e.tcpFd, reinterpret_cast<sockaddr*>(&actual), &actualLength);
        e.tcpPort = ntohs(actual.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(actual).sin6_port
                                                       : reinterpret_cast<sockaddr_in&>(actual).sin_port);
    }
    ports_ = Ports();
    ports_.name = endpoints_.front().port;
    for (size_t i = 1; i + 1 < endpoints_.size(); ++i) ports_.masters.push_back(endpoints_[i].port);
    ports_.game = endpoints_.back().port;
    ports_.tcpName = endpoints_.front().tcpPort;
    for (size_t i = 1; i + 1 < endpoints_.size(); ++i) ports_.tcpMasters.push_back(endpoints_[i].tcpPort);
    ports_.tcpGame = endpoints_.back().tcpPort;
    std::vector<std::string> masters;
    std::vector<std::string> tcpMasters;
    for (size_t i = 1; i + 1 < endpoints_.size(); ++i) {
        masters.push_back(endpointAddress(static_cast<int>(i)));
        tcpMasters.push_back(endpointAddress(static_cast<int>(i), true));
    }
    const int game = static_cast<int>(endpoints_.size()) - 1;
    rooms_.setAddresses(masters, endpointAddress(game), tcpMasters, endpointAddress(game, true));
    return true;
}

std::string RelayServer::endpointAddress(int endpoint, bool tcp) const {
    const std::string& host = config_.publicAddress.empty() ? config_.address : config_.publicAddress;
    const bool v6 = host.find(':') != std::string::npos;
    const Endpoint& e = endpoints_[static_cast<size_t>(endpoint)];
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(tcp ? e.tcpPort : e.port);
}

bool RelayServer::start(std::string& error) {
    if (running_) return true;
    if (!open(error)) return false;
    running_ = true;
    thread_ = std::thread([this] {
        while (running_) serviceOnce(5);
    });
    return true;
}

void RelayServer::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

RelayServer::Counters RelayServer::counters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counters_;
}

size_t RelayServer::sessionCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessions_.size();
}

size_t RelayServer::bufferedBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& [id, s] : sessions_) n += s->buffered;
    return n;
}

size_t RelayServer::heldBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldTotal_;
}

void RelayServer::drop(DropReason reason) { ++counters_.drops[static_cast<size_t>(reason)]; }

void RelayServer::serviceOnce(int waitMs) {
    std::vector<pollfd> polls;
    for (const Endpoint& e : endpoints_) {
        if (e.fd >= 0) polls.push_back({e.fd, POLLIN, 0});
        if (e.tcpFd >= 0) polls.push_back({e.tcpFd, POLLIN, 0});
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, s] : sessions_)
            if (s->tcp >= 0) polls.push_back({s->tcp, POLLIN, 0});
    }
    if (!polls.empty() && waitMs >= 0) ::poll(polls.data(), polls.size(), waitMs);
    std::lock_guard<std::mutex> lock(mutex_);
    serviceLocked(waitMs);
}

void RelayServer::serviceLocked(int waitMs) {
    (void)waitMs;
    for (auto& [id, s] : sessions_) s->budget = config_.messagesPerStep;
    for (size_t i = 0; i < endpoints_.size(); ++i) {
        const Endpoint& e = endpoints_[i];
        if (e.fd < 0) continue;
        for (int n = 0; n < config_.datagramsPerStep; ++n) {
            uint8_t buffer[2048];
            sockaddr_storage from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got =
                ::recvfrom(e.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got < 0) break;
            DropReason reason = DropReason::TooShort;
            ++counters_.datagrams;
            if (receive(static_cast<int>(i), from, buffer, static_cast<int>(got), reason)) {
                ++counters_.handled;
            } else {
                drop(reason);
                ++counters_.datagramsDropped;
            }
        }
    }
    for (size_t i = 0; i < endpoints_.size(); ++i)
        if (endpoints_[i].tcpFd >= 0) acceptConnections(static_cast<int>(i));
    std::vector<uint16_t> ids;
    for (auto& [id, s] : sessions_) ids.push_back(id);
    for (uint16_t id : ids) {
        auto it = sessions_.find(id);
        if (it == sessions_.end()) continue;
        if (it->second->tcp >= 0)
            readStream(*it->second);
        else
            runMessages(*it->second);
    }
    rooms_.step();
    const uint32_t now = Common::getTimeMs();
    timeouts(now);
    for (auto& [id, s] : sessions_) flush(*s, now);
}

void RelayServer::handleDatagram(int endpoint, const sockaddr_storage& from, const uint8_t* bytes, int length) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (endpoint < 0 || static_cast<size_t>(endpoint) >= endpoints_.size() || length < 0) return;
    std::vector<uint8_t> copy(bytes, bytes + length);
    DropReason reason = DropReason::TooShort;
    ++counters_.datagrams;
    if (receive(endpoint, from, copy.data(), length, reason)) {
        ++counters_.handled;
    } else {
        drop(reason);
        ++counters_.datagramsDropped;
    }
    auto it = std::find_if(sessions_.begin(), sessions_.end(),
                           [&](const auto& entry) { return sameAddress(entry.second->address, from); });
    if (it != sessions_.end()) {
        it->second->budget = config_.messagesPerStep;
        runMessages(*it->second);
    }
}

bool RelayServer::receive(int endpoint, const sockaddr_storage& from, uint8_t* bytes, int length,
                          DropReason& reason) {
    if (length == Transport::Internal::PING_BYTES_LENGTH &&
        std::memcmp(bytes, Transport::Internal::PING_BYTES, Transport::Internal::PING_BYTES_LENGTH) == 0) {
        // The region ping comes back as it came.
        sendTo(endpoint, from, bytes, length);
        return true;
    }
    W::DatagramHeader header;
    if (!W::readHeader(bytes, length, header)) {
        reason = DropReason::TooShort;
        return false;
    }
    int offset = W::HEADER_SIZE;
    if (header.flags == W::FLAGS_ENCRYPTED) {
        reason = DropReason::EncryptedDatagram;
        return false;
    }
    if (header.flags == W::FLAGS_CRC) {
        uint32_t incoming = 0;
        uint32_t local = 0;
        if (!W::checkCrc(bytes, length, incoming, local)) {
            reason = DropReason::BadCrc;
            return false;
        }
        offset = W::HEADER_SIZE_WITH_CRC;
    } else if (header.flags != W::FLAGS_PLAIN) {
        reason = DropReason::BadFlags;
        return false;
    }
    // Every command is checked before any is run.
    std::vector<UdpCommand> commands;
    commands.reserve(header.commandCount);
    for (int i = 0; i < header.commandCount; ++i) {
        const int left = length - offset;
        if (left < W::COMMAND_HEADER_SIZE) {
            reason = DropReason::CommandOverrun;
            return false;
        }
        const uint8_t type = bytes[offset];
        const uint32_t size = W::readUint32(bytes + offset + 4);
        if (!knownType(type) || size < static_cast<uint32_t>(W::fixedSize(type)) || size < W::COMMAND_HEADER_SIZE) {
            reason = DropReason::BadCommand;
            return false;
        }
        if (size > static_cast<uint32_t>(left)) {
            reason = DropReason::CommandOverrun;
            return false;
        }
        UdpCommand c;
        uint16_t ignored = 0;
        if (!W::parseCommand(bytes + offset, static_cast<int>(size), c, ignored)) {
            reason = DropReason::BadCommand;
            return false;
        }
        offset += static_cast<int>(size);
        // The client sends its time request on the channel past its last.
        const bool internal = c.channelId == W::INTERNAL_CHANNEL || c.channelId == config_.channelCount;
        const bool user = c.channelId < config_.channelCount;
        const bool carries = type == W::CommandType::SEND_RELIABLE || type == W::CommandType::SEND_UNRELIABLE ||
                             type == W::CommandType::FRAGMENT;
        if (type == W::CommandType::VERIFYCONNECT) {
            reason = DropReason::BadCommand;
            return false;
        }
        if (carries ? !user : !(user || internal)) {
            reason = DropReason::BadChannel;
            return false;
        }
        if (type == W::CommandType::FRAGMENT &&
            !UdpChannel::fragmentAcceptable(c, static_cast<uint32_t>(config_.maxMessageSize))) {
            reason = DropReason::BadFragment;
            return false;
        }
        if (type == W::CommandType::SEND_UNRELIABLE || type == W::CommandType::SEND_RELIABLE)
            c.commandFlags = type == W::CommandType::SEND_RELIABLE ? 1 : 0;
        c.sentTime = header.sentTime;
        commands.push_back(std::move(c));
    }

    Session* s = nullptr;
    if (header.peerId == W::NO_PEER_ID) {
        if (commands.empty() || commands.front().commandType != W::CommandType::CONNECT) {
            reason = DropReason::UnknownPeer;
            return false;
        }
        s = connect(endpoint, from, header.challenge, reason);
        if (!s) return false;
    } else {
        auto it = sessions_.find(header.peerId);
        if (it == sessions_.end() || it->second->endpoint != endpoint) {
            reason = DropReason::UnknownPeer;
            return false;
        }
        s = it->second.get();
        if (!sameAddress(s->address, from)) {
            reason = DropReason::AddressMismatch;
            return false;
        }
        if (header.challenge != s->challenge) {
            reason = DropReason::BadChallenge;
            return false;
        }
    }
    const uint32_t now = Common::getTimeMs();
    s->lastReceive = now;
    bool outOfWindow = false;
    for (UdpCommand& c : commands) {
        bool acknowledge = c.isReliable();
        switch (c.commandType) {
        case W::CommandType::ACK:
            for (auto it = s->inFlight.begin(); it != s->inFlight.end(); ++it) {
                if (it->command.channelId == c.channelId &&
                    it->command.reliableSequenceNumber == c.ackReceivedReliableSequenceNumber) {
                    s->buffered -= std::min(s->buffered, it->command.payload.size() + W::COMMAND_HEADER_SIZE);
                    s->inFlight.erase(it);
                    break;
                }
            }
            acknowledge = false;
            break;
        case W::CommandType::DISCONNECT:
            // Acknowledged at once: the client waits for it to finish.
            if (c.isReliable()) s->acks.push_back(W::makeAck(c, header.sentTime));
            flush(*s, now);
            closeSession(s->id, false, 0);
            return true;
        case W::CommandType::SEND_RELIABLE:
        case W::CommandType::SEND_UNRELIABLE:
        case W::CommandType::FRAGMENT: {
            UdpChannel& channel = s->channels[s->index(c.channelId)];
            if (!holdIncoming(*s, c)) {
                acknowledge = false;
                break;
            }
            const size_t before = channel.heldBytes();
            const auto queued = channel.queueIncoming(c, 0xFFFFFFFFu);
            rehold(*s, before, channel.heldBytes());
            if (queued == UdpChannel::Queued::OUT_OF_WINDOW) {
                outOfWindow = true;
                acknowledge = false;
            } else if (queued == UdpChannel::Queued::FULL) {
                drop(DropReason::Backlog);
            }
            break;
        }
        default:  // CONNECT, PING, SERVER_TIME: the acknowledgement is the answer
            break;
        }
        if (acknowledge) {
            s->acks.push_back(W::makeAck(c, header.sentTime));
            s->buffered += W::COMMAND_HEADER_SIZE + 8;
        }
    }
    if (outOfWindow) {
        reason = DropReason::OutOfWindow;
        return false;
    }
    return true;
}

bool RelayServer::holdIncoming(Session& s, const UdpCommand& c) {
    const UdpChannel& channel = s.channels[s.index(c.channelId)];
    // What is handed over at once never waits: a session's own order goes
    // on whatever the others hold.
    if (channel.deliverableNow(c)) return true;
    const size_t weight = UdpChannel::weight(c);
    if (s.held + weight <= config_.maxHeldBytes && heldTotal_ + weight <= config_.maxHeldBytesTotal) return true;
    drop(DropReason::Backlog);
    return false;
}

void RelayServer::rehold(Session& s, size_t before, size_t after) {
    if (after >= before) {
        s.held += after - before;
        heldTotal_ += after - before;
    } else {
        const size_t gone = std::min(before - after, s.held);
        s.held -= gone;
        heldTotal_ -= std::min(gone, heldTotal_);
    }
}

RelayServer::Session* RelayServer::connect(int endpoint, const sockaddr_storage& from, uint32_t challenge,
                                           DropReason& reason) {
    for (auto& [id, s] : sessions_) {
        if (s->endpoint != endpoint || !sameAddress(s->address, from)) continue;
        // A CONNECT sent again: the same session answers it.
        if (s->challenge == challenge) return s.get();
        closeSession(id, false, 0);
        break;
    }
    if (sessions_.size() >= static_cast<size_t>(config_.maxPeers)) {
        reason = DropReason::SessionLimit;
        return nullptr;
    }
    Session& s = addSession(endpoint, from);
    const uint16_t id = s.id;
    s.challenge = challenge;
    for (int i = 0; i < config_.channelCount; ++i) s.channels.emplace_back(static_cast<uint8_t>(i));
    s.channels.emplace_back(W::INTERNAL_CHANNEL);
    s.reliableNumbers.assign(s.channels.size(), 0);
    s.unreliableNumbers.assign(s.channels.size(), 0);
    const Endpoint& e = endpoints_[static_cast<size_t>(endpoint)];
    rooms_.openSession(id, e.role, e.region);
    const uint8_t peerId[2] = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    queueReliable(s, W::CommandType::VERIFYCONNECT, W::INTERNAL_CHANNEL, peerId, 2);
    RELAY_LOG(logger_, Common::DebugLevel::INFO, L"session %u opened on port %u", static_cast<unsigned>(id),
              static_cast<unsigned>(e.port));
    return &s;
}

RelayServer::Session& RelayServer::addSession(int endpoint, const sockaddr_storage& from) {
    const uint16_t id = newPeerId();
    auto session = std::make_unique<Session>();
    Session& s = *session;
    s.id = id;
    s.endpoint = endpoint;
    s.address = from;
    s.created = s.lastReceive = Common::getTimeMs();
    s.budget = config_.messagesPerStep;
    sessions_[id] = std::move(session);
    ++counters_.sessionsOpened;
    return s;
}

uint16_t RelayServer::newPeerId() {
    uint16_t id = nextPeerId_;
    while (id == 0 || id == W::NO_PEER_ID || sessions_.count(id)) id = static_cast<uint16_t>(id + 1);
    nextPeerId_ = static_cast<uint16_t>(id + 1);
    return id;
}

void RelayServer::acceptConnections(int endpoint) {
    const Endpoint& e = endpoints_[static_cast<size_t>(endpoint)];
    for (int n = 0; n < config_.datagramsPerStep; ++n) {
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const int fd = ::accept4(e.tcpFd, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        adoptLocked(endpoint, fd, from);
    }
}

bool RelayServer::adoptStream(int endpoint, int fd, const sockaddr_storage& from) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (endpoint < 0 || static_cast<size_t>(endpoint) >= endpoints_.size()) {
        ::close(fd);
        return false;
    }
    return adoptLocked(endpoint, fd, from);
}

bool RelayServer::adoptLocked(int endpoint, int fd, const sockaddr_storage& from) {
    const Endpoint& e = endpoints_[static_cast<size_t>(endpoint)];
    if (sessions_.size() >= static_cast<size_t>(config_.maxPeers)) {
        ::close(fd);
        drop(DropReason::SessionLimit);
        return false;
    }
    Session& s = addSession(endpoint, from);
    s.tcp = fd;
    s.reader = std::make_unique<Transport::Internal::TcpFrameReader>(
        config_.maxMessageSize, Transport::Internal::TcpFrameReader::PING_REQUEST_SIZE);
    rooms_.openSession(s.id, e.role, e.region, true);
    return true;
}

void RelayServer::readStream(Session& s) {
    const uint16_t id = s.id;
    // Bytes are read only while the session has budget left: the rest
    // wait in the kernel.
    while (s.budget > 0 && !s.closing) {
        if (s.tcpIn.empty()) {
            uint8_t buffer[16384];
            const ssize_t got = ::recv(s.tcp, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                closeSession(id, false, 0);
                return;
            }
            if (got < 0) return;
            s.lastReceive = Common::getTimeMs();
            s.tcpIn.assign(buffer, buffer + got);
        }
        int consumed = 0;
        const uint8_t* message = nullptr;
        int length = 0;
        const auto result = s.reader->feed(s.tcpIn.data(), static_cast<int>(s.tcpIn.size()), consumed, message, length);
        if (result == Transport::Internal::TcpFrameReader::REFUSED) {
            drop(DropReason::BadMessage);
            closeSession(id, false, 0);
            return;
        }
        std::vector<uint8_t> taken;
        if (result == Transport::Internal::TcpFrameReader::MESSAGE) taken.assign(message, message + length);
        s.tcpIn.erase(s.tcpIn.begin(), s.tcpIn.begin() + consumed);
        if (result != Transport::Internal::TcpFrameReader::MESSAGE) continue;
        --s.budget;
        // A frame of its header alone carries an empty message.
        if (!taken.empty() && taken[0] == Transport::Internal::TcpFrameReader::PING_MAGIC) {
            // The ping's answer: the server's time, the client's echoed.
            uint8_t answer[9] = {Transport::Internal::TcpFrameReader::PING_MAGIC};
            W::writeUint32(answer + 1, Common::getTimeMs());
            std::memcpy(answer + 5, taken.data() + 1, 4);
            s.tcpOut.insert(s.tcpOut.end(), answer, answer + 9);
            // Answers count like any output: a peer that pings and never
            // reads is closed at the bound.
            s.buffered = s.tcpOut.size();
            if (s.buffered > config_.maxBufferedBytes) {
                s.closing = true;
                return;
            }
            continue;
        }
        onMessage(s, 0, true, taken);
        if (!sessions_.count(id)) return;
    }
}

void RelayServer::sendPayload(Session& s, uint8_t channel, bool reliable, const uint8_t* bytes, int length) {
    if (s.tcp >= 0) {
        const uint32_t total = static_cast<uint32_t>(length) + Transport::Internal::TcpFrameReader::HEADER_SIZE;
        uint8_t head[Transport::Internal::TcpFrameReader::HEADER_SIZE] = {Transport::Internal::TcpFrameReader::FRAME_MAGIC};
        W::writeUint32(head + 1, total);
        head[5] = channel;
        head[6] = reliable ? 1 : 0;
        s.tcpOut.insert(s.tcpOut.end(), head, head + sizeof head);
        s.tcpOut.insert(s.tcpOut.end(), bytes, bytes + length);
        s.buffered = s.tcpOut.size();
        return;
    }
    queueReliable(s, W::CommandType::SEND_RELIABLE, channel, bytes, length);
}

void RelayServer::runMessages(Session& s) {
    const uint16_t id = s.id;
    std::vector<uint8_t> message;
    for (UdpChannel& channel : s.channels) {
        while (s.budget > 0) {
            int bytes = 0;
            bool hasPayload = false;
            const size_t unreliableBefore = channel.incomingUnreliable.size();
            const size_t heldBefore = channel.heldBytes();
            const UdpChannel::Take take = channel.takeNext(0, message, bytes, hasPayload);
            rehold(s, heldBefore, channel.heldBytes());
            if (take == UdpChannel::Take::NOTHING || take == UdpChannel::Take::MISSING) break;
            if (take == UdpChannel::Take::BAD_SET) {
                drop(DropReason::BadFragment);
                continue;
            }
            if (!hasPayload) continue;
            --s.budget;
            const bool reliable = channel.incomingUnreliable.size() == unreliableBefore;
            onMessage(s, channel.number(), reliable, message);
            // The message may have ended the session.
            if (!sessions_.count(id)) return;
        }
    }
}

void RelayServer::onMessage(Session& s, uint8_t channel, bool reliable, std::vector<uint8_t>& message) {
    ++counters_.messagesIn;
    const int length = static_cast<int>(message.size());
    if (!s.initialised) {
        // The init request: the 41 plain bytes, or the text form with
        // custom data.
        const bool plain = length >= 2 && message[0] == kMagic && message[1] == kInit;
        const bool text = length >= 5 && std::memcmp(message.data(), "POST ", 5) == 0;
        if (!plain && !text) {
            drop(DropReason::BadMessage);
            return;
        }
        s.initialised = true;
        const uint8_t answer[2] = {kMagic, kInitResponse};
        sendPayload(s, 0, true, answer, 2);
        return;
    }
    if (length < 2 || message[0] != kMagic) {
        drop(DropReason::BadMessage);
        return;
    }
    const uint8_t type = message[1] & 0x7F;
    const bool encrypted = (message[1] & kEncrypted) != 0;
    if (type != kOperation && type != kInternalOperation) {
        drop(DropReason::BadMessage);
        return;
    }
    std::vector<uint8_t> plain;
    const uint8_t* body = message.data() + 2;
    int bodyLength = length - 2;
    if (encrypted) {
        if (!s.hasKey) {
            drop(DropReason::NoKey);
            return;
        }
        if (!Transport::Internal::PayloadCipher::decrypt(body, bodyLength, s.key.data(), plain)) {
            drop(DropReason::DecryptFailed);
            return;
        }
        body = plain.data();
        bodyLength = static_cast<int>(plain.size());
    }
    uint8_t code = 0;
    Messages::Parameters parameters;
    const uint8_t asked = bodyLength >= 1 ? body[0] : 0;
    const bool ok = Messages::readRequest(body, bodyLength, code, parameters);
    if (!plain.empty()) OPENSSL_cleanse(plain.data(), plain.size());
    if (!ok) {
        drop(DropReason::Malformed);
        // Refused with its code, a table past its entry bound among them:
        // the session stays, and its caller is not left waiting.
        if (type == kOperation && bodyLength >= 1)
            sendMessage(s.id, kOperationResponse,
                        Messages::responseBody(asked, ServerError::MALFORMED, ServerError::message(ServerError::MALFORMED),
                                               Messages::Parameters()),
                        channel, true, encrypted);
        return;
    }
    const Endpoint& e = endpoints_[static_cast<size_t>(s.endpoint)];
    if (observer_)
        observer_({e.role, e.region, code,
                   static_cast<uint8_t>(reliable ? W::CommandType::SEND_RELIABLE : W::CommandType::SEND_UNRELIABLE),
                   channel, encrypted, type == kInternalOperation});
    if (type == kInternalOperation) {
        if (code != kExchangeKeys) {
            drop(DropReason::Malformed);
            return;
        }
        const Common::Object* value = Messages::find(parameters, 1);
        std::vector<uint8_t> clientValue;
        Messages::bytesOf(value, clientValue);
        exchangeKeys(s, clientValue.data(), static_cast<int>(clientValue.size()), channel);
        return;
    }
    rooms_.onRequest(s.id, code, parameters, encrypted, channel, reliable);
}

void RelayServer::exchangeKeys(Session& s, const uint8_t* value, int length, uint8_t channel) {
    Transport::Internal::KeyExchange exchange;
    uint8_t key[32];
    Messages::Parameters out;
    short code = ServerError::KEY_EXCHANGE_FAILED;
    if (exchange.generate() && exchange.deriveKey(value, length, key)) {
        std::memcpy(s.key.data(), key, sizeof key);
        OPENSSL_cleanse(key, sizeof key);
        s.hasKey = true;
        const auto& mine = exchange.getPublicValue();
        Messages::put(out, 1,
                      Common::ValueObject<const uint8_t*>(mine.data(), static_cast<int>(mine.size())));
        code = ServerError::OK;
    }
    sendMessage(s.id, kInternalResponse, Messages::responseBody(kExchangeKeys, code, nullptr, out), channel, true,
                false);
}

void RelayServer::sendMessage(uint32_t session, uint8_t type, std::vector<uint8_t> body, uint8_t channel,
                              bool reliable, bool encrypt) {
    auto it = sessions_.find(static_cast<uint16_t>(session));
    if (it == sessions_.end() || it->second->closing) return;
    Session& s = *it->second;
    if (channel >= config_.channelCount) channel = 0;
    std::vector<uint8_t> message = {kMagic, type};
    if (encrypt && s.hasKey) {
        message[1] |= kEncrypted;
        if (!Transport::Internal::PayloadCipher::encrypt(body.data(), static_cast<int>(body.size()), s.key.data(),
                                                         message))
            return;
    } else {
        message.insert(message.end(), body.begin(), body.end());
    }
    ++counters_.messagesOut;
    const int total = static_cast<int>(message.size());
    if (s.tcp >= 0) {
        sendPayload(s, channel, reliable, message.data(), total);
    } else if (!reliable && total <= W::FRAGMENT_PAYLOAD) {
        const size_t index = s.index(channel);
        UdpCommand c = W::makeCommand(W::CommandType::SEND_UNRELIABLE, 0, channel, message.data(), total);
        c.reliableSequenceNumber = s.reliableNumbers[index];
        c.unreliableSequenceNumber = ++s.unreliableNumbers[index];
        s.buffered += static_cast<size_t>(total) + 16;
        s.unreliable.push_back(std::move(c));
    } else {
        // Too large for one datagram: sent reliably in fragments.
        queueReliable(s, W::CommandType::SEND_RELIABLE, channel, message.data(), total);
    }
    if (s.buffered > config_.maxBufferedBytes) s.closing = true;
}

void RelayServer::queueReliable(Session& s, uint8_t type, uint8_t channel, const uint8_t* payload, int length,
                                uint8_t detail) {
    const size_t index = s.index(channel);
    if (type != W::CommandType::SEND_RELIABLE || length <= W::FRAGMENT_PAYLOAD) {
        UdpCommand c = W::makeCommand(type, 1, channel, payload, length);
        if (type == W::CommandType::DISCONNECT) c.detail = detail;
        c.reliableSequenceNumber = ++s.reliableNumbers[index];
        s.buffered += static_cast<size_t>(length) + W::COMMAND_HEADER_SIZE;
        s.pending.push_back(std::move(c));
        return;
    }
    const int count = (length + W::FRAGMENT_PAYLOAD - 1) / W::FRAGMENT_PAYLOAD;
    const uint32_t start = s.reliableNumbers[index] + 1;
    for (int i = 0; i < count; ++i) {
        const int at = i * W::FRAGMENT_PAYLOAD;
        const int piece = std::min(W::FRAGMENT_PAYLOAD, length - at);
        UdpCommand c = W::makeCommand(W::CommandType::FRAGMENT, 1, channel, payload + at, piece);
        c.reliableSequenceNumber = ++s.reliableNumbers[index];
        c.startSequenceNumber = start;
        c.fragmentCount = static_cast<uint32_t>(count);
        c.fragmentNumber = static_cast<uint32_t>(i);
        c.totalLength = static_cast<uint32_t>(length);
        c.fragmentOffset = static_cast<uint32_t>(at);
        s.buffered += static_cast<size_t>(piece) + W::COMMAND_HEADER_SIZE;
        s.pending.push_back(std::move(c));
    }
}

void RelayServer::flush(Session& s, uint32_t now) {
    if (s.tcp >= 0) {
        while (!s.tcpOut.empty()) {
            const ssize_t n = ::send(s.tcp, s.tcpOut.data(), s.tcpOut.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            s.tcpOut.erase(s.tcpOut.begin(), s.tcpOut.begin() + n);
        }
        s.buffered = s.tcpOut.size();
        return;
    }
    std::vector<uint8_t> datagram(W::HEADER_SIZE, 0);
    int count = 0;
    auto send = [&] {
        if (count == 0) return;
        W::DatagramHeader header;
        header.peerId = s.id;
        header.flags = W::FLAGS_PLAIN;
        header.commandCount = static_cast<uint8_t>(count);
        header.sentTime = now;
        header.challenge = s.challenge;
        W::writeHeader(datagram.data(), header);
        sendDatagram(s, datagram);
        datagram.assign(W::HEADER_SIZE, 0);
        count = 0;
    };
    auto add = [&](const UdpCommand& c) {
        if (static_cast<int>(datagram.size()) + W::wireSize(c) > W::MTU || count == 255) send();
        W::appendCommand(c, datagram);
        ++count;
    };
    for (const UdpCommand& ack : s.acks) add(ack);
    s.buffered -= std::min(s.buffered, s.acks.size() * (W::COMMAND_HEADER_SIZE + 8));
    s.acks.clear();
    for (Session::Sent& sent : s.inFlight) {
        if (now - sent.lastSent < sent.interval) continue;
        sent.lastSent = now;
        sent.interval = std::min<uint32_t>(sent.interval * 2, 1000);
        add(sent.command);
    }
    while (!s.pending.empty() && s.inFlight.size() < kInFlight) {
        add(s.pending.front());
        s.inFlight.push_back({std::move(s.pending.front()), now, now, config_.resendMs});
        s.pending.pop_front();
    }
    for (const UdpCommand& c : s.unreliable) {
        add(c);
        s.buffered -= std::min(s.buffered, c.payload.size() + 16);
    }
    s.unreliable.clear();
    send();
}

void RelayServer::sendDatagram(Session& s, const std::vector<uint8_t>& bytes) {
    sendTo(s.endpoint, s.address, bytes.data(), static_cast<int>(bytes.size()));
}

void RelayServer::sendTo(int endpoint, const sockaddr_storage& to, const uint8_t* bytes, int length) {
    ++counters_.datagramsOut;
    if (sink_) {
        sink_(endpoint, to, bytes, length);
        return;
    }
    const int fd = endpoints_[static_cast<size_t>(endpoint)].fd;
    if (fd >= 0)
        ::sendto(fd, bytes, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&to), lengthOf(to));
}

void RelayServer::closeSession(uint16_t id, bool notify, uint8_t reason) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    Session& s = *it->second;
    if (notify && s.tcp >= 0) {
        flush(s, Common::getTimeMs());
    } else if (notify) {
        s.acks.clear();
        s.pending.clear();
        s.inFlight.clear();
        s.unreliable.clear();
        UdpCommand c = W::makeCommand(W::CommandType::DISCONNECT, 1, W::INTERNAL_CHANNEL);
        c.detail = reason;
        c.reliableSequenceNumber = ++s.reliableNumbers[s.index(W::INTERNAL_CHANNEL)];
        s.unreliable.push_back(c);
        flush(s, Common::getTimeMs());
    }
    // Taken out first: the rooms' leave events must not reach it.
    std::unique_ptr<Session> gone = std::move(it->second);
    sessions_.erase(it);
    heldTotal_ -= std::min(heldTotal_, gone->held);
    rooms_.closeSession(id);
    ++counters_.sessionsClosed;
    RELAY_LOG(logger_, Common::DebugLevel::INFO, L"session %u closed", static_cast<unsigned>(id));
}

void RelayServer::timeouts(uint32_t now) {
    std::vector<std::pair<uint16_t, uint8_t>> ending;
    for (auto& [id, s] : sessions_) {
        if (s->closing) {
            drop(DropReason::Backlog);
            ending.emplace_back(id, kDisconnectByLogic);
        } else if (!s->inFlight.empty() && now - s->inFlight.front().firstSent >= config_.unacknowledgedLimitMs) {
            ending.emplace_back(id, kDisconnectByLogic);
        } else if (!s->initialised && now - s->created >= config_.initTimeoutMs) {
            ending.emplace_back(id, kDisconnectTimeout);
        } else if (now - s->lastReceive >= config_.silenceTimeoutMs) {
            ending.emplace_back(id, kDisconnectTimeout);
        }
    }
    for (const auto& [id, reason] : ending) closeSession(id, true, reason);
}

void RelayServer::disconnectAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint16_t> ids;
    for (auto& [id, s] : sessions_) ids.push_back(id);
    for (uint16_t id : ids) closeSession(id, true, kDisconnectByLogic);
}

}  // namespace RelayKit::Server
