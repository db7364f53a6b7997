// The unit's construction in seven steps (its recipe through the kind
// builder, then the common finish), its data set-up and clean-up, its
// destruction, and the slots the later unit behaviours fill.
#include "game/units/unit/Unit.h"

#include <algorithm>

#include "engine/core/math/Random.h"
#include "engine/display/Layer.h"
#include "engine/particles/Effect.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "framework/weapons/GameWeapon.h"
#include "game/data/SVData.h"
#include "game/services/IBattleServices.h"
#include "game/services/IGameState.h"
#include "game/units/UnitData.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindRecipes.h"

namespace keld {

namespace {

constexpr int32_t kCharacterModelType = 1;
constexpr int32_t kUnitSubType = 1;
constexpr int32_t kGroundUnitTargetType = 2;
constexpr int32_t kWallUnitTargetType = 3;
constexpr int32_t kUnitOccupySpace = 2;
constexpr int32_t kWallUnitCategory = 1;
constexpr int32_t kPriorityTargetingMode = 16;
constexpr int32_t kWallUnitCriterion = 12;
constexpr int32_t kDwarfRace = 1;
constexpr float kDwarfCentreHeight = 30.0f;
constexpr float kCentreHeight = 40.0f;
constexpr float kMirrorChance = 0.2f;
constexpr float kLowestScale = 0.98f;
constexpr float kHighestScale = 1.02f;
// The gun shots: the delivery kind of a musket ball and the model kind of a shell.
constexpr int32_t kGunDeliveryKind = 810;
constexpr int32_t kGunProjectileModel = 15;

}  // namespace

Unit::Unit(int32_t unitType, int32_t teamNumber, int32_t ownerPlayer) {
    // 1. The combatant, its class and type.
    className_ = "Unit";
    typeId = unitType;

    // 2. Team and owner.
    setTeam(teamNumber);
    if (ownerPlayer != 0) setPlayerOwner(ownerPlayer);

    // 3. Defaults (the own fields start cleared).
    modelTypeId = kCharacterModelType;
    modelSubTypeId = kUnitSubType;
    targetTypeId = kGroundUnitTargetType;
    radius = 20.0f;
    centerOffset[1] = -1.0f;
    setOccupySpace(kUnitOccupySpace);
    unlimitedStamina = 1;
    strikeTargetOnly = 1;
    showHealthBar = 1;
    pushesCrowd = 1;
    pushableByAllies = 1;
    healthBarSize = 6.0f;
    healthBarRange = 400.0f;
    displayName.clear();
    healthBarNamed = 0;
    attackShoutChance = 0.5f;

    // 4. The team's record of the kind.
    SVData* record = gameState().getTeamData(teamNumber, unitType);
    if (record) setUpFromData(record);

    // 5. The level (the record's, else the base's) and the wall-unit mark.
    const bool wallUnit = record && record->category == kWallUnitCategory;

    // 6. The kind's recipe, when it has one.
    KindBuilder builder(*this, *this, dynamic_cast<const UnitData*>(record), level);
    runKindRecipe(unitType, builder);

    // 7. The finish every kind runs.
    finishConstruction(wallUnit);
}

Unit* Unit::create(int32_t unitType, int32_t teamNumber, int32_t ownerPlayer) {
    auto* unit = new Unit(unitType, teamNumber, ownerPlayer);
    if (Layer* layer = battleServices().battleLayer()) layer->addChild(unit);
    return unit;
}

void Unit::finishConstruction(bool wallUnit) {
    if (attackShoutChance > 0.0f && attackShouts.empty() && !dataSounds.empty()) attackShouts = dataSounds;
    if (centerOffset[1] < 0.0f) {
        centerOffset[1] = (raceTypeId == kDwarfRace ? kDwarfCentreHeight : kCentreHeight) * unitScale;
    }
    if (!targetPriorities.empty()) targetingMode = kPriorityTargetingMode;
    if (wallUnit || wallUnitRequested) targetTypeId = kWallUnitTargetType;
    if (GameWeapon* main = currentWeapon) {
        if (!main->coneStrike && movement) movement->strictSpots = 0;
        if (main->projectileType == kGunDeliveryKind || main->projectileRef == kGunProjectileModel) {
            hasGunPowderWeapon = 1;
        }
    }
    mirrored = randomChance(kMirrorChance) ? 1 : 0;
    unitScale *= randomFloat(kLowestScale, kHighestScale);
    prefersWalls = targetingMode == kWallUnitCriterion ||
                   std::find(targetPriorities.begin(), targetPriorities.end(), kWallUnitCriterion) !=
                       targetPriorities.end();
    // The kind's values went straight into their bound members, unheard: the
    // battle's views by them (the auras' members, the target filters) learn
    // them now.
    for (const char* name : {"raceType", "modelType", "modelSubType", "targetType"}) {
        setIntProperty(name, getIntProperty(name), true);
    }
}

void Unit::setUpFromData(SVData* record) {
    SVModel::setUpFromData(record);
    if (!record) return;
    // The record's race is the unit's race code; a recipe may set another.
    raceTypeId = record->race;
    level = record->level;
    if (dynamic_cast<UnitData*>(record)) dataSounds = record->sounds;
}

void Unit::cleanUp() {
    SVModel::cleanUp();
    if (Effect* effect = abilityEffect.get()) effect->stop();
    abilityEffect.reset();
}

Unit::~Unit() {
    if (Effect* effect = abilityEffect.get()) effect->stop();
    abilityEffect.reset();
    // The plague is let out when its carrier is removed.
    if (typeId == kPlagueType) releasePlague();
    releaseTeamCount();
    linkedUnits.clear();
}

// Only a count that spawning took is given back: a unit that never
// spawned (a viewer's model, a refused wave) would otherwise take one off
// its team's live count.
void Unit::releaseTeamCount() {
    if (!teamCounted || teamCountReleased) return;
    teamCountReleased = 1;
    GameTeam* side = gameState().getTeam(team);
    if (!side) return;
    if (playerOwner < 1) {
        --side->unitCounts[typeId];
    } else if (GameTeam::Player* owner = side->getPlayer(playerOwner)) {
        --owner->unitCounts[typeId];
    }
}

// --- Auras: the unit's own rule on taking one is in UnitHits.cpp ------------------

void Unit::onAuraEnter(Game3DModel* emitter, const std::string& name) { SVModel::onAuraEnter(emitter, name); }
void Unit::onAuraLeave(Game3DModel* emitter, const std::string& name) { SVModel::onAuraLeave(emitter, name); }

}  // namespace keld
