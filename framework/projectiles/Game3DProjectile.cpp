#include "framework/projectiles/Game3DProjectile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Intersection.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterEffects.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/projectiles/ProjectileHitGrid.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

// The walks' copies of the candidate lists, one per nesting depth, kept
// between steps so a steady step allocates nothing.
std::vector<std::vector<TypedReference<Game3DModel>>>& candidateCopies() {
    static auto* copies = new std::vector<std::vector<TypedReference<Game3DModel>>>();
    return *copies;
}
int32_t candidateDepth = 0;

float lengthSquared(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

Vector3 normalised(const Vector3& v) {
    const float length = std::sqrt(lengthSquared(v));
    return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

bool cannotBeHit(const Game3DModel& m) { return m.hittable < 1; }

// Distance along the ray to the fighter's model, below 0 for a miss.
float rayToModel(Game3DModel& m, const Vector3& from, const Vector3& along) {
    const float start[3] = {from.x, from.y, from.z};
    const float dir[3] = {along.x, along.y, along.z};
    float hit[3] = {0.0f, 0.0f, 0.0f};
    return m.raycast(start, dir, hit, false, nullptr, -1, true);
}

Animation* animateValue(DisplayObject* object, float* value, AnimatedProperty kind, int32_t easing, bool replacing,
                        float duration, float end, float delay) {
    Animation* a = nullptr;
    if (kind == AnimatedProperty::Rotation) {
        a = AnimationTemplated<FloatRotationTransform>::allocate();
    } else {
        a = AnimationTemplated<FloatPositionTransform>::allocate();
    }
    a->setAnimationTarget(object);
    a->setValueAddress(value);
    return globalAnimator().addAnimation(a, easing, replacing ? 1 : 0, duration, end, delay);
}

}  // namespace

Game3DProjectile::Game3DProjectile(GameWeapon* firing) : GameProjectile(firing) {
    className_ = "Game3DProjectile";
    followGround = false;
    collideWithGround = false;
    if (weapon) {
        if (Object* owner = weapon->getWielder()) setSource(owner);
    }
}

Game3DProjectile::~Game3DProjectile() { setSource(nullptr); }

void Game3DProjectile::setSource(Object* object) {
    GameProjectile::setSource(object);
    auto* fighter = dynamic_cast<Game3DModel*>(object);
    if (object && !fighter) return;
    watchPointer(&shooter, fighter);
    if (!shooter) return;
    setIntProperty("team", shooter->team);
    hitCandidates = shooter->getEnemies();
}

void Game3DProjectile::update() {
    if (weapon && weapon->useKind == GameWeapon::kChargeAttack) {
        if (!shooter || !shooter->isAttacking()) {
            finish(nullptr);
        } else {
            rememberPosition();
            flightMode = kWithShooter;
            setPositionVec(shooter->getCenterPosition());
            radius = shooter->radius;
        }
    }
    // The trace names the projectile by its number: serial ids differ
    // between peers.
    const int32_t number = projectileNumber;
    Reference self(this);
    GameProjectile::update();
    if (!self.get()) return;
    lockstepLog(">> %d (%d): %f, %f, %f --- %f, %f, %f --- %f, %f --- %d", number, typeId, double(x), double(y),
                double(z), double(direction[0]), double(direction[1]), double(direction[2]), double(radius),
                double(distanceTravelled), flightMode);
}

bool Game3DProjectile::touches(Game3DModel& m) {
    if (chainTargetOnly && chainCandidates && &m != target) return false;
    if (!m.parent || m.dead != 0 || m.radius == 0.0f || cannotBeHit(m) || m.team == kNoTeam || hasHit(&m)) {
        return false;
    }
    const Vector3 c = m.getCenterPosition();
    const float r = radius + m.radius;
    Vector3 p{x, y, z};
    if (flatHitTest) p.y = c.y;
    Vector3 q{previousPosition[0], previousPosition[1], previousPosition[2]};
    if (flatHitTest) q.y = m.y;

    if (lengthSquared(p - c) <= r * r) return true;
    if (hasPreviousPosition && lengthSquared(q - p) > r * r) {
        const Vector3 a = normalised(c - q);
        const Vector3 b = normalised(c - p);
        if (a.x * b.x + a.y * b.y + a.z * b.z < 0.0f) {
            if (flatHitTest) return pointNearSegment(c.x, c.z, p.x, p.z, q.x, q.z, r);
            if (rayToModel(m, q, {direction[0], direction[1], direction[2]}) >= 0.0f) return true;
        }
    }
    if (sweepAgainstMesh && hasPreviousPosition) {
        Vector3 s = p - q;
        if (flatHitTest) s.y = m.y - q.y;
        if (lengthSquared(s) > 0.0f) {
            const float reach = distance3D(q, p);
            const float d = rayToModel(m, q, normalised(s));
            if (d >= 0.0f && d <= reach) return true;
        }
    }
    return false;
}

void Game3DProjectile::testHits() {
    // A sweep against the meshes may meet a mesh far from its fighter's centre.
    if (!hitCandidates || sweepAgainstMesh || !hitTestEnabled || finished || team == kNoTeam || !(radius > 0.0f)) {
        testHitsAmong(nullptr);
        return;
    }
    testHitsAmong(&ProjectileHitGrid::forCandidates(hitCandidates));
}

void Game3DProjectile::testHitsByWalk() { testHitsAmong(nullptr); }

void Game3DProjectile::testHitsIn(const ProjectileHitGrid& grid) {
    // A sweep against the meshes may meet a mesh far from its fighter's centre.
    if (grid.collection() != hitCandidates || sweepAgainstMesh) {
        testHitsByWalk();
        return;
    }
    testHitsAmong(&grid);
}

void Game3DProjectile::testHitsAmong(const ProjectileHitGrid* grid) {
    if (!hitCandidates || !hitTestEnabled || finished || team == kNoTeam || !(radius > 0.0f)) return;
    auto& copies = candidateCopies();
    if (int32_t(copies.size()) <= candidateDepth) copies.resize(size_t(candidateDepth) + 1);
    std::vector<TypedReference<Game3DModel>>& members = copies[size_t(candidateDepth)];
    ++candidateDepth;
    members.clear();
    // Nothing changes before the first hit: the members it would strike now
    // are copied (weakly, in collection order), the rest never enter the walk.
    if (grid) {
        static auto* near = new std::vector<Game3DModel*>();
        float reach = radius + grid->maxRadius();
        // The mesh ray is tried for members whose centre lies in the sphere
        // over the step: half the step reaches every one of those.
        if (!flatHitTest && hasPreviousPosition) {
            const float dx = x - previousPosition[0], dy = y - previousPosition[1], dz = z - previousPosition[2];
            reach = std::max(reach, 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        const float x0 = hasPreviousPosition ? std::min(x, previousPosition[0]) : x;
        const float x1 = hasPreviousPosition ? std::max(x, previousPosition[0]) : x;
        const float z0 = hasPreviousPosition ? std::min(z, previousPosition[2]) : z;
        const float z1 = hasPreviousPosition ? std::max(z, previousPosition[2]) : z;
        grid->query(x0 - reach, z0 - reach, x1 + reach, z1 + reach, *near);
        for (Game3DModel* m : *near) {
            if (touches(*m)) members.emplace_back(m);
        }
        near->clear();
    } else {
        for (Object* o : *hitCandidates) {
            auto* m = static_cast<Game3DModel*>(o);
            if (touches(*m)) members.emplace_back(m);
        }
    }

    Reference self(this);
    for (TypedReference<Game3DModel>& ref : members) {
        if (!self.get() || finished) break;
        Game3DModel* m = ref.get();
        // An earlier hit may have changed it.
        if (!m || !touches(*m)) continue;
        // Each call may delete the fighter, or this projectile, at once.
        registerHit(m);
        if (!self.get()) break;
        if ((m = ref.get())) m->pickHitEffectPoint();
        if (!self.get()) break;
        if ((m = ref.get())) m->onHitByProjectile(&view_);
    }
    // A finished walk leaves no references behind.
    --candidateDepth;
    members.clear();
}

void Game3DProjectile::updateChain() {
    if (!chainCandidates) return;
    Game3DModel* cleared = nullptr;
    if (target && hasHit(target)) {
        cleared = target;
        setTarget(static_cast<Game3DModel*>(nullptr));
    }
    if (target) return;
    if (chainHopsLeft - 1 < 0) {
        finish(nullptr);
        return;
    }
    --chainHopsLeft;
    Game3DModel* best = nullptr;
    float bestDistance = 0.0f;
    for (Object* o : *chainCandidates) {
        auto* m = static_cast<Game3DModel*>(o);
        if (m->dead != 0 || m->radius == 0.0f || cannotBeHit(*m) || m == cleared || m->team == kNoTeam) continue;
        if (chainAllowsRehit) {
            hitCounts.erase(m->getId());
        } else if (hasHit(m)) {
            continue;
        }
        const float d = m->distanceSquaredToPoint(x, y, z);
        if (d > range * range) continue;
        if (!best || d < bestDistance) {
            best = m;
            bestDistance = d;
        }
    }
    if (best) {
        flyTo(best, 0, chainJumpDuration, best->centerOffset[0], best->centerOffset[1], best->centerOffset[2]);
    } else {
        finish(nullptr);
    }
}

DataCollection* Game3DProjectile::splashCandidates() {
    if (shooter) return shooter->getEnemies();
    if (!Game3DModel::models) return nullptr;
    return Game3DModel::models->filterByInt("targetable", 0, DataCollection::NotEqual)
        ->filterByInt("team", kNoTeam, DataCollection::NotEqual)
        ->filterByInt("team", team, DataCollection::NotEqual)
        ->filterByInt("dead", 0, DataCollection::Equal);
}

void Game3DProjectile::onFinish(Game3DModel* fighter) {
    if (!weapon || !(weapon->aoe > 0.0f)) return;
    // The struck fighter takes the direct hit, not the splash; a hit that
    // deletes it leaves nothing to lower.
    TypedReference<Game3DModel> struck(fighter);
    if (fighter) ++fighter->ownInvulnerableCount;
    DataCollection* candidates = splashCandidates();
    Reference self(this);
    // The splash sets the weapon's range and puts it back before it
    // returns: a copy shared with other shots needs no copy of its own.
    weapon->hitArea(candidates, x, y, z);
    if (Game3DModel* f = struck.get()) --f->ownInvulnerableCount;
    if (!self.get() || explosionEffect != -1) return;
    if (explosionSize == 0.0f) explosionSize = weapon->aoe * 0.005f;
    fighterEffects().spawnImpactExplosion(0, -1, x, y, z, explosionSize, 0.0f);
}

Animation* Game3DProjectile::animateFlight(DisplayObject* object, int32_t spinX, int32_t spinY, int32_t spinZ,
                                           int32_t bounces, float duration, float targetX, float targetY,
                                           float targetZ, float apexHeight, float arcTime) {
    if (!object) return nullptr;
    for (float v : {duration, targetX, targetY, targetZ, apexHeight, arcTime}) {
        if (!std::isfinite(v)) {
            KELD_LOG_ERROR("flight arc with a value that is not finite refused");
            return nullptr;
        }
    }
    // A seed of -1 would draw from the local stream, which peers do not share.
    const int32_t seed = randomInt(-999999, 999999);
    RandomGenerator spins(seed == -1 ? 1000000 : seed);
    const float t = std::max(duration, frameStep());
    animateValue(object, &object->x, AnimatedProperty::Position, 0, true, t, targetX, 0.0f);
    Animation* zAnimation = animateValue(object, &object->z, AnimatedProperty::Position, 0, true, t, targetZ, 0.0f);
    Animation* fall = nullptr;
    if (apexHeight > object->y) {
        animateValue(object, &object->y, AnimatedProperty::Position, 2, true, arcTime / 2.0f, apexHeight, 0.0f);
        fall = animateValue(object, &object->y, AnimatedProperty::Position, 1, false, arcTime / 2.0f, targetY,
                            arcTime / 2.0f);
    } else {
        fall = animateValue(object, &object->y, AnimatedProperty::Position, 1, true, arcTime, targetY, 0.0f);
    }
    struct Axis {
        int32_t rate;
        float base;
        float* value;
    };
    const Axis axes[3] = {{spinX, 15.0f, &object->rotationX},
                          {spinY, 45.0f, &object->rotationY},
                          {spinZ, 90.0f, &object->rotationZ}};
    for (const Axis& axis : axes) {
        if (axis.rate == 0) continue;
        const double r = double(axis.rate);
        const float angle = axis.base + float(spins.nextSignedInt(countToInt(double(arcTime) * r / 2.0),
                                                                  countToInt(double(arcTime) * r)));
        animateValue(object, axis.value, AnimatedProperty::Rotation, 0, true, t, angle, 0.0f);
    }
    if (bounces >= 1) {
        const float w = (t - arcTime) / float(bounces);
        if (w > 0.0f) {
            for (int32_t i = 0; i < bounces; ++i) {
                const float k = float(bounces - i);
                const float start = arcTime + w * float(i);
                animateValue(object, &object->y, AnimatedProperty::Position, 2, false, w / 2.0f,
                             apexHeight * 0.2f * k, start);
                animateValue(object, &object->y, AnimatedProperty::Position, 2, false, w / 2.0f, targetY,
                             start + w / 2.0f);
                for (const Axis& axis : axes) {
                    if (axis.rate == 0) continue;
                    const float angle = axis.base + float(spins.nextInt(countToInt(double(w) * 720.0 / 2.0),
                                                                        countToInt(double(w) * 720.0)));
                    animateValue(object, axis.value, AnimatedProperty::Rotation, 0, false, w, angle, start);
                }
            }
        }
    }
    return arcTime > t ? fall : zAnimation;
}

void Game3DProjectile::seekTargets(DataCollection* candidates, float newSpeed, int32_t count) {
    if (!std::isfinite(newSpeed)) {
        KELD_LOG_ERROR("projectile %d: speed that is not finite refused", projectileNumber);
        return;
    }
    moveSpeed = newSpeed;
    setChain(candidates, count, false, chainJumpDuration);
}

void Game3DProjectile::flyArc(float seconds, const Vector3& aim, float apexHeight) {
    if (!animateFlight(this, 240, 240, 0, 0, seconds, aim.x, aim.y, aim.z, apexHeight, seconds)) return;
    flightMode = kAnimated;
}

void Game3DProjectile::addToWorld() {
    if (IBattleWorld* world = currentBattleWorld()) {
        world->addPauseProofEffect(this);
    } else if (shooter && shooter->parent) {
        shooter->parent->addChild(this);
    }
}

// --- What the fighters see ------------------------------------------------------

GameWeapon* Game3DProjectile::FighterView::projectileWeapon() const { return p_.weapon; }
Game3DModel* Game3DProjectile::FighterView::projectileShooter() const { return p_.shooter; }
void Game3DProjectile::FighterView::projectilePosition(float& px, float& py, float& pz) const {
    px = p_.x;
    py = p_.y;
    pz = p_.z;
}
bool Game3DProjectile::FighterView::followsGround() const { return p_.followGround; }
void Game3DProjectile::FighterView::setGroundHeight(float h) {
    if (std::isfinite(h)) p_.setPosition(p_.x, h, p_.z);
}
void Game3DProjectile::FighterView::setSpeedAndRadius(float newSpeed, float newRadius) {
    if (!std::isfinite(newSpeed) || !std::isfinite(newRadius)) return;
    p_.moveSpeed = newSpeed;
    p_.radius = newRadius;
}
void Game3DProjectile::FighterView::addParticleTrail(int32_t particleType, float red, float green, float blue,
                                                     float width, float spacing, float extra) {
    p_.addParticleTrail(particleType, red, green, blue, width, spacing, extra);
}
void Game3DProjectile::FighterView::fireInDirection(float dx, float dy, float dz, float newSpeed) {
    p_.fireInDirection(dx, dy, dz, newSpeed);
}
void Game3DProjectile::FighterView::seekTargets(DataCollection* candidates, float newSpeed, int32_t count) {
    p_.seekTargets(candidates, newSpeed, count);
}
void Game3DProjectile::FighterView::fireAtTarget(Game3DModel* fighter, float newSpeed, float aimX, float aimY,
                                                 float aimZ) {
    p_.fireAtTarget(fighter, newSpeed, aimX, aimY, aimZ);
}
void Game3DProjectile::FighterView::flyArc(float seconds, const Vector3& aim, float apexHeight) {
    p_.flyArc(seconds, aim, apexHeight);
}
void Game3DProjectile::FighterView::setDirectionOffset(const std::string& name, float ox, float oy, float oz) {
    if (!std::isfinite(ox) || !std::isfinite(oy) || !std::isfinite(oz)) return;
    p_.directionOffsets[name] = {ox, oy, oz};
}
void Game3DProjectile::FighterView::hitPointOn(Game3DModel* fighter) { p_.registerHit(fighter); }
void Game3DProjectile::FighterView::addToWorld() { p_.addToWorld(); }

void installGame3DProjectiles() {
    setFighterProjectileFactory([](GameWeapon* firing, Game3DModel* shooter, const Vector3& muzzle) {
        auto* p = new Game3DProjectile(firing);
        p->setPosition(muzzle.x, muzzle.y, muzzle.z);
        if (shooter && p->shooter != shooter) p->setSource(shooter);
        return &p->fighterView();
    });
}

}  // namespace keld
