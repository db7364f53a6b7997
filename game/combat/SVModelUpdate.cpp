// The combatant's per-frame update: the scene part (timers, body fall,
// regeneration and wall repair, behind-wall tracking and castle healing,
// re-targeting, the AI, skill hooks and slows, block, mana, run, footsteps,
// dust, breath and Rage's glow), then the alive part (bleeding, the magic
// and runic-curse glows, burning, the immunity aura), then the fighter's own
// update.
//
// Two clocks: the combatant's frame counter (work every N frames, N at least
// one; nothing periodic at time scale 0) and the battle's once-a-second
// tick. Only the breath, Rage's glow, the shakes and the footstep sound
// variant draw, and they draw locally.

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
#include "game/abilities/SVAbility.h"
#include "game/combat/SVModel.h"
#include "game/data/SVData.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/skills/SkillData.h"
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
constexpr int32_t kRhinoType = 1103;
// The once-a-second slow of a slowing source.
constexpr float kSourceSlowSeconds = 5.0f;
// Rage's hands and the glows: a glow particle, streaks spaced at half its size.
constexpr int32_t kRageAbility = 119;
constexpr int32_t kGlowParticle = 17;
constexpr float kRageGlowSize = 10.0f;
constexpr float kRageJitter = 3.0f;
constexpr float kMagicGlowSize = 10.0f;
constexpr float kMagicGlowSpread = 2.0f;
// Burning: the flame past half a second of fire left, else (any other
// damage over time) green particles once a second.
constexpr float kBurnShown = 0.5f;
constexpr float kFlameSize = 0.65f;
constexpr float kFlameHeight = 0.25f;
constexpr int32_t kBurnParticle = 2;
constexpr int32_t kBurnColour = 0x35A11A;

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

// The armour's footstep sounds, made once: the footsteps allocate nothing.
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

const std::string& fireName() {
    static const std::string name = "fireBlast";
    return name;
}

const std::string& runicCurseName() {
    static const std::string name = "runicCurse";
    return name;
}

// Seconds of damage over time left: all records summed (the mix-in's timed
// one too), or the one record of `name`.
float damageOverTimeTotal(const SVModel& m) {
    float total = m.getDamageOverTimeTimeLeft();
    for (const auto& [key, record] : m.healthIncrements) {
        if (record && record->minAmount < 0.0f) total += record->timeToFinish();
    }
    return total;
}

float damageOverTimeOf(const SVModel& m, const std::string& name) {
    const auto it = m.healthIncrements.find(name);
    const HealthIncrement* record = it == m.healthIncrements.end() ? nullptr : it->second;
    return record && record->minAmount < 0.0f ? record->timeToFinish() : 0.0f;
}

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

        // 8: the target is dropped when the path to it gave up (a straight
        // fallback, or a search that ended short) or it stands behind a wall
        // of a third team; with nothing left to choose, back to the spawn point.
        if (target) {
            const bool pathGaveUp = movement && (movement->path.isFailed() || movement->path.isIncomplete());
            const auto* other = ignoresWalls ? nullptr : dynamic_cast<SVModel*>(target);
            const bool thirdWall =
                other && other->behindWall != 0 && other->behindWall != team && other->behindWall != behindWall;
            if (pathGaveUp || thirdWall) {
                onTargetChanged(-1);
                if (!alive) return;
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
            if (tick == 0) {
                applySkill(kSecondSkill);
                if (!alive) return;
                if (!slowingSources.empty()) {
                    const SlowingSource source = slowingSources.front();
                    slow(kSourceSlowSeconds, std::max(1.0f - source.maxSlow, slowFactor - source.slowStep));
                }
            }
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
            // An ability with a duration keeps mana from coming back while it lasts.
            if (!activeSkillsById.empty()) m = 0.0f;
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
        const bool charging = attackingWeapon && attackingWeapon->useKind == GameWeapon::kChargeAttack;
        if (dashing || charging) makeDashDust(false, kDashDust);
        if (state.currentTerrainType() == kSnowTerrain && modelTypeId == kUnitOrHero) breathe();

        // 19: Rage glows in the hands.
        glowRage();
    }

    if (!dead) {
        // 21: bleeding once a second.
        if (bleedingTime > 0.0f && tick == 0) bleed(0);
        if (!alive) return;
        // 22, 23: the magic and runic-curse glows, then burning.
        glowMagic();
        showBurning(tick);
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
// Set as the property, so the live filters of the other side follow it.
void SVModel::updateBehindWallProperty(int32_t w) {
    GameTeam* side = w != 0 ? gameState().getTeam(w) : nullptr;
    const bool atLimit = side && side->hasReachedLimit();
    if (w != 0 && behindWall == 0 && atLimit) {
        setIntProperty("behindWall", w);
    } else if (behindWall != 0 && (w == 0 || !atLimit)) {
        setIntProperty("behindWall", 0);
    }
}

// A looping bone track reads as complete to the state machine at any time,
// or every frame would step and start the cycle's steps again: its walk cycle
// completes on the frame the track wraps into the next cycle. Called once a
// frame.
bool SVModel::cycleComplete() {
    if (hasSkeletalAnimation() && playbackSpeed >= 0.0f && boneController) {
        const SkeletalTrack track = boneController->currentTrack();
        if (track.present && track.looping) {
            const bool wrapped = track.elapsed < cycleElapsed_;
            cycleElapsed_ = track.elapsed;
            return wrapped;
        }
    }
    return isAnimationComplete();
}

// The cycle's progress: 1 (or -1 backward) once complete.
float SVModel::cycleProgress(bool forward, bool complete) {
    if (complete) return forward ? 1.0f : -1.0f;
    return runningClipProgress();
}

void SVModel::updateFootsteps() {
    using namespace frame;
    if (animationState != kWalkOrRunState || stepsPerCycle < 1) {
        footstepIndex = 0;
        cycleElapsed_ = 0.0f;
        return;
    }
    const bool dust = running || (advancing && gameState().profileInt("effectsSetting") > 0);
    const bool forward = playbackSpeed >= 0.0f;
    const bool complete = cycleComplete();
    const float p = cycleProgress(forward, complete);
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
        if (typeId == kRhinoType && !weapons.empty()) trailFootstep(weapons.front(), foot.x, foot.y, foot.z);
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

// While Rage is active each hand glows in the ability's colour: a streak
// from the hand's point of the frame before, else one particle. Local draws only.
void SVModel::glowRage() {
    using namespace frame;
    const auto rage = activeSkillsById.find(kRageAbility);
    if (rage == activeSkillsById.end() || !rage->second) {
        rageHandsKept = 0;
        return;
    }
    SingleParticleEffects* particles = Game3DEnvironment::sharedNormalParticles;
    if (!particles) return;
    const auto* ability = dynamic_cast<const SVAbility*>(rage->second);
    const int32_t colour = ability ? ability->effectColor : 0xFFFFFF;
    const int32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const float size = kRageGlowSize * scaleY;
    static const std::array<std::string, 2> hands = {"l_hand", "r_hand"};
    for (size_t i = 0; i < hands.size(); ++i) {
        const uint8_t bit = uint8_t(1u << i);
        if (!hasAttachPoint(hands[i])) {
            rageHandsKept = uint8_t(rageHandsKept & ~bit);
            continue;
        }
        const std::array<float, 3> at = getAttachPointPosition(hands[i], true);
        const float jx = localRandomFloat(-kRageJitter, kRageJitter);
        const float jy = localRandomFloat(-kRageJitter, kRageJitter);
        const float jz = localRandomFloat(-kRageJitter, kRageJitter);
        const Vector3 point{at[0] + jx, at[1] + jy, at[2] + jz};
        if (rageHandsKept & bit) {
            const Vector3& from = rageHandPoints[i];
            particles->spawnRow(kGlowParticle, r, g, b, size, from.x, from.y, from.z, point.x, point.y, point.z,
                                size * 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        } else {
            particles->spawnParticle(kGlowParticle, r, g, b, size, point.x, point.y, point.z, 0.0f, 0.0f, 0.0f);
        }
        rageHandPoints[i] = point;
        rageHandsKept = uint8_t(rageHandsKept | bit);
    }
}

// A mana mark or extra magic damage glows blue at twice the centre offset;
// a runic curse yellow while its modification lasts.
void SVModel::glowMagic() {
    using namespace frame;
    SingleParticleEffects* particles = Game3DEnvironment::sharedNormalParticles;
    const float gx = x + 2.0f * centerOffset[0], gy = y + 2.0f * centerOffset[1], gz = z + 2.0f * centerOffset[2];
    const SkillData* mark = manaMarker.get();
    if (particles && ((mark && mark->owner.get()) || extraMagicDamageModifier > 0.0f)) {
        particles->spawnBurst(kGlowParticle, 1, 68, 68, 170, kMagicGlowSize, gx, gy, gz, kMagicGlowSpread, 0.0f,
                              0.0f, 0.0f, 1.0f);
    }
    if (!runicCurseGlow) return;
    if (!hasStatModificationFrom(runicCurseName())) {
        runicCurseGlow = 0;
        return;
    }
    if (particles) {
        particles->spawnBurst(kGlowParticle, 1, 170, 170, 68, kMagicGlowSize, gx, gy, gz, kMagicGlowSpread, 0.0f,
                              0.0f, 0.0f, 1.0f);
    }
}

// Fire left past half a second keeps a flame on the body, its stop put off
// once a second to when the fire ends; other damage over time shows green
// particles once a second.
void SVModel::showBurning(int32_t tick) {
    using namespace frame;
    const float total = damageOverTimeTotal(*this);
    if (!(total > 0.0f)) return;
    const float fire = damageOverTimeOf(*this, fireName());
    if (fire > kBurnShown) {
        const auto kept = namedEffects.find(fireName());
        auto* flame = kept == namedEffects.end() ? nullptr : dynamic_cast<FlameEffect*>(kept->second.get());
        if (!flame) {
            const Vector3 body = getCenterPosition();
            flame = spawnFlameEffect(body.x, body.y, body.z, radius * kFlameSize, kFlameHeight, fire, 0.0f);
            if (!flame) return;
            flame->follow(static_cast<DisplayObject*>(this), std::string(), false, false, centerOffset[0],
                          centerOffset[1], centerOffset[2]);
            setNamedEffect(fireName(), flame);
        }
        if (tick == 0) flame->scheduleStop(fire);
        return;
    }
    SingleParticleEffects* particles = Game3DEnvironment::sharedNormalParticles;
    if (total > kBurnShown && tick == 0 && particles) {
        const int32_t count = gameState().profileInt("effectsSetting") >= 1 ? 4 : 2;
        particles->spawnBurst(kBurnParticle, count, (kBurnColour >> 16) & 0xFF, (kBurnColour >> 8) & 0xFF,
                              kBurnColour & 0xFF, radius * 0.5f, x + centerOffset[0] * 0.5f,
                              y + centerOffset[1] * 0.5f, z + centerOffset[2] * 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

}  // namespace keld
