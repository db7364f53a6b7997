#pragma once
// An achievement of the game: an id, texts for display, an optional goal
// measured on a value that lives elsewhere, and an unlocked flag. Unlocking
// records it in the current player's save, dispatches UNLOCKED with its
// texts, reports it to the game service at 100 percent, plays the unlock
// sound and shows a notification. Every achievement joins the achievements
// collection; the registry by id holds those whose flags the player profile
// saves. The game's achievements derive from it. Game thread only.
//
// Unlocking writes the store, reports and shows: it changes no simulation
// state, so the game may check achievements inside a lockstep turn.

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"

namespace keld {

class GameAchievement : public Object {
public:
    // Dispatched on dispatcher() by unlock: a DataEvent with the int "type"
    // (the id) and the texts "idName", "name", "description", "iconFile",
    // "imageFile" and "modelFile".
    static constexpr int UNLOCKED = 512;
    // The kind of the top layer's notification.
    static constexpr int kNotificationKind = 513;
    static constexpr float kNotificationSeconds = 2.0f;
    // The framework's own test achievement.
    static constexpr int32_t kTestAchievementId = 12908;

    // Sets the test texts for the test id, adds "gameLevel" -1 (forced) and
    // joins the achievements collection.
    explicit GameAchievement(int32_t id);
    ~GameAchievement() override;

    // --- Fields, in order -------------------------------------------------------
    // Not owned; read while the achievement has a goal.
    int32_t* progressSource = nullptr;
    bool hasProgressSource = false;
    int32_t id = 0;
    // Not read here: subclasses keep a second number of their own.
    int32_t parameter = -1;
    // -1: no goal.
    int32_t goal = -1;
    int32_t unlocked = 0;
    // Set: reached at a source value of at least the goal; clear: at most.
    bool countsUp = true;
    // Clear: unlocking shows no notification.
    bool announce = true;
    std::string name;
    // The identifier the game service knows the achievement by.
    std::string idName;
    std::string description;
    std::string iconFile;
    std::string imageFile;
    std::string modelFile;

    // --- Virtual operations, in order --------------------------------------------
    virtual bool hasGoal() const;
    virtual bool isGoalReached() const;
    // In [.., 1]: the source value over the goal (the goal over the value when
    // counting down); a zero divisor counts as reached (1). 0 without a goal.
    virtual float getProgress() const;
    virtual void setProgressSource(int32_t* source);
    // Does nothing when unlocked already.
    virtual void unlock();
    // Unlocks when canUnlock allows; true only on the call that unlocks.
    virtual bool checkUnlock();
    // Fills the texts and goals from the id (here: the test achievement only).
    virtual void setUp();
    virtual bool canUnlock();
    virtual float getDisplayProgress();
    // The game's own achievements fill these in; here they give and do nothing.
    // The crystals paid when the reward is collected.
    virtual int32_t crystalReward() const { return 0; }
    // Tells the player that the achievement became complete.
    virtual void announceCompletion() {}
    // Zeroes a running count that must not carry over into a new battle.
    virtual void resetStreak() {}

    // --- Module state, made on first use and never destroyed ---------------------
    static EventDispatcher& dispatcher();
    // Played once by each unlock; empty at start.
    static std::string& unlockSoundName();
    // Enters the achievement under its id, releasing (deferred) one entered
    // earlier under the same id. The registry owns what it holds.
    static void registerAchievement(GameAchievement* achievement);
    // The registered achievement with the id, or null.
    static GameAchievement* findRegistered(int32_t id);
    // The registered achievements in id order.
    static std::map<int32_t, GameAchievement*> registered();
    // Unlocks the registered achievement with the id; false when none is.
    static bool unlockById(int32_t id);
    static void lockAll();
    // Releases every registered achievement (deferred) and empties the registry.
    static void destroyAll();
    // destroyAll, then the test achievement alone is registered.
    static void registerTestAchievement();

private:
    void setTestTexts();
};

}  // namespace keld
