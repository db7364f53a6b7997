#include "engine/network/Lockstep.h"

#include <algorithm>
#include <string_view>

#include "engine/app/Device.h"
#include "engine/app/GameNetwork.h"
#include "engine/app/Networking.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"

namespace keld {

using namespace lockstepwire;

namespace {

// Match events the lockstep follows while a controller is bound.
constexpr int kLockstepNetworkEvents[] = {IGameNetwork::GAME_NETWORK_MATCH_BEGAN, IGameNetwork::GAME_NETWORK_MATCH_ENDED,
                                          IGameNetwork::GAME_NETWORK_PLAYER_LEFT,
                                          IGameNetwork::GAME_NETWORK_PLAYER_LEFT_EARLY};

}  // namespace

Lockstep::Lockstep(IGameNetwork* network) : fixedNetwork_(network) {
    peers_.reserve(4);
    gone_.reserve(4);
    deferred_.reserve(8);
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_ANIMATIONS, SpecificFunctor(this, &Lockstep::onUpdateAnimations));
}

Lockstep::~Lockstep() {
    stopListening();
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_ANIMATIONS,
                                      SpecificFunctor(this, &Lockstep::onUpdateAnimations));
    if (&lockstep() == this) setLockstep(nullptr);
}

IGameNetwork* Lockstep::network() const { return fixedNetwork_ ? fixedNetwork_ : IGameNetwork::instance(); }

bool Lockstep::lockstepInMatch() { return network()->isInMatch(); }

int Lockstep::lockstepLocalPlayer() { return network()->localPlayerNumber(); }

// ---- Binding, reset, peers ----

void Lockstep::setLockstepApplication(ILockstepController* controller) {
    stopListening();
    ILockstep::setLockstepApplication(controller);
    if (controller) listenTo(network());
}

void Lockstep::listenTo(IGameNetwork* net) {
    listened_.reset(net);
    for (int type : kLockstepNetworkEvents) net->addEventListener(type, SpecificFunctor(this, &Lockstep::onNetworkEvent));
}

void Lockstep::stopListening() {
    if (IGameNetwork* net = listened_.get()) {
        for (int type : kLockstepNetworkEvents) {
            net->removeEventListener(type, SpecificFunctor(this, &Lockstep::onNetworkEvent));
        }
    }
    listened_.reset();
}

void Lockstep::onNetworkEvent(Event* event) {
    switch (event->type) {
        case IGameNetwork::GAME_NETWORK_MATCH_BEGAN:
            resetLockstep();
            break;
        case IGameNetwork::GAME_NETWORK_MATCH_ENDED:
            onLockstepMatchEnded();
            break;
        default:
            // A player who left acknowledges, confirms and sends nothing more:
            // waiting on it would stall the others until the time-out. Its
            // actions run through the last turn the devices that stay agree on.
            if (const auto* data = dynamic_cast<const DataEvent*>(event)) takeOut(data->getInt("playerNumber"));
            break;
    }
}

void Lockstep::resetLockstep() {
    ILockstep::resetLockstep();
    log_.clear();
    pending_.clear();
    deferred_.clear();
    peers_.clear();
    gone_.clear();
    resendSequence_ = 0;
    recordSequence_ = 0;
    desyncEnded_ = false;
    leaveTurn_ = -1;
    closedLength_ = -1;
    IGameNetwork* net = network();
    const int local = net->localPlayerNumber();
    for (const GameNetworkPlayer& player : net->remotePlayers()) {
        if (player.playerNumber == local || findPeer(player.playerNumber)) continue;
        LockstepPeer peer;
        peer.playerNumber = player.playerNumber;
        peers_.insert(std::upper_bound(peers_.begin(), peers_.end(), peer,
                                       [](const LockstepPeer& a, const LockstepPeer& b) {
                                           return a.playerNumber < b.playerNumber;
                                       }),
                      peer);
    }
    dropDepartedPeers();
}

LockstepPeer* Lockstep::findPeer(int number) {
    for (LockstepPeer& peer : peers_) {
        if (peer.playerNumber == number) return &peer;
    }
    return nullptr;
}

const LockstepPeer* Lockstep::peer(int number) const {
    for (const LockstepPeer& p : peers_) {
        if (p.playerNumber == number) return &p;
    }
    return nullptr;
}

void Lockstep::dropDepartedPeers() {
    IGameNetwork* net = network();
    for (size_t i = peers_.size(); i-- > 0;) {
        if (net->hasDepartedPlayerNumber(peers_[i].playerNumber)) takeOut(peers_[i].playerNumber, false);
    }
    settleGone();
}

// ---- Turns ----

int Lockstep::confirmedTurn() {
    int turn = latestTurn_ - 1;
    for (const LockstepPeer& p : peers_) {
        // Nothing of a leaver comes after its leave turn: it holds no later turn.
        if (!leaveComplete(p)) turn = std::min(turn, p.lastTurn);
    }
    return turn;
}

bool Lockstep::isTurnReady() {
    if (!ILockstep::isTurnReady()) return false;
    return !lockstepInMatch() || pendingTurn_ <= sharedTurn();
}

bool Lockstep::doActions() {
    if (!ILockstep::doActions()) return false;
    for (size_t i = peers_.size(); i-- > 0;) {
        const LockstepPeer& p = peers_[i];
        if (p.leaveTurn >= 0 && p.leaveTurn < pendingTurn_) takeOut(p.playerNumber, false);
    }
    // A gone player's last turn is settled once it has run here.
    settleGone();
    return true;
}

LockstepAction* Lockstep::queueAction(int actionId, int flags, float p0, float p1, float p2, float p3, float p4) {
    // Nothing of this player runs after its leave on the other devices.
    if (leaveTurn_ >= 0) return nullptr;
    return ILockstep::queueAction(actionId, flags, p0, p1, p2, p3, p4);
}

int Lockstep::leaveMatch() {
    if (leaveTurn_ >= 0) return leaveTurn_;
    LockstepAction* leave = ILockstep::queueAction(LOCKSTEP_LEAVE, QUEUE_FORCE);
    if (!leave) return -1;
    leaveTurn_ = leave->turn;
    return leaveTurn_;
}

bool Lockstep::leaveConfirmed() const {
    if (leaveTurn_ < 0) return false;
    for (const LockstepPeer& p : peers_) {
        if (!leaveComplete(p) && p.confirmedTurn < leaveTurn_) return false;
    }
    return true;
}

void Lockstep::trimConfirmedTurns() {
    compareHeldChecksums();
    int limit = pendingTurn_ - 1;
    for (const LockstepPeer& p : peers_) limit = std::min(limit, p.confirmedTurn);
    dropTurnsThrough(limit);
}

bool Lockstep::isLaggingBehind() {
    if (peers_.empty()) return false;
    int slowest = peers_.front().executedTurn;
    for (const LockstepPeer& p : peers_) slowest = std::min(slowest, p.executedTurn);
    return slowest > 0 && static_cast<int>(static_cast<float>(maxTurnsAhead_) * 0.5f) + pendingTurn_ - 1 < slowest;
}

bool Lockstep::addReceivedAction(const LockstepAction& action) {
    if (action.turn < pendingTurn_ || action.turn > latestTurn_) return false;
    LockstepPeer* p = findPeer(action.playerNumber);
    if (!p || action.turn <= p->lastTurn) return false;
    if (p->leaveTurn >= 0 && action.turn > p->leaveTurn) return false;
    std::vector<LockstepAction>* turn = heldTurn(action.turn);
    if (!turn) return false;
    insertInPlayerOrder(*turn, action);
    if (action.actionId == LOCKSTEP_LEAVE && p->leaveTurn < 0) p->leaveTurn = action.turn;
    return true;
}

// ---- Writing ----

bool Lockstep::append(const void* bytes, int32_t length) {
    return network()->appendToMessage(static_cast<const uint8_t*>(bytes), length, false);
}

void Lockstep::closeMessage() {
    closedLength_ = network()->messageLength();
    closedFrame_ = frameCounter();
}

bool Lockstep::messageClosed() {
    return closedLength_ >= 0 && closedFrame_ == frameCounter() && network()->messageLength() == closedLength_;
}

void Lockstep::sendActions(int kind, bool reliable) {
    if (!network()->isInMatch()) return;
    writeDeferred();
    if (kind == LOCKSTEP_ACTIONS) {
        writeActionsRecord();
    } else {
        writeControllerRecord(kind, reliable);
    }
}

void Lockstep::writeActionsRecord() {
    // A second actions record in one message would be read as blocks of the
    // first; the next turn's record repeats everything held.
    if (messageClosed()) return;
    // A confirmed turn that leaves a gone player out goes only with what this
    // device says of that player.
    if (!gone_.empty() && !writeGoneRecord()) return;
    IGameNetwork* net = network();
    const int32_t kind = LOCKSTEP_ACTIONS;
    if (!append(&kind, kKindBytes)) return;
    if (latestTurn_ < 1) {
        closeMessage();
        return;
    }
    const int32_t headAt = net->messageLength();
    const int local = lockstepLocalPlayer();
    uint8_t head[kBlockHeadBytes];
    const int32_t fields[kBlockFields] = {local,           0, pendingTurn_ - 1, latestTurn_ - 1, confirmedTurn(),
                                          pendingTurn_ - 1, history_.empty() ? 0 : history_.back()};
    for (int i = 0; i < kBlockFields; ++i) writeInt(head + 4 * i, fields[i]);
    if (!append(head, kBlockHeadBytes)) {
        closeMessage();
        return;
    }
    int32_t count = 0;
    bool full = false;
    for (int turn = oldestHeldTurn(); turn < latestTurn_ && !full; ++turn) {
        const std::vector<LockstepAction>* actions = heldTurn(turn);
        for (const LockstepAction& action : *actions) {
            if (action.playerNumber != local) continue;
            if (!append(&action, kActionBytes)) {
                logf(">> overflow sending actions for turn %d", action.turn);
                uint8_t complete[4];
                writeInt(complete, action.turn - 1);
                net->writeIntoMessage(complete, headAt + 12, 4);
                full = true;
                break;
            }
            logf(">> player %d: send action %d for turn %d (latest turn = %d)", local, action.actionId, action.turn,
                 latestTurn_ - 1);
            ++count;
        }
    }
    uint8_t countBytes[4];
    writeInt(countBytes, count);
    net->writeIntoMessage(countBytes, headAt + 4, 4);
    closeMessage();
}

void Lockstep::writeControllerRecord(int kind, bool reliable) {
    if (!controller_) return;
    int32_t sequence = 0;
    if (reliable && resendSequence_ == 0) {
        const int32_t s = ++nextSequence_;
        pending_[s] = kind;
        // One reliable record travels at a time: this one goes out when it is
        // the oldest pending one.
        if (pending_.size() > 1) return;
        sequence = s;
    } else if (reliable) {
        sequence = resendSequence_;
    }
    if (messageClosed()) {
        Deferred later;
        later.kind = kind;
        later.fields[0] = sequence;
        later.reliable = reliable;
        deferred_.push_back(later);
        return;
    }
    writeControllerRecordNow(kind, reliable, sequence);
}

void Lockstep::writeControllerRecordNow(int kind, bool reliable, int32_t sequence) {
    IGameNetwork* net = network();
    uint8_t head[kReliableHeadBytes];
    writeInt(head, kind);
    writeInt(head + 4, lockstepLocalPlayer());
    writeInt(head + 8, reliable ? sequence : 0);
    writeInt(head + 12, reliable ? 1 : 0);
    writeInt(head + 16, 0);
    if (!append(head, reliable ? kReliableHeadBytes : kControllerHeadBytes)) return;
    const int32_t lengthAt = net->messageLength() - 4;
    recordSequence_ = reliable ? sequence : 0;
    controller_->writeMessage(kind);
    recordSequence_ = 0;
    if (!reliable) {
        // Its payload runs to the end of the message.
        closeMessage();
        return;
    }
    uint8_t length[4];
    writeInt(length, net->messageLength() - lengthAt - 4);
    net->writeIntoMessage(length, lengthAt, 4);
}

void Lockstep::appendAck(int32_t sequence, int32_t sender) {
    if (messageClosed()) {
        Deferred later;
        later.kind = kAck;
        later.fields[0] = lockstepLocalPlayer();
        later.fields[1] = sequence;
        later.fields[2] = sender;
        deferred_.push_back(later);
        return;
    }
    uint8_t ack[kAckBytes];
    writeInt(ack, kAck);
    writeInt(ack + 4, lockstepLocalPlayer());
    writeInt(ack + 8, sequence);
    writeInt(ack + 12, sender);
    append(ack, kAckBytes);
}

void Lockstep::writeDeferred() {
    if (deferred_.empty() || messageClosed()) return;
    size_t done = 0;
    for (; done < deferred_.size() && !messageClosed(); ++done) {
        const Deferred d = deferred_[done];
        if (d.kind == kAck) {
            uint8_t ack[kAckBytes];
            writeInt(ack, kAck);
            for (int i = 0; i < 3; ++i) writeInt(ack + 4 + 4 * i, d.fields[i]);
            append(ack, kAckBytes);
        } else if (controller_ && (!d.reliable || pending_.count(d.fields[0]) != 0)) {
            writeControllerRecordNow(d.kind, d.reliable, d.fields[0]);
        }
    }
    deferred_.erase(deferred_.begin(), deferred_.begin() + static_cast<std::ptrdiff_t>(done));
}

void Lockstep::resendPendingMessage() {
    log_.trimTo(lockstepLogLimit);
    if (!controller_ || pending_.empty()) return;
    const uint32_t framesPerSecond = std::max<uint32_t>(1, static_cast<uint32_t>(frameRate()));
    if (frameCounter() % framesPerSecond != 0) return;
    const auto oldest = pending_.begin();
    resendSequence_ = oldest->first;
    sendActions(oldest->second, true);
    resendSequence_ = 0;
}

void Lockstep::onUpdateAnimations() { resendPendingMessage(); }

void Lockstep::sendChatMessage(const std::string& text, bool reliable) {
    if (controller_) controller_->sendChatMessage(text, reliable);
}

int64_t Lockstep::droppedCount(LockstepDrop reason) const {
    const int index = static_cast<int>(reason);
    return index >= 0 && index < static_cast<int>(LockstepDrop::Count) ? drops_[index] : 0;
}

// ---- Reading ----

void Lockstep::receiveActions(const DataEvent& event) {
    const auto* data = static_cast<const uint8_t*>(event.getPointer("data"));
    const int32_t size = event.getInt("dataSize");
    if (!data || size <= 0) return;
    receiveRecords(data, size, event.getInt("playerNumber"));
}

void Lockstep::receiveRecords(const uint8_t* data, int32_t size, int sender) {
    if (!data || size <= 0) return;
    const int local = lockstepLocalPlayer();
    bool lastWasAck = false;
    // One loop over the records, however many a message chains.
    for (int32_t o = 0; o < size;) {
        if (size - o < kKindBytes) {
            drop(LockstepDrop::ShortRecord);
            break;
        }
        const int32_t kind = readInt(data + o);
        lastWasAck = kind == kAck;
        if (kind == kAck) {
            if (size - o < kAckBytes) {
                drop(LockstepDrop::ShortRecord);
                break;
            }
            const int32_t acking = readInt(data + o + 4);
            const int32_t sequence = readInt(data + o + 8);
            const int32_t target = readInt(data + o + 12);
            o += kAckBytes;
            if (acking != sender) {
                drop(LockstepDrop::ClaimsAnotherSender);
                continue;
            }
            LockstepPeer* p = findPeer(acking);
            if (target == local && pending_.count(sequence) != 0 && p && p->lastAckedSequence < sequence) {
                p->lastAckedSequence = sequence;
                settleAcknowledged();
            }
            continue;
        }
        if (kind == LOCKSTEP_ACTIONS) {
            readBlocks(data, o + kKindBytes, size, sender);
            break;
        }
        if (kind == kGone) {
            const int32_t length = readGoneRecord(data, o, size, sender);
            if (length < 0) break;
            o += length;
            continue;
        }
        if (!controller_) break;
        if (size - o < kControllerHeadBytes) {
            drop(LockstepDrop::ShortRecord);
            break;
        }
        const int32_t recordSender = readInt(data + o + 4);
        const int32_t sequence = readInt(data + o + 8);
        const bool reliable = readInt(data + o + 12) != 0;
        if (!reliable) {
            if (recordSender != sender) {
                drop(LockstepDrop::ClaimsAnotherSender);
            } else if (findPeer(sender)) {
                controller_->receiveMessage(sender, kind, data + o + kControllerHeadBytes,
                                            size - o - kControllerHeadBytes);
            }
            break;
        }
        if (size - o < kReliableHeadBytes) {
            drop(LockstepDrop::ShortRecord);
            break;
        }
        const int32_t length = readInt(data + o + 16);
        if (length < 0 || length > size - o - kReliableHeadBytes) {
            drop(LockstepDrop::ReliableLengthOutOfRange);
            break;
        }
        const uint8_t* payload = data + o + kReliableHeadBytes;
        o += kReliableHeadBytes + length;
        if (recordSender != sender) {
            drop(LockstepDrop::ClaimsAnotherSender);
            continue;
        }
        LockstepPeer* p = findPeer(sender);
        if (!p || sender == local) continue;
        // Acknowledged every time it comes: the first acknowledgement may be lost.
        appendAck(sequence, sender);
        if (p->lastDeliveredSequence < sequence) {
            p->lastDeliveredSequence = sequence;
            controller_->receiveMessage(sender, kind, payload, length);
        }
    }
    if (!lastWasAck) checkSyncErrorEnd();
}

void Lockstep::readBlocks(const uint8_t* data, int32_t offset, int32_t size, int sender) {
    while (offset < size) {
        if (size - offset < kBlockHeadBytes) {
            drop(LockstepDrop::BlockPastData);
            return;
        }
        int32_t h[kBlockFields];
        for (int i = 0; i < kBlockFields; ++i) h[i] = readInt(data + offset + 4 * i);
        const int32_t count = h[kBlockCount];
        // A count the data does not hold refuses the block whole: taking part
        // of it while its turns count as complete would lose the rest for good.
        if (count < 0 || count > (size - offset - kBlockHeadBytes) / kActionBytes) {
            drop(LockstepDrop::BlockPastData);
            return;
        }
        const uint8_t* actions = data + offset + kBlockHeadBytes;
        offset += kBlockHeadBytes + count * kActionBytes;
        // A player's actions are taken only from that player.
        if (h[kBlockPlayer] != sender) {
            drop(LockstepDrop::BlockNotFromSender);
            continue;
        }
        LockstepPeer* p = findPeer(sender);
        if (!p) continue;
        p->confirmedTurn = std::max(p->confirmedTurn, h[kBlockConfirmed]);
        p->executedTurn = std::max(p->executedTurn, h[kBlockExecutedAgain]);
        if (h[kBlockComplete] <= p->lastTurn) continue;
        const int32_t complete = std::min(h[kBlockComplete], latestTurn_);
        for (int32_t i = 0; i < count; ++i) {
            const LockstepAction action = readAction(actions + i * kActionBytes);
            if (action.playerNumber != sender) {
                drop(LockstepDrop::ActionOfAnotherPlayer);
                continue;
            }
            if (action.turn <= p->lastTurn || action.turn > complete || !addReceivedAction(action)) {
                logf(">> got action %d from player %d for turn %d (latest player turn = %d)", action.actionId,
                     action.playerNumber, action.turn, complete);
                continue;
            }
            logf(">> added action %d from player %d for turn %d (latest player turn = %d)", action.actionId,
                 action.playerNumber, action.turn, complete);
        }
        p->lastTurn = std::max(p->lastTurn, complete);
        compareChecksum(*p, h[kBlockExecuted], h[kBlockChecksum]);
    }
}

void Lockstep::compareHeldChecksums() {
    for (LockstepPeer& p : peers_) {
        if (p.heldChecksumTurn < 0 || p.heldChecksumTurn >= pendingTurn_) continue;
        const int32_t turn = p.heldChecksumTurn;
        p.heldChecksumTurn = -1;
        compareChecksum(p, turn, p.heldChecksum);
    }
}

void Lockstep::compareChecksum(LockstepPeer& from, int32_t turn, int32_t theirs) {
    if (syncErrorTurn_ >= 0) return;
    if (turn >= pendingTurn_) {
        // The oldest waiting one is kept: a newer one would stay ahead of a
        // device that runs behind.
        if (from.heldChecksumTurn < 0) {
            from.heldChecksumTurn = turn;
            from.heldChecksum = theirs;
        }
        return;
    }
    const int64_t index = static_cast<int64_t>(turn) - pendingTurn_ + static_cast<int64_t>(history_.size());
    if (index < 0) return;  // left the history
    if (history_[static_cast<size_t>(index)] == theirs) return;
    // The local history closes the trace the report sends.
    std::string line = ">> checksum history:";
    for (int32_t value : history_) line += " " + std::to_string(value);
    log(line);
    syncErrorTurn_ = turn;
}

void Lockstep::checkSyncErrorEnd() {
    if (syncErrorTurn_ < 0 || desyncEnded_) return;
    int reached = latestTurn_ - 1;
    for (const LockstepPeer& p : peers_) reached = std::min({reached, p.lastTurn, p.confirmedTurn});
    if (static_cast<int64_t>(syncErrorTurn_) >= static_cast<int64_t>(reached) - syncConfirmMargin) return;
    desyncEnded_ = true;
    IGameNetwork* net = network();
    if (syncErrorTurn_ >= kFirstSyncErrorTurn) {
        lockstepEvents.dispatchEvent(REASON_DESYNC);
        if (net->isInMatch()) net->endMatch(REASON_DESYNC);
    } else {
        net->endMatch(REASON_DESYNC_EARLY);
    }
}

void Lockstep::settleAcknowledged() {
    while (!pending_.empty()) {
        const int32_t sequence = pending_.begin()->first;
        for (const LockstepPeer& p : peers_) {
            if (p.lastAckedSequence < sequence) return;
        }
        pending_.erase(pending_.begin());
    }
}

// ---- Log and report ----

bool Lockstep::isLogging() {
    return lockstepLogEnabled && lockstepLogLimit != 0 && syncErrorTurn_ < 0 && lockstepInMatch();
}

void Lockstep::log(const std::string& line) {
    if (!isLogging()) return;
    const std::string_view text(line);
    log_.add(text.substr(0, kLogLineBytes - 1), lockstepLogLimit);
}

void Lockstep::onLockstepMatchEnded() {
    if (syncErrorTurn_ >= kFirstSyncErrorTurn) sendSyncErrorReport();
}

void Lockstep::sendSyncErrorReport() {
    if (log_.empty()) return;
    const Device* device = Device::instance();
    const std::string appName = device ? device->appName : std::string();
    const std::string appVersion = device ? device->appVersion : std::string();
    std::string report = "Device " + std::to_string(device ? device->modelId : 0) + ", OS version " +
                         (device ? device->osVersion : std::string()) + ", Player " +
                         std::to_string(lockstepLocalPlayer()) + " - " + appName + " v" + appVersion + "\n\n";
    if (!lockstepMatchInfo.empty()) report += lockstepMatchInfo + "\n\n";
    for (size_t i = 0; i < log_.size(); ++i) {
        report += log_.line(i);
        report += '\n';
    }
    log_.clear();
    if (!lockstepLogEnabled || syncErrorTurn_ < kFirstReportedTurn) return;
    INetworking* service = INetworking::getInstance();
    const std::string url = service->syncErrorReportUrl();
    if (url.empty()) return;
    service->sendRequest(url, {{"game", appName},
                               {"version", appVersion},
                               {"id", std::to_string(getRandomSeed())},
                               {"log", report}});
}

}  // namespace keld
