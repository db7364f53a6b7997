#pragma once
// One of the 21 achievements every hero carries (ids 1000 to 1020): a goal on
// the hero's level, its levels won on Normal or its own counter, a crystal
// reward collected from the Scribe, and the notice posted when it becomes
// complete. The hero owns it and saves "unlocked" and "counter"; the streak
// of the per-battle achievements counts within one battle and is not saved.
// Combat, battle flow and land days report progress through the helpers at
// the end, which always address the selected hero. Game thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/achievements/GameAchievement.h"

namespace keld {

class HeroData;

class Achievement : public GameAchievement {
public:
    static constexpr int32_t kFirstId = 1000;
    static constexpr int32_t kLastId = 1020;

    // Filled from the table (setUp); "unlocked" and "counter" bound and saved.
    Achievement(int32_t id, HeroData* owner);
    ~Achievement() override;

    // --- Fields, in order ---------------------------------------------------
    // Crystals paid on collection.
    int32_t reward = 0;
    float counter = 0.0f;
    float streak = 0.0f;
    // Not owned; null once the hero is gone.
    HeroData* hero = nullptr;

    // --- GameAchievement ------------------------------------------------------
    // isComplete.
    bool isGoalReached() const override;
    // Not clamped: the table's progress value over the goal.
    float getProgress() const override;
    // An id outside the table changes nothing.
    void setUp() override;
    // isComplete: what update's last rule unlocks on.
    bool canUnlock() override;
    int32_t crystalReward() const override { return reward; }
    // "<name> has completed an achievement! ..." on the short notices.
    void announceCompletion() override;
    void resetStreak() override { streak = 0.0f; }

    // --- Operations, in order ---------------------------------------------------
    virtual bool isComplete() const;
    // The per-battle count of 1011 to 1018 (always false), or checkUnlock.
    virtual bool update();
    // "(current/goal)"; empty for 1011 to 1019 and without a hero.
    virtual std::string getProgressText() const;

    // A saved "counter" that is not a finite number of at least 0 is refused
    // with a log line; the counter keeps its value.
    void deserializeProperties(std::string_view packed) override;

    // The registry's achievements die; a hero's are not among them.
    static void destroyAllAchievements();

private:
    // What the table compares with the goal.
    float progressValue() const;
};

// The selected hero's achievement of the id; an id the hero does not hold
// (or no hero) is ignored.
// Adds to the counter; announces the achievement when it became complete.
void addHeroAchievementProgress(int32_t id, float amount);
// Adds to the streak; with check, then as checkHeroAchievement. False without.
bool addHeroAchievementCount(int32_t id, bool check, float amount);
// update, announcing the achievement when it became complete; update's result.
bool checkHeroAchievement(int32_t id);
void resetHeroAchievementStreak(int32_t id);

}  // namespace keld
