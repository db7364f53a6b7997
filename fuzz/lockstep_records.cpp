// One message of lockstep records from a chosen sender. Byte 0 picks the
// sender (players 2 to 4, or one the match does not know); the rest goes to
// receiveActions of a lockstep in a match with peers 2 to 4, its open turn at
// 20 and turn 10 pending. Whatever the bytes: no read past the message, the
// peers' fields only grow, every action stored is the sender's and lies in
// its turn within [pendingTurn, currentTurn] (or is the controller's leave
// of a player gone since, in the turn after its last), a player goes only
// from the peers into the gone players, and every record handed to the
// controller comes from the sender.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/network/GameNetwork.h"
#include "engine/network/Lockstep.h"
#include "fuzz/FuzzTarget.h"

namespace keld {
namespace {

class FuzzLockstepNetwork : public GameNetwork {
public:
    FuzzLockstepNetwork() {
        matchStarted_ = true;
        for (int n = 2; n <= 4; ++n) {
            GameNetworkPlayer p;
            p.playerId = "p" + std::to_string(n);
            p.playerNumber = static_cast<uint8_t>(n);
            remotes_.push_back(p);
        }
    }
    bool isInMatch() override { return true; }
    int localPlayerNumber() override { return 1; }
    const std::vector<GameNetworkPlayer>& remotePlayers() override { return remotes_; }
    void endMatch(int) override {}

private:
    std::vector<GameNetworkPlayer> remotes_;
};

class FuzzLockstep : public Lockstep {
public:
    using Lockstep::Lockstep;
    using Lockstep::heldTurn;
    using Lockstep::oldestHeldTurn;
};

struct FuzzLockstepController : ILockstepController {
    int sender = 0;
    void executeAction(const LockstepAction&) override {}
    void receiveMessage(int from, int, const uint8_t* bytes, int32_t length) override {
        if (from != sender || length < 0 || (length > 0 && !bytes)) std::abort();
    }
};

void fuzzLockstepTurn(FuzzLockstep& lock, int complete) {
    for (int player = 2; player <= 4; ++player) {
        uint8_t record[4 + 28] = {};
        const int32_t fields[8] = {lockstepwire::kActions, player, 0, complete - 1, complete, complete, complete - 1, 0};
        for (int i = 0; i < 8; ++i) lockstepwire::writeInt(record + 4 * i, fields[i]);
        lock.receiveRecords(record, sizeof record, player);
    }
}

}  // namespace
}  // namespace keld

KELD_FUZZ_TARGET(lockstep_records)(const uint8_t* data, size_t size) {
    using namespace keld;
    if (size < 1) return 0;
    static const int kSenders[] = {2, 3, 4, 9};
    const int sender = kSenders[data[0] % 4];
    FuzzLockstepNetwork network;
    FuzzLockstep lock(&network);
    FuzzLockstepController controller;
    controller.sender = sender;
    lock.setLockstepApplication(&controller);
    // Ten turns run, the open turn at 20; peers complete through 9.
    while (lock.currentTurn() < 10) lock.advanceTurn();
    fuzzLockstepTurn(lock, 9);
    while (lock.pendingTurn() < 10) lock.doActions();
    while (lock.currentTurn() < 20) lock.advanceTurn();
    if (lock.currentTurn() != 20 || lock.pendingTurn() != 10) std::abort();
    const std::vector<LockstepPeer> before = lock.peers();

    // A copy of exactly the message's bytes, so a read past it is a sanitizer report.
    std::vector<uint8_t> bytes(data + 1, data + size);
    lock.receiveRecords(bytes.empty() ? nullptr : bytes.data(), static_cast<int32_t>(bytes.size()), sender);

    const std::vector<LockstepPeer>& after = lock.peers();
    if (after.size() + lock.gonePlayers().size() != before.size()) std::abort();
    for (const LockstepGone& g : lock.gonePlayers()) {
        const bool wasPeer = std::any_of(before.begin(), before.end(),
                                         [&](const LockstepPeer& p) { return p.playerNumber == g.playerNumber; });
        if (!wasPeer || g.lastTurn < lock.pendingTurn() - 1) {
            std::abort();
        }
    }
    for (const LockstepPeer& a : after) {
        const auto was = std::find_if(before.begin(), before.end(),
                                      [&](const LockstepPeer& p) { return p.playerNumber == a.playerNumber; });
        if (was == before.end()) std::abort();
        const LockstepPeer& b = *was;
        if (a.playerNumber != b.playerNumber || a.lastTurn < b.lastTurn || a.confirmedTurn < b.confirmedTurn ||
            a.executedTurn < b.executedTurn || a.lastAckedSequence < b.lastAckedSequence ||
            a.lastDeliveredSequence < b.lastDeliveredSequence) {
            std::abort();
        }
        if (a.playerNumber != sender && (a.lastTurn != b.lastTurn || a.lastDeliveredSequence != b.lastDeliveredSequence)) {
            std::abort();
        }
    }
    for (int turn = lock.oldestHeldTurn(); turn <= lock.currentTurn(); ++turn) {
        const std::vector<LockstepAction>* actions = lock.heldTurn(turn);
        if (!actions) std::abort();
        for (const LockstepAction& a : *actions) {
            if (a.turn != turn || a.turn < lock.pendingTurn()) std::abort();
            if (a.playerNumber == sender) continue;
            const LockstepGone* gone = lock.gonePlayer(a.playerNumber);
            if (!gone || !gone->agreed || a.actionId != Lockstep::LOCKSTEP_LEAVE || a.turn != gone->lastTurn + 1) {
                std::abort();
            }
        }
    }
    lock.setLockstepApplication(nullptr);
    return 0;
}
