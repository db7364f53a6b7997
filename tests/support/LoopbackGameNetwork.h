#pragma once
// Several game networks in one process, in one room of a loopback hub: what
// one sends reaches the others' receiveMessage a frame later, through the
// hub. From the hub's seed, unreliable messages are dropped, duplicated or
// delayed by a few frames (and so reordered) at the rates set; reliable ones
// are only delayed, and stay in order between two devices.
//
// hub.runFrames(n) plays n frames: per frame, every message due is handed to
// its device's receiveMessage, then the frame counter counts and the bus's
// frame events 19 to 25 run (each network's update on 19 and tick on 25, the
// delayed calls such as the match's beginning advanced on 19).
// hub.disconnect(device) takes a device out of the room and reports
// onPeerEvent(4, id, false) to the others, as a platform reports a player
// who dropped; a device that leaves the room itself is reported the same way.
//
// Matchmaking: each device's update takes a waiting request as a platform
// does. autoMatch joins the first open room of the same group and maximum,
// else opens one; joinNamedGame joins the room of that code, else opens it
// (the first in is the host candidate). A join reports onPeerEvent(3, id,
// room full) to every member; a full room closes. A friends request invites
// the expected players into the room (onInviteReceived on each, kind 1 when
// it starts by itself); an accepted invitation joins the inviter's room.
// Nearby sessions: a host advertises under its session id, clients browse it;
// availability, requests, connections and disconnections reach the devices
// as onLocalPeerEvent; sendToAll reaches the session's other members.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/network/GameNetwork.h"

namespace keld::test {

class LoopbackGameNetwork;

class LoopbackHub {
public:
    // Chances per unreliable message (0 to 1) and the longest delay in frames.
    struct Rates {
        double drop = 0.0;
        double duplicate = 0.0;
        double delay = 0.0;
        // Chance that a reliable message is delayed (its followers wait for it).
        double reliableDelay = 0.0;
        int maxDelayFrames = 3;
    };

    // One message as sent, for tests that read the wire.
    struct Sent {
        std::string from;
        std::string to;
        std::vector<uint8_t> bytes;
        bool reliable = false;
    };

    explicit LoopbackHub(uint64_t seed) : state_(seed) {}
    LoopbackHub(const LoopbackHub&) = delete;
    LoopbackHub& operator=(const LoopbackHub&) = delete;

    Rates rates;
    // With record on, every message sent is kept in `sent` (one entry per addressee).
    bool record = false;
    std::vector<Sent> sent;
    // Links (sender id, addressee id) that lose everything sent on them, as
    // a link that fails before its device drops out.
    std::vector<std::pair<std::string, std::string>> cutLinks;

    inline void add(LoopbackGameNetwork* device);
    inline void forget(LoopbackGameNetwork* device);
    // Into the default room.
    inline void join(LoopbackGameNetwork& device);
    // Out of the room, reported to the others.
    inline void disconnect(LoopbackGameNetwork& device);
    inline void disconnect(const std::string& id);
    // The default room.
    inline std::vector<LoopbackGameNetwork*> room() const { return rooms_.front()->members; }
    inline int32_t roomSize() const { return static_cast<int32_t>(rooms_.front()->members.size()); }
    // The device's own room (none outside one).
    inline std::vector<LoopbackGameNetwork*> roomOf(const LoopbackGameNetwork& device) const {
        const Room* room = findRoom(&device);
        return room ? room->members : std::vector<LoopbackGameNetwork*>{};
    }
    inline bool inRoom(const LoopbackGameNetwork* device) const { return findRoom(device) != nullptr; }
    // Rooms that matchmaking opened and that still have members.
    inline size_t matchRoomCount() const { return rooms_.size() - 1; }

    // Matchmaking; joinNamed answers whether the device opened the room.
    inline void autoMatch(LoopbackGameNetwork& device, int maxPlayers, int group);
    inline bool joinNamed(LoopbackGameNetwork& device, const std::string& code, int maxPlayers, int group);
    inline void invite(LoopbackGameNetwork& from, const std::string& to, int group, int kind);
    // Joins the room of the device's last invitation; false when it is gone or full.
    inline bool joinInvitedRoom(LoopbackGameNetwork& device);

    // Nearby sessions.
    inline void startNearby(LoopbackGameNetwork& device, const std::string& sessionId, const std::string& alias,
                            bool advertises, bool browses);
    inline void stopNearby(LoopbackGameNetwork& device);
    inline void stopAdvertising(LoopbackGameNetwork& device);
    inline void askToConnect(LoopbackGameNetwork& client, const std::string& host);
    inline void acceptPeer(LoopbackGameNetwork& host, const std::string& client);
    inline void declinePeer(LoopbackGameNetwork& host, const std::string& client);
    inline void disconnectPeer(LoopbackGameNetwork& device, const std::string& peer);
    inline bool inNearby(const LoopbackGameNetwork* device) const { return nearby_.count(device) != 0; }

    // To the named players, or to every other member of the room (to == null).
    inline void send(const LoopbackGameNetwork& from, const uint8_t* bytes, int32_t length,
                     const std::vector<std::string>* to, bool reliable);
    inline void runFrames(int frames);
    // Messages on their way.
    size_t pending() const { return queue_.size(); }
    uint64_t frame() const { return frame_; }

private:
    struct Packet {
        uint64_t due = 0;
        uint64_t order = 0;
        std::string from;
        std::string to;
        std::vector<uint8_t> bytes;
    };

    // splitmix64: the same draws for the same seed on every machine.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double chance() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    uint64_t delayFrames() {
        return rates.maxDelayFrames > 0 ? 1 + next() % static_cast<uint64_t>(rates.maxDelayFrames) : 0;
    }
    struct Room {
        // A named game's code; empty for the default room and matchmade ones.
        std::string code;
        int group = -1;
        int maxPlayers = 0;
        bool open = true;
        std::vector<LoopbackGameNetwork*> members;
    };
    // A device's nearby session: what it advertises or browses, and the host
    // of the session it is connected to (itself for a host with members).
    struct Nearby {
        std::string sessionId;
        std::string alias;
        bool advertises = false;
        bool browses = false;
        const LoopbackGameNetwork* host = nullptr;
    };

    inline LoopbackGameNetwork* find(const std::string& id) const;
    inline void enqueue(const LoopbackGameNetwork& from, const std::string& to, const uint8_t* bytes, int32_t length,
                        bool reliable);
    inline void leave(LoopbackGameNetwork& device);
    inline Room* findRoom(const LoopbackGameNetwork* device) const {
        for (const auto& room : rooms_) {
            if (std::find(room->members.begin(), room->members.end(), device) != room->members.end()) {
                return room.get();
            }
        }
        return nullptr;
    }
    inline void enter(LoopbackGameNetwork& device, Room& room);
    // The other members of the device's nearby session.
    inline std::vector<LoopbackGameNetwork*> sessionPeers(const LoopbackGameNetwork& device) const;
    inline void leaveSession(LoopbackGameNetwork& device);
    inline const std::string& aliasOf(const LoopbackGameNetwork& device) const;

    uint64_t state_;
    uint64_t frame_ = 0;
    uint64_t order_ = 0;
    std::vector<LoopbackGameNetwork*> devices_;
    // Room 0 is the default room; the others come and go with matchmaking.
    std::vector<std::unique_ptr<Room>> rooms_ = [] {
        std::vector<std::unique_ptr<Room>> rooms;
        rooms.push_back(std::make_unique<Room>());
        return rooms;
    }();
    std::map<const LoopbackGameNetwork*, Nearby> nearby_;
    // The room each invited device may join: the inviter's id.
    std::map<const LoopbackGameNetwork*, std::string> invitations_;
    std::deque<Packet> queue_;
    // Reliable order per sender and addressee: the due frame of the last one.
    std::vector<std::pair<std::string, uint64_t>> reliableDue_;
};

class LoopbackGameNetwork : public GameNetwork {
public:
    LoopbackGameNetwork(LoopbackHub& hub, std::string id, std::string alias = {}, int64_t clockOffsetSeconds = 0)
        : hub_(hub), id_(std::move(id)), alias_(std::move(alias)), clockOffset_(clockOffsetSeconds) {
        setUpLocalPlayer();
        authenticated_ = true;
        hub_.add(this);
    }
    ~LoopbackGameNetwork() override { hub_.forget(this); }

    const std::string& id() const { return id_; }
    const std::string& alias() const { return alias_; }
    void enterRoom() { hub_.join(*this); }

    void setAutoStart(bool value) { autoStart_ = value; }
    void setMatchCode(const std::string& code) { matchCode_ = code; }
    void setInvitedMatch(bool value) { invitedMatch_ = value; }
    void setRequestedGroup(float group) { requestedGroup_ = group; }

    bool isConnected() override { return hub_.inRoom(this) || isLocalSession(); }
    bool isInRoom() override { return hub_.inRoom(this); }
    bool isLocalSession() override { return hub_.inNearby(this); }
    bool isLocalWifiAvailable() override { return true; }
    bool isInMatch() override { return isConnected() && matchStarted_; }
    bool isStartRequested() override { return isConnected() && startRequested_; }
    bool supportsOnlineMatches() override { return true; }
    bool supportsCustomGames() override { return true; }
    int32_t otherPlayerCount() override {
        return isInRoom() ? static_cast<int32_t>(hub_.roomOf(*this).size()) - 1 : 0;
    }
    int32_t matchPlayerCount() override { return otherPlayerCount(); }
    void setUpLocalPlayer() override {
        localPlayer_.playerId = id_;
        localPlayer_.alias = alias_;
        localPlayer_.displayName = alias_;
    }

    void sendToAll(const uint8_t* message, int32_t length, bool reliable) override {
        hub_.send(*this, message, length, nullptr, reliable);
    }
    void sendToPlayers(const uint8_t* message, int32_t length, const std::vector<std::string>& playerIds,
                       bool reliable) override {
        hub_.send(*this, message, length, &playerIds, reliable);
    }
    // Every member of the room is a player of the match: the count includes
    // this device, whose own share the closing onRosterApplied takes.
    void exchangeHostInfo() override {
        const std::vector<LoopbackGameNetwork*> members = hub_.roomOf(*this);
        awaitedHostInfos_ = static_cast<int32_t>(members.size());
        for (LoopbackGameNetwork* member : members) {
            if (member != this) addPlayer(member->id(), member->alias(), -1, false);
        }
        buildNumberedRoster();
        onRosterApplied();
    }
    void kickPlayer(const std::string& playerId) override { hub_.disconnect(playerId); }
    void cancelMatchmaking() override { leaveRoom(false); }
    void leaveRoom(bool) override {
        if (hub_.inRoom(this)) hub_.disconnect(*this);
    }

    // The platform's per-frame step: a waiting request becomes matchmaking
    // (after the drain, so a match end it announces cannot undo the join).
    void update() override {
        GameNetwork::update();
        takeRequest();
    }
    void autoMatch(int, int maxPlayers, int group) override { hub_.autoMatch(*this, maxPlayers, group); }
    void joinNamedGame(const std::string& code, int, int maxPlayers, int group) override {
        // The first in a named room is its host candidate, as the relay makes it.
        if (hub_.joinNamed(*this, code, maxPlayers, group)) hostCandidate_ = true;
    }

    std::string platformStartHostSession(const std::string& sessionId, const std::string& alias) override {
        hub_.startNearby(*this, sessionId, alias, true, false);
        return id_;
    }
    std::string platformStartClientSession(const std::string& sessionId, const std::string& alias) override {
        hub_.startNearby(*this, sessionId, alias, false, true);
        return id_;
    }
    std::string platformStartPeerSession(const std::string& sessionId, const std::string& alias) override {
        hub_.startNearby(*this, sessionId, alias, true, true);
        return id_;
    }
    void platformAcceptPeer(const std::string& peer) override { hub_.acceptPeer(*this, peer); }
    void platformDeclinePeer(const std::string& peer) override { hub_.declinePeer(*this, peer); }
    void platformConnectToPeer(const std::string& peer) override { hub_.askToConnect(*this, peer); }
    void platformDisconnectPeer(const std::string& peer) override { hub_.disconnectPeer(*this, peer); }
    void platformStopSession() override { hub_.stopNearby(*this); }
    void platformCloseSession() override { hub_.stopAdvertising(*this); }

protected:
    int64_t startTimeSeconds() override { return GameNetwork::startTimeSeconds() + clockOffset_; }

    void takeRequest() {
        if (!matchRequestActive_) return;
        matchRequestActive_ = false;
        if (friendsRequest_) {
            for (const auto& [id, alias] : expectedPlayers_) {
                hub_.invite(*this, id, static_cast<int>(requestedGroup_), autoStart_ ? 1 : 0);
            }
            return;
        }
        if (invitePending_) {
            invitedMatch_ = true;
            if (!hub_.joinInvitedRoom(*this)) endMatch(kReasonPlatformFailed);
            return;
        }
        const int lowest = static_cast<int>(minPlayers_);
        const int highest = static_cast<int>(maxPlayers_);
        const int group = static_cast<int>(requestedGroup_);
        if (!matchCode_.empty()) {
            joinNamedGame(matchCode_, lowest, highest, group);
        } else {
            autoMatch(lowest, highest, group);
        }
    }

private:
    LoopbackHub& hub_;
    std::string id_;
    std::string alias_;
    int64_t clockOffset_;
};

void LoopbackHub::add(LoopbackGameNetwork* device) { devices_.push_back(device); }

void LoopbackHub::forget(LoopbackGameNetwork* device) {
    devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
    leave(*device);
    nearby_.erase(device);
    invitations_.erase(device);
    for (auto& [other, state] : nearby_) {
        if (state.host == device) state.host = nullptr;
    }
    const std::string id = device->id();
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&id](const Packet& p) { return p.to == id; }),
                 queue_.end());
}

void LoopbackHub::join(LoopbackGameNetwork& device) {
    if (!inRoom(&device)) rooms_.front()->members.push_back(&device);
}

void LoopbackHub::leave(LoopbackGameNetwork& device) {
    for (auto& room : rooms_) {
        room->members.erase(std::remove(room->members.begin(), room->members.end(), &device), room->members.end());
    }
    // Matchmade rooms go with their last member.
    rooms_.erase(std::remove_if(rooms_.begin() + 1, rooms_.end(), [](const auto& room) { return room->members.empty(); }),
                 rooms_.end());
}

void LoopbackHub::disconnect(LoopbackGameNetwork& device) {
    const Room* room = findRoom(&device);
    if (!room) return;
    std::vector<LoopbackGameNetwork*> others = room->members;
    others.erase(std::remove(others.begin(), others.end(), &device), others.end());
    leave(device);
    const std::string id = device.id();
    for (LoopbackGameNetwork* other : others) {
        if (inRoom(other)) other->onPeerEvent(4, id, false);
    }
}

void LoopbackHub::enter(LoopbackGameNetwork& device, Room& room) {
    room.members.push_back(&device);
    const bool full = static_cast<int>(room.members.size()) >= room.maxPlayers;
    if (full) room.open = false;
    device.onRoomJoined();
    const std::string id = device.id();
    for (LoopbackGameNetwork* member : std::vector<LoopbackGameNetwork*>(room.members)) {
        if (inRoom(member)) member->onPeerEvent(3, id, full);
    }
}

void LoopbackHub::autoMatch(LoopbackGameNetwork& device, int maxPlayers, int group) {
    disconnect(device);
    for (size_t i = 1; i < rooms_.size(); ++i) {
        Room& room = *rooms_[i];
        if (room.open && room.code.empty() && room.group == group && room.maxPlayers == maxPlayers) {
            enter(device, room);
            return;
        }
    }
    auto room = std::make_unique<Room>();
    room->group = group;
    room->maxPlayers = maxPlayers;
    rooms_.push_back(std::move(room));
    enter(device, *rooms_.back());
}

bool LoopbackHub::joinNamed(LoopbackGameNetwork& device, const std::string& code, int maxPlayers, int group) {
    disconnect(device);
    for (size_t i = 1; i < rooms_.size(); ++i) {
        Room& room = *rooms_[i];
        if (room.code != code) continue;
        if (room.open) enter(device, room);
        return false;
    }
    auto room = std::make_unique<Room>();
    room->code = code;
    room->group = group;
    room->maxPlayers = maxPlayers;
    rooms_.push_back(std::move(room));
    enter(device, *rooms_.back());
    return true;
}

void LoopbackHub::invite(LoopbackGameNetwork& from, const std::string& to, int group, int kind) {
    LoopbackGameNetwork* device = find(to);
    if (!device || !inRoom(&from)) return;
    invitations_[device] = from.id();
    device->onInviteReceived(group, kind);
}

bool LoopbackHub::joinInvitedRoom(LoopbackGameNetwork& device) {
    auto it = invitations_.find(&device);
    if (it == invitations_.end()) return false;
    const LoopbackGameNetwork* inviter = find(it->second);
    Room* room = inviter ? findRoom(inviter) : nullptr;
    if (!room || static_cast<int>(room->members.size()) >= std::max(room->maxPlayers, 1)) return false;
    disconnect(device);
    enter(device, *room);
    return true;
}

const std::string& LoopbackHub::aliasOf(const LoopbackGameNetwork& device) const {
    auto it = nearby_.find(&device);
    return it != nearby_.end() ? it->second.alias : device.alias();
}

std::vector<LoopbackGameNetwork*> LoopbackHub::sessionPeers(const LoopbackGameNetwork& device) const {
    std::vector<LoopbackGameNetwork*> out;
    auto self = nearby_.find(&device);
    if (self == nearby_.end() || !self->second.host) return out;
    for (LoopbackGameNetwork* other : devices_) {
        auto it = nearby_.find(other);
        if (other != &device && it != nearby_.end() && it->second.host == self->second.host) out.push_back(other);
    }
    return out;
}

void LoopbackHub::startNearby(LoopbackGameNetwork& device, const std::string& sessionId, const std::string& alias,
                              bool advertises, bool browses) {
    stopNearby(device);
    nearby_[&device] = Nearby{sessionId, alias, false, browses, nullptr};
    if (advertises) nearby_[&device].advertises = true;
    for (LoopbackGameNetwork* other : std::vector<LoopbackGameNetwork*>(devices_)) {
        auto it = nearby_.find(other);
        if (other == &device || it == nearby_.end() || it->second.sessionId != sessionId) continue;
        if (advertises && it->second.browses && !it->second.host) other->onLocalPeerEvent(device.id(), alias, 1);
        if (browses && it->second.advertises) device.onLocalPeerEvent(other->id(), it->second.alias, 1);
    }
}

void LoopbackHub::stopAdvertising(LoopbackGameNetwork& device) {
    auto self = nearby_.find(&device);
    if (self == nearby_.end() || !self->second.advertises) return;
    self->second.advertises = false;
    const std::string sessionId = self->second.sessionId;
    for (LoopbackGameNetwork* other : std::vector<LoopbackGameNetwork*>(devices_)) {
        auto it = nearby_.find(other);
        if (other != &device && it != nearby_.end() && it->second.browses && it->second.sessionId == sessionId) {
            other->onLocalPeerEvent(device.id(), std::string(), 2);
        }
    }
}

void LoopbackHub::leaveSession(LoopbackGameNetwork& device) {
    auto self = nearby_.find(&device);
    if (self == nearby_.end() || !self->second.host) return;
    const bool host = self->second.host == &device;
    std::vector<LoopbackGameNetwork*> peers = sessionPeers(device);
    self->second.host = nullptr;
    for (LoopbackGameNetwork* peer : peers) {
        // A host that leaves takes its session with it.
        if (host) nearby_[peer].host = nullptr;
        peer->onLocalPeerEvent(device.id(), std::string(), 4);
        if (host) device.onLocalPeerEvent(peer->id(), std::string(), 4);
    }
    if (!host && peers.size() == 1 && peers.front() == self->second.host) nearby_[peers.front()].host = nullptr;
}

void LoopbackHub::stopNearby(LoopbackGameNetwork& device) {
    if (!inNearby(&device)) return;
    stopAdvertising(device);
    leaveSession(device);
    nearby_.erase(&device);
}

void LoopbackHub::askToConnect(LoopbackGameNetwork& client, const std::string& host) {
    LoopbackGameNetwork* target = find(host);
    auto self = nearby_.find(&client);
    auto it = nearby_.find(target);
    if (!target || self == nearby_.end() || it == nearby_.end() || !it->second.advertises ||
        it->second.sessionId != self->second.sessionId) {
        return;
    }
    target->onLocalPeerEvent(client.id(), self->second.alias, 5);
}

void LoopbackHub::acceptPeer(LoopbackGameNetwork& host, const std::string& client) {
    LoopbackGameNetwork* peer = find(client);
    auto self = nearby_.find(&host);
    auto it = nearby_.find(peer);
    if (!peer || self == nearby_.end() || it == nearby_.end() || it->second.host) return;
    self->second.host = &host;
    it->second.host = &host;
    host.onLocalPeerEvent(peer->id(), it->second.alias, 3);
    peer->onLocalPeerEvent(host.id(), self->second.alias, 3);
}

void LoopbackHub::declinePeer(LoopbackGameNetwork& host, const std::string& client) {
    if (LoopbackGameNetwork* peer = find(client); peer && inNearby(peer)) {
        peer->onLocalPeerEvent(host.id(), std::string(), 4);
    }
}

void LoopbackHub::disconnectPeer(LoopbackGameNetwork& device, const std::string& peer) {
    LoopbackGameNetwork* other = find(peer);
    if (!other) return;
    const std::vector<LoopbackGameNetwork*> peers = sessionPeers(device);
    if (std::find(peers.begin(), peers.end(), other) == peers.end()) return;
    // The one that is not the host leaves the session.
    auto self = nearby_.find(&device);
    leaveSession(self->second.host == &device ? *other : device);
}

void LoopbackHub::disconnect(const std::string& id) {
    if (LoopbackGameNetwork* device = find(id)) disconnect(*device);
}

LoopbackGameNetwork* LoopbackHub::find(const std::string& id) const {
    for (LoopbackGameNetwork* device : devices_) {
        if (device->id() == id) return device;
    }
    return nullptr;
}

void LoopbackHub::send(const LoopbackGameNetwork& from, const uint8_t* bytes, int32_t length,
                       const std::vector<std::string>* to, bool reliable) {
    if (!bytes || length < 0) return;
    const Room* room = findRoom(&from);
    const std::vector<LoopbackGameNetwork*> members = room ? room->members : sessionPeers(from);
    if (!room && members.empty()) return;
    if (to) {
        for (const std::string& id : *to) enqueue(from, id, bytes, length, reliable);
        return;
    }
    for (LoopbackGameNetwork* member : members) {
        if (member != &from) enqueue(from, member->id(), bytes, length, reliable);
    }
}

void LoopbackHub::enqueue(const LoopbackGameNetwork& from, const std::string& to, const uint8_t* bytes, int32_t length,
                          bool reliable) {
    if (record) sent.push_back(Sent{from.id(), to, std::vector<uint8_t>(bytes, bytes + length), reliable});
    if (std::find(cutLinks.begin(), cutLinks.end(), std::make_pair(from.id(), to)) != cutLinks.end()) return;
    int copies = 1;
    uint64_t due = frame_ + 1;
    if (reliable) {
        if (chance() < rates.reliableDelay) due += delayFrames();
        const std::string pair = from.id() + '\n' + to;
        auto it = std::find_if(reliableDue_.begin(), reliableDue_.end(),
                               [&pair](const auto& entry) { return entry.first == pair; });
        if (it == reliableDue_.end()) {
            reliableDue_.emplace_back(pair, due);
        } else {
            due = std::max(due, it->second);
            it->second = due;
        }
    } else {
        if (chance() < rates.drop) return;
        if (chance() < rates.duplicate) copies = 2;
    }
    for (int i = 0; i < copies; ++i) {
        uint64_t at = due;
        if (!reliable && chance() < rates.delay) at += delayFrames();
        queue_.push_back(Packet{at, order_++, from.id(), to, std::vector<uint8_t>(bytes, bytes + length)});
    }
}

void LoopbackHub::runFrames(int frames) {
    for (int f = 0; f < frames; ++f) {
        ++frame_;
        std::vector<Packet> due;
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->due <= frame_) {
                due.push_back(std::move(*it));
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
        std::stable_sort(due.begin(), due.end(), [](const Packet& a, const Packet& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        for (Packet& packet : due) {
            LoopbackGameNetwork* device = find(packet.to);
            if (!device || !(inRoom(device) || inNearby(device))) continue;
            device->receiveMessage(packet.from, packet.bytes.data(), static_cast<int32_t>(packet.bytes.size()));
        }
        countFrame();
        for (int id = GlobalEvents::UPDATE; id <= GlobalEvents::UPDATE_END; ++id) {
            // UPDATE_SCENE brings AFTER_UPDATE_SCENE with it.
            if (id == GlobalEvents::AFTER_UPDATE_SCENE) continue;
            GlobalEvents::dispatchEvent(id);
        }
    }
}

}  // namespace keld::test
