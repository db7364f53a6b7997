#pragma once
// The battle on screen: a lit third-person world (the stand-in fighter's
// ground and its navigation mesh), two teams of stand-in fighters (the
// controlled one with a sword and a bow and an ally with a sword against
// three enemies with swords and bows), their health bars and floating
// numbers, arrows with trails, the game's effects (blood at hits, sparks,
// impacts) and falling snow; over it the battle HUD with both sticks,
// the pause button, the hit points and the weapon buttons, and the radar
// beside the pause button.
//
// The battle runs its own turns through the battle's action controller, as
// a game's battle does alone. Every change a person would see is logged as
// a line beginning "battle: ", so an input script's run can be read back.
//
// Sources: BattleScene.cpp (world and fighters), BattleSceneHud.cpp (the
// HUD), BattleSceneLog.cpp (what is logged).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "framework/app/GameApplication.h"

namespace keld {
class Game3DActionController;
class Game3DModel;
class Game3DRadar;
class GameWeapon;
class NavMesh;
class TPSEnvironment;
class UILayer2D;
}  // namespace keld

namespace keld::app {

inline constexpr const char* kBattleSceneName = "battle";

// World units; y is up, the ground's top is y = 0 over x and z in
// [-200, 200]. The controlled fighter looks along -z at the enemies; its
// ally stands beside it.
struct BattleSceneLayout {
    static constexpr int kFighters = 5;
    // Team 1 first: the controlled fighter, its ally; then the enemies.
    static constexpr Vector3 kPlaces[kFighters] = {
        {0.0f, 0.0f, 70.0f}, {-40.0f, 0.0f, 40.0f}, {-45.0f, 0.0f, -30.0f}, {10.0f, 0.0f, -50.0f}, {55.0f, 0.0f, -20.0f}};
    static constexpr int32_t kTeams[kFighters] = {1, 1, 2, 2, 2};
    // The stand-in is 9 units tall; twice that reads at a glance.
    static constexpr float kFighterScale = 2.0f;
    static constexpr float kFighterRadius = 8.0f;
    // Half the scaled height: the health bars float just over the heads.
    static constexpr float kFighterCentreHeight = 10.0f;
    static constexpr float kControlledHp = 400.0f;
    static constexpr float kOtherHp = 120.0f;
    // One enemy starts hurt: its bar shows from the first frame, between
    // green and yellow.
    static constexpr int kHurtEnemy = 4;
    static constexpr float kHurtShare = 0.6f;
    // The sun travels down and away from the camera's right shoulder.
    static constexpr Vector3 kSunDirection{-0.45f, -0.8f, -0.4f};
    // The fog swallows the edge of the ground; the clear colour fills the sky.
    static constexpr uint32_t kFogRgb = 0xA8B4C0;
    static constexpr float kFogStart = 400.0f;
    static constexpr float kFogEnd = 900.0f;
    static constexpr float kRadarRange = 400.0f;
    // The snow's particles (the world's weather keeps 200 by default).
    static constexpr int32_t kSnowFlakes = 1600;
};

inline constexpr const char* kBattleGroundModel = "ground.rkm2";
inline constexpr const char* kBattleFighterModel = "fighter.rkm2";
inline constexpr const char* kBattleNavMesh = "battle_ground.bounds2d";
// Both random streams start here (the application seeds them from the clock).
inline constexpr int32_t kBattleSeed = 4321;
// Weapon type ids: the sword (a cone strike) and the bow (an arrow).
inline constexpr int32_t kBattleSword = 800;
inline constexpr int32_t kBattleBow = 801;

// What the run shows, read once a frame; a change is logged.
struct BattleSceneView {
    bool ready = false;
    float x = 0.0f, z = 0.0f, yaw = 0.0f;
    int hp = 0;
    int projectiles = 0;
    // Of them, shot by the controlled fighter.
    int ownProjectiles = 0;
    std::string weapon;
    std::string hpText;
    bool pauseOpen = false;
};

class BattleScene : public GameApplication {
public:
    BattleScene();
    ~BattleScene() override;

    // The frame, new scene layers joined to the main pass, the log.
    void update() override;

    TPSEnvironment* world() const;
    // Null once deleted.
    Game3DModel* fighter(int index) const;
    Game3DModel* controlled() const { return fighter(0); }
    Game3DActionController* controller() const { return controller_.get(); }
    UILayer2D* hud() const;
    Game3DRadar* radar() const;
    // The view as the frame leaves it now.
    BattleSceneView readView() const;

private:
    void addWorld();
    void addFighters();
    // The HUD is built when the frame installs it; the radar joins it then.
    void addHud();    // BattleSceneHud.cpp
    void addRadar();  // BattleSceneHud.cpp
    // The HUD's part of the view: its hit-point text and pause window.
    void readHudView(BattleSceneView& view) const;  // BattleSceneHud.cpp
    void logChanges(const BattleSceneView& now);  // BattleSceneLog.cpp
    static GameWeapon* makeWeapon(int32_t type);

    std::unique_ptr<Game3DActionController> controller_;
    std::unique_ptr<NavMesh> navMesh_;
    TypedReference<TPSEnvironment> world_;
    TypedReference<Game3DModel> fighters_[BattleSceneLayout::kFighters];
    TypedReference<UILayer2D> hud_;
    TypedReference<Game3DRadar> radar_;
    BattleSceneView last_;
    int logFrame_ = 0;
};

KeldApplication* newBattleSceneApplication();

}  // namespace keld::app
