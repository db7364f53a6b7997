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
            applySkillToWeaponWithValues(kForestMagic, weapon, float(sv->item->weaponFamily()), 0.0f);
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

bool SVModel::skipsConeCandidate(const Game3DModel& candidate) const {
    const auto* sv = dynamic_cast<const SVModel*>(&candidate);
    if (!sv) return false;
    if (sv->targetTypeId == kOnWallTargetType) return true;
    return sv->targetTypeId != kPastWallTargetType && !ignoresWalls && sv->behindWall != 0 &&
           sv->behindWall == sv->team && teamReachedLimit(sv->team);
}

}  // namespace keld
