// The character stat block carried over to the fighter every frame, and the
// overhead bars kept in step. Equipment, skills, techs and auras change the
// block; what they change reaches the fighter within a frame. Both run every
// frame for every combatant, so each write waits for a change: a steady
// frame compares and writes nothing, and allocates nothing.
//
// The stat copy runs in the lockstep turn (its trace lines and the hit
// points it rescales are the same on every device); the bars are
// presentation only. Neither draws from a random stream.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/Object3D.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"

namespace keld {

namespace statsync {

constexpr int32_t kUnitModelType = 1;
constexpr int32_t kBuildingModelType = 2;
constexpr int32_t kHeroSubType = 2;
// Its overhead display sits lower: one centre height and 20.
constexpr int32_t kLowMarkerType = 1096;
constexpr float kMarkerLift = 20.0f;
constexpr float kMarkerFadeSeconds = 0.25f;
constexpr float kScaleSeconds = 0.1f;
// The body's sizes follow half of a scale change.
constexpr float kSizeShare = 0.5f;
// The bar in team colour is the health colour this dark.
constexpr float kTeamTintShade = 0.6f;
constexpr int32_t kMeleeDamage = 8;
constexpr int32_t kRangedDamage = 9;
constexpr int32_t kExplosiveDamage = 10;

// Bit for bit: a NaN that stays is no change.
bool differs(float a, float b) { return std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b); }

// Sets the float property `name` (whose member is `maximum`) to `wanted`;
// the change the member took (0 when it kept its value, a limit included).
float setMaximum(SVModel& m, std::string_view name, const float& maximum, float wanted) {
    if (maximum == wanted) return 0.0f;
    const float old = maximum;
    m.changeFloat(name, wanted);
    return maximum - old;
}

// A value above the new maximum comes down to it; a grown maximum raises it
// by the growth.
void rescaleValue(SVModel& m, std::string_view name, float value, float maximum, float dif) {
    if (value > maximum) {
        m.changeFloat(name, maximum);
    } else if (dif > 0.0f) {
        m.changeFloat(name, value + dif);
    }
}

// A missing entry reads as no reduction: 0 needs none.
void setReduction(std::map<int32_t, float>& table, int32_t kind, float value) {
    auto it = table.find(kind);
    if (it != table.end()) {
        if (differs(it->second, value)) it->second = value;
    } else if (value != 0.0f) {
        table.emplace(kind, value);
    }
}

// A scale an animation can start from or go to.
bool usableScale(float s) { return s > 0.0f && std::isfinite(s); }

int32_t packColour(const HealthColor& c, float shade) {
    const auto byte = [shade](float v) {
        const float b = v * shade;
        return b > 255.0f ? 255 : (b > 0.0f ? int32_t(b) : 0);
    };
    return (byte(c.red) << 16) | (byte(c.green) << 8) | byte(c.blue);
}

// The bars' friendly mark.
void markFriendly(ProgressBar& bar, bool friendly) { bar.addIntProperty("friendly", friendly ? 1 : 0); }

// The object and every descendant: a shown display is drawn unlit (lit, the
// bars would take the scene's shade).
void ignoreLightingBelow(DisplayObject& object) {
    object.setIgnoreLighting(true);
    for (int32_t i = 0; i < object.getNumChildren(); ++i) ignoreLightingBelow(*object.getChildAt(i));
}

}  // namespace statsync

void SVModel::syncStatProperties() {
    if (statsync::differs(weight, weightStat)) changeFloat("weight", weightStat);

    Game3DMovement* move = movement;
    float v = (running ? runSpeedStat : speedStat) * mobilityStat;
    // Having neither weapon counts as charging too.
    if (attackingWeapon == chargeWeapon) v *= chargeSpeedMultiplier;
    if (modelTypeId == statsync::kBuildingModelType) v = 0.0f;
    if (move) {
        if (statsync::differs(move->rotationSpeed, rotationStat)) move->rotationSpeed = rotationStat;
        if (statsync::differs(move->moveSpeed, v)) {
            move->moveSpeed = v;
            move->updateGroupForSpeed(1.0f);
        }
    }

    // A dead combatant's maxima follow; its pools and the trace do not.
    const bool alive = dead == 0;
    if (hpStat > 0.0f) {
        const float dif = statsync::setMaximum(*this, "maxHp", maxHp, std::round(hpStat));
        if (dif != 0.0f && alive) {
            lockstepLog(">> %d: updating hpStat to %f -- maxHp = %f, dif = %f", unitId, double(hpStat), double(maxHp),
                        double(dif));
            statsync::rescaleValue(*this, "hp", hp, maxHp, dif);
        }
    }
    if (manaStat > 0.0f) {
        const float dif = statsync::setMaximum(*this, "maxMp", maxMp, std::round(manaStat));
        if (dif != 0.0f && alive) {
            lockstepLog(">> %d: updating manaStat to %f -- maxMp = %f, dif = %f", unitId, double(manaStat),
                        double(maxMp), double(dif));
            statsync::rescaleValue(*this, "mp", mp, maxMp, dif);
        }
    }
    if (staminaStat > 0.0f) {
        const float dif = statsync::setMaximum(*this, "maxStamina", maxStamina, std::round(staminaStat));
        if (dif != 0.0f && alive) {
            lockstepLog(">> %d: updating staminaStat to %f -- maxStamina = %f, dif = %f", unitId,
                        double(staminaStat), double(maxStamina), double(dif));
            statsync::rescaleValue(*this, "stamina", staminaPoints, maxStamina, dif);
        }
    }
    // Block time keeps its fractions.
    if (blockTimeStat > 0.0f) {
        const float dif = statsync::setMaximum(*this, "maxBlockTime", maxBlockTime, blockTimeStat);
        if (dif != 0.0f && alive) {
            lockstepLog(">> %d: updating blockTimeStat to %f -- maxBlockTime = %f, dif = %f", unitId,
                        double(blockTimeStat), double(maxBlockTime), double(dif));
            statsync::rescaleValue(*this, "blockTime", blockTime, maxBlockTime, dif);
        }
    }

    if (battleState().secondTick() == 0 && (flags & kFlagIn3DLayer)) syncPriorities();
    if (appliedScale != -1.0f && statsync::differs(appliedScale, unitScale)) syncScale();
    syncDamageReductions();
}

void SVModel::syncPriorities() {
    if (modelTypeId == statsync::kUnitModelType && statsync::differs(armorPriority, armorStat)) {
        if (findProperty("armorPriority")) {
            changeFloat("armorPriority", armorStat);
        } else {
            armorPriority = armorStat;
        }
    }
    // The ranged weapon's reach: the current weapon's, else the first one's.
    const GameWeapon* ranged = nullptr;
    if (currentWeapon && !currentWeapon->coneStrike) {
        ranged = currentWeapon;
    } else if (!weapons.empty() && weapons.front() && !weapons.front()->coneStrike) {
        ranged = weapons.front();
    }
    const float priority = ranged ? ranged->range : 0.0f;
    if (statsync::differs(rangedUnitPriority, priority)) {
        if (findProperty("rangedUnitPriority")) {
            changeFloat("rangedUnitPriority", priority);
        } else {
            rangedUnitPriority = priority;
        }
    }
}

void SVModel::syncScale() {
    const float target = unitScale;
    // A body shrunk to nothing (or a scale that is none) has no ratio to
    // grow by: the target counts as applied, the body and sizes unchanged.
    if (!statsync::usableScale(target) || !statsync::usableScale(appliedScale)) {
        appliedScale = target;
        return;
    }
    // One change at a time: a running scale animation finishes first.
    AnimatorObject& animator = globalAnimator();
    for (int axis = 0; axis < 3; ++axis) {
        if (animator.isAnimating(this, animatedScale(axis))) return;
    }
    const float k = target / appliedScale;
    const float current[3] = {scaleX, scaleY, scaleZ};
    for (int axis = 0; axis < 3; ++axis) {
        animateProperty(this, animatedScale(axis), current[axis] * k, statsync::kScaleSeconds, 0, 0.0f,
                        AnimatedProperty::Scale);
    }
    const float size = 1.0f + (k - 1.0f) * statsync::kSizeShare;
    radius *= size;
    // Below 0 the blob's size is still to be taken from the radius.
    if (shadowSize >= 0.0f) shadowSize *= size;
    bleedSize *= size;
    for (float& c : centerOffset) c *= size;
    appliedScale = target;
}

void SVModel::syncDamageReductions() {
    // Only this writes the tables: a stat equal to what it last wrote
    // leaves them alone (0 at first, as a missing entry reads).
    const float wanted[6] = {meleeDamageReductionAmount,     meleeDamageReductionPercent,
                             rangedDamageReductionAmount,    rangedDamageReductionPercent,
                             explosiveDamageReductionAmount, explosiveDamageReductionPercent};
    float* written = reductionsWritten_;
    bool same = true;
    for (int i = 0; i < 6; ++i) same &= !statsync::differs(written[i], wanted[i]);
    if (same) return;
    const int32_t kinds[3] = {statsync::kMeleeDamage, statsync::kRangedDamage, statsync::kExplosiveDamage};
    for (int i = 0; i < 3; ++i) {
        statsync::setReduction(damageReductionAmountByType, kinds[i], wanted[2 * i]);
        statsync::setReduction(damageReductionPercentByType, kinds[i], wanted[2 * i + 1]);
    }
    for (int i = 0; i < 6; ++i) written[i] = wanted[i];
}

void SVModel::updateHealthBar() {
    // Without an overhead display the fighter makes its own bar when shown.
    if (!healthBarHolder.get()) {
        Game3DModel::updateHealthBar();
        if (!healthBarHolder.get()) return;
    }
    OverheadShown& k = overheadShown_;
    // The display as a display object, cast once for each display held.
    const ReferenceObject* held = healthBarHolder.get();
    if (held != k.held) {
        k.held = held;
        k.holder = healthBarHolder.as<DisplayObject>();
    }
    DisplayObject* holder = k.holder;
    if (!holder) return;
    ProgressBar* bar = healthBar;
    ProgressBar* tinted = teamBar.get();

    const bool friendly = showsTeamColours && team == gameState().localTeam();
    const bool barsChanged = k.bar != bar || k.teamBar != tinted || k.placed != holder || k.friendly != friendly;
    bool rebuilt = false;
    if (bar && (barsChanged || statsync::differs(k.hp, hp) || statsync::differs(k.maxHp, maxHp))) {
        // A new maximum builds new segments.
        rebuilt = bar->getMaximum() != double(maxHp);
        if (rebuilt) bar->setMaximum(double(maxHp));
        if (bar->getValue() != double(hp)) bar->setValue(false, double(hp));
    }
    if (barsChanged) {
        if (bar) statsync::markFriendly(*bar, friendly);
        if (tinted) {
            statsync::markFriendly(*tinted, friendly);
            if (tinted->getBarColor() < 0) tinted->setBarColor(statsync::packColour(getHealthColor(), statsync::kTeamTintShade));
        }
    }

    // The display with the bars is the overhead marker.
    const float h = centerOffset[1];
    float lift = 2.0f * h;
    if (typeId == statsync::kLowMarkerType) {
        lift = h + statsync::kMarkerLift;
    } else if (modelSubTypeId == statsync::kHeroSubType) {
        lift += statsync::kMarkerLift;
    }
    const float my = y + lift;
    if (barsChanged || statsync::differs(k.x, x) || statsync::differs(k.y, my) || statsync::differs(k.z, z)) holder->setPosition(x, my, z);
    k.hp = hp;
    k.maxHp = maxHp;
    k.x = x;
    k.y = my;
    k.z = z;
    k.bar = bar;
    k.teamBar = tinted;
    k.placed = holder;
    k.friendly = int8_t(friendly ? 1 : 0);

    // Near the controlled hero while the battle runs: a building always, a
    // unit or hero while damaged. Input enabled is the "shown" mark.
    bool near = false;
    if (dead == 0) {
        IBattleWorld* world = currentBattleWorld();
        const Game3DModel* hero = world ? world->controlledCharacter() : nullptr;
        if (hero) {
            const float dx = hero->x - x, dz = hero->z - z;
            near = dx * dx + dz * dz <= healthBarRange * healthBarRange && gameState().isInBattle();
        }
    }
    const bool damaged = hp != maxHp;
    if (holder->isInputEnabled()) {
        if (rebuilt || barsChanged) statsync::ignoreLightingBelow(*holder);
        if (!near || (modelTypeId == statsync::kUnitModelType && !damaged)) {
            animateAlpha(holder, 0, 1, statsync::kMarkerFadeSeconds, 0.0f, 0.0f);
            holder->setInputEnabled(false);
        }
    } else if (near && (modelTypeId == statsync::kBuildingModelType || damaged)) {
        statsync::ignoreLightingBelow(*holder);
        animateAlpha(holder, 0, 1, statsync::kMarkerFadeSeconds, 1.0f, 0.0f);
        holder->setInputEnabled(true);
    }
}

}  // namespace keld
