// The combatant's reactions inside a hit: ranged misses, the dodge, the
// guard break, deflections and blocks with the local hero's flash and
// shake, the status timers, and the stun and poison scaled by
// "ailmentResistance". Synchronised draws here come only from the skills
// used (camouflage, nimble) and the knockback's own; flashes, shakes and
// texts draw locally.

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/Camera.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/BattleWorld.h"
#include "game/combat/SVModel.h"
#include "game/services/IBattleState.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace reactions {

constexpr int32_t kCamouflageSkill = 695;
constexpr int32_t kNimbleSkill = 708;
constexpr int32_t kFirstAbilityType = 100;
constexpr int32_t kLastAbilityType = 140;
constexpr int32_t kHeroSubType = 2;
constexpr int32_t kUnitModelType = 1;
constexpr int32_t kVersusMode = 2;
constexpr float kDarkMissChance = 0.85f;
constexpr float kLitRadius = 400.0f;
constexpr float kRangeMissScale = 0.99f;
// The impact flash and shake of a block or deflection on the local hero.
constexpr float kFlashSeconds = 0.1f;
constexpr float kFlashRed = 204.0f, kFlashGreen = 204.0f, kFlashBlue = 255.0f;
constexpr int32_t kShakePoints = 6;
constexpr float kShakeMin = 4.5f, kShakeMax = 6.0f;
constexpr float kShakeSeconds = 0.36f;

Game3DModel* localHero() {
    IBattleWorld* world = currentBattleWorld();
    return world ? world->controlledCharacter() : nullptr;
}

float ailmentFactor(SVModel& m) { return std::max(0.0f, 1.0f - m.getStat("ailmentResistance")); }

// A torch bearer (a unit or hero) near enough lights the defender.
bool litByTorch(const SVModel& defender) {
    if (!Game3DModel::models) return false;
    for (Object* o : *Game3DModel::models) {
        auto* m = dynamic_cast<SVModel*>(o);
        if (!m || m->isReleased() || !m->hasTorchLight || m->modelTypeId != kUnitModelType) continue;
        if (squaredDistance3DPoints(m->x, m->y, m->z, defender.x, defender.y, defender.z) <=
            kLitRadius * kLitRadius) {
            return true;
        }
    }
    return false;
}

// At the defender's centre, out along its facing by its radius.
void impactFlashAndShake(SVModel& defender) {
    const Vector3 centre = defender.getCenterPosition();
    const Vector3 forward = defender.getForwardVector();
    const float r = defender.radius;
    if (Game3DEnvironment* environment = Game3DEnvironment::current()) {
        environment->flashLightAt(centre.x + forward.x * r, centre.y + forward.y * r, centre.z + forward.z * r,
                                  kFlashSeconds, kFlashRed, kFlashGreen, kFlashBlue);
    }
    IBattleWorld* world = currentBattleWorld();
    if (Camera* camera = world ? world->camera() : nullptr) {
        camera->shake(kShakePoints, localRandomFloat(kShakeMin, kShakeMax), kShakeSeconds);
    }
}

}  // namespace reactions

bool SVModel::rollRangedMiss(GameWeapon* weapon) {
    const CurrentLevel* level = campaign().getCurrentLevel();
    if (!level) return false;
    if (applySkill(reactions::kCamouflageSkill)) {
        dodgeHit(weapon, nullptr);
        return true;
    }
    const int32_t type = weapon ? weapon->typeId : -1;
    if (type >= reactions::kFirstAbilityType && type <= reactions::kLastAbilityType) return false;
    auto* shooter = weapon ? dynamic_cast<Game3DModel*>(weapon->wielder.get()) : nullptr;
    if (level->dark) {
        // Lights: seeing in the dark is no combatant flag yet, so only the
        // wall line and torches light the defender.
        const bool lit =
            battleState().getBehindWallTeam(this, team, reactions::kLitRadius) != 0 || reactions::litByTorch(*this);
        if (!lit && randomChance(reactions::kDarkMissChance)) {
            spawnFloatingText("Miss!", {}, 0.0f);
            return true;
        }
    }
    const float d0 = level->missDistance0, d1 = level->missDistance1;
    if (d0 > 0.0f && d1 > 0.0f && shooter) {
        const float d = distance3D(x, y, z, shooter->x, shooter->y, shooter->z);
        // Equal distances would divide by 0: past them every shot may miss.
        if (d > d0 && d1 > d0 && randomChance((d - d0) / (d1 - d0) * reactions::kRangeMissScale)) {
            spawnFloatingText("Miss!", {}, 0.0f);
            return true;
        }
    }
    return false;
}

void SVModel::dodgeHit(GameWeapon*, Game3DModel* attacker) {
    if (attacker) attacker->lastAttackHit = 0;
    if (auto* striker = dynamic_cast<SVModel*>(attacker)) striker->attackInProgress = 0;
    playAnimation("dash", 0.0f, 0.0f);
    applySkill(reactions::kNimbleSkill);
    spawnFloatingText("Dodge!", {}, 0.0f);
}

bool SVModel::breaksGuard(GameWeapon* weapon) {
    auto* sv = dynamic_cast<SVWeapon*>(weapon);
    if (!sv || !sv->guardBreaker) return false;
    if (!freeBlock) {
        const float left = blockTime - sv->guardDamage;
        if (left < 0.0f) {
            setStat("blockTime", 0.0f);
            lowerShield(false);
        } else {
            setStat("blockTime", left);
        }
    }
    armorBreak = 1;
    return true;
}

void SVModel::deflectHit(GameWeapon*) {
    showHitSpark(nullptr);
    if (reactions::localHero() == this) reactions::impactFlashAndShake(*this);
}

void SVModel::blockReaction(GameWeapon* weapon, Game3DModel* attacker, bool pushBack) {
    auto* attackerModel = dynamic_cast<SVModel*>(attacker);
    if (attacker) attacker->lastAttackHit = 0;
    if (attackerModel) attackerModel->attackInProgress = 0;
    if (pushBack && attacker) {
        const float power = getStat("blockPowerStat");
        const float distance = attackerModel ? attackerModel->knockbackForce(power) : attacker->reduceForce(power);
        attacker->knockback(x, y, z, distance, 0.0f, -1.0f);
        if (attackerModel) attackerModel->addDisarmedTime(getStat("blockDisarmStat"));
    }
    // A blow of such a weapon knocks the defender back even when blocked.
    auto* sv = dynamic_cast<SVWeapon*>(weapon);
    if (sv && sv->selfKnockback && attacker) {
        showHitSpark(nullptr);
        knockback(attacker->x, attacker->y, attacker->z, knockbackForce(sv->force), 0.0f, -1.0f);
    }
    if (pushBack && attacker) {
        attacker->showHitSpark(nullptr);
    } else {
        showHitSpark(nullptr);
    }
    Game3DModel* hero = reactions::localHero();
    if (hero && (hero == this || hero == attacker)) reactions::impactFlashAndShake(*this);
}

void SVModel::addDisarmedTime(float seconds) {
    if (seconds > disarmedTime) setStat("disarmedTime", seconds);
}

void SVModel::addSilencedTime(float seconds) {
    if (seconds > silencedTime) setStat("silencedTime", seconds);
}

void SVModel::addRunDisabledTime(float seconds) {
    if (seconds > runDisabledTime) setStat("runDisabledTime", seconds);
    // Hindered: out of the run.
    stopRun(false);
}

void SVModel::stun(float seconds, bool shown) {
    float t = seconds * reactions::ailmentFactor(*this);
    // A hero takes half a weapon's stun in a versus match (only while the
    // fighter's hit of a weapon runs).
    const bool versus = gameState().multiplayerMode() == reactions::kVersusMode;
    if (inWeaponHit && versus && modelSubTypeId == reactions::kHeroSubType) t *= 0.5f;
    if (!(t > 0.0f)) return;
    Game3DModel::stun(t, shown);
    if (isBlocking()) lowerShield(false);
}

HealthIncrement* SVModel::addDamageOverTime(const std::string& name, int32_t damageKind, float duration,
                                            float minAmount, float maxAmount, float interval, Game3DModel* attacker) {
    if (immuneToDamageOverTime) return nullptr;
    const float t = duration * reactions::ailmentFactor(*this);
    if (!(t > 0.0f)) return nullptr;
    return Game3DModel::addDamageOverTime(name, damageKind, t, minAmount, maxAmount, interval, attacker);
}

}  // namespace keld
