// The game network's messages: the frame's outgoing message and its flush,
// and the sorting of arriving messages into control messages, held ones and
// game data. Every layout is bounded before it is read; what is dropped is
// counted by reason, never logged per message (a peer could flood the log).
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/core/os/FrameClock.h"
#include "engine/core/string/Utf8.h"
#include "engine/network/GameNetwork.h"

namespace keld {

using namespace gamemessage;

bool GameNetwork::appendToMessage(const uint8_t* bytes, int32_t length, bool reliable) {
    if (!matchStarted_ || length < 0 || (!bytes && length > 0)) return false;
    const bool previousMark = messageReliable_;
    const int64_t total = static_cast<int64_t>(outgoingLength_) + length;
    const int32_t unreliableLimit = maxMessageSize();
    if (reliable) {
        messageReliable_ = true;
    } else if (keepReliable_) {
        messageReliable_ = total > unreliableLimit;
    }
    if (total > unreliableLimit && (!messageReliable_ || total > maxLargeMessageSize())) {
        // Refused: the message stays as it was, its mark included.
        messageReliable_ = previousMark;
        return false;
    }
    if (total > messageCapacity_) {
        while (total > messageCapacity_) growMessageBuffers();
    }
    if (length > 0) std::memcpy(outgoing_.data() + kHeaderSize + outgoingLength_, bytes, static_cast<size_t>(length));
    outgoingLength_ = static_cast<int32_t>(total);
    return true;
}

bool GameNetwork::writeIntoMessage(const uint8_t* bytes, int32_t offset, int32_t length) {
    if (offset < 0 || length < 0 || (!bytes && length > 0)) return false;
    if (static_cast<int64_t>(offset) + length > outgoingLength_) return false;
    if (length > 0) std::memcpy(outgoing_.data() + kHeaderSize + offset, bytes, static_cast<size_t>(length));
    return true;
}

void GameNetwork::growMessageBuffers() {
    messageCapacity_ += kMessageBufferStep;
    outgoing_.resize(kHeaderSize + static_cast<size_t>(messageCapacity_));
    incoming_.reserve(static_cast<size_t>(messageCapacity_));
}

void GameNetwork::flushMessage() {
    if (!isInMatch() || awaitedHostInfos_ > 0) return;
    const int32_t sequence = messageReliable_ ? -1 : static_cast<int32_t>(frameCounter());
    writeHeader(outgoing_.data(), static_cast<uint32_t>(outgoingLength_), sequence, 0, MESSAGE_KIND_GAME_DATA);
    const bool reliable = messageReliable_;
    const int32_t total = outgoingLength_ + static_cast<int32_t>(kHeaderSize);
    outgoingLength_ = 0;
    messageReliable_ = false;
    sendToAll(outgoing_.data(), total, reliable);
}

int64_t GameNetwork::droppedCount(GameNetworkDrop reason) const {
    const int index = static_cast<int>(reason);
    return index >= 0 && index < static_cast<int>(GameNetworkDrop::Count) ? drops_[index] : 0;
}

void GameNetwork::receiveMessage(const std::string& senderId, const uint8_t* bytes, int32_t length) {
    GameNetworkMessageHeader header;
    if (length < 0 || !readHeader(bytes, static_cast<size_t>(length), header)) {
        drop(GameNetworkDrop::TooShort);
        return;
    }
    const size_t size = static_cast<size_t>(length);
    // A player who left says nothing more, neither control messages nor data.
    if (departedPlayers_.count(senderId) != 0) {
        drop(GameNetworkDrop::DepartedSender);
        return;
    }
    const bool rosterPhase = awaitedHostInfos_ > 0 && (!players_.empty() || isLocalSession());
    if (header.kind == MESSAGE_KIND_START) {
        if (invitedMatch_ || (!matchCode_.empty() && !hostCandidate_)) {
            startMatch(true);
        } else {
            drop(GameNetworkDrop::WrongPhase);
        }
        return;
    }
    if (rosterPhase) {
        if (header.kind != MESSAGE_KIND_ROSTER && header.kind >= GameNetworkMessageHeader::kFirstControlKind) {
            drop(GameNetworkDrop::WrongPhase);
            return;
        }
        if (header.extraLength > kMaxExtraLength) {
            drop(GameNetworkDrop::ExtraPastData);
            return;
        }
        receiveRosterOrHostInfo(senderId, header, bytes, size);
        return;
    }
    if (matchStarted_ && !matchmakerShown_) {
        receiveGameData(senderId, header, bytes, size);
        return;
    }
    if (header.kind == MESSAGE_KIND_PING_REPORT) {
        receivePingReport(senderId, header);
    } else if (header.kind == MESSAGE_KIND_PING) {
        receivePing(senderId, header, bytes, size);
    } else {
        std::vector<uint8_t>& held = heldMessages_["host" + senderId];
        held.assign(bytes, bytes + size);
    }
}

void GameNetwork::receiveGameData(const std::string& sender, const GameNetworkMessageHeader& header,
                                  const uint8_t* bytes, size_t length) {
    const size_t offset = kHeaderSize + header.extraLength;
    if (offset > length) {
        drop(GameNetworkDrop::ExtraPastData);
        return;
    }
    const size_t payload = length - offset;
    if (header.sequence >= 0) {
        if (header.length != payload) {
            drop(GameNetworkDrop::LengthMismatch);
            return;
        }
        auto last = lastSequence_.find(sender);
        if (last != lastSequence_.end() && header.sequence <= last->second) {
            drop(GameNetworkDrop::StaleSequence);
            return;
        }
        lastSequence_[sender] = header.sequence;
    }
    auto* copy = new uint8_t[payload > 0 ? payload : 1];
    if (payload > 0) std::memcpy(copy, bytes + offset, payload);
    DataEvent* event = queueEvent(GAME_NETWORK_DATA_RECEIVED);
    event->setString("playerId", sender);
    event->setPointer("data", copy);
    event->setInt("dataSize", static_cast<int32_t>(payload));
    const GameNetworkPlayer* player = findPlayerById(sender, true);
    event->setInt("playerNumber", player ? player->playerNumber : -1);
}

void GameNetwork::receiveRosterOrHostInfo(const std::string& sender, const GameNetworkMessageHeader& header,
                                          const uint8_t* bytes, size_t length) {
    const bool roster = header.kind == MESSAGE_KIND_ROSTER;
    HostInfoView info;
    size_t entriesOffset = kHeaderSize;
    if (!roster) {
        if (length < kHostInfoFixedSize) {
            drop(GameNetworkDrop::TooShort);
            return;
        }
        if (!readHostInfo(bytes, length, header, info)) {
            drop(GameNetworkDrop::ExtraPastData);
            return;
        }
        entriesOffset = info.entriesOffset;
    }
    if ((length - entriesOffset) % kRosterEntrySize != 0) {
        drop(GameNetworkDrop::LengthMismatch);
        return;
    }
    const size_t entryCount = (length - entriesOffset) / kRosterEntrySize;
    // Only a nearby session's host hands out the roster: a device that is not
    // its host takes the entries; anywhere else they would let any player
    // rewrite the others' players and numbers.
    const bool takesEntries = isLocalSession() && (localSessionMode_ == 1 || localSessionMode_ == 3);
    if (roster && !takesEntries) {
        drop(GameNetworkDrop::RosterNotFromHost);
        return;
    }
    if (!roster) playerCustomData_[sender].assign(info.custom, info.custom + info.customLength);
    if (!roster && entryCount > 0 && !takesEntries) {
        // The host info still counts; its entries do not.
        drop(GameNetworkDrop::RosterNotFromHost);
        onHostInfo(sender, info.alias, static_cast<int16_t>(header.kind), info.startTime,
                   static_cast<int32_t>(header.length));
        return;
    }
    if (roster || entryCount > 0) {
        std::vector<std::unique_ptr<GameNetworkPlayer>> entries;
        entries.reserve(entryCount);
        for (size_t i = 0; i < entryCount; ++i) {
            auto player = std::make_unique<GameNetworkPlayer>();
            std::string alias;
            readRosterEntry(bytes + entriesOffset + i * kRosterEntrySize, player->playerId, alias);
            player->alias = toAsciiText(alias);
            player->displayName = player->alias;
            if (player->playerId == sender) {
                player->hostScore = 100;
            } else {
                const GameNetworkPlayer* known = findPlayerById(player->playerId, true);
                player->hostScore = known ? known->hostScore : -1;
            }
            player->invited = false;
            nameOverrides_[player->playerId] = player->alias;
            entries.push_back(std::move(player));
        }
        bool same = roster && entries.size() == numberedRoster_.size();
        for (size_t i = 0; same && i < entries.size(); ++i) {
            auto it = numberedRoster_.find(entries[i]->playerId);
            same = it != numberedRoster_.end() && it->second && it->second->hostScore == entries[i]->hostScore &&
                   it->second->alias == entries[i]->alias;
        }
        if (!same && !rosterLocked_) {
            clearRoster();
            awaitedHostInfos_ = 0;
            for (std::unique_ptr<GameNetworkPlayer>& entry : entries) {
                const std::string id = entry->playerId;
                connectedPeers_[id] = entry->alias;
                players_[id] = std::move(entry);
                ++awaitedHostInfos_;
            }
            buildNumberedRoster();
            onRosterApplied();
        }
        if (roster) {
            queueEvent(GAME_NETWORK_ROSTER_CHANGED);
            return;
        }
        startLocalSessionGame();
    }
    onHostInfo(sender, info.alias, static_cast<int16_t>(header.kind), info.startTime,
               static_cast<int32_t>(header.length));
}

void GameNetwork::receivePing(const std::string& sender, const GameNetworkMessageHeader& header,
                              const uint8_t* bytes, size_t length) {
    std::string alias;
    if (!readPingAlias(bytes, length, alias)) {
        drop(GameNetworkDrop::TooShort);
        return;
    }
    const int32_t index = static_cast<int32_t>(std::min<uint32_t>(header.length, INT32_MAX));
    auto last = lastPingIndex_.find(sender);
    if (last != lastPingIndex_.end() && index <= last->second) {
        phaseFrames_ = framesPerSecond();
        return;
    }
    nameOverrides_[sender] = alias;
    addPlayer(sender, alias, -1, false);
    lastPingIndex_[sender] = index;
    ++pingsReceived_[sender];
    phaseFrames_ = framesPerSecond();
}

void GameNetwork::receivePingReport(const std::string& sender, const GameNetworkMessageHeader& header) {
    if (startState_ == kStartSettling || pingReports_.count(sender) != 0) {
        drop(GameNetworkDrop::WrongPhase);
        return;
    }
    const int32_t count = static_cast<int32_t>(std::min<uint32_t>(header.length, INT32_MAX));
    auto received = pingsReceived_.find(sender);
    const int32_t fromSender = received == pingsReceived_.end() ? 0 : received->second;
    linkQuality_ = std::min({linkQuality_, static_cast<int32_t>(header.extraLength), fromSender});
    pingReports_[sender] = count;
    if (static_cast<int64_t>(pingReports_.size()) >= matchPlayerCount()) phaseFrames_ = framesPerSecond();
}

void GameNetwork::replayHeldMessages() {
    // Taken out first: a replayed message may be held again.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> replay;
    for (auto it = heldMessages_.begin(); it != heldMessages_.end();) {
        if (it->first.compare(0, 4, "host") == 0) {
            replay.emplace_back(it->first.substr(4), std::move(it->second));
            it = heldMessages_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [sender, bytes] : replay) {
        receiveMessage(sender, bytes.data(), static_cast<int32_t>(bytes.size()));
    }
}

}  // namespace keld
