#pragma once
// The lockstep's records on the wire, all fields little-endian int32 unless
// stated: the per-turn actions record (kind, then one block per sender: a
// 28-byte head and the 32-byte actions), the 16-byte acknowledgement, the
// gone record (kind, sender, count, then a pair per player no longer in the
// match: its number and the last turn of it the sender would run), and the
// head of a controller record (kind, sender, sequence, reliable flag, and
// for a reliable one its payload length). Shared by the lockstep, its fuzz
// target and its benchmark.

#include <cstdint>
#include <cstring>

#include "engine/app/LockstepTurns.h"

namespace keld {

namespace lockstepwire {

inline constexpr int32_t kActions = ILockstep::LOCKSTEP_ACTIONS;
inline constexpr int32_t kAck = 6797;
// The game's chat record, one of the controller's kinds.
inline constexpr int32_t kChat = 6798;
// Goes right before the actions record of every message once a player of
// the match is gone, so a confirmed turn never travels without it.
inline constexpr int32_t kGone = 6799;
inline constexpr int32_t kGoneHeadBytes = 12;
inline constexpr int32_t kGoneEntryBytes = 8;
// A match has at most four players; a longer list is refused.
inline constexpr int32_t kMaxGoneEntries = 8;
inline constexpr int32_t kKindBytes = 4;
inline constexpr int32_t kBlockHeadBytes = 28;
inline constexpr int32_t kActionBytes = static_cast<int32_t>(sizeof(LockstepAction));
inline constexpr int32_t kAckBytes = 16;
// Kind, sender, sequence, flag; a reliable record adds its length.
inline constexpr int32_t kControllerHeadBytes = 16;
inline constexpr int32_t kReliableHeadBytes = 20;

// The block head's fields by index (offset / 4).
enum BlockField : int { kBlockPlayer, kBlockCount, kBlockExecuted, kBlockComplete, kBlockConfirmed, kBlockExecutedAgain,
                        kBlockChecksum, kBlockFields };

inline int32_t readInt(const uint8_t* at) {
    uint32_t v = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                 (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
    return static_cast<int32_t>(v);
}
inline void writeInt(uint8_t* at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Actions travel as their memory image: the engine runs little-endian only.
inline LockstepAction readAction(const uint8_t* at) {
    LockstepAction action;
    std::memcpy(&action, at, sizeof action);
    return action;
}

}  // namespace lockstepwire

// Why the lockstep dropped (part of) a received message.
enum class LockstepDrop : int {
    // Shorter than its kind, acknowledgement or controller head.
    ShortRecord,
    // A block whose head or actions run past the data; reading stops there.
    BlockPastData,
    // A block naming a player other than the message's sender.
    BlockNotFromSender,
    // An action inside a block carrying another player's number.
    ActionOfAnotherPlayer,
    // An acknowledgement or controller record naming another sender.
    ClaimsAnotherSender,
    // A reliable length below 0 or past the data; reading stops there.
    ReliableLengthOutOfRange,
    // A gone record whose count is below 0, above kMaxGoneEntries or past
    // the data; reading stops there (the actions after it are not taken).
    GoneListOutOfRange,
    Count
};

// What the lockstep knows of one remote player; every field -1 at reset.
struct LockstepPeer {
    int32_t playerNumber = 0;
    // Through this turn every action of the player is here.
    int32_t lastTurn = -1;
    // The highest confirmedTurn the player reported.
    int32_t confirmedTurn = -1;
    // The highest turn the player reported as executed.
    int32_t executedTurn = -1;
    // The highest sequence of this device's reliable records the player acknowledged.
    int32_t lastAckedSequence = -1;
    // The highest sequence of the player's reliable records handed to the controller.
    int32_t lastDeliveredSequence = -1;
    // A checksum the player sent for a turn not executed here yet, compared
    // once it is: a device that runs behind would otherwise never compare.
    int32_t heldChecksumTurn = -1;
    int32_t heldChecksum = 0;
    // The turn of the player's leave action once it arrived: its actions run
    // through that turn and none after, on every device alike.
    int32_t leaveTurn = -1;
    // The players of the longest gone record it sent (lists only grow in a
    // match, so the longest is the newest): its values for them all left
    // together, after it had taken each one out.
    int32_t goneListed[lockstepwire::kMaxGoneEntries] = {};
    int32_t goneListedCount = 0;
};

// A player no longer in the match: its leave turn ran here, or it dropped
// (the network reported it gone, or another device listed it gone). Kept
// until the match ends.
struct LockstepGone {
    int32_t playerNumber = 0;
    // Its actions run through this turn and none after: this device's own
    // hold of them when the player went, lowered to every value another
    // device sent while it was still in the match. Fixed once agreed.
    int32_t lastTurn = -1;
    // Its leave turn when its leave action arrived, or -1.
    int32_t leaveTurn = -1;
    // The confirmed turn it last reported: until agreed, no turn past it runs,
    // since what it held may still lower lastTurn through another device.
    int32_t confirmedTurn = -1;
    // Every device that stays runs the same lastTurn: each one still here
    // listed the player in one record, or this device already ran lastTurn.
    bool agreed = false;
    // The leave action at lastTurn + 1 given to the controller (a player
    // whose own leave is past lastTurn, or who dropped without one).
    bool leaveQueued = false;
};

}  // namespace keld
