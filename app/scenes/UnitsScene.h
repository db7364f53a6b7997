#pragma once
// Every unit kind on screen: types 1000 to 1120 in id order on an 11 x 11
// grid over the stand-in ground, under a sun and a camera 35 degrees above
// the grid, each kind's id on a small label beneath its cell. Each unit is
// built at the scene's level ("units" 5, "units-3" 3, "units-1" 1) for the
// team of its record's side (3 for an id without a record), with its team's
// record when the id has one, and then left alone: never spawned, never
// updated, playing its idle clip. Both random streams are seeded alike
// before each unit, so a cell does not depend on the kinds before it and the
// scenes differ only where a kind's level shows.
//
// Logs "units: built N", then "units: content misses M" and each miss as
// "units: content miss <kind> <where> <name>".
//   skarnveld --headless --scene units --frames 30 --screenshot units.png

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "framework/app/ScenePassJoin.h"
#include "game/services/IGameState.h"

namespace keld {
class Layer2D;
class Layer3D;
class Model;
class TextField;
class Unit;
class UnitData;
}  // namespace keld

namespace keld::app {

inline constexpr const char* kUnitsSceneName = "units";
inline constexpr const char* kUnitsLevel3SceneName = "units-3";
inline constexpr const char* kUnitsLevel1SceneName = "units-1";

// World units; y is up, the ground's top is y = 0. Row 0 (1000 to 1010) is
// the far one, each row left to right.
struct UnitsSceneLayout {
    static constexpr int32_t kFirstType = 1000;
    static constexpr int32_t kLastType = 1120;
    static constexpr int32_t kColumns = 11;
    static constexpr float kSpacing = 100.0f;
    // The camera looks along -z at the target from this far away, its view
    // narrowed by the zoom: the grid's near row spans the screen's width.
    static constexpr float kCameraPitch = 35.0f;
    static constexpr float kCameraDistance = 1900.0f;
    static constexpr float kCameraZoom = 2.0f;
    static constexpr Vector3 kCameraTarget{0.0f, 0.0f, 150.0f};
    // The kinds' stand-in bodies are some 12 units tall, an eighth of a
    // cell: three times that reads at a glance. A larger kind is magnified
    // less: no unit's height, nor twice its reach from its feet along the
    // ground, passes this, so none covers the cell behind it.
    static constexpr float kUnitMagnification = 3.0f;
    static constexpr float kUnitReach = 50.0f;
    static constexpr Vector3 kSunDirection{-0.45f, -0.8f, -0.4f};
    // The stand-in ground spans 400 units; this covers the grid's edge cells.
    // It lies turned over, its floor flat (its block beneath).
    static constexpr float kGroundScale = 4.0f;
    // A label stands this much nearer the camera than its cell's centre.
    static constexpr float kLabelForward = 25.0f;
    static constexpr uint32_t kLabelRgb = 0x101010;
    static constexpr int32_t kSeed = 4321;
    static constexpr int32_t kCount = kLastType - kFirstType + 1;
};

// The centre of the type's cell on the ground; the grid's centre for a type
// outside the grid.
Vector3 unitsCellCentre(int32_t type);
// Where a world point shows in a picture of the scene width x height
// pixels, x from the left and y from the top; (-1, -1) behind the camera.
Vector2 unitsScreenPixel(const Vector3& point, int width, int height);
// The team a kind is built for: its record's side, 3 without a record.
int32_t unitsSceneTeam(int32_t type);

// The teams' records at one level, made on first use; a type the unit table
// lacks has none. The scene installs one as the game state while it lives
// (the units keep their records).
class UnitLevelRecords : public IGameState {
public:
    explicit UnitLevelRecords(int32_t level);
    ~UnitLevelRecords() override;
    SVData* getTeamData(int32_t team, int32_t id) override;

private:
    int32_t level_;
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<UnitData>> records_;
};

class UnitsScene : public KeldApplication {
public:
    explicit UnitsScene(int32_t level);
    ~UnitsScene() override;

    void update() override;

    int32_t level() const { return level_; }
    Layer3D* world() const;
    Layer2D* labels() const;
    // The floor, its top at height 0 under every cell.
    Model* ground() const;
    // The unit of the type, null outside the grid or once gone.
    Unit* unit(int32_t type) const;
    TextField* label(int32_t type) const;

private:
    void addWorld();
    void addUnits();
    void addLabels();
    void placeLabels();

    int32_t level_;
    std::unique_ptr<UnitLevelRecords> records_;
    IGameState* stateBefore_ = nullptr;
    TypedReference<Layer3D> world_;
    TypedReference<Layer2D> labels_;
    TypedReference<Model> ground_;
    std::vector<TypedReference<Unit>> units_;
    std::vector<TypedReference<TextField>> labelFields_;
    ScenePassJoin passJoin_;
};

KeldApplication* newUnitsSceneApplication();
KeldApplication* newUnitsLevel3SceneApplication();
KeldApplication* newUnitsLevel1SceneApplication();
// The three scenes as launch scenes; idempotent.
void registerUnitsScenes();

}  // namespace keld::app
