#include "framework/achievements/GameAchievement.h"

#include <algorithm>
#include <utility>

#include "engine/app/GameNetwork.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataCollection.h"
#include "engine/sound/SoundManager.h"
#include "framework/achievements/AchievementsCollection.h"
#include "framework/profile/GamePlayer.h"

namespace keld {

namespace {

struct AchievementModuleState {
    EventDispatcher dispatcher;
    std::string unlockSound;
    // Held weakly: an achievement that dies elsewhere drops out of every walk.
    std::map<int32_t, TypedReference<GameAchievement>> registry;
};

AchievementModuleState& achievementModule() {
    static auto* state = new AchievementModuleState;  // never destroyed
    return *state;
}

GameAchievement* liveAchievement(const TypedReference<GameAchievement>& entry) {
    GameAchievement* a = entry.get();
    return a && !a->isReleased() ? a : nullptr;
}

}  // namespace

GameAchievement::GameAchievement(int32_t achievementId) : id(achievementId) {
    className_ = "GameAchievement";
    if (id == kTestAchievementId) setTestTexts();
    addIntProperty("gameLevel", -1, true);
    achievementsCollection().add(this);
}

GameAchievement::~GameAchievement() = default;

void GameAchievement::setTestTexts() {
    idName = "TEST_ACHIEVEMENT";
    name = "test";
    description = "this is a test";
}

bool GameAchievement::hasGoal() const { return goal != -1 && hasProgressSource; }

bool GameAchievement::isGoalReached() const {
    if (!hasGoal() || !progressSource) return false;
    const int32_t v = *progressSource;
    return countsUp ? v >= goal : v <= goal;
}

float GameAchievement::getProgress() const {
    if (!hasGoal() || !progressSource) return 0.0f;
    const auto v = static_cast<float>(*progressSource);
    const auto target = static_cast<float>(goal);
    const float divisor = countsUp ? target : v;
    // 0/0 would be NaN: a zero divisor counts as reached.
    if (divisor == 0.0f) return 1.0f;
    return std::min(1.0f, (countsUp ? v : target) / divisor);
}

void GameAchievement::setProgressSource(int32_t* source) {
    progressSource = source;
    hasProgressSource = true;
}

void GameAchievement::unlock() {
    if (unlocked) return;
    unlocked = 1;
    // What follows may run listeners that release this achievement: they
    // all work on copies.
    const int32_t unlockedId = id;
    const bool shown = announce;
    const std::string shownName = name;
    const std::string reportedId = idName;
    if (GamePlayer* player = GamePlayer::current()) player->markAchievementUnlocked(unlockedId);

    DataEvent event(UNLOCKED);
    event.setInt("type", unlockedId);
    event.setString("idName", idName);
    event.setString("name", name);
    event.setString("description", description);
    event.setString("iconFile", iconFile);
    event.setString("imageFile", imageFile);
    event.setString("modelFile", modelFile);
    dispatcher().dispatch(event);

    IGameNetwork::instance()->reportAchievement(reportedId, 100.0f);
    SoundManager::play(unlockSoundName());
    if (topLayerInterface() && shown) showNotification("Achievement Unlocked: " + shownName, kNotificationKind,
                                                       kNotificationSeconds);
}

bool GameAchievement::checkUnlock() {
    if (unlocked) return false;
    if (canUnlock()) unlock();
    return unlocked != 0;
}

void GameAchievement::setUp() {
    if (id != kTestAchievementId) return;
    setTestTexts();
    iconFile.clear();
    modelFile.clear();
}

bool GameAchievement::canUnlock() { return hasGoal() && isGoalReached(); }

float GameAchievement::getDisplayProgress() { return hasGoal() ? getProgress() : 0.0f; }

// --- Module ------------------------------------------------------------------

EventDispatcher& GameAchievement::dispatcher() { return achievementModule().dispatcher; }

std::string& GameAchievement::unlockSoundName() { return achievementModule().unlockSound; }

void GameAchievement::registerAchievement(GameAchievement* achievement) {
    if (!achievement || achievement->isReleased()) return;
    TypedReference<GameAchievement>& slot = achievementModule().registry[achievement->id];
    GameAchievement* previous = slot.get();
    if (previous == achievement) return;
    slot.reset(achievement);
    if (previous) previous->destroy(true);
}

GameAchievement* GameAchievement::findRegistered(int32_t achievementId) {
    auto& registry = achievementModule().registry;
    auto it = registry.find(achievementId);
    return it == registry.end() ? nullptr : liveAchievement(it->second);
}

std::map<int32_t, GameAchievement*> GameAchievement::registered() {
    std::map<int32_t, GameAchievement*> live;
    for (const auto& [key, entry] : achievementModule().registry) {
        if (GameAchievement* a = liveAchievement(entry)) live.emplace(key, a);
    }
    return live;
}

bool GameAchievement::unlockById(int32_t achievementId) {
    GameAchievement* a = findRegistered(achievementId);
    if (!a) return false;
    TypedReference<GameAchievement> held(a);
    a->unlock();
    return held.get() && held->unlocked != 0;
}

void GameAchievement::lockAll() {
    for (const auto& [key, a] : registered()) a->unlocked = 0;
}

void GameAchievement::destroyAll() {
    // Emptied first: a release that reaches back finds no entry.
    std::map<int32_t, TypedReference<GameAchievement>> released;
    std::swap(released, achievementModule().registry);
    for (auto& [key, entry] : released) {
        if (GameAchievement* a = entry.get()) a->destroy(true);
    }
}

void GameAchievement::registerTestAchievement() {
    destroyAll();
    registerAchievement(new GameAchievement(kTestAchievementId));
}

}  // namespace keld
