#pragma once
// Every live game behaviour, the update groups walked once per battle update
// in ascending group id, the queue of pending group moves, and the switches
// that act on all behaviours at once (global pause, global time scale, the
// update counter the game's timers count in). State is made on first use and
// never destroyed. Game thread only.

#include <cstdint>
#include <vector>

namespace keld {

class DataCollection;
class IGameBehavior;
class Object;

class GameBehaviorRegistry {
public:
    // The collections by base kind; each behaviour joins its own in its
    // constructor and leaves it when it dies. They serve the global
    // operations only, walked in insertion order.
    static DataCollection& eventDispatcherBehaviors();
    static DataCollection& modelBehaviors();
    static DataCollection& displayBehaviors();
    static void registerEventDispatcherBehavior(Object* behavior);
    static void registerModelBehavior(Object* behavior);
    static void registerDisplayBehavior(Object* behavior);

    // Unless the global pause is on, updates every group in ascending id,
    // each in join order, and counts the pass; then, paused or not, applies
    // the pending moves.
    static void updateAll();
    // Applies and empties the queue of pending moves, updating nothing.
    static void applyPendingGroupMoves();

    // Passed to every behaviour that follows the global scale; nothing when
    // the scale is unchanged.
    static void setGlobalTimeScale(float scale);
    static float globalTimeScale();
    // Pause and resume every pausable behaviour; the caller counts nesting.
    // In a match pauseAll does nothing (the simulation runs on).
    static void pauseAll();
    static void resumeAll();
    static bool isGlobalPaused();
    // Update passes made while not paused.
    static int32_t updateCount();
    static void setUpdateCount(int32_t count);

    // --- What GameBehavior calls ---------------------------------------------
    // Appends to the group's list (made on first use).
    static void appendToGroup(int32_t group, IGameBehavior* behavior);
    // Takes every entry of the behaviour out of the group's list (made on
    // first use). During a walk the entries are nulled and compacted after it.
    static void removeFromGroup(int32_t group, IGameBehavior* behavior);
    static void queueMove(IGameBehavior* behavior);
    static void removeQueuedMoves(IGameBehavior* behavior);
    // Leaves the collection of its kind (a dying behaviour).
    static void forget(Object* behavior);

    // --- Reading the lists ----------------------------------------------------
    // The group's list, null when the group was never used; entries of
    // behaviours that left during a walk read null until it ends.
    static const std::vector<IGameBehavior*>* groupList(int32_t group);
    static const std::vector<IGameBehavior*>& pendingMoves();
};

}  // namespace keld
