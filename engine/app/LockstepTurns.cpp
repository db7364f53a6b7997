#include "engine/app/LockstepTurns.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/app/GameNetwork.h"

namespace keld {

namespace {

ILockstep*& installedLockstep() {
    static ILockstep* installed = nullptr;
    return installed;
}

// Room for the lead limit and a few unconfirmed turns before the ring grows.
constexpr size_t kLockstepInitialRing = 16;

}  // namespace

ILockstep::ILockstep() {
    turnRing_.resize(kLockstepInitialRing);
    history_.reserve(kChecksumHistory + 1);
    openTurn();
}

ILockstep::~ILockstep() = default;

bool ILockstep::isLogging() { return syncErrorTurn_ < 0 && lockstepInMatch(); }

void ILockstep::log(const std::string& line) {
    // Trace lines only mean something in a match, and only up to the first
    // sync error: they are the report of how the devices got there.
    if (!isLogging()) return;
    if (lines_.size() >= static_cast<size_t>(kLockstepLogLines)) lines_.erase(lines_.begin());
    lines_.push_back(line);
}

void ILockstep::addSyncChecksum(int64_t value) { checksum_ += static_cast<uint32_t>(static_cast<uint64_t>(value)); }

void ILockstep::logf(const char* format, ...) {
    // Formatting costs more than the turn it reports; skip it while nobody keeps the line.
    if (!isLogging()) return;
    char line[kLogLineBytes];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    log(line);
}

void ILockstep::clear() {
    checksum_ = 0;
    lines_.clear();
}

void ILockstep::setLockstepApplication(ILockstepController* controller) {
    controller_ = nullptr;
    resetLockstep();
    controller_ = controller;
}

void ILockstep::resetLockstep() {
    latestTurn_ = 0;
    pendingTurn_ = 0;
    syncErrorTurn_ = -1;
    extraTurnDelay_ = 0.0f;
    history_.clear();
    clear();
    for (size_t i = 0; i < heldTurns_; ++i) turnRing_[(firstHeld_ + i) % turnRing_.size()].clear();
    firstHeld_ = 0;
    heldTurns_ = 0;
    openTurn();
}

void ILockstep::openTurn() {
    if (heldTurns_ == turnRing_.size()) {
        // Unroll into a ring twice the size, oldest first.
        std::vector<std::vector<LockstepAction>> grown(turnRing_.size() * 2);
        for (size_t i = 0; i < heldTurns_; ++i) grown[i] = std::move(turnRing_[(firstHeld_ + i) % turnRing_.size()]);
        turnRing_ = std::move(grown);
        firstHeld_ = 0;
    }
    turnRing_[(firstHeld_ + heldTurns_) % turnRing_.size()].clear();
    ++heldTurns_;
}

std::vector<LockstepAction>* ILockstep::heldTurn(int turn) {
    const int oldest = oldestHeldTurn();
    if (heldTurns_ == 0 || turn < oldest || turn > latestTurn_) return nullptr;
    return &turnRing_[(firstHeld_ + static_cast<size_t>(turn - oldest)) % turnRing_.size()];
}

void ILockstep::dropTurnsThrough(int limit) {
    while (heldTurns_ > 0 && oldestHeldTurn() <= limit) {
        turnRing_[firstHeld_].clear();
        firstHeld_ = (firstHeld_ + 1) % turnRing_.size();
        --heldTurns_;
    }
}

LockstepAction* ILockstep::insertInPlayerOrder(std::vector<LockstepAction>& actions, const LockstepAction& action) {
    auto after = std::find_if(actions.begin(), actions.end(),
                              [&](const LockstepAction& a) { return a.playerNumber > action.playerNumber; });
    return &*actions.insert(after, action);
}

LockstepAction* ILockstep::queueAction(int actionId, int flags, float p0, float p1, float p2, float p3, float p4) {
    std::vector<LockstepAction>* open = heldTurn(latestTurn_);
    if (!open) return nullptr;
    if (!(flags & QUEUE_FORCE) && latestTurn_ - pendingTurn_ >= maxTurnsAhead_) return nullptr;
    LockstepAction action;
    action.turn = latestTurn_;
    action.playerNumber = static_cast<uint16_t>(lockstepLocalPlayer());
    action.actionId = static_cast<uint16_t>(actionId);
    action.intParam = action.playerNumber;
    action.params[0] = p0;
    action.params[1] = p1;
    action.params[2] = p2;
    action.params[3] = p3;
    action.params[4] = p4;
    return insertInPlayerOrder(*open, action);
}

LockstepAction* ILockstep::queueActionWithTarget(int actionId, int flags, int target, float p0, float p1, float p2,
                                                 float p3, float p4) {
    LockstepAction* action = queueAction(actionId, flags, p0, p1, p2, p3, p4);
    if (action) action->intParam = target;
    return action;
}

void ILockstep::advanceTurn() {
    if (latestTurn_ - pendingTurn_ > maxTurnsAhead_) return;
    ++latestTurn_;
    openTurn();
}

bool ILockstep::isTurnReady() {
    if (!lockstepInMatch() && pendingTurn_ <= latestTurn_) return true;
    return pendingTurn_ <= confirmedTurn() && heldTurn(pendingTurn_) != nullptr;
}

int ILockstep::confirmedTurn() { return latestTurn_ - 1; }

bool ILockstep::doActions() {
    if (!controller_ || !isTurnReady()) return false;
    std::vector<LockstepAction>* turn = heldTurn(pendingTurn_);
    if (turn && !turn->empty()) {
        logf(">> doing actions: pending turn = %d, oldest turn = %d, queuedActions size = %d, "
                    "num queued actions = %d",
                    pendingTurn_, oldestHeldTurn(), static_cast<int>(heldTurns_), static_cast<int>(turn->size()));
        // By index, looking the turn up again each time: an action may queue or
        // open turns, which can move the held lists.
        for (size_t i = 0; (turn = heldTurn(pendingTurn_)) != nullptr && i < turn->size(); ++i) {
            const LockstepAction action = (*turn)[i];
            logf(">> action %d by player %d -- params = %f, %f, %f, %f, %f", action.actionId,
                        action.playerNumber, static_cast<double>(action.params[0]),
                        static_cast<double>(action.params[1]), static_cast<double>(action.params[2]),
                        static_cast<double>(action.params[3]), static_cast<double>(action.params[4]));
            controller_->executeAction(action);
        }
    }
    ++pendingTurn_;
    if (history_.size() >= static_cast<size_t>(kChecksumHistory)) history_.erase(history_.begin());
    history_.push_back(checksum());
    return true;
}

void ILockstep::trimConfirmedTurns() { dropTurnsThrough(pendingTurn_ - 1); }

bool ILockstep::isLaggingBehind() { return false; }

void ILockstep::sendActions(int, bool) {}

void ILockstep::receiveActions(const DataEvent&) {}

bool ILockstep::lockstepInMatch() { return IGameNetwork::instance()->isInMatch(); }

int ILockstep::lockstepLocalPlayer() { return IGameNetwork::instance()->localPlayerNumber(); }

ILockstep& lockstep() {
    static auto* const fallback = new ILockstep();  // never destroyed
    ILockstep* installed = installedLockstep();
    return installed ? *installed : *fallback;
}

void setLockstep(ILockstep* turns) { installedLockstep() = turns; }

void lockstepLog(const char* format, ...) {
    ILockstep& turns = lockstep();
    // Formatting costs more than the turn it reports; skip it while nobody keeps the line.
    if (!turns.isLogging()) return;
    char line[ILockstep::kLogLineBytes];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    turns.log(line);
}

void addSyncChecksum(int64_t value) { lockstep().addSyncChecksum(value); }

int32_t lockstepChecksum() { return lockstep().checksum(); }

}  // namespace keld
