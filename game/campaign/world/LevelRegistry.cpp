#include "game/campaign/world/LevelRegistry.h"

#include "game/campaign/world/Level.h"

namespace keld {

namespace {

std::map<int32_t, Level*>& levelsById() {
    static auto* levels = new std::map<int32_t, Level*>;  // never destroyed
    return *levels;
}

// The levels past the campaign waves, in the order they are made.
constexpr int32_t kLevelsAfterTheWaves[] = {Level::kEnemyKeep, Level::kLandBattle, Level::kCoop,
                                    Level::kVersus,    Level::kEndless,    Level::kArena};

// Every id is made once after the old levels have gone.
void makeRegisteredLevel(int32_t id) { levelsById().emplace(id, new Level(id)); }

}  // namespace

const std::map<int32_t, Level*>& levelRegistry() { return levelsById(); }

void createLevels() {
    // The current level must not be left on one that dies; the first new
    // level takes its place.
    if (GameLevel::currentLevel()) GameLevel::setCurrentLevel(-1);
    destroyLevels();
    for (int32_t id = 0; id <= Level::kAfterLastWave; ++id) makeRegisteredLevel(id);
    for (int32_t id : kLevelsAfterTheWaves) makeRegisteredLevel(id);
}

void destroyLevels() {
    std::map<int32_t, Level*>& levels = levelsById();
    while (!levels.empty()) {
        auto first = levels.begin();
        Level* level = first->second;
        levels.erase(first);
        level->destroy();
    }
}

Level* getCurrentLevel() { return dynamic_cast<Level*>(GameLevel::currentLevel()); }

Level* findLevel(int32_t id) {
    const std::map<int32_t, Level*>& levels = levelsById();
    auto it = levels.find(id);
    return it == levels.end() ? nullptr : it->second;
}

void removeFromLevelRegistry(const Level* level) {
    if (!level) return;
    std::map<int32_t, Level*>& levels = levelsById();
    auto it = levels.find(level->type);
    if (it == levels.end() || it->second != level) {
        // Its "type" was changed after it joined: look for the level itself.
        for (it = levels.begin(); it != levels.end() && it->second != level; ++it) {
        }
    }
    if (it != levels.end()) levels.erase(it);
}

}  // namespace keld
