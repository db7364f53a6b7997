#include "engine/network/GameNetwork.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "engine/app/Device.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/Utf8.h"

namespace keld {

namespace {

// The first network of the process speaks match version "1.0"; later ones
// the application's version.
std::atomic<int> gameNetworksMade{0};

std::string applicationVersion() {
    const Device* device = Device::instance();
    return device ? device->appVersion : std::string();
}

}  // namespace

GameNetwork::GameNetwork() {
    matchVersion_ = gameNetworksMade.fetch_add(1) == 0 ? std::string("1.0") : applicationVersion();
    outgoing_.assign(gamemessage::kHeaderSize + kMessageBufferStep, 0);
    incoming_.reserve(kMessageBufferStep);
    GlobalEvents::addEventListener(GlobalEvents::UPDATE, SpecificFunctor(this, &GameNetwork::onUpdateEvent));
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_END, SpecificFunctor(this, &GameNetwork::onUpdateEndEvent));
    GlobalEvents::addEventListener(GlobalEvents::APPLICATION_DESTROYING,
                                   SpecificFunctor(this, &GameNetwork::onDestroyingEvent));
}

GameNetwork::~GameNetwork() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE, SpecificFunctor(this, &GameNetwork::onUpdateEvent));
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_END, SpecificFunctor(this, &GameNetwork::onUpdateEndEvent));
    GlobalEvents::removeEventListener(GlobalEvents::APPLICATION_DESTROYING,
                                      SpecificFunctor(this, &GameNetwork::onDestroyingEvent));
    // Received bytes of events never dispatched are the queue's to free.
    for (std::unique_ptr<DataEvent>& event : eventQueue_) {
        if (event && event->type == GAME_NETWORK_DATA_RECEIVED) {
            delete[] static_cast<uint8_t*>(event->getPointer("data"));
        }
    }
}

void GameNetwork::onUpdateEvent() { update(); }
void GameNetwork::onUpdateEndEvent() { tick(); }
void GameNetwork::onDestroyingEvent() { destroyService(); }

std::string GameNetwork::getKeyPrefix() {
    switch (networkKind_) {
        case 0:
            return "gn_gc_";
        case 1:
            return "gn_gp_";
        case 2:
            return "gn_st_";
        default:
            return "gn_x_";
    }
}

bool GameNetwork::canAuthenticate() { return isServiceSupported() && !authenticated_ && !loginCancelled_; }

GameNetworkPlayer* GameNetwork::findIn(PlayerTable& table, std::string_view id) {
    auto it = table.find(id);
    return it == table.end() ? nullptr : it->second.get();
}

GameNetworkPlayer* GameNetwork::findPlayerByNumber(int number, bool includeDeparted) {
    if (localPlayer_.playerNumber == number) return &localPlayer_;
    for (auto& [id, player] : players_) {
        if (player->playerNumber == number) return player.get();
    }
    if (includeDeparted) {
        for (auto& [id, player] : departedPlayers_) {
            if (player->playerNumber == number) return player.get();
        }
    }
    return nullptr;
}

GameNetworkPlayer* GameNetwork::findPlayerByPlatformNumber(int number, bool includeDeparted) {
    if (localPlayer_.platformNumber == number) return &localPlayer_;
    for (auto& [id, player] : players_) {
        if (player->platformNumber == number) return player.get();
    }
    if (includeDeparted) {
        for (auto& [id, player] : departedPlayers_) {
            if (player->platformNumber == number) return player.get();
        }
    }
    return nullptr;
}

GameNetworkPlayer* GameNetwork::findPlayerById(const std::string& id, bool includeAll) {
    if (id == localPlayer_.playerId) return &localPlayer_;
    if (GameNetworkPlayer* player = findIn(players_, id)) return player;
    if (!includeAll) return nullptr;
    if (GameNetworkPlayer* player = findIn(departedPlayers_, id)) return player;
    return findIn(invitedPlayers_, id);
}

const std::vector<uint8_t>* GameNetwork::getCustomDataByNumber(int number) {
    const GameNetworkPlayer* player = findPlayerByNumber(number, true);
    if (!player) return nullptr;
    auto it = playerCustomData_.find(player->playerId);
    return it == playerCustomData_.end() || it->second.empty() ? nullptr : &it->second;
}

const std::vector<uint8_t>* GameNetwork::getCustomDataById(const std::string& id) {
    if (!findPlayerById(id, true)) return nullptr;
    auto it = playerCustomData_.find(id);
    return it == playerCustomData_.end() || it->second.empty() ? nullptr : &it->second;
}

int32_t GameNetwork::getCustomDataSizeByNumber(int number) {
    const std::vector<uint8_t>* data = getCustomDataByNumber(number);
    return data ? static_cast<int32_t>(data->size()) : 0;
}

int32_t GameNetwork::getCustomDataSizeById(const std::string& id) {
    const std::vector<uint8_t>* data = getCustomDataById(id);
    return data ? static_cast<int32_t>(data->size()) : 0;
}

bool GameNetwork::hasDepartedPlayerNumber(int number) {
    return std::any_of(departedPlayers_.begin(), departedPlayers_.end(),
                       [number](const auto& entry) { return entry.second->playerNumber == number; });
}

bool GameNetwork::hasDepartedPlayer(const std::string& id) { return departedPlayers_.count(id) != 0; }

void GameNetwork::setPlayerName(const std::string& id, const std::string& name) {
    GameNetworkPlayer* player = findPlayerById(id, true);
    if (!player) return;
    auto override = nameOverrides_.find(id);
    player->displayName = override != nameOverrides_.end() ? override->second : toAsciiText(name);
    player->alias = player->displayName;
    queueEvent(GAME_NETWORK_NAME_CHANGED);
}

int32_t GameNetwork::currentMessageSizeLimit() {
    return messageReliable_ ? maxLargeMessageSize() : maxMessageSize();
}

bool GameNetwork::canAcceptLocalPeer() {
    return isLocalSession() && static_cast<int64_t>(connectedPeers_.size()) < maxLocalPeers_;
}

int32_t GameNetwork::getGroupPlayerCount(int group, float variant) {
    return groupPlayerCounts_[encodeMatchGroup(group, variant)];
}

int32_t GameNetwork::groupActivity(int32_t group) {
    auto it = groupPlayerCounts_.find(group);
    return it == groupPlayerCounts_.end() ? -1 : it->second;
}

void GameNetwork::setPlayerGroup(int32_t value) { playerGroup_ = value >= 0 ? value % 1000 : value; }

void GameNetwork::setCustomData(const uint8_t* bytes, int32_t length) {
    localCustomData_.clear();
    appendCustomData(bytes, length);
}

void GameNetwork::appendCustomData(const uint8_t* bytes, int32_t length) {
    if (!bytes || length <= 0) return;
    localCustomData_.insert(localCustomData_.end(), bytes, bytes + length);
}

std::string GameNetwork::getLocalPlayerAlias() {
    return isAuthenticated(false) ? localPlayer_.alias : IGameNetwork::getLocalPlayerAlias();
}

bool GameNetwork::isAuthenticated(bool allowGuest) { return authenticated_ || (allowGuest && guestPlayer_); }

GameNetworkPlayer* GameNetwork::allocatePlayer(const uint8_t* id, int32_t length) {
    auto player = std::make_unique<GameNetworkPlayer>();
    if (id && length > 0) player->playerId.assign(reinterpret_cast<const char*>(id), static_cast<size_t>(length));
    player->hostScore = 0;
    player->playerNumber = 0;
    allocatedPlayers_.push_back(std::move(player));
    return allocatedPlayers_.back().get();
}

void GameNetwork::reportError(const std::string& text) { queueEvent(GAME_NETWORK_ERROR)->setString("error", text); }

void GameNetwork::resetMatchmaking() {
    startRequested_ = false;
    matchmakerShown_ = false;
    startState_ = kStartStateIdle;
}

void GameNetwork::destroyService() {
    // The local player is part of the network, which outlives the
    // application: it goes back to its constructed state, never freed.
    localPlayer_ = GameNetworkPlayer();
    clearInvitedPlayers();
    clearRoster();
    freeAllocatedPlayers();
}

const std::vector<GameNetworkPlayer>& GameNetwork::remotePlayers() {
    remoteView_.clear();
    for (const auto& [id, player] : numberedRoster_) {
        if (player && player != &localPlayer_ && id != localPlayer_.playerId) remoteView_.push_back(*player);
    }
    std::stable_sort(remoteView_.begin(), remoteView_.end(),
                     [](const GameNetworkPlayer& a, const GameNetworkPlayer& b) { return a.playerNumber < b.playerNumber; });
    return remoteView_;
}

DataEvent* GameNetwork::queueEvent(int id) {
    queueEvent(std::make_unique<DataEvent>(id));
    return eventQueue_.back().get();
}

void GameNetwork::queueEvent(std::unique_ptr<DataEvent> event) {
    if (!event) return;
    event->target = this;
    eventQueue_.push_back(std::move(event));
}

bool GameNetwork::postNotification(std::unique_ptr<GameNetworkNotification> notification) {
    if (!notification || !GameNetworkNotification::isKnownKind(notification->type)) return false;
    ScopedLock hold(notificationLock_);
    notifications_.push_back(std::move(notification));
    return true;
}

}  // namespace keld
