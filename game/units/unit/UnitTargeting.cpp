// The unit's target score and weight for the movement's choices, and what
// the kinds add to the start of an attack (the rocketeer's fuse) and to its
// blow (the sapper's blast, the war elephant's dust).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "framework/weapons/GameWeapon.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IBattleHud.h"
#include "game/units/unit/Unit.h"

namespace keld {

namespace {

constexpr float kAttackTargetScore = 999.0f;
constexpr float kFullScore = 999999.0f;
constexpr float kBannermanScore = 10.0f;
constexpr int32_t kBuildingModelType = 2;
constexpr int32_t kHeroSubType = 2;
constexpr int32_t kWallSubType = 3;
constexpr int32_t kGateSubType = 4;
constexpr int32_t kHeroTargetType = 1;
// The score's list weights: the first of n codes counts 1 + 0.6 x (n - 1).
constexpr float kCriterionWeightStep = 0.6f;
// The fuse: action state "working", its seconds, and its label.
constexpr int32_t kWorkingActionState = 104;
constexpr float kShortestFuse = 40.0f;
constexpr float kLongestFuse = 60.0f;
constexpr float kFuseLabelHeight = 2.25f;
constexpr float kFuseLabelNearFade = 1400.0f;
constexpr float kFuseLabelFarFade = 1600.0f;
constexpr float kBlastSizePerForce = 0.005f;

// A number property whatever its type; 0 when missing.
float unitNumberProperty(const Object& o, std::string_view name) {
    const Property* p = o.findProperty(name);
    if (!p) return 0.0f;
    switch (p->type()) {
        case PropertyType::Int: return float(p->intValue());
        case PropertyType::Int64: return float(p->int64Value());
        case PropertyType::Float: return p->floatValue();
        case PropertyType::Double: return float(p->doubleValue());
        default: return 0.0f;
    }
}

float capped(float v) { return std::min(1.0f, v); }

// The candidate as a combatant, or null. Most candidates are units: their
// exact type is checked first, which costs no walk of the class tree.
const SVModel* unitCombatantOf(const Game3DModel* candidate) {
    if (typeid(*candidate) == typeid(Unit)) return static_cast<const Unit*>(candidate);
    return dynamic_cast<const SVModel*>(candidate);
}

}  // namespace

// --- Scores and weights ---------------------------------------------------------

namespace {

// A combatant's kind values are bound to its fields under their names: they
// are read there, without a look-up by name; any other model by name.
template <class T>
float unitKindValueOf(const Game3DModel& c, const SVModel* sv, T SVModel::*field, std::string_view name) {
    return sv ? float(sv->*field) : unitNumberProperty(c, name);
}

}  // namespace

float Unit::criterionValue(int32_t code, Game3DModel& c, const SVModel* sv) {
    switch (code) {
        case 0: return 1.0f - capped(distanceToPoint(c.x, c.y, c.z) / 600.0f);
        case 1: return capped(distanceToPoint(c.x, c.y, c.z) / 2000.0f);
        case 2: return capped(c.hp / 500.0f);
        case 3: return 1.0f - capped(c.hp / 500.0f);
        case 4: return capped(c.maxHp / 500.0f);
        case 5: return 1.0f - capped(c.maxHp / 500.0f);
        case 6: return capped(unitKindValueOf(c, sv, &SVModel::armorPriority, "armorPriority") / 100.0f);
        case 7: return 1.0f - capped(unitKindValueOf(c, sv, &SVModel::armorPriority, "armorPriority") / 100.0f);
        case 8: return unitKindValueOf(c, sv, &SVModel::siegePriority, "siegePriority");
        case 9: return randomFloat(0.0f, 1.0f);
        case 10: return capped(c.getStat("defenseStat") / 100.0f);
        case 11: return unitKindValueOf(c, sv, &SVModel::heroPriority, "heroPriority");
        case 12: return unitKindValueOf(c, sv, &SVModel::wallUnitPriority, "wallUnitPriority");
        case 13: return capped(unitKindValueOf(c, sv, &SVModel::rangedUnitPriority, "rangedUnitPriority") / 1000.0f);
        case 14: return 1.0f - unitKindValueOf(c, sv, &SVModel::heroPriority, "heroPriority");
        case 15: return unitKindValueOf(c, sv, &SVModel::buildingPriority, "buildingPriority");
        case 17: return unitKindValueOf(c, sv, &SVModel::speedyAttackPriority, "speedyAttackPriority");
        case 18: return c.typeId == kBannermanType ? 1.0f : 0.0f;
        case 19: return unitKindValueOf(c, sv, &SVModel::magicImmune, "magicImmune");
        default: return 0.0f;
    }
}

float Unit::getTargetPriority(Game3DModel* candidate) {
    if (!candidate) return 0.0f;
    if (candidate == target && isAttacking()) return kAttackTargetScore;
    const SVModel* sv = unitCombatantOf(candidate);
    const bool building = unitKindValueOf(*candidate, sv, &SVModel::modelTypeId, "modelType") == float(kBuildingModelType);
    switch (targetingMode) {
        case 2: return building ? 0.0f : candidate->hp;
        case 3: return building ? 0.0f : kFullScore - candidate->hp;
        case 4: return building ? 0.0f : candidate->maxHp;
        case 5: return building ? 0.0f : kFullScore - candidate->maxHp;
        case 18: return candidate->typeId == kBannermanType ? kBannermanScore : 0.0f;
        default: break;
    }
    const auto n = int32_t(targetPriorities.size());
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float weight = 1.0f + kCriterionWeightStep * float(n - 1 - i);
        sum += criterionValue(targetPriorities[size_t(i)], *candidate, sv) * weight;
    }
    return sum;
}

int32_t Unit::getAttackBonusAgainst(Game3DModel* candidate, int32_t) {
    if (!candidate) return 0;
    const SVModel* sv = unitCombatantOf(candidate);
    const auto subType = int32_t(unitKindValueOf(*candidate, sv, &SVModel::modelSubTypeId, "modelSubType"));
    if (subType == kWallSubType) return 3;
    if (subType == kGateSubType) return 7;
    if (candidate->typeId == kBannermanType) return 3;
    if (subType == kHeroSubType) {
        switch (typeId) {
            case 1005: return 20;
            case 1014: return 15;
            case 1016: return 5;
            case 1028:
            case 1034:
            case 1041:
            case 1046:
            case 1047:
            case 1048:
            case 1118: return 20;
            default: break;
        }
    }
    if (!extraTargetTypes.empty() &&
        std::find(extraTargetTypes.begin(), extraTargetTypes.end(), kHeroTargetType) == extraTargetTypes.end()) {
        return 1;
    }
    return subType == kHeroSubType ? 7 : 1;
}

// --- The attack's additions ---------------------------------------------------------

void Unit::startAttack(GameWeapon* weapon) {
    SVModel::startAttack(weapon);
    if (weapon && typeId == kRocketeerType) lightFuse();
}

void Unit::lightFuse() {
    setTag(1);
    setActionState(kWorkingActionState);
    abilityValue = randomFloat(kShortestFuse, kLongestFuse);
    if (WorldLabel* previous = screenLabel.get()) previous->release();
    screenLabel.reset();
    WorldLabel* label = battleHud().makeWorldLabel(this, "enemyLabel", centerOffset[1] * kFuseLabelHeight,
                                                   kFuseLabelNearFade, kFuseLabelFarFade);
    if (!label) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", double(abilityValue));
    label->setText(text);
    screenLabel.reset(label);
}

void Unit::attackEffect(GameWeapon* weapon) {
    if (!weapon || dead || isReleased()) return;
    if (typeId == kSapperType) {
        blowUp(*weapon);
        return;
    }
    SVModel::attackEffect(weapon);
    if (typeId == kWarElephantType && weapon->coneStrike && !isReleased()) {
        const Vector3 f = getForwardVector();
        spawnGroundDust(x + f.x * radius, y, z + f.z * radius, radius, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f);
    }
}

// The blast goes off where the blow would land: toward the target, at most
// the weapon's reach away; with no target left, where the sapper stands.
void Unit::blowUp(GameWeapon& weapon) {
    lockstepLog(">> %d: attack effect", unitNumber);
    float px = x, py = y, pz = z;
    Game3DModel* aim = target;
    if (aim && !aim->isReleased() && !aim->dead) {
        const float dx = aim->x - x, dz = aim->z - z;
        const float d = std::sqrt(dx * dx + dz * dz);
        const float reach = std::min(d, std::max(0.0f, weapon.range));
        if (d > 0.0f && std::isfinite(d)) {
            px = x + dx / d * reach;
            pz = z + dz / d * reach;
        }
        py = aim->y;
    }
    spawnExplosionEffect(false, -1, px, py, pz, weapon.force * kBlastSizePerForce, 0.0f);
    die();
}

}  // namespace keld
