// The combatant's body and its reactions around a hit: how the body leaves
// the battle after its death animation, the game's blood, the visual hit
// reaction, the dust of the body's fall, aggro on an attacker with the
// combatant's own refusals, the knockdown's longer recovery, the lightning
// that waits for a throw to end, and three small overrides (invulnerability,
// time scale, the animation's length near its end).
//
// Only the hit point's three draws are synchronised, made at the same moments
// whether or not a blood or particle system exists here; everything drawn
// draws from the local stream.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Angles.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/particles/ParticleRecords.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/Camera.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/combat/UnitAI.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillData.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace body {

constexpr int32_t kUnitModelType = 1;
constexpr int32_t kBuildingModelType = 2;
constexpr int32_t kHeroSubType = 2;
constexpr int32_t kWallTarget = 3;
constexpr int32_t kTowerTarget = 4;
constexpr int32_t kWispType = 1096;
constexpr int32_t kSaplingSkill = 735;
constexpr int32_t kRegrowthSkill = 737;
constexpr int32_t kReachAI = 16;
constexpr int32_t kMagicDamage = 11;
constexpr int32_t kWalkingState = 101;
constexpr int kEaseInQuad = 1;
// The sink of a fighter's body, units a second.
constexpr float kSinkSpeed = 60.0f;
constexpr float kKnockdownRecovery = 0.83f;
// The knockdown and death animations end this early: the body is down.
constexpr float kLandedEarly = 0.17f;
constexpr float kMaxMobilityFactor = 1.35f;
// The shared particles' kinds the reaction uses.
constexpr uint32_t kFlash = 25;
constexpr uint32_t kGlow = 20;
constexpr uint32_t kRing = 21;
constexpr uint32_t kStreak = 14;
constexpr uint32_t kSpark = 11;
constexpr float kMagicSpark[3] = {160.0f, 197.0f, 218.0f};

bool isExplodingKind(int32_t type) { return type == 1053 || type == 1083 || type == 1101 || type == 1105; }

bool noPointYet(const float p[3]) { return p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f; }

// Seconds times the frame rate as a frame count; NaN and negatives are 0.
int32_t framesOf(float seconds) {
    const float frames = seconds * frameRate();
    if (!(frames > 0.0f)) return 0;
    return frames >= 10000.0f ? 10000 : int32_t(frames);
}

// The size of a swing angle in whole degrees, wrapped into -180 to 180
// (a float: an angle that is not finite has no whole size and passes no test).
float swingSize(float t) { return std::fabs(std::trunc(wrapAngleRange(t, -180.0f, 180.0f))); }

struct Rgb {
    int32_t r, g, b;
};

Rgb rgbOf(int32_t colour) {
    const RgbInts c = unpackRgb(uint32_t(colour));
    return {c.r, c.g, c.b};
}

int32_t hexOf(const Rgb& c) { return int32_t(packRgb(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b))); }

// The dust a blow raises off the combatant: by race, else by its blood.
void dustColour(const SVModel& m, float out[3]) {
    out[0] = out[1] = out[2] = -1.0f;
    const int32_t race = m.raceTypeId;
    if (race == 100 || race == 102) return;
    if (race == 208) {
        out[0] = out[1] = out[2] = 68.0f;
        return;
    }
    if (!(m.bleedAmount > 0.0f)) return;
    const float red = m.bleedColor[0], green = m.bleedColor[1];
    if (green > red) {
        out[0] = 154.0f, out[1] = 165.0f, out[2] = 136.0f;
    } else if (red > green) {
        out[0] = 140.0f, out[1] = 109.0f, out[2] = 109.0f;
    }
}

}  // namespace body

// --- Removal of the body ----------------------------------------------------------

void SVModel::sinkIntoGround() {
    if (modelTypeId == body::kUnitModelType && Game3DModel::models) {
        // Collection order: the first hero whose skill takes the body ends it.
        for (Object* o : *Game3DModel::models->filterByInt("modelSubType", body::kHeroSubType)) {
            auto* hero = dynamic_cast<SVModel*>(o);
            if (!hero || hero->isReleased()) continue;
            const int32_t skill = hero->team == team ? body::kSaplingSkill : body::kRegrowthSkill;
            if (hero->applySkillToWeapon(skill, this, nullptr)) break;
        }
    }
    if (isReleased()) return;

    if (modelTypeId == body::kBuildingModelType) {
        disablePreRenderCallback();
        float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {0.0f, 0.0f, 0.0f};
        getBounds(lo, hi);
        const float depth = hi[1] - lo[1];
        if (std::isfinite(depth) && depth > 0.0f) {
            // Drawn lower by its height: the registration point rises.
            Animation* sink = animateProperty(this, &pivotY, pivotY + depth, depth / body::kSinkSpeed,
                                              body::kEaseInQuad, 0.0f, AnimatedProperty::Registration);
            if (sink && removeAfterDeath) sink->setRemoveTargetWhenDone(true);
        } else if (removeAfterDeath) {
            // Nothing to sink by (no bounds): it would never leave.
            destroy(true);
        }
        spawnBuildingCollapseEffect(this, -1.0f, 0.0f);
        return;
    }
    if (modelTypeId == body::kUnitModelType && body::isExplodingKind(typeId)) {
        spawnExplosionEffect(true, -1, x, y, z, radius * 0.025f, 0.0f);
        destroy(true);
        return;
    }
    // The fighter's own sinking, not this override again.
    keld::sinkIntoGround(this);
}

void SVModel::playBodyFall() {
    if (modelTypeId != body::kUnitModelType || targetTypeId == body::kWallTarget) return;
    spawnGroundDust(x, y, z, radius, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f);
    if (bodyFallSound) SoundManager::playAt("bodyfall.wav", x, y, z);
}

// --- Blood ----------------------------------------------------------------------------

void SVModel::bleed(int32_t) {
    if (bleedCooldownFrames > 0 || bleedAmount == 0.0f) return;
    // Picked and cooled down with or without a blood system: the point's
    // draws are synchronised and must not hang on what this device shows.
    if (body::noPointYet(hitEffectPoint)) pickHitEffectPoint();
    bleedCooldownFrames = body::framesOf(bleedInterval);
    auto* blood = dynamic_cast<BloodEffects*>(sharedBloodEffects);
    if (!blood) return;
    const float px = hitEffectPoint[0], py = hitEffectPoint[1], pz = hitEffectPoint[2];
    const int32_t count = int32_t(bleedParticleCount);
    if (typeId == body::kWispType) {
        // A wisp bleeds light.
        if (SingleParticleEffects* fx = sharedSparkEffects) {
            const body::Rgb c = body::rgbOf(glowColor);
            fx->spawnBurst(body::kSpark, count, c.r, c.g, c.b, bleedSize * 0.1f, px, py, pz, radius, 0.0f, 0.0f,
                           0.0f, 1.0f);
        }
        return;
    }
    blood->bleed(count, px, py, pz, bleedSize, bleedColor[0], bleedColor[1], bleedColor[2], bleedAmount, -1.0f);
    if (gameState().profileInt("effectsSetting") >= 1) {
        spawnExtraBlood(int32_t(floatsToRgb(bleedColor[0], bleedColor[1], bleedColor[2])), px, py, pz, bleedAmount);
    }
}

// --- The visual hit reaction --------------------------------------------------------

void SVModel::showHitSpark(GameWeapon* weapon) {
    if (isReleased()) return;
    if (weapon && weapon->useKind == GameWeapon::kAuraWeapon) return;
    if (body::noPointYet(hitEffectPoint)) pickHitEffectPoint();

    IBattleWorld* world = currentBattleWorld();
    Camera* camera = world ? world->camera() : nullptr;
    // On the body's surface toward the viewer.
    const Vector3 p = hitPointTowardViewer();
    const float px = p.x;
    const float py = p.y;
    const float pz = p.z;

    auto* sv = dynamic_cast<SVWeapon*>(weapon);
    const float u = sv && sv->heavyImpact ? 0.9f : 0.6f;

    // The flash lies along the swing, turned over for a blow seen from behind.
    int32_t g = weapon ? weapon->hitSparkStyle : -1;
    auto* wielder = sv ? dynamic_cast<Game3DModel*>(sv->wielder.get()) : nullptr;
    float t = -1.0f;
    float o = 0.0f;
    if (sv && sv->slashAngle == -1.0f) {
        g = 3;
    } else if (sv && wielder) {
        t = sv->slashAngle;
        const float s = wielder->scaleX < 0.0f ? -1.0f : 1.0f;
        o = wrapAngleRange(270.1f - t * s, 0.0f, 359.999f);
        const float w = body::swingSize(t);
        if (w >= 20.0f && w <= 160.0f && camera && angleDifference(wielder->rotationY, camera->rotationY()) > 90.0f) {
            o += 180.0f;
        }
    }
    o += localRandomFloat(-10.0f, 10.0f);

    body::Rgb c{255, 255, 255};
    if (weapon) {
        bool spark = false;
        if (sv && sv->hitColor != -1) {
            c = body::rgbOf(sv->hitColor);
            spark = true;
        } else if (weapon->getDamageType() == body::kMagicDamage) {
            c = {int32_t(body::kMagicSpark[0]), int32_t(body::kMagicSpark[1]), int32_t(body::kMagicSpark[2])};
            spark = true;
        }
        if (spark) spawnSparkEffect(body::hexOf(c), px, py, pz, 0.5f);
    }

    if (SingleParticleEffects* fx = sharedSparkEffects) {
        // The slower fade and the flatter flash hold for this emission only.
        if (g == 0 || g == 1) {
            const float divisor = fx->intensity, flatness = fx->flashHeightScale;
            fx->intensity = 2.0f;
            if (g == 1) fx->flashHeightScale = 0.5f;
            fx->spawnBurst(body::kFlash, g == 0 ? 3 : 1, c.r, c.g, c.b, 300.0f * u, px, py, pz, 8.0f, 0.0f, 0.0f, o,
                           1.0f);
            fx->intensity = divisor;
            fx->flashHeightScale = flatness;
        }
        if (Particle* glow = fx->spawnParticle(body::kGlow, c.r, c.g, int32_t(float(c.b) * 0.8f), 40.0f * u, px, py,
                                               pz, 0.0f, 0.0f, 0.0f)) {
            glow->alpha = 0.75f;
            glow->userData[0] = 0.0f;
        }
        if (Particle* ring = fx->spawnParticle(body::kRing, c.r, c.g, c.b, 0.6f * u * 40.0f, px, py, pz, 0.0f, 0.0f,
                                               0.0f)) {
            ring->userData[0] = 0.0f;
        }
        fx->spawnBurst(body::kStreak, 32, c.r, c.g, c.b, u, px, py, pz, 6.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        fx->spawnExplosion(body::kSpark, 8, c.r, c.g, c.b, 6.0f, px, py, pz, -3.0f, -3.0f, -3.0f, 0.0f, 3.0f, 3.0f,
                           3.0f, 3.0f, 1.0f);
    }

    // Dust blown off along the blow.
    if (!weapon || modelTypeId != body::kUnitModelType) return;
    Vector3 v{0.0f, 0.0f, 0.0f};
    if (wielder && t != -1.0f) {
        const float w = body::swingSize(t);
        if (w >= 20.0f && w <= 160.0f) {
            v = wielder->getForwardVector();
            rotateAboutY(v, t);
        } else if (w <= 19.0f) {
            v = {0.0f, -1.0f, 0.0f};
        } else if (w >= 161.0f) {
            v = {0.0f, 1.0f, 0.0f};
        }
    }
    float dust[3];
    body::dustColour(*this, dust);
    const float size = std::min(50.0f, radius) * u;
    const float k1 = localRandomFloat(1.5f, 2.0f);
    spawnGroundDust(px, py, pz, size * 0.6f, v.x * k1, v.y * k1, v.z * k1, dust[0], dust[1], dust[2]);
    const float k2 = localRandomFloat(2.0f, 2.5f);
    spawnGroundDust(px, py, pz, size * 0.4f, v.x * k2, v.y * k2, v.z * k2, dust[0], dust[1], dust[2]);
}

// --- Aggro, knocks and throws ------------------------------------------------------------

bool SVModel::aggro(Game3DModel* attacker, bool force, bool retaliate) {
    if (attacker) {
        if (auto* other = dynamic_cast<SVModel*>(attacker)) {
            const int32_t type = other->targetTypeId;
            if (!extraTargetTypes.empty()) {
                if (std::find(extraTargetTypes.begin(), extraTargetTypes.end(), type) == extraTargetTypes.end()) {
                    return false;
                }
            } else if (weapons.empty() || !weapons.front() || weapons.front()->coneStrike) {
                // A melee fighter cannot reach one on a wall or tower.
                if (type == body::kWallTarget || type == body::kTowerTarget) return false;
            }
        }
        if (UnitAI* reach = getAI(body::kReachAI)) {
            const float s = distanceSquaredToPoint(attacker->x, attacker->y, attacker->z);
            if (s > reach->params[0] * reach->params[0]) return false;
        }
    }
    return Game3DModel::aggro(attacker, force, retaliate);
}

float SVModel::knockdown(float px, float py, float pz, float distance, float minSlideTime, float recoveryTime) {
    if (recoveryTime == -1.0f) recoveryTime = body::kKnockdownRecovery;
    return Game3DModel::knockdown(px, py, pz, distance, minSlideTime, recoveryTime);
}

void SVModel::onKnockbackEnd() {
    Game3DModel::onKnockbackEnd();
    resolveThrowHit();
}

void SVModel::onFallen() {
    Game3DModel::onFallen();
    resolveThrowHit();
}

void SVModel::resolveThrowHit() {
    SkillData* skill = pendingLightning.get();
    // Cleared first: the strike may throw the combatant again.
    pendingLightning.reset();
    if (!skill) return;
    if (auto* owner = dynamic_cast<SVModel*>(skill->owner.get())) owner->applySkillToWeapon(skill->type, this, nullptr);
}

// --- Small overrides ---------------------------------------------------------------------

void SVModel::setInvulnerable(bool on, bool hideFromTargeting, float seconds) {
    Game3DModel::setInvulnerable(on, hideFromTargeting, seconds);
    if (!on) removeShieldAura(this, "madDoc");
}

void SVModel::setTimeScale(float scale) {
    Game3DModel::setTimeScale(scale);
    if (!stateAnimationActive || animationState != body::kWalkingState || dead != 0) return;
    const float gait = running ? runAnimSpeedMultiplier : moveAnimSpeedMultiplier;
    playbackSpeed *= gait * std::min(body::kMaxMobilityFactor, mobilityStat);
}

float SVModel::getAnimationDuration(const std::string& name) const {
    const float length = Game3DModel::getAnimationDuration(name);
    if (!name.empty()) return length;
    const std::string current = currentAnimationName();
    if (!current.empty() && (current == knockdownAnimationName || current == deathAnimationName)) {
        return length - body::kLandedEarly;
    }
    return length;
}

}  // namespace keld
