#pragma once
// A GameNetwork over one end of a SOCK_SEQPACKET socket pair whose other end
// is another such network, in this process or another: a room of two. Every
// message sent goes whole to the other end (a full socket drops it, as a
// lossy link would); update() first hands everything that arrived to
// receiveMessage. The other end closing is not a departure: the other
// process finished its run, and what it sent before is still read; sends go
// nowhere from then on. The match starts by the host-info exchange, so both
// ends begin with the same seed.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/network/GameNetwork.h"

namespace keld::test {

class SocketPairGameNetwork : public GameNetwork {
public:
    // The socket is owned from now on.
    SocketPairGameNetwork(int fd, std::string id, std::string peerId, std::string alias = {})
        : fd_(fd), id_(std::move(id)), peerId_(std::move(peerId)), alias_(std::move(alias)) {
        inbox_.resize(static_cast<size_t>(kMaxLargeMessageSize) + 1);
        setUpLocalPlayer();
        authenticated_ = true;
    }
    ~SocketPairGameNetwork() override { closeSocket(); }

    // A connected pair (non-blocking, close-on-exec).
    static bool openPair(int fds[2]) {
        return socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) == 0;
    }

    int fd() const { return fd_; }
    bool isConnected() override { return fd_ >= 0; }
    bool isInRoom() override { return fd_ >= 0; }
    bool isInMatch() override { return fd_ >= 0 && matchStarted_; }
    bool supportsOnlineMatches() override { return true; }
    int32_t otherPlayerCount() override { return fd_ >= 0 ? 1 : 0; }
    int32_t matchPlayerCount() override { return otherPlayerCount(); }
    void setUpLocalPlayer() override {
        localPlayer_.playerId = id_;
        localPlayer_.alias = alias_;
        localPlayer_.displayName = alias_;
    }
    // The other end and this device: the closing onRosterApplied takes this
    // device's own share of the count. The host info goes out at once: the
    // other end may take ours and complete its roster before its first tick,
    // and then it never repeats its own.
    void exchangeHostInfo() override {
        awaitedHostInfos_ = 2;
        addPlayer(peerId_, "", -1, false);
        buildNumberedRoster();
        onRosterApplied();
        broadcastHostInfo();
    }
    void sendToAll(const uint8_t* message, int32_t length, bool) override {
        if (fd_ < 0 || peerGone_ || length < 0) return;
        const ssize_t n = send(fd_, message, static_cast<size_t>(length), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) peerGone_ = true;
    }
    void sendToPlayers(const uint8_t* message, int32_t length, const std::vector<std::string>&, bool reliable) override {
        sendToAll(message, length, reliable);
    }
    void update() override {
        drain();
        GameNetwork::update();
    }
    void leaveRoom(bool) override { closeSocket(); }
    // Whether the other end closed.
    bool peerGone() const { return peerGone_; }

private:
    void drain() {
        while (fd_ >= 0 && !peerGone_) {
            // MSG_TRUNC answers the real length, so one too long is seen and skipped.
            const ssize_t n = recv(fd_, inbox_.data(), inbox_.size(), MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) peerGone_ = true;
                return;
            }
            if (n == 0) {
                peerGone_ = true;
                return;
            }
            if (static_cast<size_t>(n) > inbox_.size()) continue;
            receiveMessage(peerId_, inbox_.data(), static_cast<int32_t>(n));
        }
    }
    void closeSocket() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    int fd_;
    bool peerGone_ = false;
    std::string id_;
    std::string peerId_;
    std::string alias_;
    std::vector<uint8_t> inbox_;
};

}  // namespace keld::test
