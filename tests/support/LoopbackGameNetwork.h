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

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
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

    inline void add(LoopbackGameNetwork* device);
    inline void forget(LoopbackGameNetwork* device);
    inline void join(LoopbackGameNetwork& device);
    // Out of the room, reported to the others.
    inline void disconnect(LoopbackGameNetwork& device);
    inline void disconnect(const std::string& id);
    inline std::vector<LoopbackGameNetwork*> room() const { return room_; }
    inline int32_t roomSize() const { return static_cast<int32_t>(room_.size()); }
    inline bool inRoom(const LoopbackGameNetwork* device) const {
        return std::find(room_.begin(), room_.end(), device) != room_.end();
    }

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
    inline LoopbackGameNetwork* find(const std::string& id) const;
    inline void enqueue(const LoopbackGameNetwork& from, const std::string& to, const uint8_t* bytes, int32_t length,
                        bool reliable);
    inline void leave(LoopbackGameNetwork& device);

    uint64_t state_;
    uint64_t frame_ = 0;
    uint64_t order_ = 0;
    std::vector<LoopbackGameNetwork*> devices_;
    std::vector<LoopbackGameNetwork*> room_;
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

    bool isConnected() override { return hub_.inRoom(this); }
    bool isInRoom() override { return hub_.inRoom(this); }
    bool isInMatch() override { return isConnected() && matchStarted_; }
    bool isStartRequested() override { return isConnected() && startRequested_; }
    bool supportsOnlineMatches() override { return true; }
    int32_t otherPlayerCount() override { return isInRoom() ? hub_.roomSize() - 1 : 0; }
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
        awaitedHostInfos_ = hub_.roomSize();
        for (LoopbackGameNetwork* member : hub_.room()) {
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

protected:
    int64_t startTimeSeconds() override { return GameNetwork::startTimeSeconds() + clockOffset_; }

private:
    LoopbackHub& hub_;
    std::string id_;
    std::string alias_;
    int64_t clockOffset_;
};

void LoopbackHub::add(LoopbackGameNetwork* device) { devices_.push_back(device); }

void LoopbackHub::forget(LoopbackGameNetwork* device) {
    devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
    room_.erase(std::remove(room_.begin(), room_.end(), device), room_.end());
    const std::string id = device->id();
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&id](const Packet& p) { return p.to == id; }),
                 queue_.end());
}

void LoopbackHub::join(LoopbackGameNetwork& device) {
    if (!inRoom(&device)) room_.push_back(&device);
}

void LoopbackHub::leave(LoopbackGameNetwork& device) {
    room_.erase(std::remove(room_.begin(), room_.end(), &device), room_.end());
}

void LoopbackHub::disconnect(LoopbackGameNetwork& device) {
    if (!inRoom(&device)) return;
    leave(device);
    const std::string id = device.id();
    for (LoopbackGameNetwork* other : std::vector<LoopbackGameNetwork*>(room_)) {
        if (inRoom(other)) other->onPeerEvent(4, id, false);
    }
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
    if (!bytes || length < 0 || !inRoom(&from)) return;
    if (to) {
        for (const std::string& id : *to) enqueue(from, id, bytes, length, reliable);
        return;
    }
    for (LoopbackGameNetwork* member : room_) {
        if (member != &from) enqueue(from, member->id(), bytes, length, reliable);
    }
}

void LoopbackHub::enqueue(const LoopbackGameNetwork& from, const std::string& to, const uint8_t* bytes, int32_t length,
                          bool reliable) {
    if (record) sent.push_back(Sent{from.id(), to, std::vector<uint8_t>(bytes, bytes + length), reliable});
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
            if (!device || !inRoom(device)) continue;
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
