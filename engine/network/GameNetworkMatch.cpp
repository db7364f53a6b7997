// The start of a match (host score and election, host infos, the nearby
// roster, the numbered roster, the link test of online matches), players
// who leave, and the end of a match with its reason.
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/app/Device.h"
#include "engine/app/Reachability.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/string/Utf8.h"
#include "engine/localisation/Labels.h"
#include "engine/network/GameNetwork.h"

namespace keld {

using namespace gamemessage;

namespace {

// Host scores of model ids 1 to 13.
constexpr std::array<int32_t, 13> kModelHostScores = {1, 1, 2, 3, 1, 1, 2, 3, 4, 1, 5, 4, 6};
constexpr int32_t kUnlistedModelHostScore = 11;
constexpr int32_t kSessionHostScore = 100;
constexpr int32_t kWifiHostBonus = 20;
constexpr int32_t kStartTimeoutSeconds = 15;
constexpr int32_t kConnectedTimeoutSeconds = 10;
constexpr int32_t kPingsPerFrame = 3;
constexpr uint16_t kMaxHostScore = 0x7FFF;

void putPlayerLeft(DataEvent& event, const GameNetworkPlayer& player) {
    event.setString("name", player.alias);
    event.setString("playerId", player.playerId);
    event.setInt("playerNumber", player.playerNumber);
}

}  // namespace

int32_t GameNetwork::modelHostScore(int modelId) {
    if (modelId >= 1 && modelId <= static_cast<int>(kModelHostScores.size())) return kModelHostScores[modelId - 1];
    return kUnlistedModelHostScore;
}

int64_t GameNetwork::startTimeSeconds() { return getTimeOfDay().seconds; }

int32_t GameNetwork::framesPerSecond() const { return static_cast<int32_t>(frameRate()); }

int32_t GameNetwork::computeHostScore() {
    if (isLocalSession()) return localSessionMode_ == 0 ? kSessionHostScore : 0;
    if (invitedMatch_) return 0;
    if (!matchCode_.empty()) return hostCandidate_ ? kSessionHostScore : 0;
    const Device* device = Device::instance();
    const int32_t table = modelHostScore(device ? device->modelId : 0);
    return table + (IReachability::getInstance()->isReachableViaWifi() ? kWifiHostBonus : 0);
}

bool GameNetwork::beatsLocalPlayer(int32_t score, const std::string& id) const {
    // std::string compares as unsigned bytes; a prefix sorts first.
    return score > hostScore_ || (score == hostScore_ && id < localPlayer_.playerId);
}

void GameNetwork::startMatch(bool received) {
    if (startRequested_) return;
    if (isInRoom()) {
        if (otherPlayerCount() == 0) {
            if (expectedPlayers_.empty()) endMatch(kReasonNoOtherPlayer);
            return;
        }
        if (autoStart_ && startState_ != kStartDone) {
            if (invitedMatch_ && !received) {
                onInvitedStart();
                return;
            }
            if (!expectedPlayers_.empty() && static_cast<int64_t>(expectedPlayers_.size()) != otherPlayerCount()) {
                return;
            }
            if (!received) {
                uint8_t start[kHeaderSize];
                writeStart(start);
                sendToAll(start, static_cast<int32_t>(kHeaderSize), true);
            }
            beginMatchStart();
            return;
        }
    }
    hostScore_ = computeHostScore();
    // Whole seconds cut to 32 bits: the sum of every device's wraps alike.
    startTime_ = static_cast<int32_t>(static_cast<uint32_t>(startTimeSeconds()));
    startTimeSum_ = static_cast<uint32_t>(startTime_);
    startRequested_ = true;
    hostInfoSent_ = false;
    matchStarted_ = false;
    matchmakerShown_ = false;
    hostCandidate_ = hostScore_ > 0;
    startTimeoutFrames_ = kStartTimeoutSeconds * framesPerSecond();
    if (isInRoom()) {
        clearExpectedPlayers();
        if (matchmakingOpen_) {
            leaveRoom(false);
            matchmakingOpen_ = false;
        }
        exchangeHostInfo();
    } else if (isLocalSession()) {
        platformCloseSession();
        broadcastHostInfo();
        awaitedHostInfos_ = static_cast<int32_t>(numberedRoster_.size()) - 1;
    }
}

void GameNetwork::broadcastHostInfo() {
    const uint16_t score = static_cast<uint16_t>(std::clamp<int32_t>(hostScore_, 0, kMaxHostScore));
    const uint16_t customLength =
        static_cast<uint16_t>(std::min<size_t>(localCustomData_.size(), gamemessage::kMaxExtraLength));
    const bool withRoster = isLocalSession() && localSessionMode_ == 0;
    const size_t entries = withRoster ? numberedRoster_.size() : 0;
    incoming_.resize(hostInfoSize(customLength) + entries * kRosterEntrySize);
    const std::string alias = utf8Truncate(localPlayer_.alias, static_cast<int>(kTextField - 1), "");
    writeHostInfo(incoming_.data(), static_cast<int32_t>(requestedGroup_), score, startTime_, alias,
                  localCustomData_.data(), customLength);
    uint8_t* entry = incoming_.data() + hostInfoSize(customLength);
    for (const auto& [id, player] : numberedRoster_) {
        if (entries == 0) break;
        writeRosterEntry(entry, id, player ? std::string_view(player->alias) : std::string_view());
        entry += kRosterEntrySize;
    }
    sendToAll(incoming_.data(), static_cast<int32_t>(incoming_.size()), true);
    hostInfoSent_ = true;
}

void GameNetwork::broadcastRoster() {
    // Only a nearby session's host speaks for the roster, once a peer is in it.
    if (!isLocalSession() || localSessionMode_ != 0 || numberedRoster_.size() < 2) return;
    incoming_.resize(kHeaderSize + numberedRoster_.size() * kRosterEntrySize);
    writeRosterHeader(incoming_.data());
    uint8_t* entry = incoming_.data() + kHeaderSize;
    for (const auto& [id, player] : numberedRoster_) {
        writeRosterEntry(entry, id, player ? std::string_view(player->alias) : std::string_view());
        entry += kRosterEntrySize;
    }
    sendToAll(incoming_.data(), static_cast<int32_t>(incoming_.size()), true);
}

void GameNetwork::onHostInfo(const std::string& sender, const std::string& alias, int16_t hostScore,
                             int32_t startTime, int32_t playerGroup) {
    GameNetworkPlayer* player = findPlayerById(sender, true);
    // Repeated host infos count once.
    if (!player || player == &localPlayer_ || player->hostScore >= 0) return;
    if (!alias.empty()) setPlayerName(sender, alias);
    if (beatsLocalPlayer(hostScore, sender)) hostCandidate_ = false;
    player->hostScore = hostScore;
    startTimeSum_ += static_cast<uint32_t>(startTime);
    if (!isOSVersionAtLeast("6.0") && playerGroup != -1 && invitedMatch_ && playerGroup != playerGroup_) {
        setPlayerGroup(playerGroup);
        queueEvent(GAME_NETWORK_PLAYER_GROUP)->setInt("playerGroup", playerGroup_);
    }
    // Taken before this device's first host-info tick, the last awaited one
    // completes the roster and the tick would never send ours: the sender
    // would wait for it until the start times out.
    if (startRequested_ && !hostInfoSent_) broadcastHostInfo();
    if (awaitedHostInfos_-- == 1) scheduleBeginMatch();
}

void GameNetwork::scheduleBeginMatch() {
    // Bound to the network by a reference: dropped when the network dies first.
    delayCall(SpecificFunctor(this, &GameNetwork::onBeginMatchCall), nullptr, startDelay_);
}

void GameNetwork::onBeginMatchCall() { beginMatch(); }

void GameNetwork::clearRoster() {
    players_.clear();
    departedPlayers_.clear();
    numberedRoster_.clear();
}

void GameNetwork::buildNumberedRoster() {
    const std::string& localId = localPlayer_.playerId;
    players_.erase(localId);
    numberedRoster_.clear();
    std::vector<GameNetworkPlayer*> ordered;
    ordered.reserve(players_.size() + 1);
    bool localPlaced = false;
    for (auto& [id, player] : players_) {
        if (!localPlaced && localId < id) {
            ordered.push_back(&localPlayer_);
            localPlaced = true;
        }
        ordered.push_back(player.get());
    }
    if (!localPlaced) ordered.push_back(&localPlayer_);
    int number = 1;
    for (GameNetworkPlayer* player : ordered) {
        player->playerNumber = static_cast<uint8_t>(number);
        if (player->alias.empty()) {
            player->displayName = getLabel(273) + " " + std::to_string(number);
            player->alias = player->displayName;
            if (player == &localPlayer_) player->displayName = getLabel(683);
        }
        numberedRoster_[player->playerId] = player;
        ++number;
    }
}

void GameNetwork::onRosterApplied() {
    --awaitedHostInfos_;
    if (awaitedHostInfos_ == 0) {
        scheduleBeginMatch();
    } else if (awaitedHostInfos_ > 0) {
        replayHeldMessages();
    }
}

GameNetworkPlayer* GameNetwork::addPlayer(const std::string& id, const std::string& alias, int score, bool invited) {
    std::unique_ptr<GameNetworkPlayer>& slot = players_[id];
    if (!slot) slot = std::make_unique<GameNetworkPlayer>();
    GameNetworkPlayer& player = *slot;
    player.playerId = id;
    auto override = nameOverrides_.find(id);
    player.displayName = override != nameOverrides_.end() ? override->second : toAsciiText(alias);
    player.alias = player.displayName;
    player.invited = invited;
    player.hostScore = score;
    leftPlayers_.erase(id);
    departedPlayers_.erase(id);
    return &player;
}

void GameNetwork::beginMatch() {
    if (!isConnected()) return;
    if (!startRequested_) {
        startMatch(false);
        return;
    }
    if (awaitedHostInfos_ > 0) {
        endMatch(kReasonTimeout);
        return;
    }
    startTime_ = static_cast<int32_t>(startTimeSum_);
    lastSequence_.clear();
    startTimeSum_ = 0;
    startTimeoutFrames_ = 0;
    seedRandom(startTime_);
    queueEvent(GAME_NETWORK_MATCH_BEGAN);
    queueEvent(GAME_NETWORK_MATCH_BEGAN_LATE);
    if (lockFrameRate_) setFrameRate(kLockedFrameRate);
    platformViewFree_ = true;
    loadingPromptState_ = kPromptToClose;
}

void GameNetwork::onInvitedStart() {
    startTimeoutFrames_ = 0;
    queueEvent(GAME_NETWORK_INVITED_START);
}

// ---- The link test ----

void GameNetwork::resetMatchStart() {
    startState_ = kStartStateIdle;
    pingIndex_ = 0;
    linkQuality_ = 100;
    pingReports_.clear();
    pingsReceived_.clear();
    lastPingIndex_.clear();
}

void GameNetwork::beginMatchStart() {
    resetMatchStart();
    clearRoster();
    startState_ = kStartPinging;
    queueEvent(GAME_NETWORK_START_HANDSHAKE);
}

void GameNetwork::sendPings() {
    // Nothing of the match is pending yet: pings go unreliably.
    messageReliable_ = false;
    uint8_t ping[kPingSize];
    const int32_t count = std::min(kPingsPerFrame, kPingCount - pingIndex_);
    for (int32_t i = 0; i < count; ++i) {
        writePing(ping, static_cast<uint32_t>(pingIndex_), frameCounter(), localPlayer_.alias);
        sendToAll(ping, static_cast<int32_t>(kPingSize), false);
        ++pingIndex_;
    }
}

void GameNetwork::sendPingReports() {
    messageReliable_ = true;
    int32_t lowest = kPingCount;
    for (const auto& [id, count] : pingsReceived_) lowest = std::min(lowest, count);
    uint8_t report[kHeaderSize];
    for (const auto& [id, count] : pingsReceived_) {
        writePingReport(report, static_cast<uint32_t>(count), frameCounter(), static_cast<uint16_t>(lowest));
        sendToPlayers(report, static_cast<int32_t>(kHeaderSize), {id}, true);
    }
}

bool GameNetwork::runMatchStart() {
    const bool online = isInRoom();
    if (!online && startState_ != kStartSettling) return false;
    switch (startState_) {
        case kStartPinging:
            if (pingIndex_ < kPingCount) {
                sendPings();
                phaseFrames_ = 2;
                return true;
            }
            if (--phaseFrames_ > 0) return true;
            startState_ = kStartReporting;
            phaseFrames_ =
                static_cast<int64_t>(pingReports_.size()) >= matchPlayerCount() ? framesPerSecond() : 0;
            startTimeoutFrames_ = kStartTimeoutSeconds * framesPerSecond();
            return true;
        case kStartReporting:
            // From 0 the count goes negative: reports repeat every frame
            // until the last one arrives.
            if (--phaseFrames_ == 0) {
                finishMatchStart();
            } else {
                sendPingReports();
            }
            return true;
        case kStartSettling:
            if (--phaseFrames_ == 0) {
                startState_ = kStartDone;
                if (pendingEndReason_ != 0) endMatch(pendingEndReason_);
                const bool invitedOrExpected = !expectedPlayers_.empty() || invitedMatch_;
                queueEvent(online || invitedOrExpected ? GAME_NETWORK_START_DONE : GAME_NETWORK_START_DONE_LOCAL);
            }
            return true;
        default:
            return false;
    }
}

void GameNetwork::finishMatchStart() {
    if (expectedPlayers_.empty() && !invitedMatch_ && pingReports_.empty()) endMatch(kReasonLinkTestFailed);
    for (const auto& [id, count] : pingReports_) {
        if (static_cast<double>(count) < 100.0 * static_cast<double>(pingQuality_)) {
            endMatch(kReasonLinkTestFailed);
            break;
        }
    }
    // Also after an end: 299 or 300 still follows two seconds later.
    resetMatchStart();
    startState_ = kStartSettling;
    phaseFrames_ = 2 * framesPerSecond();
}

// ---- Players who leave ----

void GameNetwork::onPeerEvent(int state, const std::string& playerId, bool allConnected) {
    if (state == 4) {
        onPlayerDisconnected(playerId);
        if (!matchCode_.empty()) {
            const GameNetworkPlayer* player = findPlayerById(playerId, true);
            if (player && player->playerNumber == 1) endMatch(kReasonPlayerLeft);
        }
    } else if (state == 3) {
        if (!matchStarted_ && allConnected && matchCode_.empty()) {
            startMatch(false);
        } else if (autoStart_) {
            startTimeoutFrames_ = kConnectedTimeoutSeconds * framesPerSecond();
        }
    }
}

void GameNetwork::onPlayerDisconnected(const std::string& id) {
    const GameNetworkPlayer* player = findPlayerById(id, true);
    if (!player) return;
    leftPlayers_.insert(id);
    int type = 0;
    if (isInMatch()) {
        type = GAME_NETWORK_PLAYER_LEFT;
    } else if (players_.size() <= 1) {
        type = GAME_NETWORK_PLAYER_LEFT_EARLY;
    }
    if (type != 0) putPlayerLeft(*queueEvent(type), *player);
}

void GameNetwork::removeDepartedPlayer(const std::string& id) {
    if (startState_ != kStartStateIdle) {
        pingReports_.erase(id);
        pingsReceived_.erase(id);
        lastPingIndex_.erase(id);
    }
    leftPlayers_.erase(id);
    auto it = players_.find(id);
    if (it != players_.end()) {
        departedPlayers_[id] = std::move(it->second);
        players_.erase(it);
    }
    if (!hostCandidate_) {
        const bool beaten = std::any_of(players_.begin(), players_.end(), [this](const auto& entry) {
            return entry.second && beatsLocalPlayer(entry.second->hostScore, entry.first);
        });
        if (!beaten && isInRoom() && (matchCode_.empty() || startRequested_)) hostCandidate_ = true;
    }
    if (isLocalSession() && localSessionMode_ == 0 && !startRequested_) return;
    if (isInRoom() && !startRequested_) return;
    if (players_.empty()) endMatch(kReasonPlayerLeft);
}

// ---- The end ----

void GameNetwork::endMatch(int reason) {
    nameOverrides_.clear();
    const bool linkTestRunning = startState_ == kStartPinging || startState_ == kStartReporting ||
                                 startState_ == kStartSettling;
    if (linkTestRunning && reason != kReasonTimeout && reason != kReasonLinkTestFailed) {
        // Applied when the test is done.
        if (pendingEndReason_ == 0) pendingEndReason_ = reason;
        return;
    }
    pendingEndReason_ = 0;
    if (matchmakingOpen_) {
        leaveRoom(true);
        matchmakingOpen_ = false;
        clearExpectedPlayers();
    }
    roundTripTime_ = 0;
    hostCandidate_ = false;
    if (!isConnected()) return;
    const bool wasInMatch = isInMatch();
    if (isInRoom()) {
        clearExpectedPlayers();
    } else if (isLocalSession()) {
        connectedPeers_.clear();
        availablePeers_.clear();
        connectionRequests_.clear();
        setUpLocalPlayer();
    }
    cancelMatchmaking();
    matchStarted_ = false;
    rosterLocked_ = false;
    hostScore_ = 0;
    awaitedHostInfos_ = 0;
    hostInfoSent_ = false;
    startTimeoutFrames_ = 0;
    playerCustomData_.clear();
    heldMessages_.clear();
    outgoingLength_ = 0;
    messageReliable_ = false;
    resetMatchStart();
    queueEvent(wasInMatch ? GAME_NETWORK_MATCH_ENDED : GAME_NETWORK_SESSION_ENDED)->setInt("reason", reason);
    if (frameRateIsSet()) setFrameRate(baseFrameRate());
    endingMatch_ = true;
    platformViewFree_ = true;
    loadingPromptState_ = kPromptToClose;
}

}  // namespace keld
