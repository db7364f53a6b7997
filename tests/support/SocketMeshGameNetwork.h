#pragma once
// A GameNetwork over one SOCK_SEQPACKET socket to each other player, in this
// process or others: a room of up to four whose match the test begins at
// once (beginWithPeers, no host-info exchange). Every message goes whole to
// every other player still linked (a full socket drops it, as a lossy link
// would); update() first hands everything that arrived to receiveMessage.
// A peer's socket closing is its departure (reported as the platform reports
// a dropped player) only for the peers named as leavers: any other peer
// closing finished its run, and what it sent before is still read.
// muteLink makes every later message to one peer lost, as a failing link.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/network/GameNetwork.h"

namespace keld::test {

class SocketMeshGameNetwork : public GameNetwork {
public:
    struct Link {
        std::string peerId;
        int fd = -1;
        // Its closing is a departure.
        bool mayLeave = false;
        bool gone = false;
        // What is sent to it is lost.
        bool muted = false;
    };

    // The sockets are owned from now on.
    SocketMeshGameNetwork(std::string id, std::vector<Link> links) : id_(std::move(id)), links_(std::move(links)) {
        inbox_.resize(static_cast<size_t>(kMaxLargeMessageSize) + 1);
        setUpLocalPlayer();
        authenticated_ = true;
    }
    ~SocketMeshGameNetwork() override { closeAll(); }

    // The match as right after its start, with every linked peer.
    void beginWithPeers() {
        for (const Link& link : links_) addPlayer(link.peerId, link.peerId, 50, false);
        buildNumberedRoster();
        startRequested_ = true;
        matchStarted_ = true;
    }

    bool isConnected() override { return !closed_; }
    bool isInRoom() override { return !closed_; }
    bool isInMatch() override { return !closed_ && matchStarted_; }
    bool supportsOnlineMatches() override { return true; }
    int32_t otherPlayerCount() override {
        int32_t n = 0;
        for (const Link& link : links_) n += link.fd >= 0 && !link.gone ? 1 : 0;
        return n;
    }
    int32_t matchPlayerCount() override { return otherPlayerCount(); }
    void setUpLocalPlayer() override {
        localPlayer_.playerId = id_;
        localPlayer_.alias = id_;
        localPlayer_.displayName = id_;
    }
    void sendToAll(const uint8_t* message, int32_t length, bool) override {
        for (Link& link : links_) sendTo(link, message, length);
    }
    void sendToPlayers(const uint8_t* message, int32_t length, const std::vector<std::string>& ids, bool) override {
        for (Link& link : links_) {
            for (const std::string& id : ids) {
                if (id == link.peerId) sendTo(link, message, length);
            }
        }
    }
    void update() override {
        for (Link& link : links_) drain(link);
        GameNetwork::update();
    }
    // Leaves: every socket closed, the others see this player go.
    void leaveRoom(bool) override { closeAll(); }
    void muteLink(const std::string& peerId) {
        for (Link& link : links_) link.muted = link.muted || link.peerId == peerId;
    }

    // Waits up to `ms` for a byte (or an end) on any linked socket.
    bool awaitInput(int ms) const {
        pollfd waits[4];
        nfds_t n = 0;
        for (const Link& link : links_) {
            if (link.fd >= 0 && !link.gone && n < 4) waits[n++] = pollfd{link.fd, POLLIN, 0};
        }
        return n > 0 && poll(waits, n, ms) > 0;
    }

private:
    void sendTo(Link& link, const uint8_t* message, int32_t length) {
        if (link.fd < 0 || link.gone || link.muted || length < 0) return;
        const ssize_t n = send(link.fd, message, static_cast<size_t>(length), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) markGone(link);
    }
    void drain(Link& link) {
        while (link.fd >= 0 && !link.gone) {
            // MSG_TRUNC answers the real length, so one too long is seen and skipped.
            const ssize_t n = recv(link.fd, inbox_.data(), inbox_.size(), MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) markGone(link);
                return;
            }
            if (n == 0) {
                // An empty message reads as 0 too: only a hang-up is the end.
                pollfd hung{link.fd, POLLIN, 0};
                if (poll(&hung, 1, 0) > 0 && (hung.revents & POLLHUP) == 0) continue;
                markGone(link);
                return;
            }
            if (static_cast<size_t>(n) > inbox_.size()) continue;
            receiveMessage(link.peerId, inbox_.data(), static_cast<int32_t>(n));
        }
    }
    void markGone(Link& link) {
        link.gone = true;
        if (link.mayLeave) onPeerEvent(4, link.peerId, false);
    }
    void closeAll() {
        for (Link& link : links_) {
            if (link.fd >= 0) close(link.fd);
            link.fd = -1;
        }
        closed_ = true;
    }

    std::string id_;
    std::vector<Link> links_;
    std::vector<uint8_t> inbox_;
    bool closed_ = false;
};

}  // namespace keld::test
