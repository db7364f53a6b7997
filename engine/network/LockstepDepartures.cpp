// The lockstep's gone players: a peer taken out (its leave turn ran, the
// network reported it gone, or another device listed it gone), the gone
// record that says what this device holds of each, and the agreed last turn
// after which none of its actions run.
//
// Why the lowest value, and why a match of three waits for every device's
// confirmation: a turn runs here only once every other device reported
// holding every player's actions through it, so no device ran a turn that
// another lacks, and the lowest hold of a gone player among the devices that
// stay is never below a turn any of them ran. Each device lowers its value
// to what the others send while they are in the match, and sends it on, so
// a value that reached one device that stays reaches all of them; a gone
// device's last confirmed turn bounds the turns until then, since what it
// held may still arrive through another. The value is final once every
// device still here listed the player in one record (each had taken it out
// by then and passed on all it knew), or once this device has run through it.
#include <algorithm>
#include <climits>

#include "engine/network/Lockstep.h"

namespace keld {

using namespace lockstepwire;

LockstepGone* Lockstep::findGone(int number) {
    for (LockstepGone& g : gone_) {
        if (g.playerNumber == number) return &g;
    }
    return nullptr;
}

const LockstepGone* Lockstep::gonePlayer(int number) const {
    for (const LockstepGone& g : gone_) {
        if (g.playerNumber == number) return &g;
    }
    return nullptr;
}

void Lockstep::takeOut(int number, bool settle) {
    const auto at = std::find_if(peers_.begin(), peers_.end(),
                                 [number](const LockstepPeer& p) { return p.playerNumber == number; });
    if (at == peers_.end()) return;
    LockstepGone gone;
    gone.playerNumber = number;
    // Nothing of a leaver runs after its leave turn; nothing before a turn
    // already run here can be taken back.
    gone.lastTurn = std::max(leaveComplete(*at) ? at->leaveTurn : at->lastTurn, pendingTurn_ - 1);
    gone.leaveTurn = at->leaveTurn;
    gone.confirmedTurn = at->confirmedTurn;
    gone_.push_back(gone);
    peers_.erase(at);
    settleAcknowledged();
    if (settle) settleGone();
    checkSyncErrorEnd();
}

void Lockstep::settleGone() {
    bool waiting = false;
    for (LockstepGone& g : gone_) {
        if (g.agreed) continue;
        // Every device that stays holds it through a turn run here already.
        if (g.lastTurn <= pendingTurn_ - 1) {
            agree(g);
        } else {
            waiting = true;
        }
    }
    if (!waiting) return;
    // One record of each device still here must name them all: a value sent
    // before it took out another gone player may lack what that one held.
    for (const LockstepPeer& p : peers_) {
        const int32_t* listed = p.goneListed;
        const int32_t* end = listed + p.goneListedCount;
        for (const LockstepGone& g : gone_) {
            if (!g.agreed && std::find(listed, end, g.playerNumber) == end) return;
        }
    }
    for (LockstepGone& g : gone_) {
        if (!g.agreed) agree(g);
    }
}

void Lockstep::agree(LockstepGone& gone) {
    gone.agreed = true;
    const int number = gone.playerNumber;
    for (int turn = std::max(gone.lastTurn + 1, oldestHeldTurn()); turn <= latestTurn_; ++turn) {
        std::vector<LockstepAction>* actions = heldTurn(turn);
        if (!actions) continue;
        actions->erase(std::remove_if(actions->begin(), actions->end(),
                                      [number](const LockstepAction& a) { return a.playerNumber == number; }),
                       actions->end());
    }
    logf(">> player %d gone after turn %d", number, gone.lastTurn);
    // A leaver's own leave action runs at its leave turn when that is in.
    gone.leaveQueued = gone.leaveTurn >= 0 && gone.leaveTurn <= gone.lastTurn;
    queueGoneLeave(gone);
}

void Lockstep::queueGoneLeave(LockstepGone& gone) {
    if (gone.leaveQueued) return;
    std::vector<LockstepAction>* turn = heldTurn(gone.lastTurn + 1);
    if (!turn) return;
    LockstepAction leave;
    leave.turn = gone.lastTurn + 1;
    leave.playerNumber = static_cast<uint16_t>(gone.playerNumber);
    leave.actionId = static_cast<uint16_t>(LOCKSTEP_LEAVE);
    leave.intParam = gone.playerNumber;
    insertInPlayerOrder(*turn, leave);
    gone.leaveQueued = true;
}

void Lockstep::advanceTurn() {
    ILockstep::advanceTurn();
    for (LockstepGone& g : gone_) {
        if (g.agreed && !g.leaveQueued) queueGoneLeave(g);
    }
}

int32_t Lockstep::sharedTurn() const {
    int32_t turn = INT32_MAX;
    bool waiting = false;
    for (const LockstepGone& g : gone_) {
        if (g.agreed) continue;
        waiting = true;
        turn = std::min({turn, g.lastTurn, g.confirmedTurn});
    }
    // With one other device nobody could disagree with this one.
    if (waiting || peers_.size() >= 2) {
        for (const LockstepPeer& p : peers_) turn = std::min(turn, p.confirmedTurn);
    }
    return turn;
}

bool Lockstep::writeGoneRecord() {
    uint8_t record[kGoneHeadBytes + kMaxGoneEntries * kGoneEntryBytes];
    const int32_t count = std::min(static_cast<int32_t>(gone_.size()), kMaxGoneEntries);
    writeInt(record, kGone);
    writeInt(record + 4, lockstepLocalPlayer());
    writeInt(record + 8, count);
    for (int32_t i = 0; i < count; ++i) {
        writeInt(record + kGoneHeadBytes + i * kGoneEntryBytes, gone_[static_cast<size_t>(i)].playerNumber);
        writeInt(record + kGoneHeadBytes + i * kGoneEntryBytes + 4, gone_[static_cast<size_t>(i)].lastTurn);
    }
    return append(record, kGoneHeadBytes + count * kGoneEntryBytes);
}

int32_t Lockstep::readGoneRecord(const uint8_t* data, int32_t at, int32_t size, int sender) {
    if (size - at < kGoneHeadBytes) {
        drop(LockstepDrop::ShortRecord);
        return -1;
    }
    const int32_t from = readInt(data + at + 4);
    const int32_t count = readInt(data + at + 8);
    if (count < 0 || count > kMaxGoneEntries || count > (size - at - kGoneHeadBytes) / kGoneEntryBytes) {
        drop(LockstepDrop::GoneListOutOfRange);
        return -1;
    }
    const int32_t length = kGoneHeadBytes + count * kGoneEntryBytes;
    if (from != sender) {
        drop(LockstepDrop::ClaimsAnotherSender);
        return length;
    }
    // Only a device still in the match here has a say.
    LockstepPeer* p = findPeer(sender);
    if (!p) return length;
    const uint8_t* entries = data + at + kGoneHeadBytes;
    if (count >= p->goneListedCount) {
        for (int32_t i = 0; i < count; ++i) p->goneListed[i] = readInt(entries + i * kGoneEntryBytes);
        p->goneListedCount = count;
    }
    const int local = lockstepLocalPlayer();
    bool listsUs = false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t number = readInt(entries + i * kGoneEntryBytes);
        const int32_t turn = readInt(entries + i * kGoneEntryBytes + 4);
        if (number == local) {
            listsUs = true;
            continue;
        }
        if (number == sender) continue;
        // Gone for one device is gone for all: its actions stop here too.
        takeOut(number, false);
        LockstepGone* g = findGone(number);
        if (g && !g->agreed) g->lastTurn = std::min(g->lastTurn, std::max(turn, pendingTurn_ - 1));
    }
    // A device that took this one out runs on without its actions: nothing
    // more of it may count here either.
    if (listsUs) takeOut(sender, false);
    settleGone();
    return length;
}

}  // namespace keld
