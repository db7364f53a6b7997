// The relay game network's matchmaking (automatic matches, named games, the
// random join's answer, the match start that closes the room) and regions
// (names, order, the saved best and last region, the probe).
#include <algorithm>
#include <climits>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/data/DataManager.h"
#include "engine/localisation/Labels.h"
#include "engine/network/GenericOSPluginRelayGameNetwork.h"
#include "engine/network/KeldRelayClient.h"
#include "relay/client/RoomOptions.h"

namespace keld {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;

namespace {

struct RelayRegionRow {
    const char* code;
    int label;
};

constexpr RelayRegionRow kRelayRegions[] = {
    {"us", 1428}, {"usw", 1429}, {"eu", 1430}, {"jp", 1431},  {"asia", 1432}, {"au", 1433},
    {"cae", 1434}, {"in", 1435}, {"ru", 1436}, {"rue", 1437}, {"sa", 1438},   {"kr", 1439},
};

// The probe's regions in order; it ends on coming back to the first.
constexpr const char* kProbeOrder[] = {"us", "usw", "eu", "asia"};
constexpr float kProbeStepSeconds = 1.0f;

std::string savedRelayValue(const char* key) {
    std::string value;
    DataManager::readString(key, value);
    return value;
}

}  // namespace

// ---- Matchmaking ----

std::string GenericOSPluginRelayGameNetwork::namedGameRoom(const std::string& matchCode, int group) {
    std::string name = matchCode + ".v" + matchVersion_ + ".g" + std::to_string(group);
    if (!isCrossPlatform()) name += ".plt" + getPlatformCode();
    return name;
}

void GenericOSPluginRelayGameNetwork::autoMatch(int, int maxPlayers, int group) {
    resetMatchmaking();
    if (isInRoom()) endMatch(kReasonReplaced);
    clearRoster();
    roomFilter_ = RC::Hashtable();
    roomFilter_.put("ver", RC::RelayString(matchVersion_.c_str()));
    roomFilter_.put("gId", static_cast<int>(group));
    roomFilter_.put("mPl", static_cast<int>(maxPlayers));
    roomFilter_.put("grN", RC::RelayString(groupName_.c_str()));
    if (!isCrossPlatform()) roomFilter_.put("plt", RC::RelayString(getPlatformCode().c_str()));
    if (client_->opJoinRandomRoom(roomFilter_, static_cast<RC::nByte>(maxPlayers), 0)) {
        client_->setState(KeldRelayClient::kEnteringRoom);
    }
}

void GenericOSPluginRelayGameNetwork::joinNamedGame(const std::string& matchCode, int, int, int group) {
    resetMatchmaking();
    if (isInRoom()) endMatch(kReasonReplaced);
    clearRoster();
    roomFilter_ = RC::Hashtable();
    const std::string name = namedGameRoom(matchCode, group);
    if (client_->opJoinOrCreateRoom(RC::RelayString(name.c_str()), LB::RoomOptions(), 0)) {
        client_->setState(KeldRelayClient::kEnteringRoom);
    }
}

void GenericOSPluginRelayGameNetwork::onJoinRandomRoomResult(int errorCode) {
    if (errorCode == 0) {
        client_->setState(KeldRelayClient::kInRoom);
        return;
    }
    if (errorCode == kNoMatchingRoom) {
        LB::RoomOptions::Strings listed;
        for (unsigned int i = 0; i < roomFilter_.keys().getSize(); ++i) {
            const RC::Object& key = roomFilter_.keys()[i];
            listed.append(key.getType() == RC::TypeCode::STRING ? RC::ValueObject<RC::RelayString>(key).getValueCopy()
                                                                : RC::RelayString());
        }
        LB::RoomOptions options;
        options.setIsVisible(true)
            .setIsOpen(true)
            .setMaxPlayers(static_cast<RC::nByte>(getMaxPlayers()))
            .setCustomRoomProperties(roomFilter_)
            .setPropsListedInLobby(listed);
        // The state stays 2: the create's answer moves it on.
        client_->opCreateRoom(RC::RelayString(), options);
        return;
    }
    endMatch(kReasonRoomFailed);
    client_->setState(KeldRelayClient::kConnected);
    onRoomRequestFailed();
}

void GenericOSPluginRelayGameNetwork::startMatch(bool received) {
    // Nobody joins a match whose start is under way.
    if (isInRoom()) client_->getCurrentRoom().setIsOpen(false);
    if (!probingRegion_.empty()) {
        // A probe's room measures its region for a second and moves on.
        globalDelayObject().cancelDelayedCall(
            SpecificFunctor(this, &GenericOSPluginRelayGameNetwork::onProbeNextRegionCall));
        delayCall(SpecificFunctor(this, &GenericOSPluginRelayGameNetwork::onProbeNextRegionCall), nullptr,
                  kProbeStepSeconds);
        return;
    }
    IOSPluginGameNetwork::startMatch(received);
}

// ---- Regions ----

std::string GenericOSPluginRelayGameNetwork::getBestRegion() {
    const std::string best = savedRelayValue(kBestRegionKey);
    return best.empty() ? getLastRegion() : best;
}

std::string GenericOSPluginRelayGameNetwork::getLastRegion() {
    const std::string last = savedRelayValue(kLastRegionKey);
    return last.empty() ? std::string(kProbeOrder[0]) : last;
}

std::string GenericOSPluginRelayGameNetwork::getRegionName(const std::string& code) {
    for (const RelayRegionRow& row : kRelayRegions) {
        if (code == row.code) return getLabel(row.label);
    }
    return "???";
}

std::string GenericOSPluginRelayGameNetwork::getNextRegion(const std::string& code) {
    constexpr size_t count = sizeof kProbeOrder / sizeof kProbeOrder[0];
    for (size_t i = 0; i + 1 < count; ++i) {
        if (code == kProbeOrder[i]) return kProbeOrder[i + 1];
    }
    return kProbeOrder[0];
}

void GenericOSPluginRelayGameNetwork::startRegionProbe(bool force) {
    if (!force && !savedRelayValue(kBestRegionKey).empty()) return;
    regionPings_.clear();
    probingRegion_.clear();
    probeStepFailed_ = false;
    endMatch(kReasonRoomFailed);
    probeNextRegion();
}

void GenericOSPluginRelayGameNetwork::onRoomRequestFailed() {
    if (probingRegion_.empty() || probeStepFailed_) return;
    // The region cannot be measured: the probe goes on with the next one
    // (after this callback, not inside it).
    probeStepFailed_ = true;
    globalDelayObject().cancelDelayedCall(
        SpecificFunctor(this, &GenericOSPluginRelayGameNetwork::onProbeNextRegionCall));
    delayCall(SpecificFunctor(this, &GenericOSPluginRelayGameNetwork::onProbeNextRegionCall), nullptr, 0.0f);
}

void GenericOSPluginRelayGameNetwork::probeNextRegion() {
    if (!probingRegion_.empty()) {
        regionPings_[probingRegion_] = probeStepFailed_ ? kUnreachableRegion : getLinkQuality();
        probeStepFailed_ = false;
        probingRegion_ = getNextRegion(probingRegion_);
        endMatch(kReasonRoomFailed);
        if (probingRegion_ == kProbeOrder[0]) {
            probingRegion_.clear();
            // The smallest figure, the first in code order among equals; a
            // probe that reached no region saves nothing.
            const auto best = std::min_element(regionPings_.begin(), regionPings_.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
            if (best != regionPings_.end() && best->second != kUnreachableRegion) {
                DataManager::setValue(kBestRegionKey, best->first);
            }
            return;
        }
    }
    if (probingRegion_.empty()) probingRegion_ = kProbeOrder[0];
    setRegion(probingRegion_);
    if (!requestMatch(1, 1, 0, 0.0f)) {
        onRoomRequestFailed();
        return;
    }
    // The shared request widens (1, 1) to a room of two; a probe's room is
    // the local player's alone, so its arrival fills it.
    minPlayers_ = 1.0f;
    maxPlayers_ = 1.0f;
}

}  // namespace keld
