#pragma once
// The lockstep turns' seam: the numbered turns of a battle, the actions
// queued into them, the running checksum and the trace lines of the
// sync-error report. One replaceable ILockstep serves all of it; the turn
// loop drives it once per turn. The default is the game without a match:
// turns open and execute on this device only, each turn's actions run in
// player order through the bound controller, nothing is sent or received
// and no peer is known. The multiplayer subsystem installs the matched half
// (peers, the per-turn records, checksum comparison). Game thread only.
//
// The checksum adds in unsigned 32-bit arithmetic, so it wraps, and reads as
// int32. Trace lines, the newest kLockstepLogLines, are kept only in a match
// and until a sync error is found.

#include <cstdint>
#include <string>
#include <vector>

namespace keld {

class DataEvent;

inline constexpr int kLockstepLogLines = 1000;

// One queued player action, the same 32 bytes in memory and in a turn
// record (little-endian).
struct LockstepAction {
    // The turn in which it executes.
    int32_t turn = 0;
    uint16_t playerNumber = 0;
    // What to do: the action controller gives the numbers their meaning.
    uint16_t actionId = 0;
    // The queuing player's number unless the caller gives a target.
    int32_t intParam = 0;
    float params[5] = {};
};
static_assert(sizeof(LockstepAction) == 32, "a turn record carries 32-byte actions");

// What executes the turns' actions (the game's action controller).
class ILockstepController {
public:
    virtual ~ILockstepController() = default;
    virtual void executeAction(const LockstepAction& action) = 0;
    // Writes the payload of a record of the kind into the current network's
    // outgoing message; runs at every write, re-send and held record going
    // out, ILockstep::recordSequence() naming a reliable one.
    virtual void writeMessage(int kind) {}
    // A record of another player; the bytes live only during the call.
    virtual void receiveMessage(int sender, int kind, const uint8_t* bytes, int32_t length) {}
    virtual void sendChatMessage(const std::string& text, bool reliable) {}
};

class ILockstep {
public:
    // The record kind of the per-turn actions message.
    static constexpr int LOCKSTEP_ACTIONS = 6795;
    // queueAction's flag that ignores the lead limit.
    static constexpr int QUEUE_FORCE = 1;
    // Turns the checksum history keeps.
    static constexpr int kChecksumHistory = 30;
    // A sync error counts from this turn on (earlier ones end the match as a
    // network error).
    static constexpr int kFirstSyncErrorTurn = 10;
    // The buffer one trace line is formatted into.
    static constexpr int kLogLineBytes = 2048;

    ILockstep();
    virtual ~ILockstep();
    ILockstep(const ILockstep&) = delete;
    ILockstep& operator=(const ILockstep&) = delete;

    // ---- Trace lines and checksum ----

    // Whether trace lines are kept now: in a match, before a sync error.
    virtual bool isLogging();
    // A formatted trace line; dropped unless isLogging().
    virtual void log(const std::string& line);
    // printf-style into a line of at most kLogLineBytes - 1 characters (cut
    // there); formats nothing unless isLogging().
    void logf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Values are computed in 64 bits and add modulo 2^32.
    virtual void addSyncChecksum(int64_t value);
    int32_t checksum() const { return static_cast<int32_t>(checksum_); }
    const std::vector<std::string>& logLines() const { return lines_; }
    // Checksum 0 and no lines.
    void clear();

    // ---- Turns and actions ----

    // Binds the controller that executes the actions (not owned; null
    // unbinds), after resetLockstep.
    virtual void setLockstepApplication(ILockstepController* controller);
    ILockstepController* lockstepApplication() const { return controller_; }
    // Turns 0 with one empty open turn, checksum 0 and no history, no sync
    // error, extraTurnDelay 0, no trace lines.
    virtual void resetLockstep();
    // The open turn, into which local actions are queued now.
    int currentTurn() const { return latestTurn_; }
    // The next turn to execute; every earlier one has executed.
    int pendingTurn() const { return pendingTurn_; }
    // Stores {currentTurn, the local player, actionId, params} in the open
    // turn, after the actions of lower and equal player numbers; intParam is
    // the local player's number. Refused (null) when the open turn already
    // leads pendingTurn by maxTurnsAhead, unless flags has QUEUE_FORCE. The
    // pointer lasts until the next queue, advance or reset.
    virtual LockstepAction* queueAction(int actionId, int flags, float p0 = 0.0f, float p1 = 0.0f,
                                        float p2 = 0.0f, float p3 = 0.0f, float p4 = 0.0f);
    // queueAction, then intParam = target when the action was stored.
    LockstepAction* queueActionWithTarget(int actionId, int flags, int target, float p0 = 0.0f, float p1 = 0.0f,
                                          float p2 = 0.0f, float p3 = 0.0f, float p4 = 0.0f);
    // While the controller writes a reliable record (new, re-sent or held
    // back until now), that record's sequence, the same at every re-send;
    // else 0.
    virtual int32_t recordSequence() const { return 0; }
    // Opens the next turn unless the open one already leads pendingTurn by
    // more than maxTurnsAhead.
    virtual void advanceTurn();
    // Outside a match: pendingTurn <= currentTurn. In a match: pendingTurn
    // <= confirmedTurn and the turn still held.
    virtual bool isTurnReady();
    // The newest turn for which everyone's actions are here: currentTurn − 1
    // without peers.
    virtual int confirmedTurn();
    // Executes pendingTurn's actions in order through the controller, adds
    // the checksum to the history and moves on. False, doing nothing,
    // without a controller or when the turn is not ready.
    virtual bool doActions();
    // Frees the executed turns no peer can still need.
    virtual void trimConfirmedTurns();
    // Whether the other players have executed more than maxTurnsAhead / 2
    // turns beyond this device; never without peers.
    virtual bool isLaggingBehind();
    // The lead the turn loop aims at: baseTurnDelay + extraTurnDelay, truncated.
    int turnDelay() const { return static_cast<int>(static_cast<float>(baseTurnDelay_) + extraTurnDelay_); }
    int maxTurnsAhead() const { return maxTurnsAhead_; }
    int baseTurnDelay() const { return baseTurnDelay_; }
    float extraTurnDelay() const { return extraTurnDelay_; }
    void setExtraTurnDelay(float delay) { extraTurnDelay_ = delay; }

    // ---- Records ----

    // Writes a record of the kind for the other players; nothing without
    // peers.
    virtual void sendActions(int kind, bool reliable);
    // Reads the records of a GAME_NETWORK_DATA_RECEIVED event; nothing
    // without peers.
    virtual void receiveActions(const DataEvent& event);
    // Whether another device's checksum differed at a turn from
    // kFirstSyncErrorTurn on.
    virtual bool hasSyncError() const { return syncErrorTurn_ >= kFirstSyncErrorTurn; }
    // The first turn whose checksums differed, or −1.
    int syncErrorTurn() const { return syncErrorTurn_; }
    // The checksum right after each of the newest executed turns (at most
    // kChecksumHistory), oldest first.
    const std::vector<int32_t>& checksumHistory() const { return history_; }

protected:
    // Whether a match is on; the current network's answer by default.
    virtual bool lockstepInMatch();
    // The local player's number; the current network's answer by default.
    virtual int lockstepLocalPlayer();

    // The oldest turn still held; turns run consecutively up to currentTurn.
    int oldestHeldTurn() const { return latestTurn_ - static_cast<int>(heldTurns_) + 1; }
    // The actions of a held turn, or null.
    std::vector<LockstepAction>* heldTurn(int turn);
    // Drops held turns from the oldest while they are at most `limit`.
    void dropTurnsThrough(int limit);
    // Inserts after the actions of lower and equal player numbers.
    static LockstepAction* insertInPlayerOrder(std::vector<LockstepAction>& actions, const LockstepAction& action);

    int latestTurn_ = 0;
    int pendingTurn_ = 0;
    int syncErrorTurn_ = -1;
    float extraTurnDelay_ = 0.0f;
    int maxTurnsAhead_ = 10;
    int baseTurnDelay_ = 3;
    std::vector<int32_t> history_;
    ILockstepController* controller_ = nullptr;

private:
    void openTurn();

    uint32_t checksum_ = 0;
    std::vector<std::string> lines_;
    // The held turns as a ring: their action lists keep their storage, so
    // steady turns allocate nothing.
    std::vector<std::vector<LockstepAction>> turnRing_;
    size_t firstHeld_ = 0;
    size_t heldTurns_ = 0;
};

// The installed lockstep, or the default (made on first use, never destroyed).
ILockstep& lockstep();
// The caller keeps ownership; null restores the default.
void setLockstep(ILockstep* turns);

// printf-style; formats nothing unless lockstep().isLogging(), then the line
// goes to lockstep().log.
void lockstepLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void addSyncChecksum(int64_t value);
// The checksum the current lockstep holds.
int32_t lockstepChecksum();

}  // namespace keld
