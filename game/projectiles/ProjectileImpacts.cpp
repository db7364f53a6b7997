// The impact, once, inside finish: the kind's own effect and world object,
// ability 129's rain, the area damage and the explosion.
#include <algorithm>
#include <string>

#include "engine/core/math/Random.h"
#include "engine/core/string/Strings.h"
#include "engine/data/DataCollection.h"
#include "engine/particles/SingleParticleEffects.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/projectiles/ProjectileSounds.h"
#include "framework/weapons/GameWeapon.h"
#include "game/abilities/SVAbility.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/explosions/SnowExplosionEffect.h"
#include "game/effects/explosions/SparkExplosionEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/projectiles/Projectile.h"
#include "game/projectiles/ProjectileKinds.h"
#include "game/services/IBattleServices.h"

namespace keld {

namespace {

constexpr int32_t kFireFieldObject = 10000;
constexpr int32_t kPoisonCloudObject = 10001;
constexpr int32_t kBarrageAbility = 129;
constexpr int32_t kPoisonCloudGreen = 0x35A11A;

// The weapon's world object at the point: when it lasts and someone wields it.
void leaveImpactWorldObject(GameWeapon* weapon, int32_t kind, float x, float y, float z) {
    if (!weapon || !(weapon->getStat("duration") > 0.0f) || !weapon->getWielder()) return;
    battleServices().createWorldObject(kind, weapon, x, y, z);
}

}  // namespace

void Projectile::onFinish(Game3DModel* fighter) {
    // The struck fighter may go with any step below.
    TypedReference<Game3DModel> struck(fighter);
    Reference self(this);
    int32_t c = -1;
    switch (typeId) {
        case 1:
        case 2:
        case 4:
            c = tint();
            if (!fighter && (hitGround || (collideWithGround && flightMode == kAnimated))) {
                spawnDirtExplosionEffect(false, x, y, z, 0.25f, 0.0f);
            }
            break;
        case 3:
        case 16:
            c = tint();
            break;
        case 6:
            if (!weapon || !(weapon->aoe > 0.0f)) spawnExplosionEffect(false, -1, x, y, z, 0.2f, 0.0f);
            break;
        case 7:
            c = tint();
            leaveImpactWorldObject(weapon, kFireFieldObject, x, y, z);
            projectileSounds().playAt("magic_attack" + intToString(localRandomInt(1, 2)) + ".wav", x, y, z);
            break;
        case 9:
            c = kPoisonCloudGreen;
            leaveImpactWorldObject(weapon, kPoisonCloudObject, x, y, z);
            break;
        default:
            break;
    }
    if (!self.get()) return;

    // Barrage's own arrow starts the rain where it lands; the rain's arrows
    // fall in flight mode 4 and start nothing.
    if (auto* ability = dynamic_cast<SVAbility*>(firingWeapon.get())) {
        if (ability->abilityId() == kBarrageAbility && flightMode != kAnimated) {
            ability->effectPoint = {x, y, z};
            ability->effectPointSet = true;
            ability->onLaunch();
            if (!self.get()) return;
        }
    }

    if (weapon && weapon->aoe > 0.0f) {
        // The struck fighter takes the direct hit, not the splash.
        if (Game3DModel* f = struck.get()) ++f->ownInvulnerableCount;
        DataCollection* candidates = splashCandidates();
        // The splash sets the weapon's range and puts it back before it
        // returns: a copy shared with other shots needs no copy of its own.
        GameWeapon* splash = weapon;
        splash->hitArea(candidates, x, y, z);
        if (Game3DModel* f = struck.get()) --f->ownInvulnerableCount;
        if (!self.get()) return;
        if (explosionEffect == projectile_kinds::kExplosionAtImpact) explosionEffect = projectile_kinds::kFireExplosion;
        explosionSize = std::max(explosionSize, splash->aoe * 0.005f);
    }
    if (explosionSize > 0.0f) showExplosion(c);
}

void Projectile::showExplosion(int32_t c) {
    const float s = explosionSize;
    switch (explosionEffect) {
        case projectile_kinds::kFireExplosion:
            spawnExplosionEffect(false, c, x, y, z, s, 0.0f);
            break;
        case projectile_kinds::kEnergyExplosion:
            spawnEnergyExplosion(c, -1, x, y, z, s, 0.0f);
            break;
        case projectile_kinds::kSnowExplosion:
            if (SnowExplosionEffect* snow = spawnSnowExplosion(x, y, z, s, 0.0f)) {
                snow->alpha = 1.0f;
                animateObjectAlpha(snow, 0.0f, 1.0f, 0, 0.0f);
            }
            if (SparkExplosionEffect* sparks = spawnSparkExplosion(0xFFFFFF, x, y, z, 1.5f * s, 0.0f)) {
                sparks->alpha = 1.0f;
                animateObjectAlpha(sparks, 0.0f, 1.0f, 0, 0.0f);
            }
            break;
        case projectile_kinds::kPoisonExplosion:
            if (SingleParticleEffects* shared = Game3DEnvironment::sharedNormalParticles) {
                const int32_t r = c < 0 ? -1 : (c >> 16) & 0xFF;
                const int32_t g = c < 0 ? -1 : (c >> 8) & 0xFF;
                const int32_t b = c < 0 ? -1 : c & 0xFF;
                shared->spawnExplosion(2, int32_t(60.0f * s), r, g, b, 20.0f * s, x, y, z, 0.0f, 0.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, 0.0f, 5.0f * s, 1.0f);
            }
            break;
        case projectile_kinds::kDirtExplosion:
            spawnDirtExplosionEffect(true, x, y, z, 1.5f * s, 0.0f);
            break;
        default:
            // -2 and any other: nothing.
            break;
    }
}

}  // namespace keld
