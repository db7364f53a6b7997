#include "game/buildings/Building.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/particles/Effect.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"
#include "game/data/SVData.h"
#include "game/effects/explosions/LightBeamExplosionEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameState.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace bsetup {

constexpr int32_t kBuildingModelType = 2;
constexpr int32_t kBuildingTargetType = 7;
constexpr int32_t kHeartTargetType = 6;
constexpr int32_t kWallTargetType = 5;
constexpr int32_t kHeartSubType = 4;
constexpr int32_t kWallSubType = 3;
constexpr int32_t kTowerSubType = 5;
constexpr float kDefaultRadius = 90.0f;
constexpr float kDefaultCentreHeight = 80.0f;
constexpr float kGateRadius = 130.0f;
constexpr float kWallRadius = 110.0f;
constexpr float kHeartRadius = 160.0f;
constexpr float kBareHeartRadius = 140.0f;
constexpr float kBareHeartCentreHeight = 60.0f;
// Lighting kind 3 (the night levels): bars and the keep's label always show.
constexpr int32_t kNightLighting = 3;
constexpr float kAlwaysShown = 999999.0f;
constexpr float kWallBarDistance = 1500.0f;
// The obelisk of game mode 4.
constexpr int32_t kObeliskMode = 4;
constexpr float kObeliskHp = 3500.0f;
constexpr int32_t kObeliskOccupySpace = 3;
constexpr int32_t kObeliskBeamColour = 0x222222;
constexpr float kObeliskBeamSize = 3.0f;
constexpr float kObeliskBeamSeconds = 999999.0f;
constexpr float kObeliskBeamDelay = 0.01f;
constexpr int32_t kDarkBlend = 2;
// The keep's label.
constexpr float kLabelHeightFactor = 0.75f;
// The player's castle land.
constexpr int32_t kCastleLand = 6000;
// The AI every computer team's building and every wall carries.
constexpr int32_t kBuildingAI = 11;
constexpr float kBuildingAIRange = 300.0f;
// Tower movement aims straight down at most.
constexpr float kTurretAimPitch = 90.0f;

// Cannon, ballista and crystal tower, in kind order.
constexpr TowerValues kTowers[3] = {
    {10, 30.0f, 0.0f, 750.0f, 9000.0f, 300.0f, 180.0f, -1.0f, -1.0f, -1.0f, "cannon.wav", 15, 804, 1.0f, 9, 80.0f, 0},
    {-1, 45.0f, 0.0f, 750.0f, 9000.0f, 0.0f, -1.0f, -1.0f, -1.0f, -1.0f, "ballista.wav", 2, 801, 80.0f, 2, -1.0f, 1},
    {11, 10.0f, 0.0f, -1.0f, 9000.0f, -1.0f, -1.0f, 360.0f, 5.0f, 300.0f, "crystal_turret.wav", 14, 808, 0.0f, 0,
     -1.0f, 1},
};

const char* towerBaseFile(int32_t kind) {
    return kind == Building::kCannonTower ? "cannon_tower_base.rkm2" : "ballista_tower_base.rkm2";
}
const char* towerTurretFile(int32_t kind) {
    return kind == Building::kCannonTower ? "cannon_tower_turret.rkm2" : "ballista_tower_turret.rkm2";
}

int32_t levelLighting() { return gameState().levelLightingKind(); }

// A one-frame pose at the last frame of a clip; both -1 on a skeletal body.
void definePose(Model& model, const std::string& clip, const std::string& pose) {
    KeldModelCollection* c = model.getCollection();
    if (!c) return;
    if (!c->bones.empty()) {
        c->addAnimationRange(pose, -1, -1);
        return;
    }
    const int32_t last = int32_t(model.getAnimationFrameRange(clip) >> 16);
    c->addAnimationRange(pose, last, last);
}

}  // namespace bsetup

int32_t Building::battleOpposingTeam() {
    using namespace bsetup;
    const int32_t local = gameState().localTeam();
    if (IBattleWorld* world = currentBattleWorld()) {
        for (int32_t t : world->battleTeams()) {
            if (t != local) return t;
        }
    }
    return NO_TEAM;
}

const TowerValues* Building::towerValues(int32_t kind) {
    using namespace bsetup;
    if (kind < kCannonTower || kind > kCrystalTower) return nullptr;
    return &kTowers[kind - kCannonTower];
}

std::string Building::wallModelFor(int32_t level, bool gateSection) {
    using namespace bsetup;
    if (gateSection) {
        if (level >= 1 && level <= 4) return "gate1.rkm2";
        if (level >= 5 && level <= 7) return "gate2.rkm2";
        if (level == 8 || level == 9) return "gate3.rkm2";
        return "gate4.rkm2";
    }
    // Levels below 1 and above 10 would name files that do not exist.
    const int32_t digit = std::clamp(std::min(level, 10) - 1, 0, 9);
    return "wall" + std::to_string(digit) + ".rkm2";
}

Building::Building(int32_t kind, int32_t team_) : SVModel() {
    using namespace bsetup;
    typeId = kind;
    setTeam(team_);
    setUpKind();
    if (SVData* record = gameState().getTeamData(team_, kind)) setUpFromData(record);
}

Building::Building(SVData* record, int32_t team_) : SVModel() {
    using namespace bsetup;
    typeId = record ? record->type : -1;
    setTeam(team_);
    setUpKind();
    if (record) setUpFromData(record);
}

Building::~Building() {
    using namespace bsetup;
    if (GameTeam* side = gameState().getTeam(team)) side->removeModel(this, true);
    standPointBag.clear();
}

void Building::setUpKind() {
    using namespace bsetup;
    className_ = "Building";
    modelTypeId = kBuildingModelType;
    targetTypeId = kBuildingTargetType;
    buildingPriority = 1;
    weight = -1.0f;
    radius = kDefaultRadius;
    centerOffset[1] = kDefaultCentreHeight;
    bleedSize = 0.0f;
    immuneToDamageOverTime = 1;
    gate = locked = sideGate = false;
    turretBase.reset(nullptr);
    // Refills reuse it: a stand point allocates nothing.
    standPointBag.reserve(size_t(kStandPointCount));
    switch (typeId) {
        case kHeart:
            modelSubTypeId = kHeartSubType;
            targetTypeId = kHeartTargetType;
            unitScale = 1.0f;
            syncStatsEachUpdate = 1;
            break;
        case kWall:
            showHealthBar = 1;
            healthBarRange = levelLighting() == kNightLighting ? kAlwaysShown : kWallBarDistance;
            tracksBehindWall = 0;
            modelSubTypeId = kWallSubType;
            targetTypeId = kWallTargetType;
            loadBody(wallModelFor(1, false), 0);
            unitScale = 1.0f;
            deathSounds.push_back("building_collapse.wav");
            break;
        case kCannonTower:
        case kBallistaTower:
        case kCrystalTower: setUpTower(*towerValues(typeId)); break;
        default: break;
    }
    if (!weapons.empty()) {
        extraTargetTypes.push_back(1);
        extraTargetTypes.push_back(2);
    }
    if (turretBase.get() && movement) movement->maxPitch = kTurretAimPitch;
    GameTeam* side = gameState().getTeam(team);
    if ((side && side->computerControlled) || typeId == kWall) {
        addAI(kBuildingAI, kBuildingAIRange, kBuildingAIRange, 0.0f, 0.0f, 0.0f);
    }
}

void Building::setUpTower(const TowerValues& v) {
    using namespace bsetup;
    isArtillery = 1;
    modelSubTypeId = kTowerSubType;
    noKnockbackLaunch = 1;
    setInvulnerable(true, false, 0.0f);
    if (typeId == kCrystalTower) {
        loadBody("crystal_tower.rkm2", 0);
        setCastsShadows(true, true);
        setReceivesShadows(true, true);
    } else {
        auto* base = new Model(towerBaseFile(typeId));
        base->setCastsShadows(true, true);
        base->setReceivesShadows(true, true);
        addChild(base);
        turretBase.reset(base);
        auto* turret = new Model(towerTurretFile(typeId));
        const std::array<float, 3> swivel = base->getAttachPointPosition("swivel", false);
        turret->setPosition(swivel[0], swivel[1], swivel[2]);
        turret->setCastsShadows(true, true);
        turret->setReceivesShadows(true, true);
        addChild(turret);
        weaponPart.reset(turret);
    }
    targetingMode = v.preferredTarget;
    auto* w = new SVWeapon;
    w->setDamage(0.0f, 0.0f);
    if (v.damageKind >= 0) w->setDamageType(v.damageKind);
    w->coolDownDuration = v.coolDown;
    w->range = v.range;
    if (v.minRange >= 0.0f) w->minRange = v.minRange;
    w->maxRange = v.maxRange;
    if (v.force >= 0.0f) w->force = v.force;
    if (v.aoe >= 0.0f) w->aoe = v.aoe;
    w->extraFloat4 = 0.0f;
    if (v.effectArc >= 0.0f) w->effectArc = v.effectArc;
    if (v.seekCount >= 0.0f) {
        w->param1 = v.seekCount;
        w->param2 = v.seekRange;
    }
    if (typeId == kCrystalTower) w->chance = kCrystalChanceBase + kCrystalChancePerLevel * float(level);
    w->useSound = v.attackSound;
    w->projectileRef = v.projectileRef;
    w->projectileType = v.projectileType;
    w->projectileSpeed = v.projectileSpeed;
    w->shotTrailKind = 0;
    w->showShotEffect = false;
    addWeapon(w, true);
    towerWeapon.reset(w);
}

void Building::setUpFromData(SVData* record) {
    using namespace bsetup;
    SVModel::setUpFromData(record);
    if (!record || record->recordKind != SVData::RecordKind::kBuilding) return;
    syncStatProperties();
    level = record->level;
    wallIndex = record->getIntProperty("buildingIndex");
    modelSubTypeId = record->getIntProperty("modelSubType");
    if (towerValues(typeId) && towerWeapon.get()) {
        SVWeapon& w = *towerWeapon.get();
        w.coolDownDuration = record->getFloatProperty("param1");
        if (typeId == kCrystalTower) {
            w.chance = record->getFloatProperty("param2");
            w.param1 = record->getFloatProperty("param4");
            w.param2 = record->getFloatProperty("param3");
        }
    }
    hitSounds.clear();
    if (typeId == kWall) setUpWallSection();
    if (typeId == kHeart) setUpHeart();
}

void Building::setUpWallSection() {
    using namespace bsetup;
    if (wallIndex != 0) {
        loadBody(wallModelFor(level, false), 0);
        radius = kWallRadius;
    } else {
        gate = true;
        loadBody(wallModelFor(level, true), 0);
        definePose(*this, "open", "opened");
        definePose(*this, "close", "closed");
        idleAnimationName = "closed";
        playAnimation(std::string("closed"), 0.0f);
        radius = kGateRadius;
    }
    for (const char* sound : {"hit_wood1.wav", "hit_wood2.wav", "hit_wood3.wav"}) hitSounds.push_back(sound);
}

void Building::setUpHeart() {
    using namespace bsetup;
    IGameState& state = gameState();
    if (state.battleMode() == kObeliskMode && team == battleOpposingTeam()) {
        radius = kHeartRadius;
        occupySpace = kObeliskOccupySpace;
        loadBody("obelisk.rkm2", 0);
        hpStat = kObeliskHp;
        syncStatProperties();
        if (LightBeamExplosionEffect* beam = spawnLightBeamExplosion(kObeliskBeamColour, 0.0f, 0.0f, 0.0f,
                                                                     kObeliskBeamSize, kObeliskBeamSeconds,
                                                                     kObeliskBeamDelay)) {
            beam->setBlendMode(kDarkBlend);
            beam->followTarget.reset(this);
            beam->followAttachment = "aura";
            beam->setCullMode(1, true);
            attachedEffect.reset(beam);
        }
        return;
    }
    // Who holds the land decides, not which device runs the battle: the
    // body and radius feed every peer's approach points.
    const int32_t land = state.currentLandId();
    const int32_t side = state.currentLandSide();
    if ((side == 0 && team == state.landOwnerTeam(land)) || (side == 1 && team == battleOpposingTeam())) {
        radius = kBareHeartRadius;
        centerOffset[1] = kBareHeartCentreHeight;
        loadBody(std::string(), 0);
        return;
    }
    radius = kHeartRadius;
    loadBody(teamGame().isEvilTeam(team) ? "evil_outpost_keep.rkm2" : "outpost_keep.rkm2", 0);
    if (levelLighting() != kNightLighting) return;
    const bool own = team == state.localTeam();
    float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {0.0f, 0.0f, 0.0f};
    getBounds(lo, hi);
    const float height = hi[1] > lo[1] ? hi[1] - lo[1] : 0.0f;
    if (WorldLabel* old = screenLabel.get()) old->release();
    WorldLabel* label = battleHud().makeScreenLabel(this, ScreenLabelKind::Keep, std::string(),
                                                    kLabelHeightFactor * height);
    screenLabel.reset(label);
    if (!label) return;
    label->setIcon(own ? "castle_icon" : "to_battle_icon");
    label->setFade(1.0f);
}

void Building::onSpawn() {
    using namespace bsetup;
    if (team != NO_TEAM) {
        if (GameTeam* side = gameState().getTeam(team)) {
            const Vector3 f = side->facing;
            setDirection(f.x, f.y, f.z);
        }
        IGameState& state = gameState();
        if (typeId == kHeart && state.currentLandId() == kCastleLand && team == state.landOwnerTeam(kCastleLand)) {
            setDirection(0.0f, 0.0f, -1.0f);
        }
    }
    SVModel::onSpawn();
    if (GameWeapon* w = towerWeapon.get()) {
        orderedRange = w->range;
        attackMove(w->range, w->range, 0.0f);
    }
    if (GameTeam* side = gameState().getTeam(team)) side->addModel(this, true);
    IGameState& state = gameState();
    if (state.isInBattle()) {
        float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {0.0f, 0.0f, 0.0f};
        getBounds(lo, hi);
        const float h = hi[1] - lo[1];
        if (std::isfinite(h) && h > 0.0f) {
            pivotY = h;
            sinkDepth = h;
            animateProperty(this, &pivotY, 0.0f, h / kRiseSpeed, 0, 0.0f, AnimatedProperty::Registration);
            spawnBuildingCollapseEffect(this, -1.0f, h / kRiseSpeed);
        }
    } else if (!gate && weapons.empty()) {
        enablePreRenderCallback();
    }
    // The buff follows the team the game names for it (none in a network
    // battle), never this device's team as such.
    if (state.isNewGamePlusBuffActive() && team == state.newGamePlusBuffTeam()) state.applyNewGamePlusBuff(this);
}

Vector3 Building::getProjectileStartPoint(GameWeapon* weapon) {
    using namespace bsetup;
    if (auto* part = dynamic_cast<Model*>(weaponPart.get()); part && part->hasAttachPoint(muzzleDummyName)) {
        const std::array<float, 3> p = part->getAttachPointPosition(muzzleDummyName, true);
        return {p[0], p[1], p[2]};
    }
    return SVModel::getProjectileStartPoint(weapon);
}

}  // namespace keld
