// The combatant's shots: where a shot leaves the body, how many fly and at
// which angles, the flight each delivery kind takes, the point-blank hits
// and the shot trail; and what a projectile does on reaching the combatant
// (a ranged miss, a raised shield, the hit, an arrow left stuck).
//
// An aimed shot is never fired where it happens: every device keeps it
// pending and fires it when lockstep action 115 brings the camera pose.
// Synchronised draws per projectile, in order: the spread, then a lob's two
// scatter draws (a crystal tower's seek roll before its flight). The stuck
// arrows draw on the local stream only.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/math/Vector.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/Camera.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterProjectile.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/projectiles/GameProjectile.h"
#include "framework/weapons/GameWeapon.h"
#include "framework/weapons/Usable.h"
#include "game/combat/SVModel.h"
#include "game/effects/shots/ShootingEffects.h"
#include "game/equipment/Equipment.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {
namespace shotlaunch {

constexpr int32_t kReplayAimedAttack = 115;
constexpr int32_t kHeroSubType = 2;
constexpr int32_t kBuildingModelType = 2;
constexpr int32_t kOnWallTarget = 3;
constexpr int32_t kUnitModelType = 1;
constexpr int32_t kCrystalTower = 2005;
constexpr int32_t kTripleShot = 707;
constexpr int32_t kForestMight = 732;
// An ability that flies the arced kinds straight and through.
constexpr int32_t kStraightArcs = 127;
constexpr float kFanStep = 15.0f;
// An aimed shot leaves this far right of the camera's centre line.
constexpr float kAimedYaw = 1.5f;
// Arced shots at a target nearer than this fly straight.
constexpr float kArcDistance = 300.0f;
constexpr float kArrowChance = 0.1f;
// The moving trails reach at most this far.
constexpr float kTrailReach = 3000.0f;
constexpr const char* kArrowModel = "projectile_arrow.rkm2";
constexpr const char* kShieldSound = "bullet_armor_impact.wav";

bool isArrowKind(int32_t kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 19; }

// The facing on the ground raised by pitch, then turned by yaw about the
// vertical (the engine's tables: the same bits on every device).
Vector3 pitched(Vector3 forward, float pitch, float yaw) {
    forward.y = 0.0f;
    const float h = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    if (h > 0.0f) {
        forward.x /= h;
        forward.z /= h;
    }
    const double radians = double(pitch) * kPi / 180.0;
    const float c = float(portableCos(radians)), s = float(portableSin(radians));
    Vector3 d{forward.x * c, s, forward.z * c};
    if (yaw != 0.0f) rotateAboutY(d, yaw);
    return d;
}

// The angle in degrees between two directions on the ground plane.
float flatAngle(const Vector3& a, const Vector3& b) {
    const double la = std::sqrt(double(a.x) * a.x + double(a.z) * a.z);
    const double lb = std::sqrt(double(b.x) * b.x + double(b.z) * b.z);
    if (la <= 0.0 || lb <= 0.0) return 0.0f;
    const double cosine = (double(a.x) * b.x + double(a.z) * b.z) / (la * lb);
    return float(portableAcos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / kPi);
}

// The weapon's reach and arc for one search, put back after it.
class SearchReach {
public:
    SearchReach(GameWeapon* w, float reach, float arc) : w_(w), maxRange_(w->maxRange), arc_(w->effectArc) {
        w->maxRange = reach;
        w->effectArc = arc;
    }
    ~SearchReach() {
        w_->maxRange = maxRange_;
        w_->effectArc = arc_;
    }
    SearchReach(const SearchReach&) = delete;
    SearchReach& operator=(const SearchReach&) = delete;

private:
    GameWeapon* w_;
    float maxRange_, arc_;
};

int32_t colourByte(float v) { return int32_t(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 255.0f)); }

// The shot trail from S along the facing: the weapon's trail kind picks
// the drawing, its shot-effect size w and colour dress it.
void drawShotTrail(ShootingEffects& fx, const GameWeapon& w, int32_t kind, const Vector3& s, const Vector3& f) {
    const int32_t r = colourByte(w.shotEffectColor[0]), g = colourByte(w.shotEffectColor[1]),
                  b = colourByte(w.shotEffectColor[2]);
    const float size = std::isfinite(w.shotEffectSize) ? std::max(w.shotEffectSize, 0.0f) : 0.0f;
    const float reach = std::isfinite(w.range) ? std::clamp(w.range, 1.0f, kTrailReach) : kTrailReach;
    const Vector3 near{s.x + f.x, s.y + f.y, s.z + f.z};
    const Vector3 far{s.x + f.x * reach, s.y + f.y * reach, s.z + f.z * reach};
    switch (kind) {
        case 1: fx.tracer(s, far, size * 0.875f, size, size * 0.2f, 0.2f); break;
        case 2: fx.energyBolt(s, far, size * 0.875f, size, size * 0.35f, 0.2f); break;
        case 3: fx.orbBolt(s, far, size * 0.875f, size, size * 0.25f, 0.2f); break;
        case 4: fx.fadingBeam(r, g, b, s, far, size * 0.25f, 1.0f, 0.4f); break;
        case 5: fx.beam(r, g, b, s, far, size * 0.25f, 1.0f, 0.3f); break;
        case 6: fx.slowFadeBeam(r, g, b, s, far, size * 0.25f, 1.0f, 0.3f); break;
        case 7: fx.travellingBolt(r, g, b, s, far, size * 1.125f, size * 0.3f, 1.0f, 0.4f); break;
        case 8: fx.segmentedBeam(r, g, b, s, far, size * 0.2f, 1.0f, 0.3f); break;
        case 9: fx.smokeBurst(r, g, b, 110, 110, 110, true, s, near, size * 2.25f, size); break;
        default: fx.muzzleFlash(r, g, b, s, near, size); break;
    }
}

}  // namespace shotlaunch
}  // namespace

// --- The start point -------------------------------------------------------------

Vector3 SVModel::getProjectileStartPoint(GameWeapon* weapon) {
    using namespace shotlaunch;
    const auto point = [this](const std::string& bone) {
        const std::array<float, 3> p = getAttachPointPosition(bone, true);
        return Vector3{p[0], p[1], p[2]};
    };
    Vector3 s{};
    if (weapon && (weapon->typeId == 641 || weapon->typeId == 110) && hasAttachPoint("r_hand")) {
        s = point("r_hand");
    } else if (hasAttachPoint(muzzleDummyName)) {
        s = point(muzzleDummyName);
        lockstepLog(">> %d: get projectile start point: dummy = %s ... impact time = %f, attackspeed = %f ... anim = %s "
                    "... frame = %f ... playspeed = %f ... loc = %f, %f, %f",
                    unitId, muzzleDummyName.c_str(), weapon ? double(weapon->getEffectDelay()) : 0.0,
                    weapon ? double(weapon->attackSpeed) : 0.0, currentAnimationName().c_str(),
                    currentAnimationName().empty() ? -1.0 : double(frameTime), double(animationSpeed), double(s.x),
                    double(s.y), double(s.z));
    } else {
        const Vector3 c = getCenterPosition();
        const Vector3 f = getForwardVector();
        s = {c.x + f.x * radius, c.y + f.y * radius, c.z + f.z * radius};
    }
    // The hand item that holds the weapon (a bow in either hand for the bow
    // abilities), found among the attached parts by its model file.
    auto* sv = dynamic_cast<SVWeapon*>(weapon);
    const bool bowAbility = weapon && (weapon->typeId == 128 || weapon->typeId == 129);
    if (!bowAbility && (!sv || !sv->item)) return s;
    for (const char* slot : {"rhand", "lhand"}) {
        auto* item = dynamic_cast<Equipment*>(getEquippedItem(slot));
        if (!item) continue;
        const bool holds = bowAbility ? item->baseType == 5 || item->baseType == 6
                                      : sv && static_cast<IWeaponItem*>(item) == sv->item;
        if (!holds) continue;
        for (Model* part : parts) {
            if (part && part->modelName == item->modelName && part->hasAttachPoint("shoot")) {
                const std::array<float, 3> p = part->getAttachPointPosition("shoot", true);
                return {p[0], p[1], p[2]};
            }
        }
        break;
    }
    return s;
}

// --- The launch --------------------------------------------------------------------

IFighterProjectile* SVModel::fireProjectile(GameWeapon* weapon) {
    using namespace shotlaunch;
    if (!parent || !weapon) return nullptr;
    if (hasOrder() && !target) return nullptr;
    IBattleWorld* world = currentBattleWorld();
    Camera* camera = world ? world->camera() : nullptr;

    // Aimed by the camera: pending on every device until action 115 replays
    // it; only the device of the combatant's player sends the pose.
    if (!replayingAimedAttack && world && world->isAimedAttack(this, weapon)) {
        pendingAimedAttacks.emplace_back(weapon);
        IGameNetwork* network = IGameNetwork::instance();
        if (playerNumber == (network ? network->localPlayerNumber() : 1)) {
            Vector3 p{};
            float pitch = 0.0f, yaw = 0.0f;
            if (camera) {
                p = camera->getPosition();
                pitch = camera->rotationX();
                yaw = camera->rotationY();
            }
            lockstep().queueActionWithTarget(kReplayAimedAttack, ILockstep::QUEUE_FORCE, unitNumber, p.x, p.y, p.z,
                                             pitch, yaw);
        }
        return nullptr;
    }

    const Vector3 s = getProjectileStartPoint(weapon);
    // A combatant steered toward a model faces it before it shoots.
    if (movement) {
        if (auto* followed = dynamic_cast<Game3DModel*>(movement->getFollowedModel())) {
            if (!movement->turningEnabled) return nullptr;
            const Vector3 look = getLookAtRotation(followed->x, y, followed->z);
            setRotation(rotationX, look.y, rotationZ);
        }
    }
    const Vector3 forward = getForwardVector();

    const float count = weapon->numProjectiles;
    int32_t n = std::isfinite(count) ? int32_t(std::clamp(count, -1.0f, 999999.0f)) : 0;
    float step = 0.0f;
    auto* sv = dynamic_cast<SVWeapon*>(weapon);
    auto* item = sv ? dynamic_cast<Equipment*>(sv->item) : nullptr;
    if (item && isOwnWeapon(weapon, true)) {
        step = kFanStep;
        const float skilled = modifyValueBySkill(kTripleShot, float(n), item->baseType);
        n = std::isfinite(skilled) ? int32_t(std::clamp(skilled, -1.0f, 999999.0f)) : 0;
    }

    const FighterProjectileFactory& factory = fighterProjectileFactory();
    const bool replay = replayingAimedAttack != 0;
    const bool straightArcs = findWeaponById(kStraightArcs, true) != nullptr;
    const float g = world ? world->gravity() : 2.0f;
    const float v = weapon->projectileSpeed;
    IFighterProjectile* last = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        float a = 0.0f;
        if (n > 1) {
            if (step == 0.0f) {
                a = float(i) * 360.0f / float(n);
            } else if (i > 0) {
                const float turn = step * float((i - 1) / 2 + 1);
                a = i % 2 == 1 ? -turn : turn;
            }
        }
        float p = 0.0f;
        if (replay) {
            p = camera ? -camera->rotationX() : 0.0f;
            a += kAimedYaw;
        }
        const float spread = weapon->spread;
        if (spread > 0.0f) a += randomFloat(-spread, spread);
        Vector3 d = forward;
        if (a != 0.0f) rotateAboutY(d, a);

        bool pointBlank = false;
        if (retryHitWithWiderReach && modelTypeId != kBuildingModelType && targetTypeId != kOnWallTarget) {
            SearchReach close(weapon, 2.0f * radius, 60.0f);
            findTargetsInCone(weapon, getAttackableEnemies());
            pointBlank = !hitModels.empty();
        }

        IFighterProjectile* shot = factory ? factory(weapon, this, s) : nullptr;
        DisplayObject* shown = shot ? shot->projectileObject() : nullptr;
        if (shot && shot->followsGround()) {
            shot->setGroundHeight(groundHeightUnder(world ? world->groundModel() : nullptr, s.x, s.y + 1000.0f, s.z, s.y));
        }
        const auto* numbered = dynamic_cast<GameProjectile*>(shown);
        lockstepLog(">> create projectile %d at %f, %f, %f ... shoot dummy = %s, frame = %f",
                    numbered ? numbered->projectileNumber : 0, double(s.x), double(s.y), double(s.z),
                    muzzleDummyName.c_str(), double(frameTime));
        addSyncChecksum(countToInt(double(s.x)));
        addSyncChecksum(countToInt(double(s.y)));
        addSyncChecksum(countToInt(double(s.z)));

        int32_t kind = weapon->projectileType;
        bool straight = false;
        const bool arced = kind >= 805 && kind <= 807;
        if (arced && straightArcs) {
            straight = true;
            if (auto* projectile = dynamic_cast<GameProjectile*>(shown)) projectile->hitsLeft = -1;
        } else if (arced && target && distanceToPoint(target->x, target->y, target->z) < kArcDistance) {
            straight = true;
        } else if (kind == 801) {
            straight = true;
        } else if (kind == 809) {
            if (hitModels.empty()) findTargetsInCone(weapon, nullptr);
            if (hitModels.empty()) {
                straight = true;
            } else if (shot) {
                Game3DModel* first = hitModels.front();
                shot->fireAtTarget(first, v, first->centerOffset[0], first->centerOffset[1], first->centerOffset[2]);
            }
        } else if (kind == 808) {
            int32_t seeks = countToInt(double(weapon->param1));
            if (typeId == kCrystalTower && !randomChance(weapon->chance)) seeks = 0;
            DataCollection* enemies = getAttackableEnemies();
            if (shot && enemies) shot->seekTargets(enemies->filterByInt("modelType", kUnitModelType), v, seeks);
        } else if (arced) {
            float speed = v;
            if (modelSubTypeId == kHeroSubType && hasOrder()) speed = (weapon->range + rangeStat) * 0.04f;
            p += kind == 805 ? 5.0f : kind == 806 ? 10.0f : 20.0f;
            if (typeId == 1008) p += 20.0f;
            if (!replay && target && moving == 0) {
                const float flat = distanceToPoint(target->x, target->y, target->z);
                if (weapon->range > 0.0f) p *= flat / weapon->range;
                const Vector3 toward{target->x - x, target->y - y, target->z - z};
                const float length = std::sqrt(toward.x * toward.x + toward.y * toward.y + toward.z * toward.z);
                float e = 0.0f;
                if (length > 0.0f) {
                    e = float(portableAcos(std::clamp(double(flat) / double(length), -1.0, 1.0)) * 180.0 / kPi);
                    if (toward.y < 0.0f) e = -e;
                }
                p = std::fabs(e) <= 20.0f ? p + e : e;
            }
            d = pitched(forward, p, a);
            if (shot) {
                shot->fireInDirection(d.x, d.y, d.z, speed);
                shot->setDirectionOffset("gravity", 0.0f, -g * 0.005f, 0.0f);
            }
        } else if (kind >= 802 && kind <= 804) {
            Vector3 t = world ? world->getAimPoint(this) : Vector3{};
            if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f) {
                if (target) {
                    t = {target->x, target->y, target->z};
                } else {
                    t = {s.x + d.x * weapon->range, s.y + d.y * weapon->range, s.z + d.z * weapon->range};
                }
            }
            t.x += randomFloat(-spread, spread);
            t.z += randomFloat(-spread, spread);
            t.y = groundHeightUnder(world ? world->groundModel() : nullptr, t.x, t.y + 1000.0f, t.z, t.y);
            const float dist = distance3D(s, t);
            float h = kind == 803 ? 52.0f : kind == 804 ? 12.0f : (typeId == 1101 || typeId == 1053) ? 532.0f : 132.0f;
            if (weapon->range > 0.0f) h *= dist / weapon->range;
            const float seconds = (dist * 0.0005f + h * 0.01f) * v;
            if (shot) shot->flyArc(seconds, t, s.y + h);
            lockstepLog(">> lob projectile ... target = %d, spread = %f, range = %f, dist = %f, t = %f, lobHeight = %f "
                        "... start = %f, %f, %f ... endP = %f, %f, %f",
                        target ? target->unitNumber : -1, double(spread), double(weapon->range), double(dist),
                        double(seconds), double(h), double(s.x), double(s.y), double(s.z), double(t.x), double(t.y),
                        double(t.z));
        }
        if (straight && shot) {
            if (!shot->followsGround()) {
                if (n == 1 && target) {
                    const Vector3 c = target->getCenterPosition();
                    const Vector3 to{c.x - s.x, c.y - s.y, c.z - s.z};
                    const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
                    if (length > 0.0f) {
                        d = {to.x / length, to.y / length, to.z / length};
                        if (a != 0.0f) rotateAboutY(d, a);
                    }
                } else if (p != 0.0f) {
                    d = pitched(forward, p, a);
                }
            }
            shot->fireInDirection(d.x, d.y, d.z, v);
        }

        if (shot) shot->addToWorld();
        if (pointBlank) {
            // By index: a hit's reaction may change the list.
            for (size_t k = 0; k < hitModels.size(); ++k) {
                Game3DModel* struck = hitModels[k];
                if (shot) shot->hitPointOn(struck);
                struck->pickHitEffectPoint();
                if (shot) struck->onHitByProjectile(shot);
            }
        }
        if (shot) last = shot;
    }

    auto* trails = dynamic_cast<ShootingEffects*>(GameProjectile::beamEffects);
    if (trails && weapon->showShotEffect) drawShotTrail(*trails, *weapon, sv ? sv->shotTrailKind : 0, s, forward);
    return last;
}

// --- A projectile reaching the combatant ------------------------------------------------

void SVModel::onHitByProjectile(IFighterProjectile* projectile) {
    using namespace shotlaunch;
    armorBreak = 0;
    GameWeapon* weapon = projectile ? projectile->projectileWeapon() : nullptr;
    if (!weapon) return;
    Vector3 at{};
    projectile->projectilePosition(at.x, at.y, at.z);
    if (!weapon->coneStrike) {
        if (rollRangedMiss(weapon)) return;
        if (hasShield && isGuarding()) {
            const Vector3 toward{at.x - x, 0.0f, at.z - z};
            if (flatAngle(getForwardVector(), toward) <= blockAngleStat * 0.5f && !breaksGuard(weapon)) {
                deflectHit(weapon);
                SoundManager::playAt(kShieldSound, x, y, z);
                applySkill(kForestMight);
                return;
            }
        }
    }
    Game3DModel* shooter = projectile->projectileShooter();
    keepArmorBreak = 1;
    onHitByWeapon(weapon, shooter, at.x, at.y, at.z);
    keepArmorBreak = 0;

    // A lucky arrow stays in a hero: drawn only, one a bone.
    DisplayObject* shown = projectile->projectileObject();
    const float scale = shown ? shown->scaleX : 1.0f;
    if (!inHit || !isArrowKind(weapon->projectileRef) || !(scale <= 1.0f) || modelSubTypeId != kHeroSubType ||
        !localRandomChance(kArrowChance)) {
        return;
    }
    const int32_t bone = std::clamp(localRandomInt(1, kArrowBones), 1, kArrowBones);
    const std::string boneName = "arrow" + std::to_string(bone);
    if (!hasAttachPoint(boneName)) return;
    auto* arrow = new Model(kArrowModel);
    float low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {0.0f, 0.0f, 0.0f};
    arrow->getBounds(low, high);
    const float length = high[2] > low[2] ? high[2] - low[2] : 0.0f;
    arrow->setPosition(0.0f, 0.0f, length * 0.5f);
    // From in front of the hero: the arrow points the other way.
    const Vector3 from = shooter ? Vector3{shooter->x - x, 0.0f, shooter->z - z} : Vector3{at.x - x, 0.0f, at.z - z};
    const bool fromFront = flatAngle(getForwardVector(), from) < 90.0f;
    if (fromFront) arrow->setScale(1.0f, 1.0f, -1.0f);
    auto* holder = new DisplayObject();
    holder->addChild(arrow);
    const float rx = shown ? shown->rotationX : 0.0f;
    const float ry = shown ? shown->rotationY : 0.0f;
    holder->setRotation(rx + localRandomFloat(-15.0f, 15.0f), ry - rotationY + localRandomFloat(-15.0f, 15.0f), 0.0f);
    TypedReference<DisplayObject>& kept = stuckArrows[bone - 1];
    if (DisplayObject* old = kept.get()) {
        if (old->parent) {
            old->parent->destroyChild(old);
        } else {
            old->destroy();
        }
    }
    kept.reset(holder);
    attach(boneName, holder);
}

}  // namespace keld
