#include "game/campaign/achievements/Achievement.h"

#include <iterator>
#include <map>

#include "engine/core/os/Log.h"
#include "engine/core/string/StringMap.h"
#include "engine/core/string/Strings.h"
#include "framework/levels/GameLevel.h"
#include "game/data/SVData.h"
#include "game/heroes/HeroData.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

// What a row's goal is measured on.
enum class AchievementMeasure : uint8_t { HeroLevel, LevelsWon, Counter, CounterAboveZero };
// The number its description shows.
enum class AchievementShown : uint8_t { Goal, Wave, Minutes, Nothing };

struct AchievementRow {
    int32_t id;
    const char* key;
    int32_t goal;
    int32_t gameLevel;
    int32_t reward;
    const char* before;
    AchievementShown shown;
    const char* after;
    AchievementMeasure progress;
};

constexpr const char* kAchWavesWon = "Complete/replay History of ";
constexpr const char* kAchWavesWonEnd = " campaign Waves on Normal.";
constexpr const char* kAchWave = "Complete Wave ";
constexpr const char* kAchNoUnits = " without building any units.";
constexpr const char* kAchNoHeroKills = " without killing any enemies with this hero.";
constexpr const char* kAchEndless = "Survive for ";
constexpr const char* kAchEndlessEnd = " minutes on Endless with this hero.";

constexpr AchievementRow kAchievementRows[] = {
    {1000, "HERO_ACH_LEVEL1", 15, -1, 5, "Reach Level ", AchievementShown::Goal, "", AchievementMeasure::HeroLevel},
    {1001, "HERO_ACH_LEVEL2", 50, -1, 15, "Reach Level ", AchievementShown::Goal, "", AchievementMeasure::HeroLevel},
    {1002, "HERO_ACH_EXTRA_MISSIONS1", 10, -1, 3, "Capture or defend ", AchievementShown::Goal, " lands.",
     AchievementMeasure::Counter},
    {1003, "HERO_ACH_EXTRA_MISSIONS2", 50, -1, 10, "Capture or defend ", AchievementShown::Goal, " lands.",
     AchievementMeasure::Counter},
    {1004, "HERO_ACH_BLOCK_MELEE1", 500, -1, 5, "Block ", AchievementShown::Goal, " melee attacks.",
     AchievementMeasure::Counter},
    {1005, "HERO_ACH_SMASH_BLOCK1", 500, -1, 5, "Smash through ", AchievementShown::Goal, " blocking enemies.",
     AchievementMeasure::Counter},
    {1006, "HERO_ACH_LEVELS_COMPLETED1", 15, -1, 15, kAchWavesWon, AchievementShown::Goal, kAchWavesWonEnd,
     AchievementMeasure::LevelsWon},
    {1007, "HERO_ACH_LEVELS_COMPLETED2", 30, -1, 50, kAchWavesWon, AchievementShown::Goal, kAchWavesWonEnd,
     AchievementMeasure::LevelsWon},
    {1008, "HERO_ACH_KILL_WALLS1", 30, -1, 5, "Destroy ", AchievementShown::Goal, " walls.",
     AchievementMeasure::Counter},
    {1009, "HERO_ACH_KILL_UNITS1", 1000, -1, 5, "Kill ", AchievementShown::Goal, " enemy units.",
     AchievementMeasure::Counter},
    {1010, "HERO_ACH_KILL_UNITS2", 10000, -1, 30, "Kill ", AchievementShown::Goal, " enemy units.",
     AchievementMeasure::Counter},
    {1011, "HERO_ACH_NO_UNITS1", 1, 4, 5, kAchWave, AchievementShown::Wave, kAchNoUnits, AchievementMeasure::Counter},
    {1012, "HERO_ACH_NO_UNITS2", 1, 9, 4, kAchWave, AchievementShown::Wave, kAchNoUnits, AchievementMeasure::Counter},
    {1013, "HERO_ACH_NO_UNITS3", 1, 14, 5, kAchWave, AchievementShown::Wave, kAchNoUnits, AchievementMeasure::Counter},
    {1014, "HERO_ACH_NO_HERO_KILLS1", 1, 6, 3, kAchWave, AchievementShown::Wave, kAchNoHeroKills,
     AchievementMeasure::Counter},
    {1015, "HERO_ACH_NO_HERO_KILLS2", 1, 12, 4, kAchWave, AchievementShown::Wave, kAchNoHeroKills,
     AchievementMeasure::Counter},
    {1016, "HERO_ACH_NO_HERO_KILLS3", 1, 17, 5, kAchWave, AchievementShown::Wave, kAchNoHeroKills,
     AchievementMeasure::Counter},
    {1017, "HERO_ACH_ENDLESS1", 300, 400, 5, kAchEndless, AchievementShown::Minutes, kAchEndlessEnd,
     AchievementMeasure::Counter},
    {1018, "HERO_ACH_ENDLESS2", 600, 400, 15, kAchEndless, AchievementShown::Minutes, kAchEndlessEnd,
     AchievementMeasure::Counter},
    {1019, "HERO_ACH_ENEMY_SIEGE", -1, -1, 15, "Destroy the Enemy Castle with only this hero.",
     AchievementShown::Nothing, "", AchievementMeasure::CounterAboveZero},
    {1020, "HERO_ACH_LEVELS_COMPLETED3", 50, -1, 100, kAchWavesWon, AchievementShown::Goal, kAchWavesWonEnd,
     AchievementMeasure::LevelsWon},
};
static_assert(std::size(kAchievementRows) == Achievement::kLastId - Achievement::kFirstId + 1);

const AchievementRow* findAchievementRow(int32_t id) {
    if (id < Achievement::kFirstId || id > Achievement::kLastId) return nullptr;
    const AchievementRow& row = kAchievementRows[id - Achievement::kFirstId];
    return row.id == id ? &row : nullptr;
}

AchievementMeasure achievementProgressOf(int32_t id) {
    const AchievementRow* row = findAchievementRow(id);
    return row ? row->progress : AchievementMeasure::Counter;
}

std::string achievementNumber(double value) { return formatNumberWithCommas(value, 0); }

// The per-battle achievements: a won wave under a restriction, and the
// endless survival.
bool isWaveRestriction(int32_t id) { return id >= 1011 && id <= 1016; }
bool isEndlessSurvival(int32_t id) { return id == 1017 || id == 1018; }

Achievement* selectedHeroAchievement(int32_t id) {
    HeroData* hero = gameState().getSelectedHeroData();
    if (!hero) return nullptr;
    auto it = hero->achievements.find(id);
    return it == hero->achievements.end() ? nullptr : dynamic_cast<Achievement*>(it->second);
}

// update, and the notice when it made the achievement complete.
bool updateAndAnnounce(Achievement& achievement) {
    const bool wasComplete = achievement.isComplete();
    const bool result = achievement.update();
    if (!wasComplete && achievement.isComplete()) achievement.announceCompletion();
    return result;
}

}  // namespace

Achievement::Achievement(int32_t achievementId, HeroData* owner) : GameAchievement(achievementId) {
    className_ = "Achievement";
    reward = 0;
    counter = 0.0f;
    streak = 0.0f;
    // The hero owns this achievement, but a deferred release outlives it.
    watchPointer(&hero, owner);
    setUp();
    bindIntProperty("unlocked", &unlocked, 0, PropertyFlags::Saved);
    bindFloat("counter", &counter, 0.0f, PropertyFlags::Saved);
}

Achievement::~Achievement() = default;

void Achievement::setUp() {
    const AchievementRow* row = findAchievementRow(id);
    if (!row) return;
    idName = std::string("grp.") + row->key;
    goal = row->goal;
    setIntProperty("gameLevel", row->gameLevel);
    reward = row->reward;
    description = row->before;
    switch (row->shown) {
        case AchievementShown::Goal:
            description += achievementNumber(goal);
            break;
        case AchievementShown::Wave:
            description += achievementNumber(static_cast<double>(row->gameLevel) + 1.0);
            break;
        case AchievementShown::Minutes:
            description += achievementNumber(goal / 60);
            break;
        case AchievementShown::Nothing:
            break;
    }
    description += row->after;
    name.clear();
}

float Achievement::progressValue() const {
    switch (achievementProgressOf(id)) {
        case AchievementMeasure::HeroLevel:
            return static_cast<float>(hero->level);
        case AchievementMeasure::LevelsWon:
            return static_cast<float>(hero->countCompletedLevels(1));
        case AchievementMeasure::Counter:
        case AchievementMeasure::CounterAboveZero:
            break;
    }
    return counter;
}

bool Achievement::isComplete() const {
    if (hasGoal()) return GameAchievement::isGoalReached();
    if (!hero) return false;
    switch (achievementProgressOf(id)) {
        case AchievementMeasure::HeroLevel:
            return goal <= hero->level;
        case AchievementMeasure::LevelsWon:
            return goal <= hero->countCompletedLevels(1);
        case AchievementMeasure::CounterAboveZero:
            return counter > 0.0f;
        case AchievementMeasure::Counter:
            break;
    }
    return static_cast<float>(goal) <= counter;
}

bool Achievement::isGoalReached() const { return isComplete(); }

bool Achievement::canUnlock() { return isComplete(); }

float Achievement::getProgress() const {
    if (hasGoal()) return GameAchievement::getProgress();
    if (!hero) return 0.0f;
    return progressValue() / static_cast<float>(goal);
}

std::string Achievement::getProgressText() const {
    if (!hero || (id >= 1011 && id <= 1019)) return {};
    return "(" + achievementNumber(progressValue()) + "/" + achievementNumber(goal) + ")";
}

bool Achievement::update() {
    if (isWaveRestriction(id) || isEndlessSurvival(id)) {
        const bool onItsLevel = hero && GameLevel::currentLevelType() == getIntProperty("gameLevel");
        // A won wave counts when nothing broke the streak; the endless level
        // counts every update once the streak reached the goal.
        if (onItsLevel && (isWaveRestriction(id) ? streak == 0.0f : static_cast<float>(goal) <= streak))
            counter += 1.0f;
        return false;
    }
    return checkUnlock();
}

void Achievement::announceCompletion() {
    if (hero) {
        gameState().pushGlobalMessage(hero->name +
                                      " has completed an achievement! Talk to the Scribe to collect the reward!");
    } else {
        gameState().pushGlobalMessage("You've completed an achievement! Talk to the Scribe to collect your reward!");
    }
}

void Achievement::deserializeProperties(std::string_view packed) {
    std::map<std::string, std::string> values;
    if (!tryUnpackStringMap(packed, values)) {
        GameAchievement::deserializeProperties(packed);
        return;
    }
    auto saved = values.find("counter");
    float value = 0.0f;
    if (saved == values.end() || (parseSavedFloat(saved->second, value) && value >= 0.0f)) {
        GameAchievement::deserializeProperties(packed);
        return;
    }
    logMessage("Achievement %d: saved \"counter\" refused: \"%.64s\"", id, saved->second.c_str());
    values.erase(saved);
    GameAchievement::deserializeProperties(packStringMap(values));
}

void Achievement::destroyAllAchievements() { GameAchievement::destroyAll(); }

// --- The selected hero's achievements -------------------------------------------

void addHeroAchievementProgress(int32_t id, float amount) {
    Achievement* achievement = selectedHeroAchievement(id);
    if (!achievement) return;
    const bool wasComplete = achievement->isComplete();
    achievement->counter += amount;
    if (!wasComplete && achievement->isComplete()) achievement->announceCompletion();
}

bool addHeroAchievementCount(int32_t id, bool check, float amount) {
    Achievement* achievement = selectedHeroAchievement(id);
    if (!achievement) return false;
    achievement->streak += amount;
    if (!check) return false;
    return updateAndAnnounce(*achievement);
}

bool checkHeroAchievement(int32_t id) {
    Achievement* achievement = selectedHeroAchievement(id);
    return achievement ? updateAndAnnounce(*achievement) : false;
}

void resetHeroAchievementStreak(int32_t id) {
    if (Achievement* achievement = selectedHeroAchievement(id)) achievement->resetStreak();
}

}  // namespace keld
