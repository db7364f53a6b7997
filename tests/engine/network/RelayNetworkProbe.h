#pragma once
// A relay game network whose sends and received messages are recorded and
// whose protected state is open to the test; a reachability that reaches
// only this machine; the name server setting and the two save keys put back
// as they were at the end.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Reachability.h"
#include "engine/data/DataManager.h"
#include "engine/network/GenericOSPluginRelayGameNetwork.h"
#include "engine/network/KeldRelayClient.h"
#include "relay/client/NameServerAddress.h"
#include "support/ServiceDoubles.h"

namespace keld::test {

struct RaisedRelayEvent {
    int code = 0;
    bool reliable = false;
    int channel = 0;
    std::vector<int> targets;
    std::vector<uint8_t> bytes;
    int32_t value = 0;
};

class RelayNetworkProbe : public GenericOSPluginRelayGameNetwork {
public:
    // Off: sends go to the relay client as they would.
    bool recordOnly = false;
    std::vector<RaisedRelayEvent> raised;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> received;

    using GenericOSPluginRelayGameNetwork::awaitedHostInfos_;
    using GenericOSPluginRelayGameNetwork::crossPlatform_;
    using GenericOSPluginRelayGameNetwork::friendsRequest_;
    using GenericOSPluginRelayGameNetwork::guestPlayer_;
    using GenericOSPluginRelayGameNetwork::hostCandidate_;
    using GenericOSPluginRelayGameNetwork::linkQuality_;
    using GenericOSPluginRelayGameNetwork::matchCode_;
    using GenericOSPluginRelayGameNetwork::matchRequestPending_;
    using GenericOSPluginRelayGameNetwork::matchVersion_;
    using GenericOSPluginRelayGameNetwork::pendingEndReason_;
    using GenericOSPluginRelayGameNetwork::players_;
    using GenericOSPluginRelayGameNetwork::roundTripTime_;
    using GenericOSPluginRelayGameNetwork::startState_;

    // Messages reach the test instead of the shared logic.
    bool recordReceived = false;

    void receiveMessage(const std::string& sender, const uint8_t* bytes, int32_t length) override {
        if (!recordReceived) {
            GenericOSPluginRelayGameNetwork::receiveMessage(sender, bytes, length);
            return;
        }
        received.emplace_back(sender, std::vector<uint8_t>(bytes, bytes + length));
    }
    void raiseInt(uint8_t code, int32_t value, bool reliable) override {
        RaisedRelayEvent e;
        e.code = code;
        e.reliable = reliable;
        e.value = value;
        raised.push_back(e);
        if (!recordOnly) GenericOSPluginRelayGameNetwork::raiseInt(code, value, reliable);
    }
    void raiseBytes(uint8_t code, const uint8_t* bytes, int32_t length, bool reliable, const int* targets,
                    int targetCount, uint8_t channel) override {
        RaisedRelayEvent e;
        e.code = code;
        e.reliable = reliable;
        e.channel = channel;
        if (targets) e.targets.assign(targets, targets + targetCount);
        e.bytes.assign(bytes, bytes + length);
        raised.push_back(e);
        if (!recordOnly) {
            GenericOSPluginRelayGameNetwork::raiseBytes(code, bytes, length, reliable, targets, targetCount, channel);
        }
    }
    // A roster player under a relay number.
    GameNetworkPlayer* putPlayer(const std::string& id, int number) {
        GameNetworkPlayer* player = addPlayer(id, "", -1, false);
        player->playerNumber = static_cast<uint8_t>(number);
        player->platformNumber = number;
        return player;
    }
    void setLocalNumber(int number) {
        localPlayer().playerNumber = static_cast<uint8_t>(number);
        localPlayer().platformNumber = number;
    }
    std::vector<int> raisedCodes() const {
        std::vector<int> out;
        for (const RaisedRelayEvent& e : raised) out.push_back(e.code);
        return out;
    }
};

// Reaches "localhost", 127.0.0.0/8 and ::1 only, as this machine does
// without a network.
class LoopbackOnlyReachability : public IReachability {
public:
    bool isReachable() override { return false; }
    bool isHostReachable(const std::string& host) override {
        return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
    }
};

// The relay settings a test changes, put back at its end.
class RelaySettingsScope {
public:
    RelaySettingsScope()
        : nameServer_(RelayKit::LoadBalancing::defaultNameServerAddress()),
          best_(DataManager::getValue(GenericOSPluginRelayGameNetwork::kBestRegionKey)),
          last_(DataManager::getValue(GenericOSPluginRelayGameNetwork::kLastRegionKey)) {
        DataManager::setIO(std::make_unique<CountingSaveIO>(&saves_));
        DataManager::setValue(GenericOSPluginRelayGameNetwork::kBestRegionKey, "");
        DataManager::setValue(GenericOSPluginRelayGameNetwork::kLastRegionKey, "");
    }
    ~RelaySettingsScope() {
        RelayKit::LoadBalancing::setDefaultNameServerAddress(nameServer_);
        DataManager::setValue(GenericOSPluginRelayGameNetwork::kBestRegionKey, best_);
        DataManager::setValue(GenericOSPluginRelayGameNetwork::kLastRegionKey, last_);
        DataManager::waitForSave();
        DataManager::resetIO();
    }
    RelaySettingsScope(const RelaySettingsScope&) = delete;
    RelaySettingsScope& operator=(const RelaySettingsScope&) = delete;

private:
    RelayKit::Common::RelayString nameServer_;
    std::string best_, last_;
    int saves_ = 0;
};

}  // namespace keld::test
