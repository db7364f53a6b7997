// The gallery page "effects-combatants": the effects on combatants, with
// the game's effects installed, on stand-in fighters three times their
// size under a camera nearer and steeper than the usual one (the props are
// small). Far row: charge glows at 0.5 and 1 (spawned every frame, as while
// charging), a shield sized from the fighter and one flattened, a taunt,
// the status auras on the ground. Second row: a charge ring, a charging orb
// held at 0.6 and one grown to its burst, the target reticle, the disarm
// sign and the world overlay (the view tinted, its fighter masked out).
// Third row: the steadfast rocks, a fighter sinking, a slash, a dust puff
// and a dust cloud. Near row: a line of dust, musket smoke, an ice crystal,
// a ring of brambles and the status auras on a wall (y 120: two of the
// four).
#include <cstdint>
#include <string>
#include <vector>

#include "app/scenes/EffectsGallery.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/Reference.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/primitive/Box.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/Game3DWeapon.h"
#include "game/effects/GameEffects.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/combatants/CombatantMarkers.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/combatants/WeaponEffects.h"
#include "game/effects/shots/MusketSmokeEffect.h"

namespace keld::app {

namespace {

constexpr const char* kCombatantModel = "fighter.rkm2";
constexpr const char* kWallTexture = "effects_gallery_ground.png";
// The stand-in is 9 units tall; three times that reads from the page's camera.
constexpr float kCombatantScale = 3.0f;
constexpr float kCombatantRadius = 12.0f;
constexpr float kCombatantCentre = 14.0f;
constexpr float kWallHeight = 120.0f;
constexpr float kWallSide = 24.0f;
constexpr int32_t kWarm = 0xFF7020;
constexpr int32_t kGold = 0xFFD040;
constexpr float kLong = 30.0f;
// Spawned once: the page is looked at before a second spawn.
constexpr float kOnce = 100.0f;
constexpr float kEveryFrame = 1.0f / EffectsGalleryLayout::kFrameRate;
constexpr float kOrbSize = 0.5f;
constexpr float kOrbLift = 30.0f;
// The bursting orb's progress reaches 1 on this frame.
constexpr int kOrbFullFrame = 50;

// Six columns and four rows, nearer rows lower on the screen; the camera
// looks down steeply, so that the near rows are not much larger than the
// far ones.
constexpr int kColumns = 6;
constexpr float kColumnSpacing = 90.0f;
constexpr float kRowSpacing = 72.0f;

EffectsCamera combatantsCamera() {
    EffectsCamera c;
    c.position = Vector3{0.0f, 350.0f, 200.0f};
    c.pitch = 62.0f;
    return c;
}

Vector3 cell(int column, int row) {
    return Vector3{(float(column) - 0.5f * float(kColumns - 1)) * kColumnSpacing, 0.0f,
                   (float(row) - 1.5f) * kRowSpacing};
}

// The page's shared particles in its own world (a battle world's systems
// the fighters' effects spawn into); each lets go of the shared slot as it
// goes.
class PageParticles : public SingleParticleEffects {
public:
    explicit PageParticles(bool additive) {
        if (!additive) setBlendMode(0);
    }
    ~PageParticles() override {
        if (Game3DModel::sharedSparkEffects == this) Game3DModel::sharedSparkEffects = nullptr;
        if (Game3DEnvironment::sharedNormalParticles == this) Game3DEnvironment::sharedNormalParticles = nullptr;
    }
};

// The charging orb is found by name in the game's kind of battle world: one
// that is never drawn holds it during each call, the page's world between
// them. The stand goes with the page's world, and the battle world with it.
class OrbStand : public DisplayObject {
public:
    OrbStand() {
        className_ = "OrbStand";
        IBattleWorld* page = currentBattleWorld();
        auto* world = new Game3DEnvironment();
        world_.reset(world);
        // The page stays the battle world, and its fighters present themselves.
        setCurrentBattleWorld(page);
        if (FighterTable* table = world->ownFighterTable()) table->moveAllTo(FighterTable::processWide());
    }
    ~OrbStand() override {
        if (Game3DEnvironment* world = world_.get()) world->destroy();
    }
    AuraEffect* update(Layer3D& layer, TypedReference<AuraEffect>& kept, const std::string& name,
                       const Vector3& at, float progress) {
        Game3DEnvironment* world = world_.get();
        if (!world) return nullptr;
        AuraEffect* orb = kept.get();
        if (orb && orb->parent == &layer) {
            layer.removeChild(orb);
            world->addChild(orb);
        }
        IBattleWorld* page = currentBattleWorld();
        setCurrentBattleWorld(world);
        if (orb) orb->setPositionVec(at);
        orb = updateChargingOrb(name, kGold, kOrbSize, progress);
        setCurrentBattleWorld(page);
        if (!orb) return nullptr;
        orb->setPositionVec(at);
        world->removeChild(orb);
        layer.addChild(orb);
        kept.reset(orb);
        return orb;
    }

private:
    TypedReference<Game3DEnvironment> world_;
};

// What a page's world is given once: the game's effects, the shared
// particles and the orb's stand. A new world (a new gallery) gets its own.
TypedReference<OrbStand> gOrbStand;
TypedReference<PageParticles> gSparks, gDust;

OrbStand& stage(Layer3D& layer) {
    installGameEffects();
    OrbStand* stand = gOrbStand.get();
    if (!stand || stand->parent != &layer) {
        // The battle world first: it takes the shared slots the page's
        // particles then take back.
        stand = new OrbStand();
        layer.addChild(stand);
        gOrbStand.reset(stand);
        auto* sparks = new PageParticles(true);
        auto* dust = new PageParticles(false);
        layer.addChild(sparks);
        layer.addChild(dust);
        gSparks.reset(sparks);
        gDust.reset(dust);
    }
    Game3DModel::sharedSparkEffects = gSparks.get();
    Game3DEnvironment::sharedNormalParticles = gDust.get();
    return *stand;
}

// The stations' fighters, by station, each made with its station's first
// spawn.
enum Fighter {
    kChargeHalf,
    kChargeFull,
    kShieldSized,
    kShieldFlat,
    kTaunt,
    kAuraGround,
    kAuraWall,
    kChargeRing,
    kTarget,
    kDisarm,
    kOverlay,
    kRocks,
    kSinking,
    kSlash,
    kBrambles,
    kFighterCount
};
TypedReference<Game3DModel> gFighters[kFighterCount];
TypedReference<AuraEffect> gOrbHeld, gOrbBursting;

Game3DModel* fighterAt(Layer3D& layer, const Vector3& at, Fighter which) {
    stage(layer);
    TypedReference<Game3DModel>& kept = gFighters[which];
    Game3DModel* f = kept.get();
    if (f && f->parent == &layer) return f;
    f = new Game3DModel(kCombatantModel, 0);
    f->team = 1;
    f->setScale(kCombatantScale, kCombatantScale, kCombatantScale);
    f->radius = kCombatantRadius;
    f->centerOffset[1] = kCombatantCentre;
    f->setPosition(at.x, at.y, at.z);
    // Facing the camera's right: the slash and the smoke go across the page.
    f->setRotation(0.0f, 90.0f, 0.0f);
    layer.addChild(f);
    kept.reset(f);
    return f;
}

int galleryFrame() {
    auto* gallery = dynamic_cast<EffectsGallery*>(KeldApplication::current());
    return gallery ? gallery->frame() : 0;
}

Effect* chargeStation(Layer3D& layer, const Vector3& at, Fighter which, float strength) {
    spawnChargeEffect(fighterAt(layer, at, which), 0, kWarm, strength);
    return nullptr;
}

Effect* shieldStation(Layer3D& layer, const Vector3& at, Fighter which, bool sized) {
    return addShieldAura(fighterAt(layer, at, which), "shield", 0x40C0FF, sized, 40.0f);
}

Effect* tauntStation(Layer3D& layer, const Vector3& at) {
    addTauntAura("taunt", fighterAt(layer, at, kTaunt), 0xFF3030, kWarm);
    return nullptr;
}

Effect* groundAuraStation(Layer3D& layer, const Vector3& at) {
    addModelAura("glow", fighterAt(layer, at, kAuraGround), kWarm, kLong);
    return nullptr;
}

// On a stand-in wall: a grey pillar whose top is the fighter's ground.
Effect* wallAuraStation(Layer3D& layer, const Vector3& at) {
    if (!gFighters[kAuraWall].get() || gFighters[kAuraWall]->parent != &layer) {
        auto* wall = new Box(kWallTexture, Box::kUvTiled, false, kWallSide, kWallHeight, kWallSide, 1.0f, 1.0f, 1.0f);
        wall->setPosition(at.x - 0.5f * kWallSide, at.y - kWallHeight, at.z - 0.5f * kWallSide);
        layer.addChild(wall);
    }
    addModelAura("glow", fighterAt(layer, at, kAuraWall), kWarm, kLong);
    return nullptr;
}

Effect* chargeRingStation(Layer3D& layer, const Vector3& at) {
    spawnChargeRing(fighterAt(layer, at, kChargeRing), kWarm);
    return nullptr;
}

Effect* orbHeldStation(Layer3D& layer, const Vector3& at) {
    const Vector3 lifted{at.x, at.y + kOrbLift, at.z};
    return stage(layer).update(layer, gOrbHeld, "galleryOrbHeld", lifted, 0.6f);
}

// Grows from 0.2 to 1 by frame 50, and bursts there.
Effect* orbBurstStation(Layer3D& layer, const Vector3& at) {
    const Vector3 lifted{at.x, at.y + kOrbLift, at.z};
    const float progress = 0.2f + 0.8f * float(galleryFrame() - 1) / float(kOrbFullFrame - 1);
    return stage(layer).update(layer, gOrbBursting, "galleryOrbBursting", lifted, progress);
}

Effect* markerStation(Layer3D& layer, const Vector3& at, Fighter which) {
    Game3DModel* f = fighterAt(layer, at, which);
    if (which == kTarget) addTargetMarker(f, kLong);
    else addDisarmMarker(f, kLong);
    return nullptr;
}

Effect* overlayStation(Layer3D& layer, const Vector3& at) {
    addWorldOverlay(fighterAt(layer, at, kOverlay), kLong);
    return nullptr;
}

Effect* rocksStation(Layer3D& layer, const Vector3& at) {
    addSteadfastRocks(fighterAt(layer, at, kRocks), kLong);
    return nullptr;
}

Effect* sinkingStation(Layer3D& layer, const Vector3& at) {
    Game3DModel* f = fighterAt(layer, at, kSinking);
    // Down by its own height, and kept there.
    f->removeAfterDeath = 0;
    f->sinkDepth = 9.0f * kCombatantScale;
    sinkIntoGround(f);
    return nullptr;
}

Effect* dustPuffStation(Layer3D& layer, const Vector3& at) {
    stage(layer);
    spawnGroundDust(at.x, at.y, at.z, 20.0f, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f);
    return nullptr;
}

Effect* dustCloudStation(Layer3D& layer, const Vector3& at) {
    stage(layer);
    spawnDustCloud(at.x, at.y, at.z, 20.0f, 0.0f, 0.0f, 0.0f);
    return nullptr;
}

Effect* dustTrailStation(Layer3D& layer, const Vector3& at) {
    stage(layer);
    spawnDustTrail(at.x - 35.0f, at.y + 2.0f, at.z, at.x + 35.0f, at.y + 2.0f, at.z);
    return nullptr;
}

Effect* musketSmokeStation(Layer3D& layer, const Vector3& at) {
    stage(layer);
    return spawnMusketSmoke(-1, at.x - 30.0f, at.y + 20.0f, at.z, 1.0f, 0.0f, 0.0f, 20.0f, -1.0f);
}

Effect* slashStation(Layer3D& layer, const Vector3& at) {
    Game3DModel* f = fighterAt(layer, at, kSlash);
    if (f->weapons.empty()) f->addWeapon(new Game3DWeapon(), true);
    spawnSlashTrail(f->weapons.front());
    return nullptr;
}

Effect* iceStation(Layer3D& layer, const Vector3& at) {
    stage(layer);
    spawnIceShards(at.x, at.y, at.z, -1.0f, -1.0f);
    return nullptr;
}

Effect* bramblesStation(Layer3D& layer, const Vector3& at) {
    spawnBrambleRing(fighterAt(layer, at, kBrambles));
    return nullptr;
}

struct CombatantStation {
    const char* label;
    int column, row;
    float period, age;
    Effect* (*spawn)(Layer3D&, const Vector3&);
    float lift = 0.0f;
};

const CombatantStation kCombatantStations[] = {
    {"charge 0.5", 0, 0, kEveryFrame, kEveryFrame,
     [](Layer3D& l, const Vector3& at) { return chargeStation(l, at, kChargeHalf, 0.5f); }},
    {"charge 1", 1, 0, kEveryFrame, kEveryFrame,
     [](Layer3D& l, const Vector3& at) { return chargeStation(l, at, kChargeFull, 1.0f); }},
    {"shield sized", 2, 0, kOnce, 1.0f,
     [](Layer3D& l, const Vector3& at) { return shieldStation(l, at, kShieldSized, true); }},
    {"shield flat", 3, 0, kOnce, 1.0f,
     [](Layer3D& l, const Vector3& at) { return shieldStation(l, at, kShieldFlat, false); }},
    {"taunt", 4, 0, kOnce, 1.0f, &tauntStation},
    {"aura ground", 5, 0, kOnce, 1.0f, &groundAuraStation},
    {"charge ring", 0, 1, 2.0f, 0.4f, &chargeRingStation},
    {"orb 0.6", 1, 1, kEveryFrame, kEveryFrame, &orbHeldStation},
    {"orb burst", 2, 1, kEveryFrame, kEveryFrame, &orbBurstStation},
    {"target", 3, 1, kOnce, 1.0f, [](Layer3D& l, const Vector3& at) { return markerStation(l, at, kTarget); }},
    {"disarm", 4, 1, kOnce, 1.0f, [](Layer3D& l, const Vector3& at) { return markerStation(l, at, kDisarm); }},
    {"overlay", 5, 1, kOnce, 1.5f, &overlayStation},
    {"rocks", 0, 2, kOnce, 1.9f, &rocksStation},
    {"sinking", 1, 2, kOnce, 0.3f, &sinkingStation},
    {"slash", 2, 2, 1.0f, 0.2f, &slashStation},
    {"dust puff", 3, 2, 1.0f, 0.4f, &dustPuffStation},
    {"dust cloud", 4, 2, 2.0f, 0.6f, &dustCloudStation},
    {"dust trail", 0, 3, 1.0f, 0.3f, &dustTrailStation},
    {"musket smoke", 1, 3, 1.5f, 0.3f, &musketSmokeStation},
    {"ice", 2, 3, kOnce, 1.9f, &iceStation},
    {"brambles", 3, 3, 2.0f, 0.5f, &bramblesStation},
    // The pillar rises over the empty cell behind it and to its right.
    {"aura wall", 4, 3, kOnce, 1.0f, &wallAuraStation, kWallHeight},
};

std::vector<EffectsStation> combatantStations() {
    std::vector<EffectsStation> stations;
    for (const CombatantStation& s : kCombatantStations) {
        EffectsStation e;
        e.label = s.label;
        e.point = cell(s.column, s.row);
        e.point.y += s.lift;
        e.spawn = s.spawn;
        e.period = s.period;
        e.ageAtFrame60 = s.age;
        stations.push_back(std::move(e));
    }
    return stations;
}

}  // namespace

void registerCombatantsPage() {
    if (findEffectsPage("combatants")) return;
    registerEffectsPage("combatants",
                        "effects on stand-in fighters: charges, shields, a taunt, status auras on the ground and on "
                        "a wall, a charge ring, charging orbs, markers, the world overlay, rocks, sinking, dust, "
                        "musket smoke, a slash, ice and brambles",
                        combatantStations(), combatantsCamera());
}

}  // namespace keld::app
