// The unit's per-frame update: the end of the battle, the wall post, the
// stationary kinds' hunt and the charge glow, the kinds' own work (the
// rocketeer's fuse and flight here, the others in UnitKindWork.cpp), the
// combatant's update, the turret's base, then the two retargeting rules.
// Periodic checks run on the unit's own frame counter.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/animation/Animation.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/weapons/GameWeapon.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameState.h"
#include "game/units/unit/Unit.h"

namespace keld {

namespace {

constexpr int32_t kUpdWallUnitTargetType = 3;
constexpr int32_t kChaseLimitMode = 9;
constexpr int32_t kKeepsChaseAI = 14;
constexpr float kChaseLimit = 1500.0f;
constexpr double kChaseCheckSeconds = 5.0;
constexpr double kWallCheckSeconds = 4.0;
constexpr int16_t kFuseBurning = 1;
constexpr int16_t kInFlight = 2;
constexpr float kGroundProbe = 1000.0f;
constexpr float kFlightApex = 300.0f;
constexpr float kControlDrop = 100.0f;
constexpr float kLaunchBlastSize = 0.25f;
constexpr float kFuseSmokeSize = 18.0f;
constexpr float kFullFuseSeconds = 60.0f;
constexpr float kFlightSmokeSize = 24.0f;

}  // namespace

bool Unit::onFramePeriod(double seconds) const {
    const int32_t period = framePeriod(seconds);
    return period > 0 && updateCount % period == 0;
}

void Unit::update() {
    const Reference alive(this);
    if (!updateBeforeCombatant()) return;
    // 6. The combatant's update.
    SVModel::update();
    if (!alive.get() || isReleased()) return;
    updateAfterCombatant();
}

bool Unit::updateBeforeCombatant() {
    const Reference alive(this);
    IGameState& state = gameState();
    const bool inScene = parent && !isReleased() && (flags & kFlagIn3DLayer) != 0;

    // 1. A decided battle: each device keeps only its own team's units.
    if (!state.isInBattle() && inScene && !dead && team != state.localTeam()) {
        die();
        if (!alive.get() || isReleased()) return false;
    }

    // 2. A wall unit falls with its post.
    if (targetTypeId == kUpdWallUnitTargetType && !dead && wallPostTaken) {
        Game3DModel* post = wallPost.get();
        if (!post || post->dead) {
            die();
            if (!alive.get() || isReleased()) return false;
        }
    }

    // 3, 4. A kind that stands still hunts with its weapon's reach; a
    // charging weapon glows as its charge fills.
    huntWithWeaponRange();
    showChargeGlow();

    // 5. The kinds' own work.
    const bool firstUpdate = updateCount == 0;
    switch (typeId) {
        case kRocketeerType:
            updateRocketeer();
            break;
        case kGoblinShamanType:
        case kOrcShamanType:
        case kNecromancerType:
        case kElvenHealerType:
            glowCaster();
            break;
        case kPlagueType:
            puffPlagueCloud();
            if (!dead && !linkedUnits.empty() && !extraWeapons.empty() &&
                onFramePeriod(double(extraWeapons.front()->param1))) {
                useAbility();
            }
            break;
        case kKnightType:
            gallop();
            break;
        case kTorchBearerType:
            followTorch();
            break;
        case kPriestType:
            if (firstUpdate) startSpecialAbility();
            if (alive.get() && !isReleased()) glowPriest();
            break;
        case kFireMageType:
        case kIceMageType:
            castMageShot();
            if (alive.get() && !isReleased()) glowMage();
            break;
        case kSaplingType:
            if (!dead) growSapling();
            break;
        case kWarElephantType:
            fireVolley();
            break;
        default:
            break;
    }
    return alive.get() && !isReleased();
}

void Unit::updateAfterCombatant() {
    // 7. The turret turns above a base that stays still.
    if (typeId == kAutoTurretType) holdTurretBase();

    // 8. A chaser of mode 9 gives up a target that ran too far.
    if (targetingMode == kChaseLimitMode && retaliate && target && stateAnimationActive && !isAttacking() &&
        moving != 0 && !hasAI(kKeepsChaseAI) && onFramePeriod(kChaseCheckSeconds)) {
        const float reach = std::max(kChaseLimit, currentWeapon ? currentWeapon->range : kChaseLimit);
        const float dx = target->x - x, dy = target->y - y, dz = target->z - z;
        if (dx * dx + dy * dy + dz * dz > reach * reach) setTarget(nullptr);
    }

    // 9. Walls first: a ground target is dropped now and then for the
    // targeting pass to find a wall unit.
    if (prefersWalls && target && onFramePeriod(kWallCheckSeconds)) {
        const auto* combatant = dynamic_cast<const SVModel*>(target);
        if (combatant && combatant->targetTypeId != kUpdWallUnitTargetType) setTarget(nullptr);
    }
}

// The fuse burns only once an attack lit it (tag 1); a fuse that was never
// lit must not count down from 0 into a launch.
void Unit::updateRocketeer() {
    const int16_t tag = getTag();
    if (tag == kFuseBurning && !dead) {
        abilityValue -= frameStep() * timeScale;
        if (WorldLabel* label = screenLabel.get()) {
            const int32_t shown = int32_t(std::lround(abilityValue));
            if (shown != fuseSecondsShown) {
                fuseSecondsShown = shown;
                char text[32];
                std::snprintf(text, sizeof text, "%.0f", double(abilityValue));
                label->setText(text);
            }
        }
        if (abilityValue <= 0.0f && stateAnimationActive) {
            launchRocket();
            return;
        }
        // Smoke thickens as the fuse burns down; it keeps facing its target.
        trailSmoke(kFuseSmokeSize * (1.0f - abilityValue / kFullFuseSeconds));
        if (!target) {
            updateTargetFromMovement();
        } else if (movement) {
            movement->turnToFacePoint(false, target->x, target->y, target->z, 1.0f);
        }
        return;
    }
    if (tag == kInFlight && !dead) {
        lookAt(rocketFlight[0], rocketFlight[1], rocketFlight[2]);
        const float lx = rocketFlight[3] - x, ly = rocketFlight[4] - y, lz = rocketFlight[5] - z;
        const float cx = rocketFlight[3] - rocketFlight[0], cy = rocketFlight[4] - rocketFlight[1],
                    cz = rocketFlight[5] - rocketFlight[2];
        if (lx * lx + ly * ly + lz * lz < cx * cx + cy * cy + cz * cz) rotateBy(0.0f, 180.0f, 0.0f);
        trailSmoke(kFlightSmokeSize);
        Animation* flight = rocketAnimation.get();
        if (!flight || !flight->isRunning()) {
            rocketAnimation.reset();
            const Reference alive(this);
            die();
            if (alive.get() && !isReleased()) useAbility();
        }
    }
}

void Unit::launchRocket() {
    if (WorldLabel* label = screenLabel.get()) label->setVisible(false);
    if (!target) updateTargetFromMovement();
    Game3DModel* aim = target;
    if (!aim) {
        // Nothing to fly at: it blows up where it stands, drawing nothing.
        const Reference alive(this);
        die();
        if (alive.get() && !isReleased()) useAbility();
        return;
    }
    float dx = aim->x - x, dz = aim->z - z;
    const float planar = std::sqrt(dx * dx + dz * dz);
    // A target straight above or below gives no direction: the flight has
    // length 0 and lands at its own point plus the spread.
    if (planar > 0.0f) {
        dx /= planar;
        dz /= planar;
    } else {
        dx = dz = 0.0f;
    }
    const float maxReach = currentWeapon ? currentWeapon->maxRange : planar;
    const float length = std::min(maxReach, planar);
    const float s = currentWeapon ? currentWeapon->spread : 0.0f;
    float lx = x + dx * length;
    float lz = z + dz * length;
    lx += randomFloat(-s, s);
    lz += randomFloat(-s, s);
    const float ly = battleGroundHeightUnder(lx, y + kGroundProbe, lz, aim->y);
    rocketFlight[0] = (x + lx) * 0.5f;
    rocketFlight[1] = (y + ly) * 0.5f - kControlDrop;
    rocketFlight[2] = (z + lz) * 0.5f;
    rocketFlight[3] = lx;
    rocketFlight[4] = ly;
    rocketFlight[5] = lz;
    const float speed = (length * 0.0005f + 3.0f) * 0.5f;
    rocketAnimation.reset(Game3DProjectile::animateFlight(this, 0, 0, 0, 0, speed, lx, ly, lz, y + kFlightApex, speed));
    const Vector3 smoke = anchorPoint("smoke");
    spawnExplosionEffect(false, -1, smoke.x, smoke.y, smoke.z, kLaunchBlastSize, 0.0f);
    playOneShot("blastoff", false, 1.0f);
    idleAnimationName = "fly";
    setTag(kInFlight);
    setTargetable(0);
}

// The sapling grows once a second up to its weapon's size, and its aura
// follows its size.
void Unit::growSapling() {
    GameWeapon* special = extraWeapons.empty() ? nullptr : extraWeapons.front();
    if (!special || !onFramePeriod(1.0)) return;
    if (unitScale < special->param3) {
        unitScale = std::min(special->param3, unitScale + special->param2);
        removeAura("sapling");
        addSaplingAura(*special);
    }
}

void Unit::addSaplingAura(GameWeapon& special) {
    DataCollection* units = models ? models->filterByInt("modelSubType", 1) : nullptr;
    addAura("sapling", true, units, false, special.range, 0.0f);
    addAuraModification("sapling", 0, "damageStat", special.param1 * unitScale);
}

Vector3 Unit::anchorPoint(const std::string& name) {
    Vector3 out{x, y, z};
    if (Model* anchor = effectAnchor.get()) {
        if (!anchor->getAttachPointPosition(std::string_view(name), true, out)) out = {x, y, z};
    }
    return out;
}

}  // namespace keld
