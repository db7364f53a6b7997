// The receiving end of a blow: a weapon's hit turned into damage, a knock or
// a flinch, statuses and retaliation; damage with its feedback, trace and
// checksum; health and mana kept in step with their stats, regeneration,
// healing, damage over time, experience and levels. Every draw here is on
// the synchronised stream, in a fixed order.
#include <algorithm>
#include <cmath>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/FighterProjectile.h"
#include "framework/fighters/FighterDirections.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/health/HealthIncrement.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

// Where a hit carries no position of its own.
constexpr float kNoHitPosition = 999.0f;
// Seconds between poison ticks.
constexpr float kPoisonInterval = 1.0f;

// A frame count of regeneration; 0 when it is not finite, below 1 or beyond
// the update counter (no regeneration then).
int32_t regenerationPeriod(double frames) {
    const double n = std::trunc(frames);
    if (!(n >= 1.0) || n > 2147483647.0) return 0;
    return static_cast<int32_t>(n);
}

}  // namespace

// --- Hits ---------------------------------------------------------------------------

void Game3DModel::onHitByProjectile(IFighterProjectile* projectile) {
    if (!projectile) return;
    float px = 0.0f, py = 0.0f, pz = 0.0f;
    projectile->projectilePosition(px, py, pz);
    onHitByWeapon(projectile->projectileWeapon(), projectile->projectileShooter(), px, py, pz);
}

void Game3DModel::onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz) {
    if (!weapon || dead != 0 || !parent) return;
    // A position that is not a number counts as none.
    if (!fighters::allFinite(px, py, pz)) px = py = pz = kNoHitPosition;
    if (attacker && px == kNoHitPosition && py == kNoHitPosition && pz == kNoHitPosition) {
        px = attacker->x;
        py = attacker->y;
        pz = attacker->z;
    }
    const float f = weapon->aoeFactor(distanceToPoint(px, py, pz));
    const int32_t damageType = weapon->getDamageType();
    const float damage = weapon->rollDamage() * f;
    const float piercing = weapon->armorPiercing;
    // Always all three, in this order.
    const bool stunHit = randomFloat(0.0f, 1.0f) < weapon->stunChance;
    const bool poisonHit = randomFloat(0.0f, 1.0f) < weapon->poisonChance;
    const bool slowHit = randomFloat(0.0f, 1.0f) < weapon->moveModifierChance;
    setLastAttacker(attacker);

    const float force = reduceForce(weapon->force * f);
    const bool auraHit = weapon->useKind == GameWeapon::kAuraWeapon;
    if (force > 0.0f && hitRecoveryTime <= 0.0f) {
        if (knockdownForce >= 0.0f && force > knockdownForce) {
            knockdown(px, py, pz, force, 0.0f, -1.0f);
        } else {
            knockback(px, py, pz, force, 0.0f, -1.0f);
        }
    } else if (!auraHit) {
        flinch();
    }

    const float hpBefore = hp;
    if (damage > 0.0f) takeDamage(damageType, damage, piercing);
    if (!auraHit) showHitSpark(weapon);
    if (attacker) attacker->onWeaponHit(this, weapon, hpBefore - hp);

    if (dead == 0) {
        if (stunHit) stun(weapon->stunTime * f, true);
        if (poisonHit) applyWeaponPoisonAndSlow(weapon, f);
        if (slowHit) slow(weapon->moveModifierTime, 1.0f - weapon->moveModifier * f);
        if (attacker && retaliate && !isAttacking()) aggro(attacker, false, true);
    }

    hitEvent_.propagate = true;
    hitEvent_.setFloat("damage", damage);
    hitEvent_.setFloat("x", px);
    hitEvent_.setFloat("y", py);
    hitEvent_.setFloat("z", pz);
    dispatch(hitEvent_);

    if (attacker) {
        lockstepLog(">> %d: %d hit by %d with %s (%f - %f, force = %f)", lockstep().pendingTurn(), unitNumber,
                    attacker->unitNumber, weapon->getName().c_str(), double(weapon->minDamage),
                    double(weapon->maxDamage), double(weapon->force));
    } else {
        lockstepLog(">> %d: %d hit by [none] with %s (%f - %f, force = %f)", lockstep().pendingTurn(), unitNumber,
                    weapon->getName().c_str(), double(weapon->minDamage), double(weapon->maxDamage),
                    double(weapon->force));
    }
}

bool Game3DModel::takeDamage(int32_t damageType, float amount, float armorPiercing) {
    if (amount == 0.0f) return false;
    if (!Game3DModelBase::takeDamage(damageType, amount, armorPiercing)) return false;
    syncFighterRow();
    bleed(damageType);
    if (showDamageNumbers && !GameBehaviorRegistry::isGlobalPaused()) showDamageNumber({}, deltaHp, 0.0f);
    lockstepLog(">> %d: take %f damage", unitNumber, double(-deltaHp));
    // Saturates: an instant kill's damage is far beyond the int range.
    addSyncChecksum(countToInt(double(-deltaHp) * 100000.0));
    return true;
}

float Game3DModel::reduceForce(float force) const {
    if (weight < 0.0f) return 0.0f;
    return static_cast<float>(std::max(0.0, double(force) - double(weight)));
}

void Game3DModel::flinch() {
    if (!stateAnimationActive && actionState != ACTION_HIT_REACTION) return;
    if (!hitAnimationWhileMoving && isMovingOrDashing()) return;
    if (!randomChance(hitAnimationChance)) return;
    if (playOneShot(hitAnimationName, true, 0.0f)) setActionState(ACTION_HIT_REACTION);
    playHitSound();
}

// --- Health and mana ----------------------------------------------------------------

void Game3DModel::syncStatProperties() {
    float wanted = speed;
    if (attackingWeapon == chargeWeapon) wanted *= chargeSpeedMultiplier;
    if (movement && movement->moveSpeed != wanted) {
        movement->moveSpeed = wanted;
        movement->updateGroupForSpeed(1.0f);
    }

    const float maxHealth = std::round(health);
    if (health > 0.0f && maxHp != maxHealth) {
        const float dif = maxHealth - maxHp;
        changeFloat("maxHp", maxHp + dif);
        if (dead == 0) {
            lockstepLog(">> %d: updating health to %f -- maxHp = %f, dif = %f", unitNumber, double(health),
                        double(maxHp), double(dif));
            if (hp > maxHp) {
                changeFloat("hp", maxHp);
            } else if (dif > 0.0f) {
                changeFloat("hp", hp + dif);
            }
        }
    }

    const float maxMana = std::round(mana);
    if (mana > 0.0f && maxMp != maxMana) {
        const float dif = maxMana - maxMp;
        changeFloat("maxMp", maxMp + dif);
        if (dead == 0) {
            lockstepLog(">> %d: updating mana to %f -- maxMp = %f, dif = %f", unitNumber, double(mana),
                        double(maxMp), double(dif));
            if (mp > maxMp) {
                changeFloat("mp", maxMp);
            } else if (dif > 0.0f) {
                changeFloat("mp", mp + dif);
            }
        }
    }
}

void Game3DModel::regenerateHealth() {
    if (!(healthRegen > 0.0f)) return;
    const int32_t n = regenerationPeriod(double(frameRate()) * (1.0 / double(timeScale)));
    if (n == 0) return;
    if (healthRegen >= 1.0f) {
        if (updateCount % n != 0) return;
        heal(healthRegen);
        lockstepLog(">> %d: regen %f", unitNumber, double(healthRegen));
        return;
    }
    const int32_t m = regenerationPeriod(double(float(n) / healthRegen));
    if (m == 0 || updateCount % m != 0) return;
    heal(1.0f);
    lockstepLog(">> %d: regen 1 (health regen = %f)", unitNumber, double(healthRegen));
}

void Game3DModel::regenerateMana() { addMana(manaRegen * frameStep() * timeScale); }

void Game3DModel::addMana(float amount) {
    if (dead != 0 || amount == 0.0f || std::isnan(amount)) return;
    mp = std::max(0.0f, std::min(mp + amount, maxMp));
}

void Game3DModel::heal(float amount) {
    if (dead != 0 || amount == 0.0f || !std::isfinite(amount)) return;
    Game3DModelBase::heal(amount);
    syncFighterRow();
    lockstepLog(">> %d: healed %f ---> hp = %f", unitNumber, double(amount), double(hp));
    if (showDamageNumbers && !GameBehaviorRegistry::isGlobalPaused()) showDamageNumber({}, deltaHp, 0.0f);
}

// --- Damage over time ---------------------------------------------------------------

HealthIncrement* Game3DModel::applyWeaponPoisonAndSlow(GameWeapon* weapon, float strength) {
    if (!weapon) return nullptr;
    HealthIncrement* record =
        addDamageOverTime(weapon->statusEffectName(), weapon->getDamageType(), weapon->poisonTime,
                          weapon->minPoisonDamage * strength, weapon->maxPoisonDamage * strength, kPoisonInterval,
                          lastAttacker.get());
    if (weapon->poisonSlow > 0.0f) slow(weapon->poisonTime, (1.0f - weapon->poisonSlow) * strength);
    return record;
}

HealthIncrement* Game3DModel::addDamageOverTime(const std::string& name, int32_t damageKind, float duration,
                                                float minAmount, float maxAmount, float interval,
                                                Game3DModel* attacker) {
    if (immuneToDamageOverTime) return nullptr;
    if (minAmount > 0.0f) minAmount = -minAmount;
    if (maxAmount > 0.0f) maxAmount = -maxAmount;
    HealthIncrement* record = addHealthIncrement(name, minAmount, maxAmount, interval, duration);
    if (!record) return nullptr;
    record->damageType = damageKind;
    record->setTimeScale(timeScale);
    return record;
}

bool Game3DModel::hasDamageOverTime(const std::string& name) const {
    for (const auto& [key, record] : healthIncrements) {
        if (record && (name.empty() || record->name == name) && record->minAmount < 0.0f) return true;
    }
    return getDamageOverTimeTimeLeft() > 0.0f;
}

float Game3DModel::damageOverTimeLeft(const std::string& name) const {
    for (const auto& [key, record] : healthIncrements) {
        if (record && (name.empty() || record->name == name) && record->minAmount < 0.0f) {
            return record->timeToFinish();
        }
    }
    return getDamageOverTimeTimeLeft();
}

// --- Experience and levels ----------------------------------------------------------

void Game3DModel::addExperience(float amount) {
    if (dead != 0) return;
    lockstepLog(">> %d: +%f xp, experience = %f", unitNumber, double(amount), double(experience));
    Game3DModelBase::addExperience(amount);
}

void Game3DModel::levelUp() {
    skillPoints += skillPointsPerLevel;
    Game3DModelBase::levelUp();
}

void Game3DModel::onKill(Game3DModel* victim) {
    if (victim) addExperience(victim->experienceValue);
}

}  // namespace keld
