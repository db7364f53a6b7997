// The relay game network: construction, the frame steps, events 1 to 4, the
// roster from the room's players, sends, the relay's match start and the
// guest. Matchmaking and regions are in GenericOSPluginRelayMatchmaking.cpp.
#include "engine/network/GenericOSPluginRelayGameNetwork.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/Device.h"
#include "engine/app/Reachability.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/string/Utf8.h"
#include "engine/data/DataManager.h"
#include "engine/network/KeldRelayClient.h"
#include "engine/network/KeldRelayListener.h"
#include "engine/network/RelaySettings.h"
#include "relay/client/NameServerAddress.h"
#include "relay/client/RaiseEventOptions.h"
#include "relay/common/ValueObject.h"
#include "relay/peer/AddressSplit.h"

namespace keld {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;

namespace {

// Events 1 and 3 travel on channel 0, the periodic 2 and 4 on channel 1.
constexpr uint8_t kGameChannel = 0;
constexpr uint8_t kStatusChannel = 1;
constexpr uint16_t kNameServerPort = 5058;

uint16_t relayMessageKind(const uint8_t* bytes, int32_t length) {
    GameNetworkMessageHeader header;
    if (length < 0 || !gamemessage::readHeader(bytes, static_cast<size_t>(length), header)) return 0;
    return header.kind;
}

}  // namespace

GenericOSPluginRelayGameNetwork::GenericOSPluginRelayGameNetwork() {
    className_ = "GenericOSPluginRelayGameNetwork";
    listener_ = std::make_unique<KeldRelayListener>(*this);
    client_ = std::make_unique<KeldRelayClient>(*this, *listener_, RC::RelayString(relayApplicationId().c_str()));
}

GenericOSPluginRelayGameNetwork::~GenericOSPluginRelayGameNetwork() {
    if (client_->clientState() > LB::ClientState::Idle) client_->Client::disconnect();
}

int32_t GenericOSPluginRelayGameNetwork::currentMessageSizeLimit() {
    return messageReliable_ ? kMaxLargeMessageSize : kMaxRelayMessageSize;
}

int32_t GenericOSPluginRelayGameNetwork::serverTime() { return client_->getServerTime(); }

bool GenericOSPluginRelayGameNetwork::isConnected() {
    return isLocalSession() || client_->getState() == KeldRelayClient::kInRoom;
}

bool GenericOSPluginRelayGameNetwork::isInRoom() { return client_->getState() == KeldRelayClient::kInRoom; }

std::string GenericOSPluginRelayGameNetwork::roomPlayerName(int number) {
    for (unsigned int playerIndex = 0; playerIndex < client_->getCurrentRoom().getPlayers().getSize(); ++playerIndex) {
        const RelayKit::LoadBalancing::Player* player = client_->getCurrentRoom().getPlayers()[playerIndex];
        if (player && player->getNumber() == number) return KeldRelayListener::utf8(player->getName());
    }
    return {};
}

std::string GenericOSPluginRelayGameNetwork::getOtherPlayerName(int index) {
    if (!isInRoom() || index < 0) return {};
    int seen = 0;
    for (unsigned int playerIndex = 0; playerIndex < client_->getCurrentRoom().getPlayers().getSize(); ++playerIndex) {
        const RelayKit::LoadBalancing::Player* player = client_->getCurrentRoom().getPlayers()[playerIndex];
        if (!player) continue;
        const std::string name = KeldRelayListener::utf8(player->getName());
        if (name == localPlayer_.playerId) continue;
        if (seen++ == index) return name;
    }
    return {};
}

void GenericOSPluginRelayGameNetwork::endMatch(int reason) {
    const bool wasConnected = isConnected();
    IOSPluginGameNetwork::endMatch(reason);
    if (!wasConnected && pendingEndReason_ == 0) resetRelayConnection(reason);
}

// ---- Frame steps ----

void GenericOSPluginRelayGameNetwork::update() {
    receiveStep();
    IOSPluginGameNetwork::update();
}

void GenericOSPluginRelayGameNetwork::receiveStep() {
    client_->serviceBasic();
    while (client_->dispatchIncomingCommands()) {
    }
}

void GenericOSPluginRelayGameNetwork::tick() {
    connectionStep();
    measureRoundTrip();
    while (client_->sendOutgoingCommands()) {
    }
}

void GenericOSPluginRelayGameNetwork::connectionStep() {
    const int32_t s = client_->getState();
    if (client_->isDisconnectWanted() && s != KeldRelayClient::kDisconnecting &&
        s != KeldRelayClient::kDisconnected) {
        client_->disconnect();
    }
    if (matchRequestPending_) {
        if (s == KeldRelayClient::kConnected && !client_->isDisconnectWanted() && !endingMatch_) {
            if (hasPendingInvite()) {
                setPingQuality(0.0f);
            } else if (!friendsRequest_) {
                matchCode_.clear();
            }
            platformViewFree_ = true;
            // A loading prompt still shown closes next frame.
            if (loadingPromptState_ == kPromptShown) loadingPromptState_ = kPromptToClose;
            matchRequestPending_ = false;
            const int minimum = static_cast<int>(minPlayers_);
            const int maximum = static_cast<int>(maxPlayers_);
            const int group = static_cast<int>(requestedGroup_);
            if (matchCode_.empty()) {
                autoMatch(minimum, maximum, group);
            } else {
                joinNamedGame(matchCode_, minimum, maximum, group);
            }
        } else if (s == KeldRelayClient::kDisconnected) {
            DataManager::setValue(kLastRegionKey, region_);
            client_->connectWithRetry();
        }
    }
    IOSPluginGameNetwork::tick();
}

void GenericOSPluginRelayGameNetwork::measureRoundTrip() {
    const int32_t s = client_->getState();
    if (s != KeldRelayClient::kConnected && s != KeldRelayClient::kInRoom) return;
    const auto fps = static_cast<uint32_t>(std::max(1.0f, frameRate()));
    if (roundTripTime_ != 0 && frameCounter() % fps != 0) return;
    roundTripTime_ = client_->getRoundTripTime();
    if (s != KeldRelayClient::kInRoom) return;
    raiseInt(kEventRoundTrip, roundTripTime_, false);
    for (const auto& [number, time] : roundTripTimes_) roundTripTime_ = std::max(roundTripTime_, time);
    linkQuality_ = roundTripTime_;
    if (!isStartRequested()) {
        uint8_t name[kNameBytes] = {};
        const std::string alias = utf8Truncate(localPlayer_.alias, kNameBytes - 1, "");
        std::memcpy(name, alias.data(), std::min(alias.size(), static_cast<size_t>(kNameBytes - 1)));
        raiseBytes(kEventName, name, kNameBytes, false, nullptr, 0, kStatusChannel);
    }
}

void GenericOSPluginRelayGameNetwork::servePlatformRequests() {
    if (matchRequestActive_) {
        matchRequestActive_ = false;
        matchRequestPending_ = true;
    }
    IOSPluginGameNetwork::servePlatformRequests();
}

void GenericOSPluginRelayGameNetwork::onPeerEvent(int state, const std::string& playerId, bool allConnected) {
    IOSPluginGameNetwork::onPeerEvent(state, playerId, allConnected);
    if (state == 3) startTimeoutFrames_ = 0;
}

// ---- Sends ----

void GenericOSPluginRelayGameNetwork::raiseInt(uint8_t code, int32_t value, bool reliable) {
    LB::RaiseEventOptions options(code == kEventKick ? kGameChannel : kStatusChannel);
    client_->getPeer().opRaiseEvent(reliable, RC::ValueObject<int>(value), code, options);
}

void GenericOSPluginRelayGameNetwork::raiseBytes(uint8_t code, const uint8_t* bytes, int32_t length, bool reliable,
                                                 const int* targets, int targetCount, uint8_t channel) {
    LB::RaiseEventOptions options(channel);
    if (targets && targetCount > 0) options.setTargetPlayers(targets, static_cast<short>(targetCount));
    client_->opRaiseEvent(reliable, bytes, length, code, options);
}

void GenericOSPluginRelayGameNetwork::sendToPlayers(const uint8_t* message, int32_t length,
                                                    const std::vector<std::string>& playerIds, bool reliable) {
    if (isLocalSession()) {
        IOSPluginGameNetwork::sendToPlayers(message, length, playerIds, reliable);
        return;
    }
    std::vector<int> targets;
    for (const std::string& id : playerIds) {
        if (const GameNetworkPlayer* player = findPlayerById(id, false)) targets.push_back(player->platformNumber);
    }
    if (targets.empty()) return;
    raiseBytes(kEventMessage, message, length, reliable, targets.data(), static_cast<int>(targets.size()),
               kGameChannel);
}

void GenericOSPluginRelayGameNetwork::sendToAll(const uint8_t* message, int32_t length, bool reliable) {
    if (isLocalSession()) {
        IOSPluginGameNetwork::sendToAll(message, length, reliable);
        return;
    }
    raiseBytes(kEventMessage, message, length, reliable, nullptr, 0, kGameChannel);
}

void GenericOSPluginRelayGameNetwork::kickPlayer(const std::string& playerId) {
    if (!isInRoom()) return;
    for (unsigned int playerIndex = 0; playerIndex < client_->getCurrentRoom().getPlayers().getSize(); ++playerIndex) {
        const RelayKit::LoadBalancing::Player* player = client_->getCurrentRoom().getPlayers()[playerIndex];
        if (player && KeldRelayListener::utf8(player->getName()) == playerId) {
            raiseInt(kEventKick, player->getNumber(), true);
            return;
        }
    }
}

void GenericOSPluginRelayGameNetwork::cancelMatchmaking() {
    resetRelayConnection(kReasonRoomFailed);
    IOSPluginGameNetwork::cancelMatchmaking();
}

void GenericOSPluginRelayGameNetwork::leaveRoom(bool) {
    const int32_t s = client_->getState();
    if (s != KeldRelayClient::kEnteringRoom && s != KeldRelayClient::kInRoom) return;
    if (client_->opLeaveRoom(false, false)) client_->setState(KeldRelayClient::kLeavingRoom);
}

void GenericOSPluginRelayGameNetwork::exchangeHostInfo() {
    awaitedHostInfos_ = roomPlayerCount_;
    rebuildRoster();
}

// ---- Receiving ----

int64_t GenericOSPluginRelayGameNetwork::relayDropCount(RelayEventDrop reason) const {
    const int index = static_cast<int>(reason);
    return index >= 0 && index < static_cast<int>(RelayEventDrop::Count) ? relayDrops_[index] : 0;
}

void GenericOSPluginRelayGameNetwork::onCustomEvent(int number, uint8_t code, const RC::Object& content) {
    const bool byteArray = content.getType() == RC::TypeCode::BYTE && content.getDimensions() == 1;
    const bool int32 = content.getType() == RC::TypeCode::INTEGER && content.getDimensions() == 0;
    const int32_t intValue = int32 ? *static_cast<const int32_t*>(content.getData()) : 0;
    switch (code) {
        case kEventMessage: {
            const int size = byteArray ? content.getSize() : 0;
            if (!byteArray || size < static_cast<int>(gamemessage::kHeaderSize) || size > maxLargeMessageSize()) {
                dropRelay(RelayEventDrop::MalformedMessage);
                return;
            }
            const auto* bytes = static_cast<const uint8_t*>(content.getData());
            GameNetworkPlayer* player = findPlayerByPlatformNumber(number, false);
            if (!player) {
                holdMessage(number, bytes, size);
            } else if (player != &localPlayer_) {
                receiveMessage(player->playerId, bytes, size);
            }
            return;
        }
        case kEventRoundTrip:
            roundTripTimes_[number] = intValue;
            return;
        case kEventKick:
            if (intValue != localPlayer_.playerNumber) return;
            // Only the room's master client, as the server decides it, may remove a player.
            if (number != client_->getCurrentRoom().getMasterClient()) {
                dropRelay(RelayEventDrop::ForgedKick);
                return;
            }
            endMatch(kReasonKicked);
            return;
        case kEventName: {
            const auto* bytes = byteArray ? static_cast<const char*>(content.getData()) : nullptr;
            const void* end = bytes && content.getSize() == kNameBytes ? std::memchr(bytes, 0, kNameBytes) : nullptr;
            if (!end) {
                dropRelay(RelayEventDrop::MalformedName);
                return;
            }
            if (GameNetworkPlayer* player = findPlayerByPlatformNumber(number, false)) {
                setPlayerName(player->playerId, std::string(bytes, static_cast<const char*>(end)));
            }
            return;
        }
        default:
            return;
    }
}

void GenericOSPluginRelayGameNetwork::holdMessage(int number, const uint8_t* bytes, int32_t length) {
    if (relayMessageKind(bytes, length) == MESSAGE_KIND_START) {
        if (!matchCode_.empty() && !startRequested_) startMatch(true);
        return;
    }
    heldRelayMessages_[number].assign(bytes, bytes + length);
}

// ---- Roster ----

void GenericOSPluginRelayGameNetwork::onPlayerJoinedRoom(const std::string& name, int number, int count) {
    roomPlayerCount_ = count < 0 ? roomPlayerCount_ + 1 : count;
    if (name == localPlayer_.playerId) {
        localPlayer_.playerNumber = static_cast<uint8_t>(number);
        localPlayer_.platformNumber = number;
        // The first player in a named game's room is its host.
        if (count == 1 && !matchCode_.empty()) hostCandidate_ = true;
    }
    rebuildRoster();
    onPeerEvent(3, name, roomPlayerCount_ >= getMaxPlayers());
    queueEvent(GAME_NETWORK_NAME_CHANGED);
}

void GenericOSPluginRelayGameNetwork::onPlayerLeftRoom(const std::string& name, int number) {
    --roomPlayerCount_;
    roundTripTimes_.erase(number);
    if (!matchCode_.empty() && number == 1 && !hostCandidate_) endMatch(kReasonPlayerLeft);
    onPeerEvent(4, name, false);
    queueEvent(GAME_NETWORK_NAME_CHANGED);
}

void GenericOSPluginRelayGameNetwork::rebuildRoster() {
    const auto& roomPlayers = client_->getCurrentRoom().getPlayers();
    if (roomPlayers.getSize() < 2) return;
    std::map<std::string, std::string> aliases;
    for (unsigned int index = 0; index < roomPlayers.getSize(); ++index) {
        const LB::Player* player = roomPlayers[index];
        if (!player) continue;
        const std::string name = KeldRelayListener::utf8(player->getName());
        if (name == localPlayer_.playerId) continue;
        const GameNetworkPlayer* known = findPlayerById(name, false);
        aliases[name] = known ? known->alias : std::string();
    }
    clearRoster();
    for (const auto& [name, alias] : aliases) addPlayer(name, alias, -1, false);
    buildNumberedRoster();
    if (isInRoom() && awaitedHostInfos_ >= 1) {
        broadcastHostInfo();
        onRosterApplied();
    }
    queueEvent(GAME_NETWORK_NAME_CHANGED);
}

void GenericOSPluginRelayGameNetwork::buildNumberedRoster() {
    if (isLocalSession()) {
        IOSPluginGameNetwork::buildNumberedRoster();
        return;
    }
    players_.erase(localPlayer_.playerId);
    numberedRoster_.clear();
    std::map<std::string, GameNetworkPlayer*> byId;
    for (auto& [id, player] : players_) byId[id] = player.get();
    byId[localPlayer_.playerId] = &localPlayer_;
    for (auto& [id, player] : byId) {
        for (unsigned int roomPlayerIndex = 0; roomPlayerIndex < client_->getCurrentRoom().getPlayers().getSize(); ++roomPlayerIndex) {
        const RelayKit::LoadBalancing::Player* roomPlayer = client_->getCurrentRoom().getPlayers()[roomPlayerIndex];
            if (!roomPlayer || KeldRelayListener::utf8(roomPlayer->getName()) != id) continue;
            player->playerNumber = static_cast<uint8_t>(roomPlayer->getNumber());
            player->platformNumber = roomPlayer->getNumber();
            break;
        }
        if (player->alias.empty()) {
            player->alias = "Player " + std::to_string(player->platformNumber);
            player->displayName = player == &localPlayer_ ? "Me" : player->alias;
        }
        numberedRoster_[id] = player;
    }
}

void GenericOSPluginRelayGameNetwork::onRosterApplied() {
    if (awaitedHostInfos_ != 1) {
        // Delivered once their sender is known; the others wait on.
        for (auto it = heldRelayMessages_.begin(); it != heldRelayMessages_.end();) {
            GameNetworkPlayer* player = findPlayerByPlatformNumber(it->first, false);
            if (!player) {
                ++it;
                continue;
            }
            const std::vector<uint8_t> bytes = std::move(it->second);
            it = heldRelayMessages_.erase(it);
            if (player != &localPlayer_) {
                receiveMessage(player->playerId, bytes.data(), static_cast<int32_t>(bytes.size()));
            }
        }
    }
    IOSPluginGameNetwork::onRosterApplied();
    queueEvent(GAME_NETWORK_NAME_CHANGED);
}

bool GenericOSPluginRelayGameNetwork::rosterPlayerLeftRoom() {
    if (!departedPlayers_.empty() || !leftPlayers_.empty()) return true;
    for (const auto& [id, player] : players_) {
        if (player && roomPlayerName(player->platformNumber) != id) return true;
    }
    return false;
}

// ---- Match start: no link test, a short wait ----

void GenericOSPluginRelayGameNetwork::beginMatchStart() {
    resetMatchStart();
    // Counts down from 0 past the wait: the settling step never ends it.
    phaseFrames_ = 0;
    startState_ = kStartSettling;
    delayCall(SpecificFunctor(this, &GenericOSPluginRelayGameNetwork::onFinishMatchStartCall), nullptr,
              kStartSeconds);
}

void GenericOSPluginRelayGameNetwork::finishMatchStart() {
    phaseFrames_ = 0;
    startState_ = kStartDone;
    const int pending = pendingEndReason_;
    pendingEndReason_ = 0;
    if (pending == kReasonKicked || pending == kReasonConnectionLost) {
        endMatch(pending);
        return;
    }
    if (pending != 0 || rosterPlayerLeftRoom()) {
        // A failed start: the lobby relaxes its quality and tries again.
        endMatch(kReasonLinkTestFailed);
        return;
    }
    linkQuality_ = std::max(0, static_cast<int32_t>(100.0 - static_cast<double>(roundTripTime_) * 0.08));
    queueEvent(GAME_NETWORK_START_DONE);
}

// ---- The local player ----

void GenericOSPluginRelayGameNetwork::setUpLocalPlayer() {
    IOSPluginGameNetwork::setUpLocalPlayer();
    if (!isAuthenticated(false)) {
        const Device* device = Device::instance();
        const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "__%d", static_cast<int32_t>(static_cast<uint32_t>(millis)));
        localPlayer_.playerId = (device ? device->deviceId : std::string()) + suffix;
        localPlayer_.alias.clear();
        localPlayer_.displayName = "Me";
        localPlayer_.invited = false;
        guestPlayer_ = true;
    }
    client_->getLocalPlayer().setName(RC::RelayString(localPlayer_.playerId.c_str()));
}

// ---- Reachability ----

std::string GenericOSPluginRelayGameNetwork::nameServerHost(const std::string& address) {
    const RelayKit::Transport::SplitAddress split =
        RelayKit::Transport::splitAddress(RC::RelayString(address.c_str()), kNameServerPort);
    std::string host = KeldRelayListener::utf8(split.host);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

bool GenericOSPluginRelayGameNetwork::canReachMatchService() {
    const std::string address = KeldRelayListener::utf8(LB::defaultNameServerAddress());
    return IReachability::getInstance()->isHostReachable(nameServerHost(address));
}

// ---- Own operations ----

void GenericOSPluginRelayGameNetwork::resetRelayConnection(int reason) {
    if (isInRoom() && matchPlayerCount() > 0 && startRequested_ && !matchStarted_) {
        client_->getCurrentRoom().setIsOpen(true);
    }
    roundTripTimes_.clear();
    heldRelayMessages_.clear();
    roomPlayerCount_ = 0;
    if (reason != kReasonConnectionLost) {
        matchRequestActive_ = false;
        matchRequestPending_ = false;
    }
    client_->disconnect();
}

void GenericOSPluginRelayGameNetwork::onConnectFailed() {
    endMatch(kReasonConnectionLost);
    matchRequestActive_ = false;
    matchRequestPending_ = false;
    queueEvent(GAME_NETWORK_CONNECT_FAILED);
    if (!probingRegion_.empty()) onRoomRequestFailed();
}

}  // namespace keld
