#pragma once
// One level of the game: its saved progress, its texts and resource names,
// its navigation resources and its spawn waves. Every level joins the level
// collection; one of them is the current level, whose navigation a battle
// loads (the navigation set) and whose waves it starts and stops. The game's
// Level derives from it, sets the texts and names and adds the waves.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Object.h"

namespace keld {

class BoundingGeometry2D;
class DataCollection;
class GameSpawnData;
class NavMesh;
struct NavGrid;

class GameLevel : public Object {
public:
    // Joins the level collection (unlocked when it is the first member) and
    // becomes the current level when there is none.
    explicit GameLevel(int32_t type);
    // Destroys its waves (the level collection drops a dying member); the
    // current level that dies leaves none current.
    ~GameLevel() override;

    // Bound properties of those names; all but "type" saved.
    int32_t unlocked = 0;
    int32_t completed = 0;
    int32_t played = 0;
    int32_t losses = 0;
    float highScore = 0.0f;
    int32_t type = -1;
    // Not read by the framework.
    int64_t extraWord = 0;
    std::string name;
    std::string description;
    std::string extraText1;
    std::string mapModelFile;
    std::string extraText2;
    // Empty: the map model file name, when the navigation is loaded.
    std::string navigationScene;
    // Object names in the navigation scene, or file names without one.
    std::string navGridName;
    std::string navMeshName;
    std::string navMesh2Name;
    std::string boundaryName;
    std::string cameraBoundsName;
    // The game's Level keeps what it needs here.
    std::vector<int32_t> levelData;
    // Owned, in the order they were added.
    std::vector<GameSpawnData*> spawnWaves;

    // Whether a saved text of the level (what serializeProperties wrote)
    // reads back whole: a packed property map unless a level saves its own.
    virtual bool isSavedTextIntact(std::string_view text) const;
    // stop(true), then every wave's start(-1) in list order.
    virtual void start();
    // Every wave's stop; with clearQueues every spawn point's queue emptied too.
    virtual void stop(bool clearQueues);
    // Destroys every wave.
    virtual void clearSpawnData();
    // A new wave of these values, without spawn point, appended.
    virtual GameSpawnData* addSpawnData(int32_t count, int32_t kind, int32_t total, bool group, float delayMin,
                                        float delayMax, float startDelay, float runningTime);
    // The achievements whose "gameLevel" is this level's type, in collection order.
    virtual std::vector<Object*> getAchievements();
    // The live sub-collection of those achievements.
    virtual DataCollection* getAchievementCollection();

    // The current level stops (clearing the queues) and its type becomes the
    // previous type; then the first level of the type becomes current, or
    // none (type -1).
    static void setCurrentLevel(int32_t type);
    // Builds the navigation set of the current level (the previous set is
    // released first) and gives its navigation mesh.
    static NavMesh* loadNavigation();
    static std::vector<GameLevel*> allLevels();
    // Every level tells its listeners of values written to its members
    // (refreshProperties): the profile calls it after loading.
    static void refreshAll();
    // Every level back to the values it was made with (resetProperties):
    // the player's load starts from them.
    static void resetAll();
    // Destroys every level and empties the collection. A level owned
    // elsewhere tells its owner as it dies.
    static void destroyAll();
    static DataCollection& levelCollection();

    static GameLevel* currentLevel();
    // -1 when there is none.
    static int32_t currentLevelType();
    static int32_t previousLevelType();

    // The navigation set; each null when the level has none.
    static NavGrid* navGrid();
    static NavMesh* navMesh();
    static NavMesh* navMesh2();
    static BoundingGeometry2D* boundary();
    static BoundingGeometry2D* cameraBounds();
};

}  // namespace keld
