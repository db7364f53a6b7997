// What each learned skill does when its trigger asks applySkill: one entry
// per id, and the charging skills that build a charge while the combatant
// stands still and release it on an attack.
//
// Outcome rolls draw from the synchronised stream in the order written
// (681: chance, distance, angle; 685: one or two ints). Shouts, sound
// variants, orbs, glows and notifications draw locally or not at all.
// Parameters of 0 or below never loop or divide: the skills that count
// in steps of p1 then do nothing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/app/GameNetwork.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/teams/GameTeam.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/LightsAndGlows.h"
#include "game/equipment/Equipment.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleServices.h"
#include "game/services/IBattleState.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameEffects.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillData.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {
namespace skilltable {

constexpr int32_t kUnitOrHero = 1;
constexpr int32_t kBuildingType = 2;
constexpr int32_t kUnitSubType = 1;
constexpr int32_t kWallSubType = 3;
constexpr int32_t kMagic = 11;
constexpr int32_t kCaptain = 1060;
constexpr int32_t kStalwart = 1101;
constexpr int32_t kWisp = 1096;
constexpr int32_t kMine = 10003;
constexpr int32_t kAdrenaline = 614;
constexpr int32_t kNotificationKind = 102;
constexpr float kNotificationSeconds = 10.0f;
constexpr float kEverywhere = 999999.0f;
constexpr float kReach = 8.0f;
constexpr int32_t kStreakAchievements[] = {1011, 1012, 1013};
constexpr int32_t kCraftedTypes[] = {1058, 1072, 1073, 1074, 1076, 1079, 1081, 1082,
                                     1083, 1084, 1085, 1086, 1101, 1102, 1103};

float p(const SkillData& s, int i) { return s.params[i - 1]; }

const std::array<std::string, 4>& hammerSounds() {
    static const std::array<std::string, 4> names = {"hammer1.wav", "hammer2.wav", "hammer3.wav", "hammer4.wav"};
    return names;
}

const std::string& magicAttackSound() {
    static const std::array<std::string, 2> names = {"magic_attack1.wav", "magic_attack2.wav"};
    return names[size_t(localRandomInt(1, 2) - 1)];
}

// The facing on the ground, of unit length.
Vector3 facing(SVModel& m) {
    Vector3 f = m.getForwardVector();
    f.y = 0.0f;
    const float length = std::sqrt(f.x * f.x + f.z * f.z);
    if (length > 0.0f) {
        f.x /= length;
        f.z /= length;
    }
    return f;
}

float flatDistance(const Game3DModel& a, const Game3DModel& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool isControlledHero(const SVModel& m) {
    IBattleWorld* world = currentBattleWorld();
    return world && world->controlledCharacter() == &m;
}

void overlayOnControlledHero(float seconds) {
    IBattleWorld* world = currentBattleWorld();
    if (auto* hero = world ? world->controlledCharacter() : nullptr) gameEffects().addWorldOverlay(hero, seconds);
}

// The item's weapon family in the primary weapon's hand; -1 none.
int32_t primaryFamily(const SVModel& m) {
    const GameWeapon* primary = m.primaryWeapon.get();
    const auto* weapon = dynamic_cast<const SVWeapon*>(primary);
    return weapon && weapon->item ? weapon->item->weaponFamily() : -1;
}

// The standing-still time reduced by p1 while above p1, without the loop:
// it crosses p1 on the frame the standing-still time crosses a multiple of
// it. -1 (never crossing) for a p1 of 0 or below.
float withinStep(float standing, float step) {
    if (!(step > 0.0f) || !std::isfinite(standing)) return -1.0f;
    if (standing <= step) return standing;
    const float t = std::fmod(standing, step);
    return t == 0.0f ? step : t;
}

bool crossesOnThisFrame(float t, float step, float frame) { return t >= 0.0f && t < step && step <= t + frame; }

std::string numberText(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", double(v));
    return buffer;
}

}  // namespace skilltable
}  // namespace

// --- Shared steps -----------------------------------------------------------------------

void SVModel::addSkillAura(const std::string& name, const char* property, int32_t value, int32_t comparison,
                           float range) {
    DataCollection* candidates = models ? models->filterByInt(property, value, comparison) : nullptr;
    addAura(name, true, candidates, false, range, 0.0f);
}

void SVModel::fireSkillAbility(SkillData& skill) {
    GameWeapon* ability = skillAbility(skill);
    if (!ability) return;
    // canUse is the ability's set-up for this user; the skill fires it whatever it answers.
    ability->canUse();
    ability->use();
}

void SVModel::blastSkillAbility(SkillData& skill, float px, float py, float pz) {
    GameWeapon* ability = skillAbility(skill);
    if (!ability) return;
    ability->canUse();
    ability->hitArea(getEnemies(), px, py, pz);
}

void SVModel::shout() {
    const std::vector<std::string>& list = heavyAttackShouts.empty() ? attackShouts : heavyAttackShouts;
    if (list.empty()) return;
    SoundManager::playAt(list[size_t(localRandomInt(0, int32_t(list.size()) - 1))], x, y, z);
}

void SVModel::slowTheWorld(float scale, float seconds) {
    battleServices().setWorldTimeScale(scale, seconds);
    setTimeScale(1.0f);
    skilltable::overlayOnControlledHero(seconds);
}

// Rush (628, guard 0) and Stampede (677, guard 1): the enemies the run
// reaches, each again only once its guard has counted down.
bool SVModel::rushEnemies(SkillData& skill, int32_t guard, bool stampede) {
    using namespace skilltable;
    DataCollection* enemies = getEnemies();
    if (!enemies) return true;
    for (Object* member : *enemies) {
        auto* enemy = dynamic_cast<SVModel*>(member);
        if (!enemy || enemy->dead || enemy->modelTypeId != kUnitOrHero) continue;
        if (enemy->repeatHitGuards[guard] > 0.0f) continue;
        if (flatDistance(*this, *enemy) > radius + enemy->radius + kReach) continue;
        if (stampede) {
            GameWeapon* ability = skillAbility(skill);
            if (!ability) return true;
            enemy->onHitByWeapon(ability, this, x, y, z);
            enemy->repeatHitGuards[guard] = p(skill, 1);
        } else {
            enemy->knockback(x, y, z, enemy->knockbackForce(p(skill, 1)), 0.0f, -1.0f);
            enemy->flinch();
            if (enemy->target && !enemy->isAttacking()) enemy->aggro(this, false, false);
            enemy->repeatHitGuards[guard] = p(skill, 2);
        }
        SoundManager::playAt(hammerSounds()[size_t(localRandomInt(1, 4) - 1)], x, y, z);
    }
    return true;
}

// The ally with the lowest health fraction in reach gets the shield; the
// first found wins a tie (the collection's order, alike on every device).
void SVModel::shieldWeakestAlly(SkillData& skill) {
    using namespace skilltable;
    SVModel* pick = nullptr;
    float lowest = 2.0f;
    if (DataCollection* allies = getAllies()) {
        for (Object* member : *allies) {
            auto* ally = dynamic_cast<SVModel*>(member);
            if (!ally || ally == this || ally->dead || ally->modelSubTypeId != kUnitSubType) continue;
            if (ally->typeId == kWisp || ally->maxHp <= 0.0f || ally->hp >= ally->maxHp) continue;
            SkillData* other = ally->natureShieldSource.get();
            if (other && other != &skill) continue;
            if (flatDistance(*this, *ally) > p(skill, 2)) continue;
            const float fraction = ally->hp / ally->maxHp;
            if (fraction < lowest) {
                lowest = fraction;
                pick = ally;
            }
        }
    }
    TypedReference<Game3DModel>& held = skillTargets[skill.type];
    auto* old = dynamic_cast<SVModel*>(held.get());
    if (pick == old) return;
    if (old) {
        if (old->natureShieldSource.get() == &skill) old->natureShieldSource.reset();
        gameEffects().removeShieldAura(old, "natureShield");
    }
    held.reset(pick);
    if (pick) {
        pick->natureShieldSource.reset(&skill);
        gameEffects().addShieldAura(pick, "natureShield", 0x00FF00, -1.0f);
    }
}

void SVModel::spawnWisp(SkillData& skill) {
    using namespace skilltable;
    Game3DModel* wisp = battleServices().createUnit(kWisp, team, 0);
    if (!wisp) return;
    const Vector3 at = randomPointAround(300.0f, -1.0f);
    wisp->setStat("hpStat", p(skill, 2));
    wisp->setStat("damageStat", p(skill, 3));
    wisp->setTeam(team);
    wisp->setPlayerOwner(playerOwner);
    wisp->placeAt(at.x, at.y, at.z);
    wisp->onSpawn();
    skillTargets[skill.type].reset(wisp);
    skill.params[4] = p(skill, 1);
}

// A bolt at a random distance and angle ahead (two synchronised draws), on
// the ground below, with the ability's blast there.
void SVModel::strikeLightningAround(SkillData& s) {
    using namespace skilltable;
    GameWeapon* ability = skillAbility(s);
    if (!ability) return;
    const float range = ability->getStat("range");
    const float d = randomFloat(std::min(range, radius), range);
    const float arc = ability->getStat("effectArc");
    Vector3 offset = facing(*this);
    offset.x *= d;
    offset.z *= d;
    rotateAboutY(offset, randomFloat(-arc / 2.0f, arc / 2.0f));
    float point[3] = {x + offset.x, y, z + offset.z};
    IBattleWorld* world = currentBattleWorld();
    if (Model* ground = world ? world->groundModel() : nullptr) {
        const float start[3] = {point[0], 1000.0f, point[2]};
        const float down[3] = {0.0f, -1.0f, 0.0f};
        float hit[3] = {0.0f, 0.0f, 0.0f};
        if (ground->raycast(start, down, hit, false, nullptr, -1, true) >= 0.0f) point[1] = hit[1];
    }
    blastSkillAbility(s, point[0], point[1], point[2]);
    spawnLightningBolt(-1, -1, point[0], point[1] + 1000.0f, point[2], point[0], point[1], point[2], 1.0f, -1.0f,
                       300.0f, -1.0f, 0.0f);
    SoundManager::playAt("thunder4.wav", point[0], point[1], point[2]);
}

// --- The table -----------------------------------------------------------------------

bool SVModel::runSkill(SkillData& s, int32_t id, float value1, float value2) {
    using namespace skilltable;
    const float step = frameStep();
    IGameEffects& effects = gameEffects();
    switch (id) {
        case 601: {
            SVData* record = gameState().getTeamData(team, int32_t(value1));
            if (record && record->getStat("squadMembers") > 1.0f && record->category != 1 &&
                randomChance(p(s, 1))) {
                teamGame().buildUnit(team, kCaptain, playerOwner, 1);
            }
            return true;
        }
        case 602:
        case 715:
            counterReadySkill.reset(&s);
            globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &SVModel::endCounterAttack));
            delayCall(SpecificFunctor(this, &SVModel::endCounterAttack), nullptr, p(s, 1));
            return true;
        case 607:
            addStatModification("heavyArmor", "armorStat", false, -1, value1 * p(s, 1), 0.0f);
            return true;
        case 608:
            addStatModification("shieldProwess", "blockTimeStat", false, -1, value1 * p(s, 1), 0.0f);
            return true;
        case 609:
            addStatModification("shieldOffense", "damageStat", false, -1, p(s, 1), 0.0f);
            return true;
        case 611:
            if (crossesOnThisFrame(runningTime, p(s, 1), step)) {
                addStatModification("intoTheFray", "blockAngleStat", false, -1, p(s, 2), 0.0f);
            }
            return true;
        case 612:
        case 668:
        case 718:
            if (crossesOnThisFrame(runningTime, p(s, 1), step)) chargeReadySkill.reset(&s);
            return true;
        case 613:
        case 671:
        case 695:
        case 714:
        case 717:
            return randomChance(p(s, 1));
        case 614: {
            const float t = maxHp * p(s, 1);
            if (dead || !(value1 > t && t >= value2)) return true;
            slowTheWorld(1.0f - p(s, 2), p(s, 3));
            s.clearReady();
            delayCallOfType(SpecificFunctor(this, &SVModel::readySkillAfterDelay), kAdrenaline, p(s, 4) + p(s, 3));
            SoundManager::play("research_complete_alt.wav");
            return true;
        }
        case 617:
            addSkillAura("divineIntervention", "modelType", kUnitOrHero, DataCollection::Equal, p(s, 2));
            addAuraModification("divineIntervention", 0, "hpRegen", p(s, 1));
            return true;
        case 618:
            addSkillAura("holyProtection", "modelType", kUnitOrHero, DataCollection::Equal, p(s, 2));
            addAuraModification("holyProtection", 0, "defenseStat", p(s, 1));
            return true;
        case 621:
            addStatModification("imbuedCape", "hpStat", true, -1, 1.0f + p(s, 1), 0.0f);
            return true;
        case 622:
            if (!randomChance(p(s, 1))) return true;
            if (GameTeam* side = gameState().getTeam(team)) side->addGold(int32_t(std::trunc(p(s, 2))), playerOwner);
            if (isControlledHero(*this)) {
                const IBattleHud::CounterFrame counter = battleHud().goldCounterPosition();
                if (counter.controls) {
                    spawnGlowBurst(counter.controls, 0xFFFFFF, -1, counter.x + counter.width / 2.0f + 7.0f,
                                   counter.y + counter.height / 2.0f, 0.0f, 1.0f);
                }
                SoundManager::play("crystal_count.wav");
            }
            return true;
        case 627: {
            if (countStatModificationsFrom("prayer") >= p(s, 3)) return true;
            const float t = withinStep(standingStillTime, p(s, 1));
            if (!crossesOnThisFrame(t, p(s, 1), step)) return true;
            addStatModification("prayer", "hpStat", false, -1, p(s, 2), 0.0f);
            effects.spawnSilentEnergyExplosion(0xFFFF99, x, y, z, radius * 0.025f);
            SoundManager::playAt("cinematic-impact4.wav", x, y, z);
            return true;
        }
        case 628:
            return rushEnemies(s, 0, false);
        case 630:
        case 723: {
            GameWeapon* ability = skillAbility(s);
            if (ability && randomChance(ability->getStat("chance"))) fireSkillAbility(s);
            return true;
        }
        case 631:
            if (value1 != 9.0f && value1 != 1.0f) return false;
            fireSkillAbility(s);
            return true;
        case 635:
            addMana(p(s, 3) * value1);
            SoundManager::playAt("crystal_count.wav", x, y, z);
            effects.spawnSilentEnergyExplosion(0x75A8DD, x, y, z, radius * 0.025f);
            return true;
        case 636:
        case 639: {
            if (id == 636 && value1 != 2.0f) return true;
            if (!randomChance(p(s, 1))) return true;
            blastSkillAbility(s, x, y, z);
            GameWeapon* ability = skillAbility(s);
            const float aoe = ability ? ability->getStat("aoe") : 0.0f;
            spawnEnergyExplosion(0xAAAAFF, -1, x, y, z, aoe * 0.005f, 0.0f);
            SoundManager::playAt(magicAttackSound(), x, y, z);
            return true;
        }
        case 641:
        case 690:
        case 709:
        case 722:
            return runChargingSkill(s, id, value1);
        case 643: {
            if (!randomChance(p(s, 1))) return false;
            heal(std::max(1.0f, maxMp > 0.0f ? maxHp * mp / maxMp : 0.0f));
            mp = 0.0f;
            spawnEnergyExplosion(0xFFFFFF, -1, x, y, z, 1.0f, 0.0f);
            if (GameTeam* side = gameState().getTeam(team)) {
                placeAt(side->position1.x, -1.0f, side->position1.z);
            }
            spawnEnergyExplosion(0xFFFFFF, -1, x, y, z, 1.0f, 0.0f);
            SoundManager::play("powerup16.wav");
            return true;
        }
        case 647:
            addSkillAura("advancedWeaponry", "hasGunPowderWeapon", 1, DataCollection::Equal, p(s, 3));
            addAuraModification("advancedWeaponry", 1, "rangeStat", 1.0f + p(s, 1));
            addAuraModification("advancedWeaponry", 1, "damageStat", 1.0f + p(s, 2));
            return true;
        case 648:
            addSkillAura("advancedArtillery", "isArtillery", 0, DataCollection::NotEqual, p(s, 2));
            addAuraModification("advancedArtillery", 0, "instantReloadChance", p(s, 1));
            return true;
        case 651: {
            const int32_t mines = battleServices().countWorldObjects(kMine, unitNumber);
            if (mines >= p(s, 2)) return true;
            const float t = withinStep(standingStillTime, p(s, 1));
            if (!crossesOnThisFrame(t, p(s, 1), step)) return true;
            const int32_t walled = battleState().getBehindWallTeamAt(x, y, z, 0.0f);
            if (walled != 0) {
                GameTeam* side = gameState().getTeam(walled);
                if (side && side->hasReachedLimit()) return true;
            }
            GameWeapon* ability = skillAbility(s);
            if (!ability) return true;
            ability->canUse();
            battleServices().createWorldObject(kMine, ability, x, y, z);
            SoundManager::playAt("cinematic-impact5.wav", x, y, z);
            return true;
        }
        case 652:
            addSkillAura("barricade", "modelSubType", kWallSubType, DataCollection::Equal, kEverywhere);
            addAuraModification("barricade", 1, "hpStat", 1.0f + p(s, 1));
            return true;
        case 653:
            addSkillAura("tinker", "modelSubType", kWallSubType, DataCollection::Equal, p(s, 2));
            addAuraModification("tinker", 0, "hpRegen", p(s, 1));
            return true;
        case 654: {
            const int32_t mode = gameState().battleMode();
            if ((mode != 0 && mode != 2) || !(p(s, 1) > 0.0f)) return true;
            IGameNetwork* network = IGameNetwork::instance();
            const int32_t local = network ? network->localPlayerNumber() : 1;
            int32_t built = 0;
            do {
                teamGame().buildUnit(team, kStalwart, playerOwner, 1);
                ++built;
                if (playerOwner == local) {
                    for (int32_t a : kStreakAchievements) campaign().resetHeroAchievementStreak(a);
                }
            } while (float(built) < p(s, 1));
            return true;
        }
        case 657:
            for (int32_t type : kCraftedTypes) unitDiscounts[type] += p(s, 1);
            return true;
        case 658:
            addSkillAura("lastResort", "modelSubType", kWallSubType, DataCollection::Equal, kEverywhere);
            addAuraModification("lastResort", 0, "armorStat", p(s, 1));
            return true;
        case 666: {
            const float stepHp = p(s, 1) * maxHp;
            if (!(stepHp > 0.0f) || dead) return true;
            float k = std::floor(value1 / stepHp);
            if (k * stepHp >= value1) k -= 1.0f;
            const float t = std::max(0.0f, k) * stepHp;
            if (value2 > t) return true;
            for (const char* stat : {"speedStat", "moveAnimSpeedMultiplier", "runSpeedStat", "runAnimSpeedMultiplier"}) {
                addStatModification("arush", stat, true, -1, 1.0f + p(s, 2), p(s, 3));
            }
            blastSkillAbility(s, x, y, z);
            GameWeapon* ability = skillAbility(s);
            spawnEnergyExplosion(0xAAAAFF, -1, x, y, z, (ability ? ability->getStat("aoe") : 0.0f) * 0.005f, 0.0f);
            SoundManager::playAt("magic-spell-impact3.wav", x, y, z);
            return true;
        }
        case 669:
            addStatModification("furBonus", "defenseStat", false, -1, p(s, 1), 0.0f);
            return true;
        case 670: {
            const float now = float(updateCount);
            const float last = s.params[4];
            if (last != 0.0f && now - last <= frameRate() * p(s, 1) &&
                (p(s, 4) == 0.0f || countStatModificationsFrom("savagery") < p(s, 4))) {
                addStatModification("savagery", "defenseStat", false, -1, p(s, 2), p(s, 3));
                SoundManager::play("cinematic-impact2.wav");
                effects.addModelAura("savagery", this, 0x999922, p(s, 3));
            }
            s.params[4] = now;
            return true;
        }
        case 673: {
            s.params[4] += value1;
            if (!(p(s, 1) > 0.0f)) return true;
            int32_t n = p(s, 3) > 0.0f ? countStatModificationsFrom("hatred") : 0;
            while (s.params[4] > p(s, 1) && (p(s, 3) == 0.0f || float(n) < p(s, 3))) {
                const float left = s.params[4] - p(s, 1);
                // A counter too large for p1 to change stops here.
                if (!(left < s.params[4])) break;
                addStatModification("hatred", "damageStat", false, -1, p(s, 2), 0.0f);
                s.params[4] = left;
                shout();
                effects.spawnSilentEnergyExplosion(0x884444, x, y, z, radius * 0.025f);
                ++n;
            }
            return true;
        }
        case 674:
            if (randomChance(p(s, 1))) {
                heal(p(s, 2));
                shout();
            }
            return true;
        case 675:
            if (countStatModificationsFrom("enrage") < p(s, 3)) {
                addStatModification("enrage", "damageStat", true, -1, 1.0f + p(s, 1), p(s, 2));
                if (!attackShouts.empty()) {
                    SoundManager::playAt(attackShouts[size_t(localRandomInt(0, int32_t(attackShouts.size()) - 1))], x,
                                         y, z);
                }
                effects.addModelAura("enrage", this, 0x884444, p(s, 2));
            }
            return true;
        case 676: {
            s.params[4] += value1;
            const SpecificFunctor reset(this, &SVModel::resetBerzerkCounter);
            if (s.params[4] >= p(s, 1)) {
                resetBerzerkCounter();
                globalDelayObject().cancelDelayedCall(reset);
                setInvulnerable(true, false, p(s, 4));
                addStatModification("berzerk", "damageStat", true, -1, 1.0f + p(s, 3), p(s, 4));
                SoundManager::play("cinematic-impact2.wav");
                shout();
                effects.spawnSilentEnergyExplosion(0x884444, x, y, z, radius * 0.025f);
                effects.addModelAura("berzerk", this, 0x884444, p(s, 4));
            } else if (!globalDelayObject().hasDelayedCall(reset)) {
                delayCall(reset, nullptr, p(s, 2));
            }
            return true;
        }
        case 677: {
            auto* armour = dynamic_cast<Equipment*>(getEquippedItem("armor"));
            if (!armour || !armour->hasHorns) return true;
            return rushEnemies(s, 1, true);
        }
        case 681:
            if (randomChance(p(s, 1))) strikeLightningAround(s);
            return true;
        case 683:
            if (randomChance(p(s, 1))) {
                fireSkillAbility(s);
                SoundManager::play("magic-fireball-shot.wav");
            }
            return true;
        case 685: {
            removeAura("runeCraft");
            removeStatModificationsFrom("runeCraft");
            int32_t d = randomInt(1, 3);
            if (d == 3 && !battleState().hasTeamCastle(team)) d = randomInt(1, 2);
            std::string message;
            if (d == 3) {
                addSkillAura("runeCraft", "modelType", kBuildingType, DataCollection::Equal, kEverywhere);
                addAuraModification("runeCraft", 0, "armorStat", p(s, 3));
                message = "Rune Activated!\nBuildings get +" + numberText(p(s, 3)) + " Armor";
            } else if (d == 2) {
                addStatModification("runeCraft", "damageStat", false, -1, p(s, 2), 0.0f);
                message = "Rune Activated!\n+" + numberText(p(s, 2)) + " Damage";
            } else {
                addStatModification("runeCraft", "defenseStat", false, -1, p(s, 1), 0.0f);
                message = "Rune Activated!\n+" + numberText(p(s, 1)) + " Defense";
            }
            if (isControlledHero(*this)) showNotification(message, kNotificationKind, kNotificationSeconds);
            SoundManager::play("cinematic-impact3.wav");
            return true;
        }
        case 686:
            addSkillAura("dwarvenInscription", "modelSubType", kUnitSubType, DataCollection::Equal, p(s, 2));
            addAuraModification("dwarvenInscription", 1, "damageStat", 1.0f + p(s, 1));
            return true;
        case 687: {
            DataCollection* allies = getAllies();
            if (!allies) return true;
            for (Object* member : *allies) {
                auto* ally = dynamic_cast<SVModel*>(member);
                if (!ally || ally->dead || ally->modelSubTypeId != kUnitSubType || ally->hp >= ally->maxHp) continue;
                if (flatDistance(*this, *ally) > p(s, 2)) continue;
                ally->heal(p(s, 1));
                break;
            }
            return true;
        }
        case 688:
            if (value1 != float(kMagic) || !randomChance(p(s, 1))) return false;
            heal(value2);
            return true;
        case 689:
            addSkillAura("runeAnvil", "modelSubType", kUnitSubType, DataCollection::Equal, p(s, 2));
            addAuraModification("runeAnvil", 1, "damageStat", 1.0f + p(s, 1));
            return true;
        case 692:
            addStatModification("shieldForge", "armorStat", false, -1, p(s, 1), 0.0f);
            return true;
        case 693: {
            if (!randomChance(p(s, 1))) return true;
            const Vector3 f = facing(*this);
            const float px = x + f.x * (radius + 40.0f), pz = z + f.z * (radius + 40.0f);
            blastSkillAbility(s, px, y, pz);
            SoundManager::playAt("ice-magic-spell3.wav", x, y, z);
            for (int i = 0; i < 3; ++i) {
                const float jx = localRandomFloat(-18.0f, 18.0f), jz = localRandomFloat(-18.0f, 18.0f);
                effects.spawnIceShards(px + jx, y, pz + jz);
            }
            return true;
        }
        case 697:
            if (randomChance(p(s, 1))) unlimitedStamina = 1;
            return true;
        case 708:
            if (battleServices().worldTimeScale() == 1.0f) slowTheWorld(1.0f - p(s, 2), p(s, 1));
            return true;
        case 712:
            if (!gameState().isInBattle()) return true;
            s.params[4] += 1.0f;
            // The first update at or past p3 seconds of frames: p3 x rate need not be whole.
            if (s.params[4] >= p(s, 3) * frameRate() && s.params[4] - 1.0f < p(s, 3) * frameRate()) {
                addStatModification("offensiveStance", "damageStat", true, -1, 1.0f + p(s, 1), 0.0f);
                addStatModification("offensiveStance", "armorPiercing", false, -1, p(s, 2), 0.0f);
                effects.addModelAura("offensiveStance", this, 0xAA6611, kEverywhere);
            }
            return true;
        case 720:
            if (randomChance(p(s, 1))) {
                addMana(p(s, 2));
                SoundManager::play("crystal_count.wav");
                effects.spawnSilentEnergyExplosion(0x75A8DD, x, y, z, radius * 0.025f);
            }
            return true;
        case 721:
            if (!hasShield && randomChance(p(s, 3)) && battleServices().worldTimeScale() == 1.0f) {
                slowTheWorld(1.0f - p(s, 2), p(s, 1));
            }
            return true;
        case 730:
            addSkillAura("medicinalHerbs", "modelType", kUnitOrHero, DataCollection::Equal, p(s, 2));
            addAuraModification("medicinalHerbs", 0, "hpRegen", p(s, 1));
            return true;
        case 732: {
            if (!hasShield || !randomChance(p(s, 1))) return true;
            const Vector3 f = facing(*this);
            const float px = x + f.x * radius, pz = z + f.z * radius;
            blastSkillAbility(s, px, y, pz);
            GameWeapon* ability = skillAbility(s);
            spawnEnergyExplosion(0x88CC88, -1, px, y, pz, (ability ? ability->getStat("aoe") : 0.0f) * 0.005f, 0.0f);
            SoundManager::playAt(magicAttackSound(), px, y, pz);
            return true;
        }
        case 734: {
            Game3DModel* wisp = skillTargets.count(id) ? skillTargets[id].get() : nullptr;
            if (wisp && !wisp->dead) return true;
            if (s.params[4] <= 0.0f) {
                spawnWisp(s);
            } else {
                s.params[4] -= step * timeScale;
            }
            return true;
        }
        case 736:
            shieldWeakestAlly(s);
            return true;
        default:
            return true;
    }
}

// --- Charging skills -------------------------------------------------------------------

bool SVModel::runChargingSkill(SkillData& s, int32_t id, float value1) {
    const float step = frameStep() * timeScale;
    const std::string name = s.getIdString();
    const auto orb = [&](float charge, int32_t colour, const char* bone) {
        const float progress = s.params[0] > 0.0f ? std::min(1.0f, charge / s.params[0]) : 1.0f;
        if (AuraEffect* shown = updateChargingOrb(name, colour, 0.6f, progress)) {
            if (hasAttachPoint(bone)) {
                const std::array<float, 3> at = getAttachPointPosition(bone, true);
                shown->setPosition(at[0], at[1], at[2]);
            } else {
                shown->setPosition(x, y, z);
            }
        }
    };
    const auto drop = [&] {
        s.params[4] = 0.0f;
        removeNamedEffect(name, false);
    };
    switch (id) {
        case 641: {
            GameWeapon* ability = skillAbility(s);
            if (!ability) return true;
            const float charge = ability->getStat("counter");
            if (!isAttacking()) {
                if ((moving != 0)) return true;
                ability->setStat("counter", charge + step);
                orb(charge + step, 0x4444FF, "r_hand");
                return true;
            }
            const float f = s.params[0] > 0.0f ? std::min(1.0f, charge / s.params[0]) : 0.0f;
            ability->removeStatModificationsFrom("magicBlast");
            if (f >= s.params[1]) {
                for (const char* stat : {"minDamage", "maxDamage", "force", "range", "maxRange"}) {
                    ability->addStatModification("magicBlast", stat, true, 10, f, 0.0f);
                }
                fireSkillAbility(s);
            }
            ability->setStat("counter", 0.0f);
            removeNamedEffect(name, false);
            return true;
        }
        case 690:
            if (skilltable::primaryFamily(*this) == 1 && primaryWeapon.get() && primaryWeapon->projectileRef < 0) {
                if ((moving != 0)) return true;
                s.params[4] += step;
                orb(s.params[4], 0xFF4444, "r_hand");
            } else if (s.params[4] != 0.0f) {
                drop();
            }
            return true;
        case 709: {
            const int32_t family = skilltable::primaryFamily(*this);
            if ((family == 5 || family == 6) && !(moving != 0) && !isAttacking()) {
                s.params[4] += step;
                orb(s.params[4], 0x44FF44, "l_hand");
            } else if (s.params[4] > 0.0f && s.params[4] < s.params[0]) {
                drop();
            }
            return true;
        }
        case 722:
            if (value1 == 0.0f) {
                if (!(moving != 0) && !isAttacking()) {
                    s.params[4] += step;
                    orb(s.params[4], 0x44FF44, "r_hand");
                } else if (s.params[4] > 0.0f && s.params[4] < s.params[0]) {
                    drop();
                }
            } else if (s.params[4] >= s.params[0]) {
                fireSkillAbility(s);
                drop();
            }
            return true;
        default:
            return true;
    }
}

}  // namespace keld
