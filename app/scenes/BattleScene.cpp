#include "app/scenes/BattleScene.h"

#include <cmath>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Light.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/battle/Game3DActionController.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/weapons/Game3DWeapon.h"
#include "game/effects/GameEffects.h"
#include "game/effects/weather/EnvironmentEffects.h"

namespace keld::app {

namespace {

using BL = BattleSceneLayout;

}  // namespace

BattleScene::BattleScene() {
    // The player profile: the battle reads its settings.
    setUpGame();
    animation::loadAnimationSets();
    installGame3DProjectiles();
    // The game's blood, sparks, trails, bolts, impacts and weather: the
    // world makes its shared effects through them as it is built.
    installGameEffects();
    // The battle's actions run through the battle's controller, not the
    // framework's chat-only one.
    controller_ = std::make_unique<Game3DActionController>();
    lockstep().setLockstepApplication(controller_.get());
    navMesh_ = std::make_unique<NavMesh>(kBattleNavMesh);
    // The program's labels (the pause window shows them); no language has
    // chosen the fonts' characters yet: the HUD's are ASCII.
    if (labelStoreSize() == 0) initLocalization(nullptr);
    if (languageCharacters().empty()) languageCharacters().addAscii();
    // The same fight every run: a picture of it can be checked.
    seedRandom(kBattleSeed);
    seedLocalRandom(kBattleSeed);
    setState(BATTLE_STATE);
    // The HUD first: it hears which fighter the world gives this device.
    addHud();
    addWorld();
    addFighters();
    setScene(hud_.get(), world_.get());
    addRadar();
    joinSceneLayers();
}

BattleScene::~BattleScene() {
    if (lockstep().lockstepApplication() == controller_.get()) lockstep().setLockstepApplication(nullptr);
    set2DLayer(nullptr);
    set3DLayer(nullptr);
    if (UILayer2D* hud = hud_.get()) hud->destroy();
    if (TPSEnvironment* world = world_.get()) {
        world->destroyAllChildren();
        world->destroy();
    }
    // Its fighters' texts go now, while the fonts they hold still live.
    deleteDeferredObjects();
    uninstallGameEffects();
}

TPSEnvironment* BattleScene::world() const { return world_.get(); }
Game3DModel* BattleScene::fighter(int index) const {
    return index >= 0 && index < BL::kFighters ? fighters_[index].get() : nullptr;
}
UILayer2D* BattleScene::hud() const { return hud_.get(); }
Game3DRadar* BattleScene::radar() const { return radar_.get(); }

void BattleScene::addWorld() {
    auto* world = new TPSEnvironment();
    // The scene's own: it goes with the scene, not with the frame.
    world->setDestroyWhenReplaced(false);
    world->followScreenSize();
    world->worldModel = new Model(kBattleGroundModel);
    world->addChild(world->worldModel);
    // It snows on the battle: the weather's volume reaches far past the
    // small field, so a few times its usual flakes fall in view.
    if (auto* weather = dynamic_cast<EnvironmentEffects*>(world->environmentEffects())) {
        weather->withSnow = 1;
        weather->targetCount = BL::kSnowFlakes;
    }
    if (Light* sun = world->mainLight) {
        const Vector3 d = BL::kSunDirection;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        sun->direction[0] = d.x / length;
        sun->direction[1] = d.y / length;
        sun->direction[2] = d.z / length;
    }
    if (IGraphics* graphics = graphicsInstance()) graphics->setLinearFog(BL::kFogRgb, BL::kFogStart, BL::kFogEnd);
    world_.reset(world);
}

GameWeapon* BattleScene::makeWeapon(int32_t type) {
    auto* w = new Game3DWeapon();
    w->typeId = type;
    w->minDamage = 4.0f;
    w->maxDamage = 9.0f;
    if (type == kBattleSword) {
        w->setName("sword");
        w->range = 30.0f;
        w->coolDownDuration = 1.0f;
        w->setConeStrike(90.0f, 1.0f);
        // A blade's sounds: a whoosh as the swing starts, a slash when it lands.
        w->startSounds = {"heavy-sword-whoosh1.wav", "heavy-sword-whoosh2.wav", "heavy-sword-whoosh3.wav",
                          "heavy-sword-whoosh4.wav"};
        w->hitSounds = {"sword-slash1.wav", "sword-slash2.wav", "sword-slash3.wav",
                        "sword-slash4.wav", "sword-slash5.wav", "sword-slash6.wav"};
    } else {
        w->setName("bow");
        w->range = 220.0f;
        w->coolDownDuration = 1.2f;
        w->projectileRef = 1;
        w->projectileType = type;
        w->projectileSpeed = 6.0f;
        // An arrow's release.
        w->startSounds = {"bow-release1.wav", "bow-release2.wav"};
    }
    return w;
}

void BattleScene::addFighters() {
    TPSEnvironment* world = world_.get();
    for (int i = 0; i < BL::kFighters; ++i) {
        const Vector3 at = BL::kPlaces[i];
        auto* f = new Game3DModel(kBattleFighterModel, 0);
        world->addChild(f);
        f->setPosition(at.x, at.y, at.z);
        f->setScale(BL::kFighterScale, BL::kFighterScale, BL::kFighterScale);
        if (f->movement) f->movement->setNavMesh(navMesh_.get());
        f->setTeam(BL::kTeams[i]);
        f->onSpawn();
        f->endStun();
        f->radius = BL::kFighterRadius;
        f->centerOffset[1] = BL::kFighterCentreHeight;
        f->showHealthBar = 1;
        f->showDamageNumbers = 1;
        // A landed blow or arrow is heard where it lands.
        f->hitSounds = {"heavy_attack_hit.wav"};
        // Team 1 looks along -z at the enemies, team 2 back along +z.
        f->setRotation(0.0f, BL::kTeams[i] == 1 ? 0.0f : 180.0f, 0.0f);
        const bool mine = i == 0;
        // The controlled fighter and the enemies carry both weapons, the
        // ally a sword; the sword is current.
        f->addWeapon(makeWeapon(kBattleSword), true);
        if (i != 1) f->addWeapon(makeWeapon(kBattleBow), false);
        f->maxHp = mine ? BL::kControlledHp : BL::kOtherHp;
        f->hp = i == BL::kHurtEnemy ? BL::kOtherHp * BL::kHurtShare : f->maxHp;
        fighters_[i].reset(f);
    }
    Game3DModel* mine = fighters_[0].get();
    world->setControlledCharacter(mine);
    world->addPlayerCharacter(mine, 1);
    // The ally keeps near; the enemies come at the controlled fighter, the
    // last one holds its ground and shoots.
    fighters_[1]->protect(mine, 150.0f, 250.0f, 30.0f, 80.0f);
    for (int i = 2; i < BL::kFighters; ++i) {
        Game3DModel* enemy = fighters_[i].get();
        if (i == BL::kHurtEnemy) {
            enemy->selectWeaponById(kBattleBow);
            enemy->holdPosition(40.0f);
        } else {
            enemy->attackMove(250.0f, 0.0f, 40.0f);
        }
    }
}

void BattleScene::update() {
    GameApplication::update();
    logChanges(readView());
}

KeldApplication* newBattleSceneApplication() { return new BattleScene(); }

}  // namespace keld::app
