#include "app/scenes/SkirmishScene.h"

#include <cmath>

#include "engine/app/LockstepScript.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer3D.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/controls/TPSControls.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"
#include "game/actions/ActionController.h"
#include "game/buildings/Building.h"
#include "game/combat/SVModel.h"
#include "game/effects/GameEffects.h"
#include "game/heromodels/Hero.h"
#include "game/projectiles/Projectile.h"
#include "game/services/IBattleServices.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"
#include "game/spawning/SkirmishBattle.h"
#include "game/weapons/SVWeapon.h"

namespace keld::app {

namespace {

using SL = SkirmishLayout;

// The stand-in fighter of the bundle stands in for every unit kind's body;
// the ground and its mesh are the battle scene's.
constexpr const char* kSkirmishUnitBody = "fighter.rkm2";
constexpr const char* kSkirmishGround = "ground.rkm2";
constexpr const char* kSkirmishNavMesh = "battle_ground.bounds2d";
// How many times the field's width the ground under it spans.
constexpr float kSkirmishFarGround = 8.0f;
// The follow camera's far mode, high behind the hero.
constexpr int32_t kSkirmishCameraMode = 1;
// This device is player 1, on team 1.
constexpr int32_t kSkirmishLocal = 1;

// A side of the skirmish: its player and the research it is asked for.
class SkirmishSide : public GameTeam {
public:
    explicit SkirmishSide(int32_t number) : GameTeam(number, false) { players[number].playerNumber = number; }
    bool startResearch(int32_t, int32_t) override { return true; }
    bool cancelResearch(int32_t, int32_t) override { return true; }
};

// A unit body with its kind's weapon: a bow or a sword.
class SkirmishUnit : public SVModel {
public:
    explicit SkirmishUnit(bool bow) : SVModel(kSkirmishUnitBody, 0) { addWeapon(makeSkirmishUnitWeapon(bow), true); }
};

}  // namespace

// The game's seams as the skirmish answers them: its two sides, team 1's
// castle wall on the south face, builds and the gate through the battle.
struct SkirmishScene::Seams : IGameState, IBattleState, ITeamGame, IBattleServices {
    SkirmishBattle* battle = nullptr;
    Layer* world = nullptr;
    SkirmishSide side1{1};
    SkirmishSide side2{2};

    GameTeam* getTeam(int32_t number) override {
        return number == 1 ? &side1 : number == 2 ? static_cast<GameTeam*>(&side2) : nullptr;
    }
    std::vector<int32_t> teamNumbers() override { return {1, 2}; }
    bool isInBattle() override { return true; }
    int32_t localTeam() override { return kSkirmishLocal; }
    int32_t enemyTeam() override { return 2; }
    Game3DModel* getPlayerHero(int32_t team, int32_t player) override {
        return team == player && battle ? battle->playerHero(player) : nullptr;
    }

    Game3DModel* findHeroOfPlayer(int32_t player) override { return battle ? battle->playerHero(player) : nullptr; }
    bool hasTeamCastle(int32_t team) override { return team == 1; }
    int32_t getBehindWallTeam(Game3DModel* model, int32_t team, float margin) override {
        if (!model || model->dead) return 0;
        return skirmishBehindWallTeam(model->x, model->z, margin, model->team != team ? team : 0);
    }
    int32_t getBehindWallTeamAt(float x, float, float z, float margin) override {
        return skirmishBehindWallTeam(x, z, margin, 0);
    }

    int32_t localPlayerNumber() override { return kSkirmishLocal; }
    int32_t localTeamNumber() override { return kSkirmishLocal; }
    bool battleStarted() override { return true; }
    bool buildUnit(int32_t team, int32_t unitId, int32_t, int32_t) override {
        return battle && battle->buildAt(team, unitId);
    }
    Vector3 getTeamGatePosition(int32_t team, float distance, int32_t offset) override {
        return skirmishGatePosition(team, distance, offset);
    }

    Object* createProjectile(GameWeapon* weapon) override { return new Projectile(weapon); }
    Game3DModel* createUnit(int32_t type, int32_t team, int32_t playerOwner) override {
        if (!battle) return nullptr;
        const SkirmishKind* kind = skirmishKind(type);
        auto* unit = new SkirmishUnit(kind && kind->bow);
        battle->dressUnit(unit, type, team, playerOwner, battleLayer());
        battle->made.emplace_back(unit);
        return unit;
    }
    Layer* battleLayer() override { return world; }
};

SkirmishScene::SkirmishScene() : seams_(std::make_unique<Seams>()), battle_(std::make_unique<SkirmishBattle>()) {
    setUpGame();
    animation::loadAnimationSets();
    installGame3DProjectiles();
    installGameEffects();
    seams_->battle = battle_.get();
    stateBefore_ = &gameState();
    setGameState(seams_.get());
    setBattleState(seams_.get());
    setTeamGame(seams_.get());
    setBattleServices(seams_.get());
    controller_ = std::make_unique<ActionController>();
    lockstep().setLockstepApplication(controller_.get());
    navMesh_ = std::make_unique<NavMesh>(kSkirmishNavMesh);
    if (labelStoreSize() == 0) initLocalization(nullptr);
    if (languageCharacters().empty()) languageCharacters().addAscii();
    seedRandom(SL::kSeed);
    seedLocalRandom(SL::kSeed + 7919 * kSkirmishLocal);
    setState(BATTLE_STATE);
    auto* hud = new TPSControls();
    hud->setDestroyWhenReplaced(false);
    hud->showHpBar = true;
    hud->showHpText = true;
    hud_.reset(hud);
    addWorld();
    setScene(hud_.get(), world_.get());
    joinSceneLayers();
}

SkirmishScene::~SkirmishScene() {
    if (lockstep().lockstepApplication() == controller_.get()) lockstep().setLockstepApplication(nullptr);
    set2DLayer(nullptr);
    set3DLayer(nullptr);
    if (UILayer2D* hud = hud_.get()) hud->destroy();
    battle_->end();
    setCurrentWorldLayer(nullptr);
    if (TPSEnvironment* world = world_.get()) {
        world->destroyAllChildren();
        world->destroy();
    }
    deleteDeferredObjects();
    seams_->world = nullptr;
    setBattleServices(nullptr);
    setTeamGame(nullptr);
    setBattleState(nullptr);
    setGameState(stateBefore_);
    uninstallGameEffects();
}

TPSEnvironment* SkirmishScene::world() const { return world_.get(); }

void SkirmishScene::addWorld() {
    auto* world = new TPSEnvironment();
    world->setDestroyWhenReplaced(false);
    world->followScreenSize();
    world->worldModel = new Model(kSkirmishGround);
    world->addChild(world->worldModel);
    // The mesh's ground is the battle's; a wider one under it fills the
    // view past the field's edge (a look only: nothing stands on it).
    auto* far = new Model(kSkirmishGround);
    far->setScale(kSkirmishFarGround, 1.0f, kSkirmishFarGround);
    far->setPosition(0.0f, -2.0f, 0.0f);
    world->addChild(far);
    world_.reset(world);
    seams_->world = world;
    setCurrentWorldLayer(world);
    battle_->begin(world, navMesh_.get(), SkirmishBattle::Options{});
    for (int32_t team = 1; team <= 2; ++team) world->addPlayerCharacter(battle_->playerHero(team), team);
    world->setControlledCharacter(battle_->playerHero(kSkirmishLocal));
    // The far follow camera: over the castle's wall into the field.
    world->setCameraMode(kSkirmishCameraMode, 0.0f);
    battle_->spawnFirstWaves(kSkirmishUnitsPerTeam);
    readLockstepScript(makeSkirmishScript(SL::kSeed, kSkirmishScriptTurns, battle_->heroUnits()), script_);
    logMessage("skirmish: %d units a side, hearts %.0f and %.0f", kSkirmishUnitsPerTeam,
               double(battle_->heart(1)->hp), double(battle_->heart(2)->hp));
}

void SkirmishScene::update() {
    GameApplication::update();
    if (!ended_) onTurn();
}

void SkirmishScene::onTurn() {
    ++turn_;
    battle_->onTurn(turn_);
    const auto [first, last] = script_.equal_range(turn_);
    for (auto it = first; it != last; ++it) {
        const LockstepAction& a = it->second;
        if (a.playerNumber != kSkirmishLocal) continue;
        lockstep().queueActionWithTarget(a.actionId, ILockstep::QUEUE_FORCE, a.intParam, a.params[0], a.params[1],
                                         a.params[2], a.params[3], a.params[4]);
    }
    if (turn_ % 300 == 0) {
        const Building* one = battle_->heart(1);
        const Building* two = battle_->heart(2);
        logMessage("skirmish: turn %d, hearts %.0f and %.0f", turn_, one ? double(one->hp) : 0.0,
                   two ? double(two->hp) : 0.0);
    }
    if (battle_->decided()) {
        ended_ = true;
        const int32_t winner = battle_->winner();
        logMessage("skirmish: a heart fell at turn %d; %s", turn_,
                   winner == 0 ? "no side stands" : winner == 1 ? "team 1 wins" : "team 2 wins");
    }
}

KeldApplication* newSkirmishSceneApplication() { return new SkirmishScene(); }

}  // namespace keld::app
