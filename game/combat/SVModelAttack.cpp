// The combatant's side of an attack, on the fighter's stages: no attack
// while disarmed or behind a guard behaviour's shield, the shout, the skills
// of the blow, muzzle smoke, one-attack buffs, the instant reload, the aimed
// Heavy Shot's dust and the cone search with the castle-wall rules.
//
// Synchronised draws, in order: the instant-reload roll at the finish, and
// per cone search one hit-chance roll per candidate past the reach and cone
// tests, in collection order. Shouts, smoke and sparks draw locally.
#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/math/Vector.h"
#include "engine/data/DataCollection.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/Camera.h"
#include "engine/sound/SoundManager.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterTable.h"
#include "framework/teams/GameTeam.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/effects/combatants/CombatantMarkers.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/combatants/WeaponEffects.h"
#include "game/services/IGameState.h"
#include "game/services/IWeaponItem.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

// A weapon stat at or above this is unset.
constexpr float kUnsetReach = 999999.0f;
// Skills a blow or shot of the combatant's own weapon triggers.
constexpr int32_t kMagicBlast = 641;
constexpr int32_t kElvenMagic = 722;
constexpr int32_t kFireRune = 683;
constexpr int32_t kIceRune = 693;
constexpr int32_t kForestMagic = 709;
constexpr int32_t kHeavyShot = 115;
constexpr int32_t kBallistaTower = 2004;
constexpr int32_t kLargeGun = 15;
// Wall guards; the kind that is struck behind its wall all the same.
constexpr int32_t kOnWallTargetType = 3;
constexpr int32_t kPastWallTargetType = 5;
constexpr float kHeavyShotTrail = 3000.0f;

// The weapon made from the item worn in the right hand.
bool isRightHandWeapon(const SVModel& model, const SVWeapon* weapon) {
    if (!weapon || !weapon->item) return false;
    const Object* worn = model.getEquippedItem("rhand");
    return worn && dynamic_cast<const Object*>(weapon->item) == worn;
}

// One entry of a shout list drawn on the local stream.
void playShout(const std::vector<std::string>& shouts, float x, float y, float z) {
    const int32_t last = int32_t(shouts.size()) - 1;
    const int32_t i = std::clamp(localRandomInt(0, last), 0, last);
    SoundManager::playAt(shouts[size_t(i)], x, y, z);
}

bool teamReachedLimit(int32_t team) {
    GameTeam* side = gameState().getTeam(team);
    return side && side->hasReachedLimit();
}

}  // namespace

bool SVModel::useWeapon() {
    if (isDisarmed()) return false;
    if (isBlocking()) {
        if (hasType2Or3AI()) return false;
        lowerShield(false);
    }
    return Game3DModel::useWeapon();
}

void SVModel::startAttack(GameWeapon* weapon) {
    if (!weapon) return;
    // The fighter's start keeps its trace, checksum and counting; its own
    // attack sound gives way to the combatant's shout.
    const float fighterSoundChance = attackSoundChance;
    attackSoundChance = 0.0f;
    Game3DModel::startAttack(weapon);
    attackSoundChance = fighterSoundChance;

    if (!weapon->coneStrike && weapon->projectileRef == -1) return;
    const auto* sv = dynamic_cast<const SVWeapon*>(weapon);
    if (sv && sv->guardBreaker && !heavyAttackShouts.empty() && localRandomChance(heavyAttackShoutChance)) {
        playShout(heavyAttackShouts, x, y, z);
    } else if (!attackShouts.empty() && localRandomChance(attackShoutChance)) {
        playShout(attackShouts, x, y, z);
    }
}

void SVModel::attackEffect(GameWeapon* weapon) {
    if (!weapon || dead || isReleased()) return;
    Game3DModel::attackEffect(weapon);

    auto* sv = dynamic_cast<SVWeapon*>(weapon);
    if (isOwnWeapon(weapon, true)) {
        applySkill(kMagicBlast);
        applySkillWithValue(kElvenMagic, 1.0f);
        applySkill(kFireRune);
        applySkill(kIceRune);
        if (isRightHandWeapon(*this, sv)) {
            const auto* item = dynamic_cast<const Object*>(sv->item);
            applySkillToWeaponWithValues(kForestMagic, weapon, float(item->getIntProperty("baseType")), 0.0f);
        }
    }

    if (isGunpowderAttack(weapon)) {
        const Vector3 start = getProjectileStartPoint(weapon);
        Vector3 facing = getForwardVector();
        if (weapon->attackAnimation == "attack1_down_med") {
            rotateAboutX(facing, -45.0f);
        } else if (weapon->attackAnimation == "attack1_up_med") {
            rotateAboutX(facing, 45.0f);
        }
        const float size = weapon->projectileRef == kLargeGun ? 32.0f : 18.0f;
        spawnMusketSmoke(-1, start.x, start.y, start.z, facing.x, facing.y, facing.z, size, -1.0f);
    } else if (typeId == kBallistaTower) {
        if (SingleParticleEffects* sparks = Game3DEnvironment::sharedNormalParticles) {
            const Vector3 start = getProjectileStartPoint(weapon);
            sparks->spawnBurst(4, 12, -1, -1, -1, 24.0f, start.x, start.y, start.z, 8.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }

    if (removeStatModificationsFrom("oneAttackBuff") && hasStatModificationFrom("steadfastDefense")) {
        applyTargetType();
        removeSteadfastRocks(this);
    }
}

void SVModel::finishAttack(GameWeapon* weapon) {
    if (!weapon) return;
    Game3DModel::finishAttack(weapon);
    if (weapon == currentWeapon && randomChance(instantReloadChance)) {
        weapon->stopCooldown();
        weapon->stopReload();
    }
}

bool SVModel::hitTest(GameWeapon* weapon) {
    if (!weapon) return false;
    // Aimed and resolving (the replay of action 115): the fighter picks
    // along the replayed camera's ray.
    IBattleWorld* world = currentBattleWorld();
    const bool aimed = replayingAimedAttack && world && world->isAimedAttack(this, weapon);
    const bool hit = Game3DModel::hitTest(weapon);
    if (aimed && weapon->typeId == kHeavyShot) {
        if (Camera* camera = world->camera()) {
            const Vector3 start = getProjectileStartPoint(weapon);
            const Vector3 ray = camera->getForwardVector();
            const float length = std::min(kHeavyShotTrail, weapon->range);
            spawnDustTrail(start.x, start.y, start.z, start.x + ray.x * length, start.y + ray.y * length,
                           start.z + ray.z * length);
        }
    }
    return hit;
}

void SVModel::findTargetsInCone(GameWeapon* weapon, DataCollection* candidates) {
    hitModels.clear();
    if (!weapon) return;
    if (!candidates) candidates = orderCandidates ? orderCandidates : getAttackableEnemies();
    if (!candidates) return;
    const float reach = weapon->maxRange < kUnsetReach ? weapon->maxRange : weapon->range;
    if (reach == 0.0f) return;

    Vector3 forward = getForwardVector();
    forward.y = 0.0f;
    Vector3 right = getRightVector();
    right.y = 0.0f;
    const float arc = weapon->effectArc;
    const float half = std::min(180.0f, arc * 0.5f);
    Vector3 edge1 = forward, edge2 = forward;
    rotateAboutY(edge1, half);
    rotateAboutY(edge2, -half);
    // Past 180 degrees the cone's apex moves out along the turned facing.
    float apexX = x, apexZ = z;
    if (arc > 180.0f) {
        Vector3 out = {forward.x * reach, 0.0f, forward.z * reach};
        rotateAboutY(out, arc * 0.5f);
        apexX += out.x;
        apexZ += out.z;
    }
    const bool wedge = arc < 360.0f;
    const bool through = weapon->shootThrough != 0.0f;
    const float minRange = weapon->minRange;
    const float fLength = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    Game3DModel* single = nullptr;
    float bestAngle = 361.0f;

    // Centres beyond this ground distance are surely out of reach: a little
    // past the exact bound, so rounding never drops one the gap test keeps.
    const float near = reach + radius;
    const float slack = (std::fabs(reach) + std::fabs(radius)) * 1e-4f + 0.01f;
    // Nothing below changes the collection: its plain member list holds.
    for (Game3DModel* m : *FighterTable::current().membersOf(candidates)) {
        const float dx = m->x - x, dz = m->z - z;
        const float d2 = dx * dx + dz * dz;
        const float bound = near + m->radius + slack + std::fabs(m->radius) * 1e-4f;
        if (bound > 0.0f && d2 > bound * bound) continue;
        if (m == this || m->dead != 0 || m->targetable == 0) continue;
        // Most candidates are out of reach: the wall rules only for the near.
        if (const auto* sv = dynamic_cast<const SVModel*>(m)) {
            if (sv->targetTypeId == kOnWallTargetType) continue;
            if (sv->targetTypeId != kPastWallTargetType && !ignoresWalls && sv->behindWall != 0 &&
                sv->behindWall == sv->team && teamReachedLimit(sv->team)) {
                continue;
            }
        }
        const float gap = std::max(0.0f, std::sqrt(d2) - m->radius - radius);
        if (gap > reach || gap < minRange) continue;
        if (wedge) {
            const float e = reach + m->radius;
            const float c1x = x + edge1.x * e, c1z = z + edge1.z * e;
            const float c2x = x + edge2.x * e, c2z = z + edge2.z * e;
            if ((m->x - apexX) * forward.x + (m->z - apexZ) * forward.z < 0.0f) continue;
            if ((m->x - c1x) * right.x + (m->z - c1z) * right.z < 0.0f) continue;
            if ((m->x - c2x) * -right.x + (m->z - c2z) * -right.z < 0.0f) continue;
        }
        if (!randomChance(weapon->coneHitChance)) continue;
        if (through) {
            hitModels.push_back(m);
            continue;
        }
        const float tLength = std::sqrt(d2);
        // A candidate standing on the attacker lies straight ahead.
        float cosine = 1.0f;
        if (fLength > 0.0f && tLength > 0.0f) cosine = (forward.x * dx + forward.z * dz) / (fLength * tLength);
        const float angle = float(portableAcos(std::clamp(double(cosine), -1.0, 1.0)) * 180.0 / kPi);
        if (angle < bestAngle && (!strikeTargetOnly || m == target)) {
            bestAngle = angle;
            single = m;
        }
    }
    if (single) hitModels.push_back(single);
}

}  // namespace keld
