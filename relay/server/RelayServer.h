#pragma once
// Our relay server: one process serving the name server, a master per
// region and the game server on ports of one address, over the relay
// peer's reliable UDP wire (the server's side: sessions, acknowledgements,
// resends, fragments, the init answer and the key exchange) and over TCP
// frames (pings answered with the server's time). Every check
// of what arrives drops by a named reason and is counted. It runs on its
// own thread (start/stop) or on the caller's (serviceOnce); datagrams may
// also be fed directly, their answers going to an outgoing sink.

#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "relay/common/Logger.h"
#include "relay/peer/UdpCommand.h"
#include "relay/server/RelayServerConfig.h"
#include "relay/server/RoomService.h"
#include "relay/server/ServerCodes.h"

namespace RelayKit::Server {

class RelayServer : private RoomService::Sink {
    using UdpCommand = Transport::Internal::UdpCommand;

public:
    struct Ports {
        uint16_t name = 0;
        std::vector<uint16_t> masters;
        uint16_t game = 0;
        // 0 without TCP.
        uint16_t tcpName = 0;
        std::vector<uint16_t> tcpMasters;
        uint16_t tcpGame = 0;
    };
    struct Counters {
        uint64_t datagrams = 0;
        uint64_t handled = 0;
        std::array<uint64_t, kDropReasonCount> drops{};
        uint64_t messagesIn = 0;
        uint64_t messagesOut = 0;
        uint64_t sessionsOpened = 0;
        uint64_t sessionsClosed = 0;
        uint64_t datagramsOut = 0;
        // Datagrams dropped whole: datagrams = handled + this.
        uint64_t datagramsDropped = 0;

        uint64_t dropped(DropReason reason) const { return drops[static_cast<size_t>(reason)]; }
    };
    struct Request {
        RoomService::Role role;
        int region;
        uint8_t operation;
        uint8_t commandType;  // 6 reliable, 7 unreliable
        uint8_t channel;
        bool encrypted;
        bool internal;
    };
    using RequestObserver = std::function<void(const Request&)>;
    // Where answers go instead of the sockets: the endpoint (0 the name
    // server, 1 .. regions the masters, then the game server), the address
    // and the datagram.
    using OutgoingSink = std::function<void(int endpoint, const sockaddr_storage& to, const uint8_t* bytes, int length)>;

    explicit RelayServer(RelayServerConfig config);
    ~RelayServer() override;
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Binds every port; false with `error` naming the one that failed.
    bool open(std::string& error);
    // Opens (when not yet) and services on a thread of its own.
    bool start(std::string& error);
    void stop();
    // Waits up to `waitMs` for datagrams, reads them, runs the sessions'
    // messages, the time-outs and the rooms' step, and sends.
    void serviceOnce(int waitMs);
    // DISCONNECT to every session, all sessions closed.
    void disconnectAll();

    Ports ports() const { return ports_; }
    Counters counters() const;
    size_t sessionCount() const;
    // Bytes queued to be sent or acknowledged, all sessions.
    size_t bufferedBytes() const;
    // Received bytes UDP sessions hold undelivered, all sessions.
    size_t heldBytes() const;
    const RelayServerConfig& config() const { return config_; }
    std::string endpointAddress(int endpoint, bool tcp = false) const;

    void setRequestObserver(RequestObserver observer) { observer_ = std::move(observer); }
    void setOutgoingSink(OutgoingSink sink) { sink_ = std::move(sink); }

    void handleDatagram(int endpoint, const sockaddr_storage& from, const uint8_t* bytes, int length);
    // Serves a connected stream socket as a TCP session of `endpoint`
    // (the server owns it); false when the session bound refuses it.
    bool adoptStream(int endpoint, int fd, const sockaddr_storage& from);

private:
    struct Session;
    struct Endpoint {
        int fd = -1;
        uint16_t port = 0;
        int tcpFd = -1;
        uint16_t tcpPort = 0;
        RoomService::Role role = RoomService::Role::NameServer;
        int region = 0;
    };

    void sendMessage(uint32_t session, uint8_t type, std::vector<uint8_t> body, uint8_t channel, bool reliable,
                     bool encrypt) override;

    void serviceLocked(int waitMs);
    // Returns the reason a datagram is dropped, or nothing.
    bool receive(int endpoint, const sockaddr_storage& from, uint8_t* bytes, int length, DropReason& reason);
    Session* connect(int endpoint, const sockaddr_storage& from, uint32_t challenge, DropReason& reason);
    void runMessages(Session& s);
    // Queues a received command on its channel within the held bounds;
    // false when it was refused unacknowledged.
    bool holdIncoming(Session& s, const UdpCommand& c);
    // Follows a channel's held bytes after a change.
    void rehold(Session& s, size_t before, size_t after);
    void onMessage(Session& s, uint8_t channel, bool reliable, std::vector<uint8_t>& message);
    void exchangeKeys(Session& s, const uint8_t* value, int length, uint8_t channel);
    void queueReliable(Session& s, uint8_t type, uint8_t channel, const uint8_t* payload, int length, uint8_t detail = 0);
    void flush(Session& s, uint32_t now);
    void sendDatagram(Session& s, const std::vector<uint8_t>& bytes);
    void sendTo(int endpoint, const sockaddr_storage& to, const uint8_t* bytes, int length);
    void closeSession(uint16_t id, bool notify, uint8_t reason);
    // TCP: connections accepted, their bytes read and cut into frames.
    void acceptConnections(int endpoint);
    bool adoptLocked(int endpoint, int fd, const sockaddr_storage& from);
    void readStream(Session& s);
    // The message framed for a TCP session, or queued as commands for UDP.
    void sendPayload(Session& s, uint8_t channel, bool reliable, const uint8_t* bytes, int length);
    // A new session on `endpoint` for `from`, counted and listed; the caller
    // adds what its transport needs.
    Session& addSession(int endpoint, const sockaddr_storage& from);
    uint16_t newPeerId();
    void timeouts(uint32_t now);
    void drop(DropReason reason);

    RelayServerConfig config_;
    Common::Logger logger_;
    RoomService rooms_;
    std::vector<Endpoint> endpoints_;
    Ports ports_;
    std::unordered_map<uint16_t, std::unique_ptr<Session>> sessions_;
    uint16_t nextPeerId_ = 1;
    size_t heldTotal_ = 0;
    Counters counters_;
    RequestObserver observer_;
    OutgoingSink sink_;
    mutable std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace RelayKit::Server
