// The combatant's per-frame update: the scene part (timers, body fall,
// regeneration and wall repair, behind-wall tracking and castle healing,
// re-targeting, the AI, skill hooks, block, mana, run, footsteps, dust and
// breath), then the alive part (bleeding, the immunity aura), then the
// fighter's own update.
//
// Two clocks: the combatant's frame counter (work every N frames, N at least
// one; nothing periodic at time scale 0) and the battle's once-a-second
// tick. Only the breath, the shakes and the footstep sound variant draw, and
// they draw locally.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/data/Profile.h"
#include "engine/display/Object3D.h"
#include "engine/display/SkeletalController.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshRecords.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/Camera.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/levels/GameLevel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "framework/weapons/GameWeapon.h"
#include "framework/weapons/Usable.h"
#include "game/combat/SVModel.h"
#include "game/data/SVData.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"

namespace keld {

namespace frame {

constexpr int32_t kUnitOrHero = 1;
constexpr int32_t kBuildingModelType = 2;
constexpr int32_t kHeroSubType = 2;
constexpr int32_t kWallType = 2001;
constexpr int32_t kCrystalRecord = 2000;
constexpr int32_t kCastleLand = 6000;
constexpr int32_t kSnowTerrain = 4;
constexpr int32_t kWalkOrRunState = 101;
constexpr int32_t kStompingAI = 14;
constexpr int32_t kWallTargetKind = 12;
// Modes without behind-wall tracking; the arena (5) also has no mana.
constexpr int32_t kHeroModeA = 3;
constexpr int32_t kArenaMode = 5;
constexpr uint32_t kBehindWallZoneFlag = 0x2;
constexpr float kBodyFallLeft = 0.18f;
constexpr float kWallRepairRange = 400.0f;
constexpr float kTutorialGap = 600.0f;
constexpr int32_t kTutorialBlockCue = 34;
constexpr int32_t kTutorialCastleCue = 69;
constexpr float kDashDust = 0.4f;
constexpr float kHeroImmuneSeconds = 999999.0f;
constexpr int32_t kHeroImmuneColour = 0x66FF66;
// The controlled hero's footstep shake.
constexpr int32_t kShakePoints = 3;
constexpr float kShakeMin = 2.25f, kShakeMax = 3.0f;
constexpr float kShakeSeconds = 0.3f;
constexpr int32_t kBreathParticle = 4;
constexpr float kBreathSize = 6.0f;
constexpr int32_t kMostFeet = 8;

// Skill hooks.
constexpr int32_t kRegenSkill = 729;
constexpr int32_t kBehindOwnWallSkill = 658;
constexpr int32_t kAlwaysSkills[] = {734, 722, 709, 690};
constexpr int32_t kNotAttackingSkill = 641;
constexpr int32_t kStandingSkills[] = {627, 651};
constexpr int32_t kSecondSkill = 736;
constexpr int32_t kOffensiveStanceSkill = 712;
constexpr int32_t kManaSkill = 640;

const std::string& heroImmuneName() {
    static const std::string name = "heroImmune";
    return name;
}

// "dirt1" ... "dirt8" and the armour's footstep sounds, made once: the
// footsteps allocate nothing.
const std::array<std::string, kMostFeet>& footNames() {
    static const std::array<std::string, kMostFeet> names = [] {
        std::array<std::string, kMostFeet> out;
        for (int32_t i = 0; i < kMostFeet; ++i) out[size_t(i)] = "dirt" + std::to_string(i + 1);
        return out;
    }();
    return names;
}

const std::string& armorFootstep(int32_t variant) {
    static const std::array<std::string, 4> names = {"hero_armor_foostep2.wav", "hero_armor_foostep3.wav",
                                                     "hero_armor_foostep4.wav", "hero_armor_foostep5.wav"};
    return names[size_t(std::clamp(variant, 2, 5) - 2)];
}

bool isControlledHero(const SVModel& m) {
    IBattleWorld* world = currentBattleWorld();
    return world && world->controlledCharacter() == &m;
}

bool zoneHasFlag(const NavMeshZone* zone) { return zone && (zone->layerMask & kBehindWallZoneFlag) != 0; }

}  // namespace frame

int32_t SVModel::framePeriod(double seconds) const {
    if (!(timeScale > 0.0f)) return 0;
    const int32_t perSecond = countToInt(double(frameRate()) / double(timeScale));
    return std::max(1, countToInt(seconds * double(perSecond)));
}

void SVModel::update() {
    using namespace frame;
    const Reference alive(this);
    IGameState& state = gameState();
    IBattleState& battle = battleState();
    const float dt = frameStep() * timeScale;
    const int32_t tick = battle.secondTick();
    const int32_t mode = state.battleMode();
    const bool inScene = parent && !isReleased() && (flags & kFlagIn3DLayer) != 0;

    if (inScene) {
        // 1, 2: the level's boundary and the looping sound follow.
        if (modelTypeId == kUnitOrHero && movement) movement->boundary = GameLevel::boundary();
        if (Sound* loop = loopingSound.get()) loop->setPosition(true, x, y, z);

        // 3: the status timers, unclamped.
        for (float* timer : {&disarmedTime, &silencedTime, &runDisabledTime, &repeatHitGuards[0],
                             &repeatHitGuards[1], &bruisedTime, &bleedingTime, &spawnEffectTime}) {
            if (*timer > 0.0f) *timer -= dt;
        }
        countDownDisplacementImmunity(dt);

        // 4: the body reaches the ground 0.18 s before the death animation's end.
        if (modelTypeId == kUnitOrHero) {
            const float left = dead ? globalDelayObject().delayTimeLeft(
                                          SpecificFunctor(static_cast<Game3DModel*>(this), &Game3DModel::onFallen))
                                    : 0.0f;
            if (deathDelaySeen > kBodyFallLeft && left <= kBodyFallLeft) playBodyFall();
            deathDelaySeen = left;
        }

        // 5: regeneration and wall repair on the frame-count grid.
        if (!dead) {
            const int32_t second = framePeriod(1.0);
            const float regen = modifyValueBySkill(kRegenSkill, hpRegen, 0);
            if (second > 0 && regen >= 1.0f) {
                if (updateCount % second == 0) {
                    healShown = 0;
                    heal(regen);
                    lockstepLog(">> %d: regen %f", unitNumber, double(regen));
                }
            } else if (second > 0 && regen > 0.0f) {
                const int32_t period = std::max(1, countToInt(double(second) / double(regen)));
                if (updateCount % period == 0) {
                    healShown = 0;
                    heal(1.0f);
                    lockstepLog(">> %d: regen 1 (hp regen = %f)", unitNumber, double(regen));
                }
            }
            if (!alive) return;
            if (wallHealTime > 0.0f && second > 0) {
                const int32_t period = std::max(1, countToInt(double(wallHealTime) * double(second)));
                if (updateCount % period == 0) repairNearestWall();
            }
        }

        // 6: behind-wall tracking.
        if (tracksBehindWall && mode != kHeroModeA && mode != kArenaMode) updateBehindWall(tick);
        if (!alive) return;

        // 7: behind its own wall.
        if (behindWallTeam == team && !dead) {
            applySkill(kBehindOwnWallSkill);
        } else if (!skills.empty()) {
            endSkill(kBehindOwnWallSkill);
        }

        // 8: a target behind a wall of a third team is dropped.
        if (!ignoresWalls && target) {
            const auto* other = dynamic_cast<SVModel*>(target);
            if (other && other->behindWall != 0 && other->behindWall != team && other->behindWall != behindWall) {
                setTarget(nullptr);
                DataCollection* candidates = getTargetCandidates();
                if ((!candidates || candidates->size() == 0) && movement) {
                    movement->goToPoint(1, spawnPosition.x, spawnPosition.y, spawnPosition.z, 0.0f);
                }
            }
        }
        if (!alive) return;

        // 9, 10: the AI and the skill hooks.
        updateAIs();
        if (!alive) return;
        if (state.isInBattle() && !dead) {
            for (int32_t skill : kAlwaysSkills) applySkill(skill);
            if (!isAttacking()) applySkill(kNotAttackingSkill);
            if (!moving) {
                for (int32_t skill : kStandingSkills) applySkill(skill);
            }
            if (tick == 0) applySkill(kSecondSkill);
        }
        if (!alive) return;

        // 11, 12: the block, then the offensive stance of a full block time.
        updateBlock(dt);
        GameWeapon* primary = primaryWeapon.get();
        if (blockTime >= maxBlockTime && (!primary || primary->projectileRef < 0)) {
            applySkill(kOffensiveStanceSkill);
        } else {
            endSkill(kOffensiveStanceSkill);
        }

        // 13: the blocking tutorial, this device only.
        if (team != state.localTeam() && blocking) {
            IBattleWorld* world = currentBattleWorld();
            auto* hero = world ? dynamic_cast<Game3DModel*>(world->controlledCharacter()) : nullptr;
            if (hero && gapTo(hero) <= kTutorialGap && completeTutorialStep(kTutorialBlockCue)) {
                battleHud().showTutorialHint(kTutorialBlockCue, nullptr);
            }
        }

        // 14, 15: mana, then running and stamina.
        if (mode != kArenaMode) {
            float m = manaRecoveryStat * dt;
            if (!dead) m = modifyValueBySkill(kManaSkill, m, 0);
            addMana(m);
        }
        updateRun(dt);
        if (!alive) return;

        // 16 to 18: footsteps, dash dust and breath.
        if (running || advancing || armoredFootsteps) {
            updateFootsteps();
        } else {
            footstepIndex = 0;
        }
        if (dashing) makeDashDust(false, kDashDust);
        if (state.currentTerrainType() == kSnowTerrain && modelTypeId == kUnitOrHero) breathe();
    }

    if (!dead) {
        // 21: bleeding once a second.
        if (bleedingTime > 0.0f && tick == 0) bleed(0);
        if (!alive) return;
        // 24: the immunity aura follows heroImmune.
        if (heroImmune != heroImmuneShown) {
            if (heroImmune < 1) {
                removeModelSecondAura(heroImmuneName(), this);
            } else {
                addModelSecondAura(heroImmuneName(), this, kHeroImmuneColour, kHeroImmuneSeconds);
            }
            heroImmuneShown = heroImmune;
        }
    }

    // 26.
    Game3DModel::update();
}

// Of the own team's damaged walls within range, the one with the fewest hit
// points; the first of equals.
void SVModel::repairNearestWall() {
    using namespace frame;
    DataCollection* allies = getAllies();
    if (!allies) return;
    DataCollection* buildings = allies->filterByInt("modelType", kBuildingModelType);
    SVModel* weakest = nullptr;
    for (Object* member : *buildings) {
        auto* wall = dynamic_cast<SVModel*>(member);
        if (!wall || wall->typeId != kWallType || !(wall->hp < wall->maxHp)) continue;
        const float dx = wall->x - x, dz = wall->z - z;
        if (dx * dx + dz * dz > kWallRepairRange * kWallRepairRange) continue;
        if (!weakest || wall->hp < weakest->hp) weakest = wall;
    }
    if (weakest) weakest->heal(1.0f);
}

void SVModel::updateBehindWall(int32_t tick) {
    using namespace frame;
    IGameState& state = gameState();
    NavMesh* mesh = movement ? movement->navMesh : nullptr;
    int32_t w = battleState().getBehindWallTeam(this, behindWallTeam, 0.0f);
    if (w != 0) {
        // The castle land's owner is the same team on every device.
        const bool ownCastle = state.currentLandId() == kCastleLand && w == state.landOwnerTeam(kCastleLand);
        if (!ownCastle && mesh && !zoneHasFlag(mesh->findZone(Vector3{x, y, z}))) w = 0;
    }

    // Castle healing of heroes behind their own wall, once a second.
    if (modelSubTypeId == kHeroSubType && w == team && w != 0 && tick == 0 && state.isInBattle() && hp < maxHp) {
        if (SVData* crystal = state.getTeamData(team, kCrystalRecord)) {
            float amount = crystal->getStat("castleHeal");
            GameTeam* own = state.getTeam(team);
            if (own && own->enemiesBehindWall >= 1) amount = std::max(1.0f, amount * 0.25f);
            heal(amount);
            if (isControlledHero(*this) && !state.currentLandCleared() && state.campaignStage() > 3 &&
                crystal->level == 1 && completeTutorialStep(kTutorialCastleCue)) {
                battleHud().showTutorialHint(kTutorialCastleCue, nullptr);
            }
        }
    }

    if (w == behindWallTeam) {
        updateBehindWallProperty(w);
        return;
    }
    // The wall zones of the movement: the old castle closes again, the new one opens.
    if (!ignoresWalls && w != team && !canTargetType(kWallTargetKind) && movement && mesh) {
        if (behindWallTeam != 0 && behindWallTeam != team) {
            GameTeam* old = state.getTeam(behindWallTeam);
            const NavMeshZone* zone = old ? mesh->findZone(old->gatePosition) : nullptr;
            if (zone) {
                movement->clearZoneOverride(zone->index);
                if (movement->boundary) {
                    for (const NavMeshPortal* edge : zone->getEdges()) {
                        movement->addBoundarySegment(edge->a.x, edge->a.z, edge->b.x, edge->b.z);
                    }
                }
            }
        }
        if (w != 0) {
            GameTeam* entered = state.getTeam(w);
            const NavMeshZone* zone = entered ? mesh->findZone(entered->gatePosition) : nullptr;
            if (zone) {
                movement->setZonePassable(zone->index, true);
                if (movement->boundary) {
                    for (const NavMeshPortal* edge : zone->getEdges()) {
                        movement->removeBoundarySegment(edge->a.x, edge->a.z, edge->b.x, edge->b.z);
                    }
                }
            }
        }
    }
    // The intruder counts.
    if (behindWallTeam != 0 && behindWallTeam != team) {
        if (GameTeam* old = state.getTeam(behindWallTeam)) --old->enemiesBehindWall;
    }
    behindWallTeam = w;
    if (w != 0 && w != team) {
        if (GameTeam* entered = state.getTeam(w)) ++entered->enemiesBehindWall;
    }
    if (hasAI(kStompingAI)) state.setLastIntrusionTime(GameBehaviorRegistry::updateCount());
    updateBehindWallProperty(w);
}

// What the target filter sees: the wall's team once it has reached its limit.
void SVModel::updateBehindWallProperty(int32_t w) {
    GameTeam* side = w != 0 ? gameState().getTeam(w) : nullptr;
    const bool atLimit = side && side->hasReachedLimit();
    if (w != 0 && behindWall == 0 && atLimit) {
        behindWall = w;
    } else if (behindWall != 0 && (w == 0 || !atLimit)) {
        behindWall = 0;
    }
}

// The cycle's progress: 1 (or -1 backward) once complete, else the bone
// track's share or the frame's.
float SVModel::cycleProgress(bool forward) {
    if (isAnimationComplete()) return forward ? 1.0f : -1.0f;
    if (hasSkeletalAnimation() && boneController) {
        const SkeletalTrack track = boneController->currentTrack();
        return track.length > 0.0f ? track.elapsed / track.length : 1.0f;
    }
    const float span = std::fabs(float(lastFrame) - float(firstFrame));
    return span > 0.0f ? std::fabs(frameTime - float(firstFrame)) / span : 1.0f;
}

void SVModel::updateFootsteps() {
    using namespace frame;
    if (animationState != kWalkOrRunState || stepsPerCycle < 1) {
        footstepIndex = 0;
        return;
    }
    const bool dust = running || (advancing && gameState().profileInt("effectsSetting") > 0);
    const bool forward = playbackSpeed >= 0.0f;
    const bool complete = isAnimationComplete();
    const float p = cycleProgress(forward);
    const float s = float(footstepIndex + 1) / float(stepsPerCycle);
    const bool due = forward ? p >= s : p <= 1.0f - s;
    if (due) {
        const int32_t n = forward ? footstepIndex + 1 : stepsPerCycle - footstepIndex;
        const auto& feet = footNames();
        const bool hasFoot = n >= 1 && n <= kMostFeet;
        Vector3 foot{x, y, z};
        if (hasFoot && hasAttachPoint(feet[size_t(n - 1)])) {
            const std::array<float, 3> at = getAttachPointPosition(feet[size_t(n - 1)], true);
            foot = {at[0], at[1], at[2]};
        }
        if (dust) {
            spawnGroundDust(foot.x, foot.y, foot.z, radius * 0.3f * footstepScale, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f,
                            -1.0f);
            if (bigFootsteps) SoundManager::playAt("big_footsteps.wav", foot.x, foot.y, foot.z);
            if (isControlledHero(*this)) {
                if (Camera* camera = currentBattleWorld()->camera()) {
                    camera->shake(kShakePoints, localRandomFloat(kShakeMin, kShakeMax), kShakeSeconds);
                }
                SoundManager::playAt(armorFootstep(localRandomInt(2, 5)), x, y, z);
            }
        } else if (armoredFootsteps) {
            SoundManager::playAt(armorFootstep(localRandomInt(2, 5)), x, y, z);
        }
        ++footstepIndex;
    }
    if (complete) footstepIndex = 0;
}

// A puff now and then from a head in the cold; local draws only.
void SVModel::breathe() {
    using namespace frame;
    if (raceTypeId == 100 || raceTypeId == 102 || raceTypeId == 202 || !headHolder.get()) return;
    SingleParticleEffects* particles = Game3DEnvironment::sharedNormalParticles;
    if (!particles) return;
    const float fps = frameRate();
    const int32_t cycle = countToInt(double(fps) * 2.5);
    if (cycle < 1 || float((updateCount + phaseOffset) % cycle) > fps * 0.5f) return;
    static const std::string headPoint = "head";
    if (!hasAttachPoint(headPoint)) return;
    const std::array<float, 3> at = getAttachPointPosition(headPoint, true);
    const Vector3 head{at[0], at[1], at[2]};
    const float jx = localRandomFloat(-1.0f, 1.0f), jy = localRandomFloat(-1.0f, 1.0f);
    const float jz = localRandomFloat(-1.0f, 1.0f);
    const float speed = localRandomFloat(0.25f, 0.35f);
    const float heading = rotationY * 3.14159265358979f / 180.0f;
    particles->spawnParticle(kBreathParticle, 255, 255, 255, kBreathSize, head.x + jx, head.y + jy, head.z + jz,
                             std::sin(heading) * speed, 0.0f, std::cos(heading) * speed);
}

}  // namespace keld
