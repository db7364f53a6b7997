#pragma once
// A loopback network with its match state opened for the test, a recorder of
// the events dispatched on a network (with the payload keys the match events
// carry, the received bytes copied), message builders, and a scope that fixes
// the process-wide state a match touches (frame clock, wall clock, random
// stream, device, reachability) and puts it back afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/Reachability.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/FrameClock.h"
#include "engine/localisation/BuiltInLabels.h"
#include "engine/network/GameNetworkMessages.h"
#include "tests/support/LoopbackGameNetwork.h"

namespace keld::test {

class MatchProbe : public LoopbackGameNetwork {
public:
    using LoopbackGameNetwork::LoopbackGameNetwork;
    using GameNetwork::awaitedHostInfos_;
    using GameNetwork::departedPlayers_;
    using GameNetwork::expectedPlayers_;
    using GameNetwork::heldMessages_;
    using GameNetwork::hostCandidate_;
    using GameNetwork::hostScore_;
    using GameNetwork::lastSequence_;
    using GameNetwork::localSessionMode_;
    using GameNetwork::matchStarted_;
    using GameNetwork::nameOverrides_;
    using GameNetwork::numberedRoster_;
    using GameNetwork::phaseFrames_;
    using GameNetwork::pingReports_;
    using GameNetwork::pingsReceived_;
    using GameNetwork::players_;
    using GameNetwork::playerCustomData_;
    using GameNetwork::rosterLocked_;
    using GameNetwork::startRequested_;
    using GameNetwork::startState_;
    using GameNetwork::startTime_;
    using GameNetwork::startTimeSum_;

    // Plays a nearby session in the mode (0 host, 1 client, 3 peer) instead
    // of the room.
    bool nearby = false;
    bool isLocalSession() override { return nearby; }
    bool isConnected() override { return nearby || LoopbackGameNetwork::isConnected(); }

    // A begun match without the start: the state right after event 288.
    void beginAt(const std::vector<std::string>& others) {
        enterRoomIfNeeded();
        for (const std::string& id : others) addPlayer(id, "", 50, false);
        buildNumberedRoster();
        startRequested_ = true;
        matchStarted_ = true;
    }
    void enterRoomIfNeeded() {
        if (!isInRoom()) enterRoom();
    }
    void receive(const std::string& from, const std::vector<uint8_t>& bytes) {
        receiveMessage(from, bytes.data(), static_cast<int32_t>(bytes.size()));
    }
};

// One dispatched event: its type and the keys the match events carry.
struct SeenEvent {
    int type = 0;
    int reason = 0;
    int playerNumber = 0;
    std::string playerId;
    std::vector<uint8_t> data;
};

struct MatchEventLog : ReferenceObject {
    std::vector<SeenEvent> events;

    void listenTo(GameNetwork& network) {
        network.addEventListenerForAll(SpecificFunctor(this, &MatchEventLog::onEvent));
    }
    void onEvent(Event* event) {
        SeenEvent seen;
        seen.type = event->type;
        if (auto* data = dynamic_cast<DataEvent*>(event)) {
            seen.reason = data->getInt("reason");
            seen.playerNumber = data->getInt("playerNumber");
            seen.playerId = data->getString("playerId");
            if (event->type == IGameNetwork::GAME_NETWORK_DATA_RECEIVED) {
                const auto* bytes = static_cast<const uint8_t*>(data->getPointer("data"));
                const int size = data->getInt("dataSize");
                if (bytes && size > 0) seen.data.assign(bytes, bytes + size);
            }
        }
        events.push_back(std::move(seen));
    }
    std::vector<int> types() const {
        std::vector<int> out;
        for (const SeenEvent& e : events) out.push_back(e.type);
        return out;
    }
    int count(int type) const {
        int n = 0;
        for (const SeenEvent& e : events) n += e.type == type ? 1 : 0;
        return n;
    }
    const SeenEvent* last(int type) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->type == type) return &*it;
        }
        return nullptr;
    }
};

// Answers the reachability questions as set.
class SetReachability : public IReachability {
public:
    bool wifi = false;
    bool isReachable() override { return wifi; }
    bool isReachableViaWifi() override { return wifi; }
};

// The wall clock at a fixed second, a fresh frame clock, a device of the
// model, the default reachability; all back as they were at the end.
class MatchWorld {
public:
    explicit MatchWorld(int64_t wallSeconds = 1'000, int modelId = 0)
        : clock_(0.0, wallSeconds * 1'000'000), savedDevice_(Device::instance()), savedSeed_(getRandomSeed()) {
        // The default player names are labels 273 and 683.
        registerBuiltInLabels();
        setProcessClock(&clock_);
        resetFrameClock();
        device_.setModel(modelId);
        Device::setInstance(&device_);
    }
    ~MatchWorld() {
        IReachability::resetInstance();
        Device::setInstance(savedDevice_);
        resetFrameClock();
        setProcessClock(nullptr);
        seedRandom(savedSeed_);
    }
    MatchWorld(const MatchWorld&) = delete;
    MatchWorld& operator=(const MatchWorld&) = delete;

    FakeClock& clock() { return clock_; }
    Device& device() { return device_; }

private:
    FakeClock clock_;
    Device device_;
    Device* savedDevice_;
    int32_t savedSeed_;
};

// ---- Message builders ----

inline std::vector<uint8_t> gameData(const std::vector<uint8_t>& payload, int32_t sequence,
                                     uint32_t declaredLength, uint16_t extraLength = 0) {
    std::vector<uint8_t> out(gamemessage::kHeaderSize + extraLength + payload.size());
    gamemessage::writeHeader(out.data(), declaredLength, sequence, extraLength,
                             GameNetworkMessageHeader::MESSAGE_KIND_GAME_DATA);
    std::copy(payload.begin(), payload.end(), out.begin() + gamemessage::kHeaderSize + extraLength);
    return out;
}

inline std::vector<uint8_t> gameData(const std::vector<uint8_t>& payload, int32_t sequence) {
    return gameData(payload, sequence, static_cast<uint32_t>(payload.size()));
}

inline std::vector<uint8_t> hostInfo(uint16_t score, int32_t startTime, const std::string& alias,
                                     const std::vector<std::pair<std::string, std::string>>& entries = {},
                                     const std::vector<uint8_t>& custom = {}, int32_t group = 7) {
    std::vector<uint8_t> out(gamemessage::hostInfoSize(custom.size()) + entries.size() * gamemessage::kRosterEntrySize);
    gamemessage::writeHostInfo(out.data(), group, score, startTime, alias, custom.data(),
                               static_cast<uint16_t>(custom.size()));
    uint8_t* entry = out.data() + gamemessage::hostInfoSize(custom.size());
    for (const auto& [id, alias] : entries) {
        gamemessage::writeRosterEntry(entry, id, alias);
        entry += gamemessage::kRosterEntrySize;
    }
    return out;
}

inline std::vector<uint8_t> rosterMessage(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<uint8_t> out(gamemessage::kHeaderSize + entries.size() * gamemessage::kRosterEntrySize);
    gamemessage::writeRosterHeader(out.data());
    uint8_t* entry = out.data() + gamemessage::kHeaderSize;
    for (const auto& [id, alias] : entries) {
        gamemessage::writeRosterEntry(entry, id, alias);
        entry += gamemessage::kRosterEntrySize;
    }
    return out;
}

inline std::vector<uint8_t> pingMessage(uint32_t index, uint32_t frame, const std::string& alias) {
    std::vector<uint8_t> out(gamemessage::kPingSize);
    gamemessage::writePing(out.data(), index, frame, alias);
    return out;
}

inline std::vector<uint8_t> pingReport(uint32_t received, uint16_t lowest) {
    std::vector<uint8_t> out(gamemessage::kHeaderSize);
    gamemessage::writePingReport(out.data(), received, 1, lowest);
    return out;
}

inline std::vector<uint8_t> bytesOf(const char* hex) {
    std::vector<uint8_t> out;
    for (const char* p = hex; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

}  // namespace keld::test
