// The unit entering the battle (its buffs, its place, its arrival) and the
// kinds' special abilities, repeated by delayed calls on the unit.
//
// Synchronised draws, in order: spawning's arena cool-downs, the spawn
// point's roll (its pick and ring), the hero ring and the stun; then each
// ability's timer, index and amount. Sounds, notices, cards and tints are
// this device's own and draw on the local stream only.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer.h"
#include "engine/display/text/TextField.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/windows/Window.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/levels/GameSpawnPoint.h"
#include "framework/levels/SpawnRegistry.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"
#include "framework/weapons/GameWeapon.h"
#include "game/buildings/WallPost.h"
#include "game/data/SVData.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/spawn/LightsAndGlows.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IBattleServices.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"
#include "game/units/unit/Unit.h"

namespace keld {

namespace {

constexpr int32_t kSpawnWallUnitTargetType = 3;
constexpr int32_t kSpawnGroundUnitTargetType = 2;
constexpr int32_t kSpawnUnitSubType = 1;
constexpr int32_t kSpawnWallSubType = 3;
constexpr int32_t kWallKind = 2001;
constexpr int32_t kRisingRace = 100;
constexpr int32_t kRisingState = 102;
constexpr int32_t kWorkingState = 104;
constexpr int32_t kArenaMode = 5;
constexpr float kRetrySeconds = 1.0f;
constexpr float kRepairAuraRange = 150.0f;
constexpr float kHuntRange = 99999.0f;
constexpr float kVersusHpPerLevel = 0.005f;
constexpr float kScalingPerLevel = 0.02f;
constexpr int32_t kScalingTop = 50;
constexpr float kBlastSizePerAoe = 0.005f;
const char* const kLevelBuff = "levelBuff";
constexpr int32_t kEnemyPointKind = 1;
constexpr float kEnemyPointChance = 0.25f;
constexpr int32_t kLandWithoutApproach = 1;
constexpr float kRiseDepth = 18.0f;
constexpr float kRiseSeconds = 0.25f;
constexpr int32_t kAllyTint = 0xAAAAAA;
constexpr float kAmbientSeconds = 45.0f;
constexpr int32_t kArmorerType = 1112;
constexpr int32_t kArmorerColour = 0xE68D1A;
constexpr int32_t kIntroShown = 1;
constexpr int32_t kIntroduced = 2;
// The level whose cards are shown again in every battle.
constexpr int32_t kShowcaseLevel = 200;


void titleAlert(Object* alert, const std::string& title) {
    auto* window = dynamic_cast<Window*>(alert);
    if (TextField* field = window ? window->getTitleField() : nullptr) field->setText(title);
}

}  // namespace

TypedReference<GameSpawnPoint>& Unit::heroSpawnPointCache() {
    static TypedReference<GameSpawnPoint> cache;
    return cache;
}

GameWeapon* Unit::specialWeapon(size_t index) const {
    return index < extraWeapons.size() ? extraWeapons[index] : nullptr;
}

bool Unit::isBusy() const { return isAttacking() || isStunned(); }

void Unit::scheduleAbility(float seconds) { delayCall(SpecificFunctor(this, &Unit::abilityDue), nullptr, seconds); }
void Unit::scheduleSecondAbility(float seconds) {
    delayCall(SpecificFunctor(this, &Unit::secondAbilityDue), nullptr, seconds);
}

// --- Spawning ---------------------------------------------------------------------

void Unit::onSpawn() {
    IGameState& state = gameState();
    // Read each frame: kept here, off the record.
    const SVData* kind = contentRecord.get();
    stationaryKind = kind && kind->speedStat == 0.0f ? 1 : 0;
    // 1. The player it was built for; a torch carries its light along.
    if (const int32_t owner = state.spawningPlayer(); owner != 0) setPlayerOwner(owner);
    if (hasTorchLight) {
        if (Light* light = addFireLight()) light->follow(this, true, true, 0.0f, 0.0f, 0.0f);
    }
    // 2. Facing.
    faceOnSpawn();
    // 3. Buffs by team.
    applySpawnBuffs();
    // 4. The kind's ability starts.
    startSpecialAbility();
    // 5. Its place.
    placeOnSpawn();
    // 6. The combatant's spawn; a skeleton makes its own entrance (no pop-in).
    if (raceTypeId == kRisingRace) spawnEntrance = 0;
    SVModel::onSpawn();
    if (isReleased()) return;
    // 7. Counted on its team (given back once on destruction) and hunting.
    if (GameTeam* side = state.getTeam(team)) {
        if (playerOwner < 1) {
            ++side->unitCounts[typeId];
            teamCounted = 1;
        } else if (GameTeam::Player* owner = side->getPlayer(playerOwner)) {
            ++owner->unitCounts[typeId];
            teamCounted = 1;
        }
    }
    if (armed) attackMove(kHuntRange, kHuntRange, 0.0f);
    // 8, 9. The appearance and the arrival's sounds.
    appear();
    announce();
    // 10, 11. This device's card and tint.
    showIntroCard();
    tintAsAlly();
    // 12. The heroes' skills hear of it.
    tellHeroesOfArrival();
    // 13. Its ambient voices.
    if (!ambientSounds.empty()) startAmbientSounds(kAmbientSeconds);
    // 14. A unit that enters during a pause starts paused.
    if (GameBehaviorRegistry::isGlobalPaused()) pause();
}

void Unit::applySpawnBuffs() {
    IGameState& state = gameState();
    const int32_t local = state.localTeam();
    // New Game+ goes to the team the game names for it (none in a network
    // battle), never to whichever team this device plays.
    if (state.isNewGamePlusBuffActive() && team == state.newGamePlusBuffTeam()) state.applyNewGamePlusBuff(this);
    GameTeam* side = state.getTeam(team);
    if (team != local && side && side->computerControlled) {
        if (state.levelScalingOn()) {
            const int32_t behind = std::min(state.getCurrentMissionLevel(), kScalingTop) - state.currentLevelNumber();
            if (behind >= 1) {
                const float factor = 1.0f + kScalingPerLevel * float(behind);
                addStatModification(kLevelBuff, "hpStat", true, -1, factor, 0.0f);
                addStatModification(kLevelBuff, "damageStat", true, -1, factor, 0.0f);
            }
        }
        const std::vector<LevelStatBuff> buffs = state.levelStatBuffs();
        for (const LevelStatBuff& b : buffs) {
            if (b.multiplicative) addStatModification(kLevelBuff, b.stat, true, -1, b.value, 0.0f);
        }
        for (const LevelStatBuff& b : buffs) {
            if (!b.multiplicative) addStatModification(kLevelBuff, b.stat, false, -1, b.value, 0.0f);
        }
        if (state.battleMode() == kArenaMode) {
            for (GameWeapon* w : weapons) {
                const float factor = randomFloat(0.5f, 1.0f);
                if (w) w->setStat("coolDownDuration", w->getStat("coolDownDuration") * factor);
            }
        }
    }
    int32_t own = 0, opponent = 0;
    if (state.versusHeroLevels(own, opponent)) {
        // Both devices work out the same difference for the same unit.
        const int32_t d = team == local ? std::max(0, opponent - own) : std::max(0, own - opponent);
        const float buff = kVersusHpPerLevel * float(d);
        lockstepLog(">> %d: spawned on team %d, hero lvl dif = %d, applying hpbuff = %f", unitNumber, team, d,
                    double(buff));
        addStatModification(kLevelBuff, "hpStat", true, -1, 1.0f + buff, 0.0f);
    }
}

bool Unit::takeWallPost() {
    if (!postOnNextWall(*this, wallPost, wallHeightOffset)) return false;
    wallPostTaken = 1;
    return true;
}

void Unit::placeOnSpawn() {
    IGameState& state = gameState();
    if (targetTypeId == kSpawnWallUnitTargetType) {
        // No free spot: it fights on the ground.
        if (!takeWallPost()) targetTypeId = kSpawnGroundUnitTargetType;
        return;
    }
    if (teamPositionSpawn && battleState().hasTeamCastle(team)) {
        // The team keeps one spawn position, whatever the index of its AI.
        if (GameTeam* side = state.getTeam(team)) setPosition(side->position1.x, side->position1.y, side->position1.z);
    } else {
        placeAtSpawnPoint();
    }
    placeNearPlayersHero();
}

// A quarter of the computer's own units at a castle battle come in at an
// enemy spawn point, the one the last of them took while it lasts. The roll
// is drawn only when everything else holds.
bool Unit::placeAtSpawnPoint() {
    IGameState& state = gameState();
    if (state.mapLandMode() == kLandWithoutApproach || team != state.enemyTeam() || playerOwner != 0) return false;
    if (!battleState().hasTeamCastle(team) || !randomChance(kEnemyPointChance)) return false;
    // The points of the kind take units for the pick, whatever their state.
    std::vector<GameSpawnPoint*> raised;
    for (const SpawnPointEntry& e : spawnRegistry().points) {
        if (e.point && e.point->typeId == kEnemyPointKind) raised.push_back(e.point);
    }
    for (GameSpawnPoint* p : raised) ++p->enabled;
    TypedReference<GameSpawnPoint>& cache = heroSpawnPointCache();
    GameSpawnPoint* point = cache.get();
    if (!point) point = GameSpawnPoint::getRandomSpawnPoint(typeId, kEnemyPointKind);
    if (point) {
        const PointXZ ring = randomPointInRing(true, point->radius, 0.0f);
        setPosition(point->x + ring.x, point->y, point->z + ring.z);
        snapToWalkable();
        cache.reset(point);
    }
    for (GameSpawnPoint* p : raised) --p->enabled;
    return point != nullptr;
}

// The combatant's spawn already stunned the unit for 0.35 s plus one draw
// and popped it in. A skeleton skipped that entrance: it rises from the
// ground and stays down for its get-up plus the one draw.
void Unit::appear() {
    if (raceTypeId == kRisingRace) {
        const float drawn = randomFloat(0.1f, 0.6f);
        setActionState(kRisingState);
        // It climbs out of the ground on the battle's clock.
        const float ground = y;
        setPosition(x, ground - kRiseDepth, z);
        animateProperty(this, &y, ground, kRiseSeconds, 0, 0.0f, AnimatedProperty::Position);
        spawnGroundDust(x, ground, z, radius, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f);
        stun(getAnimationDuration(getupAnimationName) + drawn, false);
    } else {
        spawnSummonEffect(this, 0.1f, 1.0f);
    }
}

void Unit::announce() {
    IGameState& state = gameState();
    if (team == state.localTeam()) {
        SoundManager::playAt("ally_spawn1.wav", x, y, z);
        return;
    }
    SVData* record = contentRecord.get();
    if (announceArrival && record) showNotification("A " + record->name + " has appeared!", 101, 5.0f);
    playDataSound(true);
    SoundManager::playAt("enemy_spawn1.wav", x, y, z);
}

void Unit::playDataSound(bool positional) {
    if (dataSounds.empty()) return;
    const std::string& name = dataSounds[size_t(localRandomInt(0, int32_t(dataSounds.size()) - 1))];
    if (positional) {
        SoundManager::playAt(name, x, y, z);
    } else {
        SoundManager::play(name);
    }
}

// A kind the player has not met yet is introduced the first time one of
// another team enters; on the showcase level it is shown again next time.
void Unit::showIntroCard() {
    IGameState& state = gameState();
    if (team == state.localTeam()) return;
    IntroCard* card = state.introCard(typeId);
    if (!card || state.introCardsHeldBack()) return;
    if (card->state == 0) {
        card->state = kIntroShown;
        titleAlert(showAlert(card->text, -1), card->name + " Sighted!");
        SoundManager::play("main_notification.wav");
    }
    if (card->state <= kIntroShown && state.currentLevelNumber() != kShowcaseLevel) card->state = kIntroduced;
}

// An ally's units are greyed, so this device's own stand out.
void Unit::tintAsAlly() {
    const int32_t local = gameState().localTeam();
    if (team == local) return;
    ITeamGame& teams = teamGame();
    if (teams.isEvilTeam(team) == teams.isEvilTeam(local)) setColorRecursive(kAllyTint);
}

void Unit::updateHeight() {
    SVModel::updateHeight();
    if (Game3DModel* post = wallPost.get()) y = post->y + wallHeightOffset;
}

// --- Abilities --------------------------------------------------------------------

void Unit::startSpecialAbility() {
    // The armorer's look is its own; its aura is built with the kind.
    if (typeId == kArmorerType) addModelAura("armorer", this, kArmorerColour, 0.0f);
    GameWeapon* special = specialWeapon(0);
    if (!special) return;
    switch (typeId) {
        case kEngineerType:
        case kRepairmanType:
            if (DataCollection* allies = getAllies()) {
                for (Object* o : allies->members()) {
                    auto* wall = dynamic_cast<SVModel*>(o);
                    if (wall && wall->typeId == kWallKind && !wall->dead) wall->heal(special->param1);
                }
            }
            break;
        case kMadDoctorType: {
            const float first = randomFloat(special->param1, special->param2);
            const float second = randomFloat(special->param3, special->param4);
            scheduleAbility(first);
            scheduleSecondAbility(second);
            break;
        }
        case kNecromancerType: {
            scheduleAbility(randomFloat(special->param1, special->param2));
            if (GameWeapon* shield = specialWeapon(1)) {
                scheduleSecondAbility(randomFloat(shield->param1, shield->param2));
            }
            break;
        }
        case kPriestType:
            if (updateCount == 0 && !priestStarted) {
                priestStarted = 1;
                scheduleAbility(randomFloat(special->param1, special->param2));
            } else if (DataCollection* allies = getAllies()) {
                for (Object* o : allies->members()) {
                    auto* ally = dynamic_cast<Game3DModel*>(o);
                    if (!ally) continue;
                    ally->heal(special->param3);
                    SoundManager::playAt("healing_spell.wav", ally->x, ally->y, ally->z);
                }
            }
            break;
        case kDwarfRepairmanType:
            if (battleState().hasTeamCastle(team)) battleServices().rebuildWalls(team);
            break;
        case kLicheType:
            scheduleAbility(randomFloat(special->param1, special->param2));
            break;
        default:
            break;
    }
}

std::vector<SVModel*> Unit::allyUnitsWithin(float range, bool withSelf) {
    std::vector<SVModel*> out;
    DataCollection* allies = getAllies();
    if (!allies) return out;
    for (Object* o : allies->members()) {
        auto* ally = dynamic_cast<SVModel*>(o);
        if (!ally || ally->dead || ally->modelSubTypeId != kSpawnUnitSubType) continue;
        if (ally == this && !withSelf) continue;
        const float dx = ally->x - x, dz = ally->z - z;
        if (dx * dx + dz * dz <= range * range) out.push_back(ally);
    }
    return out;
}

void Unit::castWith(GameWeapon& weapon) {
    if (playOneShot(weapon.attackAnimation, weapon.animationVariants, 1.0f)) {
        stun(getAnimationDuration(weapon.attackAnimation), false);
    }
}

void Unit::healLowestAlly(GameWeapon& special) {
    SVModel* lowest = nullptr;
    float lowestRatio = 0.0f;
    for (SVModel* ally : allyUnitsWithin(special.range, true)) {
        if (ally->typeId == kMadDoctorType || ally->typeId == kPriestType) continue;
        if (!(ally->maxHp > 0.0f) || !(ally->hp < ally->maxHp)) continue;
        const float ratio = ally->hp / ally->maxHp;
        if (!lowest || ratio < lowestRatio) {
            lowest = ally;
            lowestRatio = ratio;
        }
    }
    if (lowest) lowest->heal(randomFloat(special.minHeal, special.maxHeal));
    scheduleAbility(randomFloat(special.param1, special.param2));
}

void Unit::raiseSkeleton(GameWeapon& special) {
    const Vector3 p = randomPointAround(radius, special.range);
    castWith(special);
    Unit* raised = Unit::create(kSkeletonType, team, playerOwner);
    raised->setTeam(team);
    raised->setPlayerOwner(playerOwner);
    raised->setPosition(p.x, p.y, p.z);
    spawnSummonEffect(raised, 0.0f, 1.0f);
    raised->onSpawn();
    if (raised->team == gameState().localTeam()) raised->playDataSound(true);
    scheduleAbility(randomFloat(special.param1, special.param2));
    spawnSummonEffect(this, 0.0f, 1.0f);
}

// The plague lowers each linked hero once more per step, up to param5 steps;
// the modifications carry the plague's name, so a step replaces the last.
void Unit::spreadPlague(GameWeapon& special) {
    const std::string& name = special.idText;
    if (name.empty()) return;
    for (const TypedReference<Game3DModel>& link : linkedUnits) {
        auto* hero = dynamic_cast<SVModel*>(link.get());
        if (!hero || hero->isReleased()) continue;  // a hero that is gone is skipped
        const int32_t count = hero->getIntProperty(name);
        if (float(count) >= special.param5) continue;
        const float steps = float(count + 1);
        const struct {
            const char* stat;
            float per;
        } lowered[] = {{"speedStat", special.param2},
                       {"runSpeedStat", special.param2},
                       {"damageStat", special.param3},
                       {"hpStat", special.param4}};
        for (const auto& l : lowered) {
            const float value = hero->getStatWithoutSource(l.stat, name);
            hero->replaceStatModification(name, l.stat, false, -1, -value * l.per * steps, 0.0f);
        }
        hero->addIntProperty(name, count + 1);
    }
}

void Unit::releasePlague() {
    GameWeapon* special = specialWeapon(0);
    if (special && !special->idText.empty()) {
        for (const TypedReference<Game3DModel>& link : linkedUnits) {
            if (auto* hero = dynamic_cast<SVModel*>(link.get()); hero && !hero->isReleased()) {
                hero->removeStatModificationsFrom(special->idText);
            }
        }
    }
    linkedUnits.clear();
}

// One draw for each living model of its team within the range, in
// collection order; the dying paladin itself is not among them.
void Unit::healAround(GameWeapon& special) {
    DataCollection* allies = getAllies();
    if (!allies) return;
    for (Object* o : allies->members()) {
        auto* ally = dynamic_cast<Game3DModel*>(o);
        if (!ally || ally == this || ally->dead) continue;
        const float dx = ally->x - x, dz = ally->z - z;
        if (dx * dx + dz * dz <= special.range * special.range) ally->heal(randomFloat(special.minHeal, special.maxHeal));
    }
}

void Unit::explode(GameWeapon& special, float px, float py, float pz) {
    special.hitArea(getEnemies(), px, py, pz);
    spawnExplosionEffect(false, -1, px, py, pz, special.aoe * kBlastSizePerAoe, 0.0f);
    destroy(true);
}

bool Unit::useAbility() {
    GameWeapon* special = specialWeapon(0);
    if (!special) return false;
    switch (typeId) {
        case kBomberType:
            explode(*special, x, y, z);
            return true;
        case kRocketeerType:
            explode(*special, x, battleGroundHeightUnder(x, y + 1000.0f, z, y), z);
            return true;
        case kMadDoctorType:
        case kPriestType:
            healLowestAlly(*special);
            return true;
        case kPaladinType:
            healAround(*special);
            return true;
        case kNecromancerType:
            if (isBusy()) {
                scheduleAbility(kRetrySeconds);
                return false;
            }
            raiseSkeleton(*special);
            return true;
        case kPlagueType:
            if (dead || isReleased()) {
                releasePlague();
            } else {
                spreadPlague(*special);
            }
            return true;
        case kLicheType: {
            if (isBusy()) {
                scheduleAbility(kRetrySeconds);
                return false;
            }
            castWith(*special);
            std::vector<SVModel*> eligible;
            for (SVModel* ally : allyUnitsWithin(special->range, false)) {
                if (ally->heroImmune == 0) eligible.push_back(ally);
            }
            // No eligible ally: no index is drawn, the next cast still comes.
            if (!eligible.empty()) {
                eligible[size_t(randomInt(0, int32_t(eligible.size()) - 1))]->heroImmune = 1;
            }
            scheduleAbility(randomFloat(special->param1, special->param2));
            return true;
        }
        default:
            return false;
    }
}

bool Unit::useSecondAbility() {
    GameWeapon* special = specialWeapon(0);
    if (!special) return false;
    switch (typeId) {
        case kMadDoctorType: {
            if (isBusy()) {
                scheduleSecondAbility(kRetrySeconds);
                return false;
            }
            castWith(*special);
            std::vector<SVModel*> eligible;
            for (SVModel* ally : allyUnitsWithin(special->range, false)) {
                if (ally->typeId != kMadDoctorType && ally->invulnerableCount <= 0) eligible.push_back(ally);
            }
            if (!eligible.empty()) {
                SVModel* chosen = eligible[size_t(randomInt(0, int32_t(eligible.size()) - 1))];
                chosen->setInvulnerable(true, false, special->param5);
                addModelAura("madDoc", chosen, 0x992000, special->param5);
            }
            scheduleSecondAbility(randomFloat(special->param3, special->param4));
            return true;
        }
        case kNecromancerType: {
            GameWeapon* shield = specialWeapon(1);
            if (!shield) return false;
            if (isBusy()) {
                scheduleSecondAbility(kRetrySeconds);
                return false;
            }
            castWith(*shield);
            DataCollection* own = models ? models->filterByInt("team", team) : nullptr;
            addAura("necromancerShield", true, own, true, shield->range, shield->duration);
            addAuraModification("necromancerShield", 0, "baseDamageReductionPercent", shield->effectPercent);
            SoundManager::playAt("curse_spell2.wav", x, y, z);
            scheduleSecondAbility(shield->duration + randomFloat(shield->param1, shield->param2));
            return true;
        }
        default:
            return false;
    }
}

void Unit::setActionState(int32_t state) {
    SVModel::setActionState(state);
    if (typeId != kRepairmanType) return;
    if (state == kWorkingState) {
        idleAnimationName = "hammer";
        GameWeapon* special = specialWeapon(0);
        DataCollection* walls = models ? models->filterByInt("modelSubType", kSpawnWallSubType) : nullptr;
        addAura("repairman", true, walls, false, kRepairAuraRange, 0.0f);
        addAuraModification("repairman", 0, "hpRegen", special ? special->param2 : 0.0f);
    } else {
        idleAnimationName = "idle";
        removeAura("repairman");
    }
}

void Unit::onDigStart() {
    SVModel::onDigStart();
    if (typeId != kMinerType) return;
    GameWeapon* special = specialWeapon(0);
    if (special && randomChance(special->chance) && special->canUse()) {
        battleServices().createWorldObject(10002, special, x, y, z);
        special->startCooldown();
    }
}

void Unit::emergeFromDig() {
    SVModel::emergeFromDig();
    if (typeId != kTombGhoulType) return;
    GameWeapon* special = specialWeapon(0);
    if (special && randomChance(special->chance) && special->canUse()) special->use();
}

}  // namespace keld
