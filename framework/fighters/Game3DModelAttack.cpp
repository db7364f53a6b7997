// The fighter's side of a weapon use: the stages the weapon calls back into
// (started, effect, finished, interrupted), the instant hit test, the launch
// of projectiles and aimed attacks. An aimed attack is never resolved where
// it happens: the camera pose travels as lockstep action 115 and every
// device resolves it from that pose when the action executes.
//
// Synchronised draws per shot, in order: the spread, a lob's two scatter
// draws, then the cone's hit chances; the attack sound draws locally.
#include <algorithm>
#include <cmath>

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/math/Vector.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/Camera.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterProjectile.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

constexpr int32_t kReplayAimedAttack = 115;
constexpr int32_t kInstantHit = 810;
// A weapon stat at or above this is unset.
constexpr float kUnsetReach = 999999.0f;

float weaponReach(const GameWeapon* w) { return w->maxRange < kUnsetReach ? w->maxRange : w->range; }

// Candidates handed to the world's pick (kept: an aimed hit allocates once).
std::vector<Game3DModel*>& pickScratch() {
    static std::vector<Game3DModel*> list;
    return list;
}

// Every targetable teamed fighter; rebuilt only when the fighter collection
// is a new one.
DataCollection* friendlyFireView() {
    static DataCollection* from = nullptr;
    static DataCollection* view = nullptr;
    if (!Game3DModel::models) return nullptr;
    if (from != Game3DModel::models || !view) {
        from = Game3DModel::models;
        view = from->filterByInt("targetable", 0, DataCollection::NotEqual)
                   ->filterByInt("team", Game3DModel::NO_TEAM, DataCollection::NotEqual);
    }
    return view;
}

// Forward on the ground, raised by pitch degrees, then turned by yaw.
Vector3 pitchedDirection(Vector3 forward, float pitch, float yaw) {
    forward.y = 0.0f;
    const float h = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    if (h > 0.0f) {
        forward.x /= h;
        forward.z /= h;
    }
    const float radians = float(double(pitch) * kPi / 180.0);
    const float c = float(portableCos(radians)), s = float(portableSin(radians));
    Vector3 dir{forward.x * c, s, forward.z * c};
    if (yaw != 0.0f) rotateAboutY(dir, yaw);
    return dir;
}

uint32_t packColour(const std::array<float, 3>& c) {
    const auto byte = [](float v) { return uint32_t(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 255.0f)); };
    return (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
}

// Sets the weapon's reach and arc for one call and puts them back.
class ReachOverride {
public:
    ReachOverride(GameWeapon* w, float reach, float arc) : w_(w), maxRange_(w->maxRange), arc_(w->effectArc) {
        w->maxRange = reach;
        w->effectArc = arc;
    }
    ~ReachOverride() {
        w_->maxRange = maxRange_;
        w_->effectArc = arc_;
    }
    ReachOverride(const ReachOverride&) = delete;
    ReachOverride& operator=(const ReachOverride&) = delete;

private:
    GameWeapon* w_;
    float maxRange_, arc_;
};

}  // namespace

// --- Stages -------------------------------------------------------------------

DataCollection* Game3DModel::attackCandidates() {
    IBattleWorld* world = currentBattleWorld();
    if (playerControlled && world && world->friendlyTargets()) return friendlyFireView();
    return getEnemies();
}

void Game3DModel::onAttackStarted(GameWeapon* weapon) {
    if (!weapon) return;
    ++attackCount;
    if (!weapon->charging) ++rootingAttackCount;
    attackingWeapon = weapon;
    setActionState(ACTION_NORMAL);
    refreshOrder();
}

void Game3DModel::startAttackDelay(GameWeapon* weapon) {
    if (!weapon) return;
    lockstepLog(">> %d: start attack delay %f", unitNumber, double(weapon->getStartDelay()));
    addSyncChecksum(1);
    if (weapon->useKind == GameWeapon::kChargeAttack) {
        const float t = weapon->getStartDelay() + weapon->finishDelay;
        weapon->charging = true;
        weapon->showShotEffect = false;
        interruptOutOfRange = 0;
        holdFor(t);
        if (movement) movement->disableTurning(t);
    }
    if (std::find(delayedStarts_.begin(), delayedStarts_.end(), weapon) == delayedStarts_.end()) {
        delayedStarts_.push_back(weapon);
    }
    onAttackStarted(weapon);
}

void Game3DModel::startAttack(GameWeapon* weapon) {
    if (!weapon) return;
    lockstepLog(">> %d: start attack -- %f --- chargeAttack = %d", unitNumber, double(weapon->getEffectDelay()),
                weapon == chargeWeapon ? 1 : 0);
    addSyncChecksum(1);
    // A held weapon's repeats count here; the first fire after a start
    // delay was counted by the delay already (the weapon is busy by now).
    const auto delayed = std::find(delayedStarts_.begin(), delayedStarts_.end(), weapon);
    if (delayed != delayedStarts_.end()) {
        delayedStarts_.erase(delayed);
    } else if (weapon->getStartDelay() > 0.0f && weapon->continuousUse && weapon->isBusy()) {
        onAttackStarted(weapon);
    }
    if ((weapon->coneStrike || weapon->projectileRef != -1) && !attackSounds.empty() &&
        localRandomChance(attackSoundChance)) {
        const int32_t i = localRandomInt(0, int32_t(attackSounds.size()) - 1);
        SoundManager::playAt(attackSounds[size_t(std::clamp(i, 0, int32_t(attackSounds.size()) - 1))], x, y, z);
    }
}

void Game3DModel::attackEffect(GameWeapon* weapon) {
    if (!weapon || dead || isReleased()) return;
    lockstepLog(">> %d: attack effect", unitNumber);
    addSyncChecksum(1);
    GameWeapon* previous = attackingWeapon;
    attackingWeapon = weapon;
    DataCollection* candidates = attackCandidates();
    lastAttackHit = 1;
    if (weapon->useKind == GameWeapon::kChargeAttack) {
        const float d = weapon->finishDelay - weapon->getEffectDelay();
        const Vector3 forward = getForwardVector();
        const float reach = weaponReach(weapon);
        float point[3] = {x + forward.x * reach, y + forward.y * reach, z + forward.z * reach};
        resolveMoveTarget(point, false, true);
        animateProperty(this, &x, point[0], d, 2, 0.0f, AnimatedProperty::Position);
        animateProperty(this, &z, point[2], d, 2, 0.0f, AnimatedProperty::Position);
        fireProjectile(weapon);
    } else if (weapon->projectileRef != -1) {
        if (weapon->projectileType == kInstantHit) {
            hitTest(weapon);
        } else {
            fireProjectile(weapon);
        }
    } else if (weapon->coneStrike) {
        hitTargetsInCone(weapon, candidates, true);
    }
    attackingWeapon = weapon;
    dispatchEvent(ATTACK_EFFECT);
    if (isAttacking()) {
        attackingWeapon = previous;
    } else {
        attackingWeapon = nullptr;
        refreshOrder();
    }
}

void Game3DModel::finishAttack(GameWeapon* weapon) {
    if (!weapon) return;
    lockstepLog(">> %d: attack finish", unitNumber);
    addSyncChecksum(1);
    attackCount = attackCount > 0 ? attackCount - 1 : 0;
    if (!weapon->charging && rootingAttackCount > 0) --rootingAttackCount;
    GameWeapon* kept = attackingWeapon;
    attackingWeapon = weapon;
    dispatchEvent(ATTACK_ENDED);
    attackingWeapon = kept;
    if (isAttacking()) return;
    attackingWeapon = nullptr;
    refreshOrder();
}

void Game3DModel::interruptAttack(bool keepOtherWeapons) {
    if (isAttacking()) lockstepLog(">> %d: attack interrupted", unitNumber);
    const bool restoreAnimation = stateAnimationActive != 0 || (isAttacking() && actionState == ACTION_NORMAL);
    GameWeapon* attacking = attackingWeapon;
    if (attacking) {
        dispatchEvent(ATTACK_ENDED);
        attacking->cancel();
    }
    if (!keepOtherWeapons) {
        if (currentWeapon) currentWeapon->cancel();
        for (GameWeapon* w : weapons) {
            if (w && w != currentWeapon && w != attacking) w->cancel();
        }
    }
    attackCount = 0;
    rootingAttackCount = 0;
    attackingWeapon = nullptr;
    delayedStarts_.clear();
    // Not while the fighter is being taken apart.
    if (restoreAnimation && !isReleased()) updateAnimationState(false);
}

// --- Hits -----------------------------------------------------------------------

const std::vector<Game3DModel*>& Game3DModel::beginStrikeList() {
    // A deque: a deeper level's list never moves the outer ones.
    if (strikeDepth_ == strikeLists_.size()) strikeLists_.emplace_back();
    std::vector<Game3DModel*>& list = strikeLists_[strikeDepth_++];
    list.assign(hitModels.begin(), hitModels.end());
    return list;
}

void Game3DModel::endStrikeList() {
    if (strikeDepth_ > 0) strikeLists_[--strikeDepth_].clear();
}

bool Game3DModel::queueAimedAttack(GameWeapon* weapon) {
    IBattleWorld* world = currentBattleWorld();
    if (replayingAimedAttack || !world || !world->isAimedAttack(this, weapon)) return false;
    pendingAimedAttacks.emplace_back(weapon);
    IGameNetwork* network = IGameNetwork::instance();
    if (playerNumber == (network ? network->localPlayerNumber() : 1)) {
        Vector3 p{};
        float pitch = 0.0f, yaw = 0.0f;
        if (Camera* camera = world->camera()) {
            p = camera->getPosition();
            pitch = camera->rotationX();
            yaw = camera->rotationY();
        }
        lockstep().queueActionWithTarget(kReplayAimedAttack, ILockstep::QUEUE_FORCE, unitNumber, p.x, p.y, p.z, pitch,
                                         yaw);
    }
    return true;
}

bool Game3DModel::hitTest(GameWeapon* weapon) {
    if (!weapon || queueAimedAttack(weapon)) return false;
    IBattleWorld* world = currentBattleWorld();
    const bool aimed = replayingAimedAttack && world && world->isAimedAttack(this, weapon);
    DataCollection* candidates = attackCandidates();
    if (aimed) {
        // The pick follows the replayed camera's forward ray: never this
        // device's screen, so every peer picks the same fighters. The pick
        // reads nothing of the controlled character, which stays as it is:
        // a battle world's setControlledCharacter takes over (and may
        // destroy) characters.
        hitModels.clear();
        std::vector<Game3DModel*>& list = pickScratch();
        list.clear();
        if (candidates) {
            for (Object* o : *candidates) {
                if (o != this) list.push_back(static_cast<Game3DModel*>(o));
            }
        }
        if (Camera* camera = world->camera()) {
            const Vector3 start = camera->getPosition();
            const Vector3 forward = camera->getForwardVector();
            world->pickAlongRay(weapon, list, start, forward, &hitModels);
        }
        list.clear();
        lockstepLog(">> hit test hit %d models", int(hitModels.size()));
        addSyncChecksum(int64_t(hitModels.size()));
    }
    bool hit = hitTargetsInCone(weapon, candidates, !aimed);
    if (hitModels.empty() && retryHitWithWiderReach) {
        ReachOverride wider(weapon, 2.0f * radius, 90.0f);
        hit = hitTargetsInCone(weapon, candidates, true) || hit;
    }
    lastAttackHit = 1;
    return hit;
}

void Game3DModel::replayAimedAttack(float px, float py, float pz, float pitch, float yaw) {
    if (pendingAimedAttacks.empty()) return;
    // Taken first: the entry is spent whatever follows.
    GameWeapon* weapon = pendingAimedAttacks.front().get();
    pendingAimedAttacks.erase(pendingAimedAttacks.begin());
    if (!weapon) return;
    for (float v : {px, py, pz, pitch, yaw}) {
        if (!std::isfinite(v)) return;
    }
    IBattleWorld* world = currentBattleWorld();
    Camera* camera = world ? world->camera() : nullptr;
    Vector3 kept{};
    float keptRotation[3] = {0.0f, 0.0f, 0.0f};
    if (camera) {
        kept = camera->getPosition();
        keptRotation[0] = camera->rotationX();
        keptRotation[1] = camera->rotationY();
        keptRotation[2] = camera->rotationZ();
        camera->setPosition(px, py, pz);
        camera->setRotation(pitch, yaw, 0.0f);
        camera->updateRotation();
    }
    replayingAimedAttack = 1;
    if (weapon->projectileType == kInstantHit) {
        hitTest(weapon);
    } else {
        fireProjectile(weapon);
    }
    replayingAimedAttack = 0;
    if (camera) {
        camera->setPosition(kept.x, kept.y, kept.z);
        camera->setRotation(keptRotation[0], keptRotation[1], keptRotation[2]);
        camera->updateRotation();
    }
}

// --- Projectiles ------------------------------------------------------------------

IFighterProjectile* Game3DModel::fireProjectile(GameWeapon* weapon) {
    if (!parent || !weapon || queueAimedAttack(weapon)) return nullptr;
    IBattleWorld* world = currentBattleWorld();
    Camera* camera = world ? world->camera() : nullptr;
    const Vector3 forward = getForwardVector();
    Vector3 muzzle;
    if (hasAttachPoint(muzzleDummyName)) {
        const std::array<float, 3> p = getAttachPointPosition(muzzleDummyName, true);
        muzzle = {p[0], p[1], p[2]};
    } else {
        muzzle = getCenterPosition();
        muzzle = {muzzle.x + forward.x * 12.0f, muzzle.y + forward.y * 12.0f, muzzle.z + forward.z * 12.0f};
    }
    const FighterProjectileFactory& factory = fighterProjectileFactory();
    const float shots = weapon->numProjectiles;
    const int32_t n = std::isfinite(shots) ? int32_t(std::clamp(shots, 0.0f, 999999.0f)) : 0;
    IFighterProjectile* last = nullptr;
    for (int32_t j = 0; j < n; ++j) {
        Vector3 dir = forward;
        float m = 0.0f;
        if (n != 1 && j != 0) {
            const int32_t k = (j - 1) / 2;
            m = float(j % 2 == 1 ? -(15 * k + 15) : 15 * k + 15);
        }
        float l = replayingAimedAttack && camera ? -camera->rotationX() : 0.0f;
        const float s = weapon->spread;
        if (s > 0.0f) m += randomFloat(-s, s);
        if (m != 0.0f) rotateAboutY(dir, m);

        bool pointBlank = false;
        if (retryHitWithWiderReach) {
            ReachOverride close(weapon, 2.0f * radius, 60.0f);
            findTargetsInCone(weapon, getAttackableEnemies());
            pointBlank = !hitModels.empty();
        }

        IFighterProjectile* p = factory ? factory(weapon, this, muzzle) : nullptr;
        if (p) {
            if (p->followsGround()) {
                p->setGroundHeight(groundHeightUnder(world ? world->groundModel() : nullptr, muzzle.x, 1000.0f,
                                                     muzzle.z, muzzle.y));
            }
            p->setSpeedAndRadius(5.0f, 12.0f);
            p->addParticleTrail(10, 4.0f, 8.0f, 0.0f, -1.0f, -1.0f, -1.0f);
        }
        int32_t kind = weapon->projectileType;
        if (kind == 809) {
            if (!pointBlank) findTargetsInCone(weapon, nullptr);
            if (hitModels.empty()) {
                kind = 801;
            } else if (p) {
                Game3DModel* first = hitModels.front();
                p->fireAtTarget(first, weapon->projectileSpeed, first->centerOffset[0], first->centerOffset[1],
                                first->centerOffset[2]);
            }
        }
        if (kind == 801) {
            if (!p || !p->followsGround()) {
                Game3DModel* aimAt = target;
                if (n == 1 && aimAt) {
                    const Vector3 c = aimAt->getCenterPosition();
                    const Vector3 d{c.x - muzzle.x, c.y - muzzle.y, c.z - muzzle.z};
                    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                    if (length > 0.0f) dir = {d.x / length, d.y / length, d.z / length};
                    if (m != 0.0f) rotateAboutY(dir, m);
                } else if (l != 0.0f) {
                    dir = pitchedDirection(forward, l, m);
                }
            }
            if (p) p->fireInDirection(dir.x, dir.y, dir.z, weapon->projectileSpeed);
        } else if (kind >= 802 && kind <= 804) {
            Vector3 aim = world ? world->getAimPoint(this) : Vector3{};
            if (aim.x == 0.0f && aim.y == 0.0f && aim.z == 0.0f) {
                if (target) {
                    aim = {target->x, target->y, target->z};
                } else {
                    aim = {muzzle.x + dir.x * weapon->range, muzzle.y + dir.y * weapon->range,
                           muzzle.z + dir.z * weapon->range};
                }
            }
            aim.x += randomFloat(-s, s);
            aim.z += randomFloat(-s, s);
            if (world && world->groundModel()) {
                aim.y = groundHeightUnder(world->groundModel(), aim.x, aim.y + 1000.0f, aim.z, aim.y);
            }
            const float dist = distance3D(muzzle, aim);
            float arc = kind == 802 ? 132.0f : kind == 803 ? 52.0f : 12.0f;
            if (weapon->range > 0.0f) arc *= dist / weapon->range;
            const float q = (dist * 0.0005f + arc * 0.01f) * weapon->projectileSpeed;
            if (p) p->flyArc(q, aim, muzzle.y + arc);
        } else if (kind >= 805 && kind <= 807) {
            const float k = kind == 805 ? 0.02f : kind == 806 ? 0.016f : 0.012f;
            const float e = kind == 805 ? 5.0f : kind == 806 ? 10.0f : 20.0f;
            const float g = world ? world->gravity() : 2.0f;
            if (weapon->projectileSpeed == 1.0f) {
                weapon->projectileSpeed = weapon->range * k * g;
                l += weapon->projectileSpeed;
            }
            l += e;
            if (!replayingAimedAttack && target && movement && movement->maxPitch == 0.0f) {
                const float ground = distanceToPoint(target->x, target->y, target->z);
                const float lifted = weapon->range > 0.0f ? l * (ground / weapon->range) : l;
                const float rise = target->y - y;
                float elevation = 0.0f;
                if (ground > 0.0f) {
                    elevation = float(portableAtan(double(rise) / double(ground)) * 180.0 / kPi);
                } else if (rise != 0.0f) {
                    elevation = rise > 0.0f ? 90.0f : -90.0f;
                }
                l = std::fabs(elevation) <= 20.0f ? lifted + elevation : elevation;
            }
            dir = pitchedDirection(forward, l, m);
            if (p) {
                p->fireInDirection(dir.x, dir.y, dir.z, weapon->projectileSpeed);
                p->setDirectionOffset("gravity", 0.0f, -g * 0.005f, 0.0f);
            }
        } else if (kind == 808) {
            if (p) p->seekTargets(getAttackableEnemies(), weapon->projectileSpeed, countToInt(weapon->param1));
        }
        if (p) p->addToWorld();
        if (pointBlank) {
            // By index: a hit's reaction may change the list. The point is
            // picked with or without a projectile: the synchronised draws
            // must not hang on the projectile module.
            for (size_t i = 0; i < hitModels.size(); ++i) {
                Game3DModel* struck = hitModels[i];
                if (p) p->hitPointOn(struck);
                struck->pickHitEffectPoint();
                if (p) struck->onHitByProjectile(p);
            }
        }
        if (p) last = p;
    }
    if (world && weapon->showShotEffect) {
        const Vector3 to{muzzle.x + forward.x, muzzle.y + forward.y, muzzle.z + forward.z};
        world->showShotEffect(muzzle, to, weapon->shotEffectSize, packColour(weapon->shotEffectColor));
    }
    return last;
}

}  // namespace keld
