#include "framework/projectiles/GameProjectile.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/particles/Effect.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/particles/ParticleRecords.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/Sound.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/projectiles/ProjectileSounds.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

DataCollection* GameProjectile::projectiles = nullptr;
Model* GameProjectile::groundModel = nullptr;
ParticleSystem* GameProjectile::shadowParticles = nullptr;
SingleParticleEffects* GameProjectile::trailEffects = nullptr;
SingleParticleEffects* GameProjectile::trailEffectsAlt = nullptr;
Effect* GameProjectile::beamEffects = nullptr;

namespace {

int32_t lastProjectileNumber = 0;

bool finiteAll(std::initializer_list<float> values) {
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Unit length, a zero vector stays zero.
void normalise(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length <= 0.0f) return;
    for (int k = 0; k < 3; ++k) v[k] /= length;
}

}  // namespace

void GameProjectile::resetProjectileNumbers() { lastProjectileNumber = 0; }

GameProjectile::GameProjectile(GameWeapon* firing) {
    className_ = "GameProjectile";
    moveSpeed = 1.0f;
    rotationSpeed = 360.0f;
    projectileNumber = ++lastProjectileNumber;
    setWeapon(firing ? firing->takeShotCopy() : nullptr);
    hp = 999999.0f;
    maxHp = 999999.0f;
    bindIntProperty("team", &team, kNoTeam);
    setUpdateGroup(kUpdateGroup);
    enableGlobalPause();
    followGlobalTimeScale();
    if (!projectiles) projectiles = new DataCollection();
    projectiles->add(this);
}

GameProjectile::~GameProjectile() {
    setTarget(static_cast<Game3DModel*>(nullptr));
    if (weapon) {
        GameWeapon::releaseShotCopy(weapon);
        weapon = nullptr;
    }
    if (flightSoundInstance) {
        Sound::allowAutoFree(flightSoundInstance);
        flightSoundInstance->stop();
        flightSoundInstance = nullptr;
    }
    if (auto* l = dynamic_cast<Object*>(light.get())) l->destroy(true);
    light.reset();
    // The ribbon stays in the world until its last segment has faded.
    if (auto* r = dynamic_cast<Effect*>(ribbonEffect.get())) r->autoFinish = true;
    ribbonEffect.reset();
    removeAllTrails();
    resume();
}

void GameProjectile::destroy(bool deferred) {
    if (attachedParticle) attachedParticle->dead = 1;
    for (Particle* p : attachedParticles) {
        if (p) p->dead = 1;
    }
    if (shadow) shadow->dead = 1;
    attachedParticle = nullptr;
    attachedParticles.clear();
    shadow = nullptr;
    GameProjectileBase::destroy(deferred);
}

Vector3 GameProjectile::getPosition() const { return {x, y, z}; }

void GameProjectile::setTimeScale(float scale) { GameProjectileBase::setTimeScale(scale); }

void GameProjectile::pause() {
    GameProjectileBase::pause();
    if (flightSoundInstance) flightSoundInstance->pause();
    globalAnimator().pauseNamedAnimations(getIdString());
}

void GameProjectile::resume() {
    GameProjectileBase::resume();
    if (flightSoundInstance) flightSoundInstance->play();
    globalAnimator().resumeNamedAnimations(getIdString());
}

void GameProjectile::die() {
    GameProjectileBase::die();
    finish(nullptr);
}

float GameProjectile::getTimeStep() { return frameFactor() * timeScale; }

void GameProjectile::setSource(Object* object) { watchPointer(&source, object); }

void GameProjectile::removeAllTrails() {
    for (GameProjectileTrail* t : trails) delete t;
    trails.clear();
}

GameProjectileTrail* GameProjectile::addParticleTrail(int32_t particleType, float red, float green, float blue,
                                                      float width, float spacing, float extra) {
    return addParticleTrail(particleType, countToInt(red), countToInt(green), countToInt(blue), width, spacing,
                            extra);
}

GameProjectileTrail* GameProjectile::addParticleTrail(int32_t particleType, int32_t red, int32_t green,
                                                      int32_t blue, float width, float spacing, float extra) {
    auto* t = new GameProjectileTrail();
    t->kind = -1;
    t->particleType = particleType;
    t->color[0] = float(red);
    t->color[1] = float(green);
    t->color[2] = float(blue);
    t->width = width;
    t->spacing = spacing;
    t->extra = extra;
    trails.push_back(t);
    return t;
}

GameProjectileTrail* GameProjectile::addTrail(int32_t kind, float red, float green, float blue, float width) {
    return addTrail(kind, countToInt(red), countToInt(green), countToInt(blue), width);
}

GameProjectileTrail* GameProjectile::addTrail(int32_t kind, int32_t red, int32_t green, int32_t blue, float width) {
    if (width == -1.0f) width = kind == 7 ? 1.0f : 20.0f;
    auto* t = new GameProjectileTrail();
    t->kind = kind;
    t->particleType = -1;
    t->width = width;
    trails.push_back(t);
    int32_t colour[3] = {red, green, blue};
    auto fallback = [&](int32_t r, int32_t g, int32_t b) {
        if (red == -1 || green == -1 || blue == -1) {
            colour[0] = r;
            colour[1] = g;
            colour[2] = b;
        }
    };
    const bool additive = trailEffects && trailEffects->blendMode == 1;
    switch (kind) {
        case 0:
        case 1:
            fallback(102, 102, 255);
            break;
        case 2:
            t->secondaryColor[0] = 255.0f;
            t->secondaryColor[1] = additive ? 106.0f : 175.0f;
            t->secondaryColor[2] = 0.0f;
            if (additive) {
                fallback(255, 43, 13);
            } else {
                fallback(255, 139, 13);
            }
            break;
        case 3:
        case 4:
            fallback(255, 255, 255);
            break;
        case 5:
            t->spacing = 16.0f;
            fallback(255, 255, 255);
            break;
        case 6:
            fallback(0, 116, 255);
            break;
        case 7:
            t->spacing = 40.0f * width;
            fallback(255, 255, 0);
            break;
        default:
            break;
    }
    for (int k = 0; k < 3; ++k) t->color[k] = float(colour[k]);
    return t;
}

GameProjectileTrail* GameProjectile::setBeam(int32_t type, int32_t color1, int32_t color2, float width) {
    beam.kind = type;
    if (type == 101) {
        if (width == -1.0f) width = radius;
        if (color1 == -1) color1 = 0x3DD8EF;
        if (color2 == -1) color2 = 0xFFFFFF;
    } else if (type == 100) {
        if (width == -1.0f) width = 30.0f;
        if (color1 == -1) color1 = 0x0074FF;
        if (color2 == -1) color2 = 0xAEFFFF;
    }
    beam.width = width;
    const RgbFloats c1 = rgbToFloats(uint32_t(color1));
    const RgbFloats c2 = rgbToFloats(uint32_t(color2));
    beam.color[0] = c1.r;
    beam.color[1] = c1.g;
    beam.color[2] = c1.b;
    beam.secondaryColor[0] = c2.r;
    beam.secondaryColor[1] = c2.g;
    beam.secondaryColor[2] = c2.b;
    return &beam;
}

void GameProjectile::setWeapon(GameWeapon* newWeapon) {
    weapon = newWeapon;
    if (!weapon) return;
    // A shared copy dropped its link when it was made.
    if (!weapon->isSharedShotCopy()) weapon->linkedWeapon.reset();
    typeId = weapon->projectileRef;
    moveSpeed = weapon->projectileSpeed;
    range = weapon->maxRange == 999999.0f ? weapon->range : weapon->maxRange;
    if (weapon->shootThrough != 0.0f) hitsLeft = -1;
}

GameWeapon* GameProjectile::ownWeapon() {
    if (!weapon || !weapon->isSharedShotCopy()) return weapon;
    GameWeapon* shared = weapon;
    weapon = shared->newWeapon(shared);
    weapon->linkedWeapon.reset();
    GameWeapon::releaseShotCopy(shared);
    return weapon;
}

void GameProjectile::setTarget(Game3DModel* fighter) { watchPointer(&target, fighter); }

void GameProjectile::setTarget(Object3D* object) { setTarget(dynamic_cast<Game3DModel*>(object)); }

void GameProjectile::fireAtTarget(Game3DModel* fighter, float aimX, float aimY, float aimZ) {
    fireAtTarget(fighter, moveSpeed, aimX, aimY, aimZ);
}

Animation* GameProjectile::flyTo(Game3DModel* fighter, int32_t easing, float duration, float offsetX, float offsetY,
                                 float offsetZ) {
    if (!finiteAll({duration, offsetX, offsetY, offsetZ})) {
        KELD_LOG_ERROR("projectile %d: flight to a point that is not finite refused", projectileNumber);
        return nullptr;
    }
    setTarget(fighter);
    flightDuration = duration;
    flightMode = kRiding;
    if (fighter) {
        aimOffset[0] = x - fighter->x;
        aimOffset[1] = y - fighter->y;
        aimOffset[2] = z - fighter->z;
    }
    const float goal[3] = {offsetX, offsetY, offsetZ};
    Animation* last = nullptr;
    for (int k = 0; k < 3; ++k) {
        auto* a = AnimationTemplated<FloatValue>::allocate(this, &aimOffset[k]);
        last = globalAnimator().addAnimation(a, easing, 1, duration, goal[k], 0.0f);
    }
    return last;
}

void GameProjectile::fireAtTarget(Game3DModel* fighter, float newSpeed, float aimX, float aimY, float aimZ) {
    if (!finiteAll({newSpeed, aimX, aimY, aimZ})) {
        KELD_LOG_ERROR("projectile %d: aim that is not finite refused", projectileNumber);
        return;
    }
    setTarget(fighter);
    moveSpeed = newSpeed;
    aimOffset[0] = aimX;
    aimOffset[1] = aimY;
    aimOffset[2] = aimZ;
    flightDuration = 0.0f;
    flightMode = kHoming;
}

void GameProjectile::fireInDirection(float dx, float dy, float dz) { fireInDirection(dx, dy, dz, moveSpeed); }

void GameProjectile::fireInDirectionTimed(float dx, float dy, float dz, float seconds) {
    if (seconds == 0.0f) {
        fireInDirection(dx, dy, dz, 0.0f);
        return;
    }
    // Frames per second from the frame's own step: the set rate is 0 while
    // the frames are unpaced.
    const float step = frameStep();
    const float framesPerSecond = step > 0.0f ? 1.0f / step : kStartFrameRate;
    fireInDirection(dx, dy, dz, range / (seconds * framesPerSecond));
}

void GameProjectile::fireInDirection(float dx, float dy, float dz, float newSpeed) {
    if (!finiteAll({dx, dy, dz, newSpeed})) {
        KELD_LOG_ERROR("projectile %d: direction that is not finite refused", projectileNumber);
        return;
    }
    setTarget(static_cast<Game3DModel*>(nullptr));
    direction[0] = dx;
    direction[1] = dy;
    direction[2] = dz;
    normalise(direction);
    moveSpeed = newSpeed;
    flightDuration = 0.0f;
    flightMode = kStraight;
    if (faceDirection) setDirection(direction[0], direction[1], direction[2]);
}

void GameProjectile::setChain(DataCollection* candidates, int32_t hops, bool allowRehit, float jumpDuration) {
    chainJumpDuration = jumpDuration;
    chainHopsLeft = hops + 1;
    chainCandidates = candidates;
    chainAllowsRehit = allowRehit;
    hitsLeft = std::max(hitsLeft, hops + 1);
}

void GameProjectile::rememberPosition() {
    previousPosition[0] = x;
    previousPosition[1] = y;
    previousPosition[2] = z;
    hasPreviousPosition = true;
}

void GameProjectile::onTargetLost() {
    target = nullptr;
    finish(nullptr);
}

bool GameProjectile::hasHit(Game3DModel* fighter) const {
    if (!fighter) return false;
    const auto it = hitCounts.find(fighter->getId());
    return it != hitCounts.end() && it->second > 0;
}

void GameProjectile::registerHit(Game3DModel* fighter) {
    if (fighter) ++hitCounts[fighter->getId()];
    if (--hitsLeft == 0) {
        finish(fighter);
        return;
    }
    if (!hitSounds.empty()) {
        const int32_t i = localRandomInt(0, int32_t(hitSounds.size()) - 1);
        projectileSounds().playAt(hitSounds[size_t(std::clamp(i, 0, int32_t(hitSounds.size()) - 1))], x, y, z);
    }
}

bool GameProjectile::finish(Game3DModel* fighter) {
    if (finished) return false;
    finished = true;
    // The explosion may end the world's last reference to this projectile.
    Reference self(this);
    onFinish(fighter);
    if (!self.get()) return true;
    projectileSounds().playAt(impactSound, x, y, z);
    if (destroyOnFinish) destroy(true);
    if (flightSoundInstance) {
        Sound::allowAutoFree(flightSoundInstance);
        flightSoundInstance->fadeOut(0.1f);
        flightSoundInstance = nullptr;
    }
    if (auto* l = dynamic_cast<Object*>(light.get())) l->destroy(true);
    light.reset();
    return true;
}

bool GameProjectile::findGroundBelow(float point[3], float lift) {
    if (groundPointCache[0] == x && groundPointCache[2] == z) {
        for (int k = 0; k < 3; ++k) point[k] = groundPointCache[k];
        return true;
    }
    if (!groundModel) {
        point[0] = x;
        point[1] = 0.0f;
        point[2] = z;
        for (int k = 0; k < 3; ++k) groundPointCache[k] = point[k];
        return true;
    }
    const float start[3] = {x, y + lift, z};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    float hit[3] = {0.0f, 0.0f, 0.0f};
    float distance = -1.0f;
    if (useGroundHint && groundHintIndex >= 0) {
        distance = groundModel->raycast(start, down, hit, false, static_cast<KeldModel*>(groundHint), groundHintIndex,
                                        true);
    }
    if (distance < 0.0f) distance = groundModel->raycast(start, down, hit, false, nullptr, -1, true);
    if (distance < 0.0f) {
        point[0] = x;
        point[1] = groundPointCache[1];
        point[2] = z;
        return false;
    }
    if (useGroundHint) {
        groundHintIndex = groundModel->lastHitTriangle;
        groundHint = groundModel->lastHitMesh;
    }
    for (int k = 0; k < 3; ++k) {
        point[k] = hit[k];
        groundPointCache[k] = hit[k];
    }
    return true;
}

void GameProjectile::update() {
    if (finished || isReleased()) return;
    if (!hasPreviousPosition) {
        if (hasShadow) createShadow();
        createBeamVisuals();
        launchEffect();
    }
    if (flightMode != kAnimated && flightMode != kWithShooter) rememberPosition();
    updateChain();

    bool ended = false;
    if (!finished) {
        switch (flightMode) {
            case kHoming:
                if (!target) {
                    faceDirection = false;
                    direction[0] = direction[1] = direction[2] = 0.0f;
                    finish(nullptr);
                    break;
                }
                direction[0] = target->x + aimOffset[0] - x;
                direction[1] = target->y + aimOffset[1] - y;
                direction[2] = target->z + aimOffset[2] - z;
                normalise(direction);
                [[fallthrough]];
            case kStraight: {
                const float s = getTimeStep();
                Vector3 d{direction[0] * moveSpeed * s, direction[1] * moveSpeed * s, direction[2] * moveSpeed * s};
                for (const auto& [name, e] : displacementOffsets) {
                    d.x += e.x * s;
                    d.y += e.y * s;
                    d.z += e.z * s;
                }
                for (const auto& [name, e] : displacementScales) {
                    d.x *= e.x * s;
                    d.y *= e.y * s;
                    d.z *= e.z * s;
                }
                for (const auto& [name, e] : directionOffsets) {
                    direction[0] += e.x * s;
                    direction[1] += e.y * s;
                    direction[2] += e.z * s;
                }
                for (const auto& [name, e] : directionScales) {
                    direction[0] *= e.x * s;
                    direction[1] *= e.y * s;
                    direction[2] *= e.z * s;
                }
                translateVec(d);
                distanceTravelled += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                if (faceDirection) setDirection(d.x, d.y, d.z);
                ended = distanceTravelled >= range;
                break;
            }
            case kRiding:
                if (!target) {
                    finish(nullptr);
                    break;
                }
                if (faceDirection) lookAt(target->x, target->y, target->z);
                setPosition(target->x + aimOffset[0], target->y + aimOffset[1], target->z + aimOffset[2]);
                if (!chainCandidates && std::sqrt(aimOffset[0] * aimOffset[0] + aimOffset[1] * aimOffset[1] +
                                                  aimOffset[2] * aimOffset[2]) <= 0.001f) {
                    finish(target);
                }
                break;
            case kAnimated: {
                if (faceDirection && hasPreviousPosition) {
                    setDirection(x - previousPosition[0], y - previousPosition[1], z - previousPosition[2]);
                }
                const AnimatorObject& animator = globalAnimator();
                ended = !animator.isAnimating(this, &x) && !animator.isAnimating(this, &y) &&
                        !animator.isAnimating(this, &z);
                break;
            }
            default:
                break;
        }
    }

    float ground[3];
    if (followGround && findGroundBelow(ground, 1000.0f)) setPosition(x, ground[1] + groundOffset, z);
    updateTrails();
    updateAttachments();
    flightEffect();
    if (flightMode == kAnimated) rememberPosition();
    // A hit may delete fighters and, through them, this projectile's owner.
    Reference self(this);
    testHits();
    if (!self.get()) return;
    if (flightMode == kWithShooter) rememberPosition();

    if (!finished) {
        if (collideWithGround) {
            if (findGroundBelow(ground, 1000.0f)) {
                if (ground[1] >= y) {
                    setPosition(x, ground[1], z);
                    hitGround = true;
                    finish(nullptr);
                }
            } else if (y < -50.0f) {
                finish(nullptr);
            }
        }
        if (ended && !finished) finish(nullptr);
    }

    if (flightSoundInstance) {
        flightSoundInstance->setPosition(false, x, y, z);
    } else if (!finished && !flightSound.empty()) {
        flightSoundInstance = projectileSounds().playAtWithLoop(flightSound, true, x, y, z);
        if (flightSoundInstance) {
            Sound::keepAlive(flightSoundInstance);
            flightSoundInstance->setPosition(false, x, y, z);
        }
    }
    if (auto* l = dynamic_cast<Light*>(light.get())) l->setPosition(x, y, z);
}

}  // namespace keld
