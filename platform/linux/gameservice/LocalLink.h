#pragma once
// Nearby sessions on this machine and its local network. A session has an
// id (the game's), a display name and a peer id of its own. Hosts and peers
// announce themselves once a second by UDP datagrams on one port, which
// every session of the machine shares; clients and peers that hear a host of
// their session report it available (1), and unavailable (2) once it has
// been silent for 3 s or stops taking connections. A client asks to connect
// over TCP; the host reports the request (5) and accepts or declines it;
// accepted, both report connected (3) and exchange reliable messages over
// that one TCP connection and unreliable ones as UDP datagrams. A closed
// connection reports disconnected (4); one asked for that never got accepted
// reports a failed connection.
//
// By default everything stays on the loopback: the sockets are bound to
// 127.0.0.1 and announcements go to 127.255.255.255 (the loopback's
// broadcast, which every session's shared socket hears). With the local
// network on, the sockets listen on every interface and announcements also
// go to each up IPv4 interface's broadcast address.
//
// Not thread-safe: one thread calls everything, service() often (each frame);
// reports reach the listener from service() only, in the order they arose.

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/gameservice/LocalLinkWire.h"

namespace keld::linux_platform {

struct LocalLinkInterface {
    std::string name;
    bool up = false;
    bool loopback = false;
    std::string broadcast;  // dotted IPv4; empty when none
};

class LocalLinkListener {
public:
    virtual ~LocalLinkListener() = default;
    virtual void onLinkPeerState(const std::string& peerId, const std::string& name, int state) = 0;
    virtual void onLinkData(const std::string& peerId, const uint8_t* bytes, size_t length) = 0;
    // A connection this side asked for was declined, timed out or failed
    // before it was accepted.
    virtual void onLinkConnectFailed(const std::string& peerId) = 0;
};

class LocalLink {
public:
    enum class Mode { Server, Client, Peer };
    enum PeerState { kAvailable = 1, kUnavailable = 2, kConnected = 3, kDisconnected = 4, kRequested = 5 };
    // Reported through onLinkConnectFailed, not as a state.
    static constexpr int kConnectFailed = -1;

    static constexpr uint16_t kDefaultPort = 47380;
    static constexpr double kAnnounceSeconds = 1.0;
    static constexpr double kSilentSeconds = 3.0;
    static constexpr double kDefaultConnectSeconds = 10.0;
    // A connection that says nothing for this long after it opened is closed.
    static constexpr double kHelloSeconds = 5.0;
    // Unsent reliable bytes a peer may leave behind before it is dropped.
    static constexpr size_t kMaxQueuedBytes = 16u << 20;

    using InterfaceLister = std::function<std::vector<LocalLinkInterface>()>;
    // Sends one announcement to one address; answers whether it went.
    using AnnouncementSender = std::function<bool(const sockaddr_in& to, const uint8_t* bytes, size_t length)>;

    struct Settings {
        uint16_t port = kDefaultPort;
        bool localNetwork = false;
        InterfaceLister interfaces;  // empty: the system's
        AnnouncementSender sender;   // empty: the session's UDP socket
    };

    // The system's interfaces with their IPv4 broadcast addresses.
    static std::vector<LocalLinkInterface> systemInterfaces();

    LocalLink(Settings settings, LocalLinkListener* listener);
    ~LocalLink();
    LocalLink(const LocalLink&) = delete;
    LocalLink& operator=(const LocalLink&) = delete;

    // Opens the sockets and starts; false (and nothing open) on failure.
    // Hosts and peers take connections from the start.
    bool start(Mode mode, const std::string& sessionId, const std::string& displayName);
    // Closes every connection and socket; no reports follow.
    void stop();
    bool isRunning() const { return udp_ >= 0; }
    const std::string& peerId() const { return peerId_; }
    Mode mode() const { return mode_; }

    void setAvailable(bool available);
    bool isAvailable() const { return available_; }
    void acceptPeer(const std::string& peer);
    void declinePeer(const std::string& peer);
    // A peer reported available; a timeout of 0 means the default.
    bool connectToPeer(const std::string& peer, double timeoutSeconds);
    void disconnectPeer(const std::string& peer);
    void disconnectAll();
    // False when a peer is not connected, the message too long, or no send went.
    bool send(const std::vector<std::string>& peers, const uint8_t* bytes, size_t length, bool reliable);
    bool sendToAll(const uint8_t* bytes, size_t length, bool reliable);

    // Reads the sockets, announces, times out, then delivers the reports.
    void service();

    bool isConnected(const std::string& peer) const;
    // The name a peer announced or connected with; empty when unknown.
    std::string peerName(const std::string& peer) const;
    std::vector<std::string> connectedPeers() const;
    // Where announcements go, and the local addresses of the open sockets.
    std::vector<sockaddr_in> announcementTargets() const;
    std::vector<sockaddr_in> boundAddresses() const;
    // Datagrams and frames dropped as malformed or from strangers.
    int64_t dropped() const { return dropped_; }

private:
    enum class ConnState { Connecting, AwaitingAccept, Hello, Requested, Connected };
    struct Connection;
    struct Heard {
        std::string name;
        in_addr address{};
        uint16_t udpPort = 0;
        uint16_t tcpPort = 0;
        double lastHeard = 0;
        bool reported = false;
    };
    struct Report {
        std::string peer;
        std::string name;
        int state = 0;
        std::vector<uint8_t> data;
        bool isData = false;
    };

    bool openSockets();
    void announce(double now);
    void readAnnouncements(double now);
    void readDatagrams();
    void acceptConnections(double now);
    void serviceConnections(double now);
    bool readConnection(Connection& connection);
    bool handleFrame(Connection& connection, const link_wire::FrameReader::Frame& frame);
    bool flush(Connection& connection);
    void closeConnection(size_t index, bool report);
    Connection* findConnection(const std::string& peer);
    const Connection* findConnection(const std::string& peer) const;
    void report(const std::string& peer, const std::string& name, int state);
    void deliver();
    bool sendReliable(Connection& connection, const uint8_t* bytes, size_t length);
    bool sendUnreliable(const Connection& connection, const uint8_t* bytes, size_t length);
    in_addr bindAddress() const;

    Settings settings_;
    LocalLinkListener* listener_;
    Mode mode_ = Mode::Peer;
    std::string sessionId_;
    std::string name_;
    std::string peerId_;
    bool available_ = false;
    int udp_ = -1;
    int announceSocket_ = -1;
    int tcp_ = -1;
    uint16_t udpPort_ = 0;
    uint16_t tcpPort_ = 0;
    double nextAnnounce_ = 0;
    std::map<std::string, Heard> heard_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::deque<Report> reports_;
    bool delivering_ = false;
    int64_t dropped_ = 0;
};

}  // namespace keld::linux_platform
