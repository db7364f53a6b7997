#pragma once
// The matched half of the lockstep behind the ILockstep seam: the remote
// players as peers, the per-turn actions record each device sends, the
// acknowledged reliable records of the action controller, the comparison of
// turn checksums and the end of a match that drifted apart, the agreed last
// turn of a player who is gone, and the trace lines with the sync-error
// report built from them.
//
// A player who goes (its leave turn ran, or its link dropped) has one last
// turn on every device that stays: each device sends, with every actions
// record, the gone players and its value of their last turn (its own hold
// of their actions, lowered to what the others sent); each takes the
// lowest, and a gone player's later actions are dropped once every device
// still in the match listed it (or this device already ran that turn). So
// that the lowest is never below a turn some device ran, a match of three
// or more runs a turn only once every other device reported holding it
// (its confirmed turn): one more one-way trip before a turn runs than with
// two, where no other device could disagree.
//
// It works on one game network (the current one when none is given), whose
// outgoing message it writes into and whose match events it listens to
// while a controller is bound. Whatever arrives is read within its bounds
// and only from its sender: a block, acknowledgement or record naming
// another player, a cut block or a reliable length past the data is
// dropped and counted, never half taken. Game thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "engine/network/LockstepLog.h"
#include "engine/network/LockstepRecords.h"

namespace keld {

class IGameNetwork;

class Lockstep : public ILockstep, public ReferenceObject {
public:
    static constexpr int LOCKSTEP_ACK = lockstepwire::kAck;
    // Dispatched on lockstepEvents when a sync error from turn 10 on ends the match.
    static constexpr int REASON_DESYNC = 2250;
    // The match-end reason of a sync error before turn 10.
    static constexpr int REASON_DESYNC_EARLY = 2251;
    static constexpr int kDefaultLogLimit = 2000;
    // The action id of a player's leave, the lockstep's own: queued by the
    // leaver in its open turn, it is the last of its actions every device
    // runs. The controller sees it as it executes, like any other.
    static constexpr int LOCKSTEP_LEAVE = 0xFFFF;
    // The report is sent only for sync errors from this turn on.
    static constexpr int kFirstReportedTurn = 300;

    // On `network` (not owned), or on the current one when null.
    explicit Lockstep(IGameNetwork* network = nullptr);
    ~Lockstep() override;

    // ---- The seam ----
    void setLockstepApplication(ILockstepController* controller) override;
    // Also: peers from the network's remote players (those it reports gone
    // left out), no pending reliable records, an empty log.
    void resetLockstep() override;
    int confirmedTurn() override;
    void trimConfirmedTurns() override;
    bool isLaggingBehind() override;
    void sendActions(int kind, bool reliable) override;
    void receiveActions(const DataEvent& event) override;
    // Also: with two or more peers, or a gone player not yet agreed, the
    // pending turn is at most sharedTurn().
    bool isTurnReady() override;
    // Also: a gone player's leave action once its turn opens.
    void advanceTurn() override;
    // Executes the pending turn; a peer whose leave turn has now run is gone.
    bool doActions() override;
    // Refused once this device queued its leave.
    LockstepAction* queueAction(int actionId, int flags, float p0 = 0.0f, float p1 = 0.0f, float p2 = 0.0f,
                                float p3 = 0.0f, float p4 = 0.0f) override;

    // ---- Leaving ----
    // Queues this player's leave in the open turn (whatever the lead) and
    // returns that turn; the first call's turn on later calls. The device
    // goes on sending its records until leaveConfirmed(), then leaves the
    // network. A player that goes without it (a dropped link) gets the last
    // turn the devices that stay agree on.
    int leaveMatch();
    // Every peer reported a confirmed turn at or past the leave turn: all of
    // them hold this player's actions through it.
    bool leaveConfirmed() const;
    // The newest turn every other device of a match of three or more is
    // known to hold whole (their confirmed turns), no later than a gone
    // player's lastTurn and confirmedTurn until its last turn is agreed;
    // INT32_MAX when nothing bounds it.
    int32_t sharedTurn() const;
    // The players gone from this match, in the order they went.
    const std::vector<LockstepGone>& gonePlayers() const { return gone_; }
    const LockstepGone* gonePlayer(int number) const;
    // The turn of this device's leave, or -1.
    int leaveTurn() const { return leaveTurn_; }
    bool isLogging() override;
    void log(const std::string& line) override;
    int32_t recordSequence() const override { return recordSequence_; }

    // ---- Records ----
    // Reads one message from `sender`: receiveActions without the event.
    void receiveRecords(const uint8_t* data, int32_t size, int sender);
    // Stores a remote action in its turn, in player order; false unless its
    // turn lies in [pendingTurn, currentTurn] and beyond its peer's lastTurn.
    bool addReceivedAction(const LockstepAction& action);
    // The re-send tick (on every UPDATE_ANIMATIONS): the oldest pending
    // reliable record again once a second; trims the log.
    void resendPendingMessage();
    // To the bound controller; nothing without one.
    void sendChatMessage(const std::string& text, bool reliable);
    int64_t droppedCount(LockstepDrop reason) const;

    // ---- Log and report ----
    // Sends the report when logging is on and the sync error is from turn
    // kFirstReportedTurn on, to the networking service's report address (none
    // when it has none); empties the log either way. Nothing for an empty log.
    void sendSyncErrorReport();
    // The match ended: the report, for a sync error from turn 10 on.
    void onLockstepMatchEnded();
    size_t logLineCount() const { return log_.size(); }
    const std::string& logLine(size_t index) const { return log_.line(index); }

    // ---- State for the game and tests ----
    const std::vector<LockstepPeer>& peers() const { return peers_; }
    const LockstepPeer* peer(int number) const;
    // Sequence -> kind, smallest first.
    const std::map<int32_t, int32_t>& pendingRecords() const { return pending_; }
    int32_t nextSequence() const { return nextSequence_; }
    int32_t resendSequence() const { return resendSequence_; }
    IGameNetwork* network() const;

    // Settings.
    bool lockstepLogEnabled = false;
    int32_t lockstepLogLimit = kDefaultLogLimit;
    std::string lockstepMatchInfo;
    // The sound the game plays for a chat line; empty unless set.
    std::string chatSoundName;
    int32_t syncConfirmMargin = 10;
    // REASON_DESYNC is dispatched here.
    EventDispatcher lockstepEvents;

protected:
    bool lockstepInMatch() override;
    int lockstepLocalPlayer() override;

private:
    // A record asked for after the message's last record, which runs to its
    // end: it goes first into the next message.
    struct Deferred {
        int32_t kind = 0;
        int32_t fields[3] = {};
        bool reliable = false;
    };

    LockstepPeer* findPeer(int number);
    LockstepGone* findGone(int number);
    // Whether a peer's actions through its leave turn are all here.
    static bool leaveComplete(const LockstepPeer& p) { return p.leaveTurn >= 0 && p.lastTurn >= p.leaveTurn; }
    void dropDepartedPeers();

    // ---- Gone players (LockstepDepartures.cpp) ----
    // The peer goes from the peers into the gone players, its last turn this
    // device's hold of its actions; agreements are settled unless `settle`
    // is false (the caller does it once).
    void takeOut(int number, bool settle = true);
    // Agrees every gone player whose last turn is settled (see LockstepGone).
    void settleGone();
    void agree(LockstepGone& gone);
    // The controller's leave action for the gone player, in the turn after
    // its last once that turn is open.
    void queueGoneLeave(LockstepGone& gone);
    // The gone record, written whole or not at all.
    bool writeGoneRecord();
    // Reads one from `sender` at `at`; the record's length, or -1 when it is
    // refused (reading stops).
    int32_t readGoneRecord(const uint8_t* data, int32_t at, int32_t size, int sender);
    void listenTo(IGameNetwork* network);
    void stopListening();
    void onNetworkEvent(Event* event);
    void onUpdateAnimations();

    void writeActionsRecord();
    void writeControllerRecord(int kind, bool reliable);
    void writeControllerRecordNow(int kind, bool reliable, int32_t sequence);
    void appendAck(int32_t sequence, int32_t sender);
    bool append(const void* bytes, int32_t length);
    void closeMessage();
    bool messageClosed();
    void writeDeferred();

    void readBlocks(const uint8_t* data, int32_t offset, int32_t size, int sender);
    void compareChecksum(LockstepPeer& from, int32_t turn, int32_t theirs);
    void compareHeldChecksums();
    void checkSyncErrorEnd();
    void settleAcknowledged();
    void drop(LockstepDrop reason) { ++drops_[static_cast<int>(reason)]; }

    IGameNetwork* fixedNetwork_ = nullptr;
    TypedReference<IGameNetwork> listened_;
    std::vector<LockstepPeer> peers_;
    std::vector<LockstepGone> gone_;
    std::map<int32_t, int32_t> pending_;
    int32_t nextSequence_ = 1;
    int32_t resendSequence_ = 0;
    int32_t recordSequence_ = 0;
    bool desyncEnded_ = false;
    int32_t leaveTurn_ = -1;
    // The message's last record runs to its end while the message is this
    // long in this frame.
    int32_t closedLength_ = -1;
    uint32_t closedFrame_ = 0;
    std::vector<Deferred> deferred_;
    LockstepLog log_;
    int64_t drops_[static_cast<int>(LockstepDrop::Count)] = {};
};

}  // namespace keld
