#include "framework/levels/GameLevel.h"

#include <map>
#include <string>
#include <utility>

#include "engine/core/string/StringMap.h"
#include "engine/data/DataCollection.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/achievements/AchievementsCollection.h"
#include "framework/levels/GameSpawnData.h"
#include "framework/levels/GameSpawnPoint.h"
#include "framework/levels/LevelNavigation.h"

namespace keld {

namespace {

struct CurrentLevelState {
    // Weak: a level that dies is no longer current.
    TypedReference<GameLevel> current;
    int32_t currentType = -1;
    int32_t previousType = -1;
};

CurrentLevelState& currentLevelState() {
    static auto* state = new CurrentLevelState;  // never destroyed
    return *state;
}

}  // namespace

DataCollection& GameLevel::levelCollection() {
    static auto* collection = new DataCollection;  // never destroyed
    return *collection;
}

GameLevel::GameLevel(int32_t levelType) {
    className_ = "GameLevel";
    DataCollection& levels = levelCollection();
    bindIntProperty("unlocked", &unlocked, levels.empty() ? 1 : 0, PropertyFlags::Saved);
    bindIntProperty("completed", &completed, 0, PropertyFlags::Saved);
    bindIntProperty("played", &played, 0, PropertyFlags::Saved);
    bindIntProperty("losses", &losses, 0, PropertyFlags::Saved);
    bindFloat("highScore", &highScore, 0.0f, PropertyFlags::Saved);
    bindIntProperty("type", &type, levelType, PropertyFlags::None);
    levels.add(this);
    CurrentLevelState& state = currentLevelState();
    if (!state.current.get()) {
        state.current.reset(this);
        state.currentType = type;
    }
}

GameLevel::~GameLevel() {
    std::vector<GameSpawnData*> waves = std::move(spawnWaves);
    spawnWaves.clear();
    for (GameSpawnData* wave : waves) wave->destroy();
    CurrentLevelState& state = currentLevelState();
    if (state.current.get() == this) {
        state.current.reset();
        state.currentType = -1;
    }
}

void GameLevel::start() {
    this->stop(true);
    for (size_t i = 0; i < spawnWaves.size(); ++i) spawnWaves[i]->start(-1.0f);
}

void GameLevel::stop(bool clearQueues) {
    for (size_t i = 0; i < spawnWaves.size(); ++i) spawnWaves[i]->stop();
    if (clearQueues) GameSpawnPoint::clearAllQueues(0.0f);
}

void GameLevel::clearSpawnData() {
    std::vector<GameSpawnData*> waves = std::move(spawnWaves);
    spawnWaves.clear();
    for (GameSpawnData* wave : waves) wave->destroy();
}

GameSpawnData* GameLevel::addSpawnData(int32_t count, int32_t kind, int32_t total, bool group, float delayMin,
                                       float delayMax, float startDelay, float runningTime) {
    auto* wave = new GameSpawnData(count, kind, total, group, -1, delayMin, delayMax);
    wave->startDelay = startDelay;
    wave->runningTime = runningTime;
    spawnWaves.push_back(wave);
    return wave;
}

std::vector<Object*> GameLevel::getAchievements() {
    return achievementsCollection().membersWithInt("gameLevel", type);
}

DataCollection* GameLevel::getAchievementCollection() {
    return achievementsCollection().filterByInt("gameLevel", type);
}

void GameLevel::setCurrentLevel(int32_t levelType) {
    CurrentLevelState& state = currentLevelState();
    if (GameLevel* current = state.current.get()) {
        current->stop(true);
        state.previousType = state.currentType;
    }
    state.current.reset();
    state.currentType = -1;
    for (Object* member : levelCollection()) {
        auto* level = dynamic_cast<GameLevel*>(member);
        if (level && level->type == levelType) {
            state.current.reset(level);
            state.currentType = level->type;
            break;
        }
    }
}

NavMesh* GameLevel::loadNavigation() {
    LevelNavigation& navigation = levelNavigation();
    navigation.load(currentLevelState().current.get());
    return navigation.mesh.get();
}

std::vector<GameLevel*> GameLevel::allLevels() {
    std::vector<GameLevel*> levels;
    levels.reserve(size_t(levelCollection().size()));
    for (Object* member : levelCollection()) {
        if (auto* level = dynamic_cast<GameLevel*>(member)) levels.push_back(level);
    }
    return levels;
}

void GameLevel::refreshAll() {
    for (Object* member : levelCollection()) member->refreshProperties();
}

void GameLevel::resetAll() {
    for (Object* member : levelCollection()) member->resetProperties();
}

void GameLevel::destroyAll() {
    for (GameLevel* level : allLevels()) level->destroy();
    levelCollection().clear();
}

GameLevel* GameLevel::currentLevel() { return currentLevelState().current.get(); }
int32_t GameLevel::currentLevelType() { return currentLevelState().currentType; }
int32_t GameLevel::previousLevelType() { return currentLevelState().previousType; }

NavGrid* GameLevel::navGrid() { return levelNavigation().grid.get(); }
NavMesh* GameLevel::navMesh() { return levelNavigation().mesh.get(); }
NavMesh* GameLevel::navMesh2() { return levelNavigation().mesh2.get(); }
BoundingGeometry2D* GameLevel::boundary() { return levelNavigation().boundary.get(); }
BoundingGeometry2D* GameLevel::cameraBounds() { return levelNavigation().cameraBounds.get(); }

bool GameLevel::isSavedTextIntact(std::string_view text) const {
    std::map<std::string, std::string> values;
    return tryUnpackStringMap(text, values);
}

}  // namespace keld
