// The kinds' own work in the unit's frame besides the rocketeer's flight:
// stationary kinds hunting with their weapon's reach, the charge glow, the
// casters' and mages' glows, the plague mummy's cloud, the knight's gallop,
// the torch bearer's flame and light, the priest's glow, the mages' special
// shot, the war elephant's volley and the auto turret's still base.
//
// The looks draw only from the local stream and change nothing a battle
// compares; the mages' chance and the elephant's picks are synchronised.
// Everything a steady frame looks up is kept (names made once, the effect
// held by the unit), so a frame allocates nothing.
#include <array>
#include <cmath>
#include <string>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DAura.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"
#include "game/data/SVData.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IGameState.h"
#include "game/units/unit/Unit.h"

namespace keld {

namespace {

// Particle kinds of the shared single-particle systems.
constexpr uint32_t kKindPuffParticle = 2;
constexpr uint32_t kKindSparkParticle = 11;
constexpr uint32_t kKindRingParticle = 17;
constexpr float kCasterSpread = 2.0f;

constexpr float kCloudSize = 24.0f;
constexpr float kCloudDepth = 12.0f;
constexpr float kCloudPeriod = 0.0333f;
constexpr int32_t kSmokeGrey = 170;

constexpr float kTorchFlameSize = 6.0f;
constexpr float kTorchFlameStrength = 0.15f;
constexpr float kMageFlameSize = 8.0f;
constexpr float kMageFlameStrength = 0.2f;

// The priest's glow: a white halo of a small aura, scaled up.
constexpr float kPriestGlowSize = 0.1f;
constexpr float kPriestGlowScale = 15.0f;
constexpr float kPriestGlowAlpha = 0.01f;
constexpr float kPriestGlowSeconds = 999999.0f;
constexpr int32_t kHaloLayer = 4;

constexpr float kVolleySwapChance = 0.25f;

const std::string& anchorAuraName() {
    static const std::string name = "aura";
    return name;
}
const std::string& anchorTorchName() {
    static const std::string name = "torch";
    return name;
}
const std::string& anchorSmokeName() {
    static const std::string name = "smoke";
    return name;
}
const std::string& kindGallopSound() {
    static const std::string name = "horse_gallop.wav";
    return name;
}
const std::string& kindPriestGlowName() {
    static const std::string name = "glow";
    return name;
}
// The elephant's four archers' muzzles.
const std::array<std::string, 4>& kindArcherPoints() {
    static const std::array<std::string, 4> names = {"arrow1", "arrow2", "arrow3", "arrow4"};
    return names;
}

}  // namespace

// A kind that does not move takes no route to its enemies: it waits for
// them within its weapon's reach, and hunts anew whenever that reach changes.
void Unit::huntWithWeaponRange() {
    GameWeapon* weapon = currentWeapon;
    if (!stationaryKind || !weapon || !armed || !movement) return;
    if (weapon->range != movement->aggroRange) attackMove(weapon->range, weapon->range, 0.0f);
}

void Unit::showChargeGlow() {
    GameWeapon* weapon = currentWeapon;
    if (!weapon) return;
    const float charge = weapon->getStartDelay();
    if (!(charge > 0.0f) || (weapon->useKind != GameWeapon::kChargeAttack && typeId != kOrcShamanType)) return;
    const float left = weapon->timeUntilFire();
    if (left > 0.0f) spawnChargeEffect(this, 0, -1, 1.0f - left / charge);
}

void Unit::glowCaster() {
    if (dead || !effectAnchor.get()) return;
    const Vector3 p = anchorPoint(anchorAuraName());
    SingleParticleEffects* first = Game3DEnvironment::sharedNormalParticles;
    SingleParticleEffects* second = Game3DModel::sharedSparkEffects;
    switch (typeId) {
        case kGoblinShamanType:
            if (first) first->spawnBurst(kKindSparkParticle, 1, 69, 108, 11, 6.0f, p.x, p.y, p.z, kCasterSpread, 0, 0, 0, 1);
            break;
        case kOrcShamanType:
            if (second) {
                second->spawnBurst(kKindPuffParticle, 1, 0x35, 0xA1, 0x1A, 10.0f, p.x, p.y, p.z, kCasterSpread, 0, 0, 0, 1);
            }
            break;
        case kNecromancerType:
            if (second) second->spawnBurst(kKindSparkParticle, 1, -1, -1, -1, 6.0f, p.x, p.y, p.z, kCasterSpread, 0, 0, 0, 1);
            break;
        case kElvenHealerType:
            if (first) first->spawnBurst(kKindRingParticle, 1, 69, 108, 11, 14.0f, p.x, p.y, p.z, kCasterSpread, 0, 0, 0, 1);
            break;
        default:
            break;
    }
}

// A puff at a time, paced by the effect timer (twice as often at higher
// detail), somewhere over the plague's first aura.
void Unit::puffPlagueCloud() {
    if (dead || auras.empty()) return;
    if (effectTimer.started) {
        effectTimer.secondsLeft -= frameStep() * timeScale;
        if (effectTimer.secondsLeft > 0.0f) return;
    }
    effectTimer.started = 1;
    effectTimer.secondsLeft = (gameState().graphicsDetail() >= 1 ? 2.0f : 4.0f) * kCloudPeriod;
    SingleParticleEffects* cloud = Game3DEnvironment::sharedNormalParticles;
    const Game3DAura* plague = auras.begin()->second;
    if (!cloud || !plague) return;
    const float r = std::fabs(plague->radius);
    const float ox = localRandomFloat(-r, r);
    const float depth = localRandomFloat(0.0f, kCloudDepth);
    const float oz = localRandomFloat(-r, r);
    const float size = kCloudSize * localRandomFloat(0.8f, 1.2f);
    cloud->spawnParticle(kKindPuffParticle, 0x35, 0xA1, 0x1A, size, x + ox, y - depth, z + oz, 0.0f, 0.0f, 0.0f);
}

// The gallop loops while the knight moves; the combatant's looping-sound
// slot moves it with the knight and pauses it with it.
void Unit::gallop() {
    if (dead) return;
    if (moving != 0) {
        if (!loopingSound.get()) {
            loopingSound.reset(Sound::keepAlive(SoundManager::playAtWithLoop(kindGallopSound(), true, x, y, z)));
        }
        return;
    }
    if (Sound* loop = loopingSound.get()) {
        Sound::allowAutoFree(loop);
        loop->stop();
        loopingSound.reset();
    }
}

Vector3 Unit::keepAnchorFlame(const std::string& point, float size, float strength) {
    const Vector3 p = anchorPoint(point);
    auto* flame = dynamic_cast<FlameEffect*>(abilityEffect.get());
    if (!flame) {
        flame = spawnFlameEffect(p.x, p.y, p.z, size, strength, 0.0f, 0.0f);
        if (!flame) return p;
        // Emitting where the point is, its flames left where they rose.
        flame->setEmitterTarget(nullptr, 0.0f, 0.0f, 0.0f);
        abilityEffect.reset(flame);
    }
    flame->emitterCentre = p;
    return p;
}

void Unit::followTorch() {
    if (dead) return;
    const Vector3 p = keepAnchorFlame(anchorTorchName(), kTorchFlameSize, kTorchFlameStrength);
    if (Light* light = ownLight.get()) light->setPosition(p.x, p.y, p.z);
}

void Unit::glowPriest() {
    if (dead) return;
    const Vector3 p = anchorPoint(anchorAuraName());
    auto* glow = dynamic_cast<AuraEffect*>(abilityEffect.get());
    if (!glow) {
        Layer3D* layer = effectsLayer3D();
        if (!layer) return;
        glow = new AuraEffect(kPriestGlowSize);
        if (AuraRecord* halo = glow->addAura(kindPriestGlowName(), kHaloLayer, 255, 255, 255, -1.0f, kPriestGlowSeconds,
                                             -1.0f, 0.0f)) {
            halo->alphaTarget = kPriestGlowAlpha;
        }
        glow->groundLayer = 0;
        // Stopped with the unit's looks, it goes once its halo has faded.
        glow->releaseOnFinish = true;
        glow->setScale(kPriestGlowScale, kPriestGlowScale, kPriestGlowScale);
        glow->play(0.0f);
        layer->addChild(glow);
        abilityEffect.reset(glow);
    }
    if (glow->x != p.x || glow->y != p.y || glow->z != p.z) glow->setPosition(p.x, p.y, p.z);
}

void Unit::glowMage() {
    if (dead) return;
    if (typeId == kFireMageType) {
        keepAnchorFlame(anchorAuraName(), kMageFlameSize, kMageFlameStrength);
        return;
    }
    if (SingleParticleEffects* frost = Game3DEnvironment::sharedNormalParticles) {
        const Vector3 p = anchorPoint(anchorAuraName());
        frost->spawnParticle(kKindSparkParticle, 76, 124, 159, 6.0f, p.x, p.y, p.z, 0.0f, 0.0f, 0.0f);
    }
}

// Once a second a free mage with its target in the special weapon's reach
// may cast it, on the weapon's chance.
void Unit::castMageShot() {
    GameWeapon* special = specialWeapon(0);
    if (!special || isStunned() || isAttacking() || !target || !special->canUse()) return;
    if (!onFramePeriod(1.0)) return;
    const float dx = target->x - x, dz = target->z - z;
    if (dx * dx + dz * dz > special->range * special->range) return;
    if (randomChance(special->chance)) special->use();
}

// Once a second the elephant's archers shoot at an enemy in sight within
// the special weapon's reach: the first one found, then each later one
// instead on a chance. The shot leaves from one of the four archers; the
// elephant then goes back to its own weapon and target.
void Unit::fireVolley() {
    GameWeapon* special = specialWeapon(0);
    if (dead || !special || !onFramePeriod(1.0) || !special->canUse()) return;
    Game3DModel* choice = nullptr;
    if (DataCollection* enemies = getEnemies()) {
        for (Object* member : *enemies) {
            auto* enemy = dynamic_cast<Game3DModel*>(member);
            if (!enemy || enemy == this || enemy->dead || !enemy->targetable) continue;
            if (movement && !movement->isStraightPathClear(false, x, y, z, enemy->x, enemy->y, enemy->z)) continue;
            const float gap = distanceToPoint(enemy->x, enemy->y, enemy->z) - enemy->radius - radius;
            if (gap < special->minRange || gap > special->range) continue;
            if (!choice || randomChance(kVolleySwapChance)) choice = enemy;
        }
    }
    if (!choice) return;
    muzzleDummyName = kindArcherPoints()[size_t(randomInt(1, 4) - 1) % kindArcherPoints().size()];
    const Reference alive(this);
    const TypedReference<Game3DModel> previous(target);
    const TypedReference<GameWeapon> main(currentWeapon);
    setTarget(choice);
    selectWeapon(special, false);
    useWeapon();
    if (!alive.get() || isReleased()) return;
    selectWeapon(main.get(), false);
    setTarget(previous.get());
}

// The turret turns on a base that stays as it was put.
void Unit::holdTurretBase() {
    Model* base = effectAnchor.get();
    if (!base) return;
    if (base->rotationX != -rotationX || base->rotationY != -rotationY || base->rotationZ != -rotationZ) {
        base->setRotation(-rotationX, -rotationY, -rotationZ);
    }
}

void Unit::trailSmoke(float size) {
    SingleParticleEffects* smoke = Game3DEnvironment::sharedNormalParticles;
    if (!smoke || !(size > 0.0f)) return;
    const Vector3 p = anchorPoint(anchorSmokeName());
    smoke->spawnParticle(kKindPuffParticle, kSmokeGrey, kSmokeGrey, kSmokeGrey, size, p.x, p.y, p.z, 0.0f, 0.0f, 0.0f);
}

}  // namespace keld
