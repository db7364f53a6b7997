// What a learned skill does to a weapon or to another combatant when its
// trigger asks applySkillToWeapon: the hit skills (one-hit bonuses named
// "tempHit", which the damage resolution takes off again), the use and
// attack-moment bonuses that last a cooldown, the bonuses bound to a weapon
// while it is worn, and the skills a hero uses on units that spawn or die.
//
// Outcome rolls draw from the synchronised stream in the order written; a
// condition written before a roll is tested first, so a failed condition
// draws nothing. Sounds draw locally. Parameters of 0 or below never divide.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/data/DataCollection.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/combat/UnitAI.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/combatants/CombatantMarkers.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/equipment/Equipment.h"
#include "game/services/IBattleServices.h"
#include "game/services/IGameEffects.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillData.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {
namespace skillweapons {

constexpr int32_t kUnitOrHero = 1;
constexpr int32_t kUnitSubType = 1;
constexpr int32_t kWallSubType = 3;
constexpr int32_t kStaff = 13;
constexpr int32_t kMagicDamage = 11;
constexpr int32_t kSnareTrap = 10004;
constexpr int32_t kSapling = 1100;
constexpr int32_t kRegrowth = 1098;
constexpr int32_t kRunnerAI = 19;
constexpr int32_t kYellowSpark = 0xFFFF22;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr float kForever = 999999.0f;

float p(const SkillData& s, int i) { return s.params[i - 1]; }

bool isBow(float type) { return type == 5.0f || type == 6.0f; }

float flatDistance(const Game3DModel& a, const Game3DModel& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool isUnit(const SVModel* m) { return m && m->modelSubTypeId == kUnitSubType; }

// Additions go in group -1, multiplications in group 10 (unless given).
void modify(GameWeapon& w, const std::string& name, const char* stat, bool multiply, float amount,
            float seconds = 0.0f, int32_t group = 0) {
    w.addStatModification(name, stat, multiply, group != 0 ? group : (multiply ? 10 : -1), amount, seconds);
}

void oneHitDamage(GameWeapon& w, float amount) {
    const std::string& tag = SVModel::tempHitSource();
    modify(w, tag, "minDamage", false, amount);
    modify(w, tag, "maxDamage", false, amount);
}

void multiplyDamage(GameWeapon& w, const std::string& name, float factor, float seconds, int32_t group) {
    modify(w, name, "minDamage", true, factor, seconds, group);
    modify(w, name, "maxDamage", true, factor, seconds, group);
}

void boundDamage(GameWeapon& w, float amount) {
    static const std::string name = "skilledweapon";
    modify(w, name, "minDamage", false, amount);
    modify(w, name, "maxDamage", false, amount);
}

void sparkColour(GameWeapon* weapon, int32_t colour) {
    if (auto* sv = dynamic_cast<SVWeapon*>(weapon)) sv->hitColor = colour;
}

int32_t itemFamily(Object* item) {
    const auto* equipment = dynamic_cast<const Equipment*>(item);
    return equipment ? equipment->weaponFamily() : -1;
}

void playAt(const char* name, const Game3DModel& m) { SoundManager::playAt(name, m.x, m.y, m.z); }

const char* magicAttackSound() { return localRandomInt(1, 2) == 1 ? "magic_attack1.wav" : "magic_attack2.wav"; }

// A stun from a weapon hit: the target's stun reads the weapon-hit flag.
void stunByWeapon(SVModel& target, float seconds) {
    const uint8_t held = target.inWeaponHit;
    target.inWeaponHit = 1;
    target.stun(seconds, true);
    target.inWeaponHit = held;
}

float abilityAoe(GameWeapon* ability) { return ability ? ability->getStat("aoe") : 0.0f; }

}  // namespace skillweapons
}  // namespace

bool SVModel::applySkillToWeapon(int32_t skillId, Object* other, GameWeapon* weapon, float c, float d, float e) {
    if (!mayHaveSkill(skillId)) return false;
    SkillData* skill = getSkill(skillId);
    if (!skill) return false;
    if (lockstep().isLogging()) {
        const auto* model = dynamic_cast<Game3DModel*>(other);
        lockstepLog(">> %d: apply skill %s (%d) to m = %d, weapon = %d (srands = %d)", unitNumber,
                    skill->name.c_str(), skillId, model ? model->unitNumber : -1, weapon ? weapon->typeId : -1,
                    syncRandomDrawCount());
    }
    return runWeaponSkill(*skill, skillId, other, weapon, c, d, e);
}

bool SVModel::runWeaponSkill(SkillData& s, int32_t id, Object* other, GameWeapon* weapon, float c, float d,
                             float e) {
    using namespace skillweapons;
    auto* them = dynamic_cast<SVModel*>(other);
    const std::string& tag = tempHitSource();
    IGameEffects& effects = gameEffects();
    switch (id) {
        // --- Bonuses bound to a worn weapon ------------------------------------------
        case 606:
        case 620:
        case 633:
        case 667:
        case 679:
        case 696:
        case 728: {
            if (!weapon) return true;
            const int32_t type = int32_t(d);
            bool fits = false;
            switch (id) {
                case 606: fits = type == 3 || type == 4 || type == 14 || type == 15; break;
                case 620: fits = type == 1 || type == 2 || type == 9; break;
                case 667: fits = type == 0; break;
                case 679: fits = type == 1 && e > 0.0f; break;
                case 696: fits = type == 5 || type == 6; break;
                default: fits = type == kStaff; break;
            }
            if (fits) boundDamage(*weapon, p(s, 1));
            return true;
        }
        case 625:
            if (weapon && (c == 9.0f || c == 1.0f)) {
                static const std::string name = "skilledweapon";
                modify(*weapon, name, "siegeChance", false, p(s, 1));
                modify(*weapon, name, "siegeAmount", false, p(s, 2));
            }
            return true;
        case 626:
            if (weapon) {
                static const std::string name = "trauma";
                modify(*weapon, name, "force", false, p(s, 1));
                modify(*weapon, name, "stunChance", false, p(s, 2));
                modify(*weapon, name, "stunTime", false, p(s, 3));
            }
            return true;
        case 649:
            if (weapon && d > 0.0f) {
                static const std::string name = "skilledweapon";
                modify(*weapon, name, "range", false, c * p(s, 1));
                modify(*weapon, name, "maxRange", false, c * p(s, 1));
            }
            return true;
        case 650:
            if (weapon && c > 0.0f) {
                static const std::string name = "unstablePowder";
                modify(*weapon, name, "explodeChance", false, p(s, 1));
                modify(*weapon, name, "explodeAoe", false, p(s, 2));
            }
            return true;
        case 656:
            if (weapon && c > 0.0f) {
                static const std::string name = "siegeShells";
                modify(*weapon, name, "wallSiegeChance", false, p(s, 1));
                modify(*weapon, name, "wallSiegeAmount", false, p(s, 2));
            }
            return true;
        case 661:
            if (weapon && e > 0.0f) {
                boundDamage(*weapon, p(s, 1));
                static const std::string name = "skilledweapon";
                modify(*weapon, name, "armorPiercing", false, d * p(s, 2));
            }
            return true;
        case 701:
            if (weapon && isBow(c)) {
                static const std::string name = "skilledweapon";
                modify(*weapon, name, "bleedChance", false, p(s, 1));
                modify(*weapon, name, "bleedTime", false, p(s, 2));
            }
            return true;

        // --- One hit -------------------------------------------------------------------
        // The charge and counter bonuses: the blow's force gains p3.
        case 602:
        case 612:
        case 668:
        case 715:
        case 718:
            if (weapon) {
                multiplyDamage(*weapon, tag, 1.0f + p(s, 2), 0.0f, 10);
                modify(*weapon, tag, "force", false, p(s, 3));
            }
            return true;
        case 603:
            if (weapon) {
                const float step = frameStep();
                sparkColour(weapon, kYellowSpark);
                multiplyDamage(*weapon, tag, 1.0f + p(s, 1), step, 10);
                modify(*weapon, tag, "stunChance", false, 1.0f, step);
                modify(*weapon, tag, "stunTime", false, p(s, 2), step);
            }
            return true;
        case 634: {
            if (!weapon || !them || !isOwnWeapon(weapon, true) || !randomChance(p(s, 1))) return true;
            weapon->setDamageType(kMagicDamage);
            const Vector3 from = them->getCenterPosition(), to = getCenterPosition();
            Vector3 at = from;
            const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (length > 0.0f) at = {from.x + dx / length, from.y + dy / length, from.z + dz / length};
            blastSkillAbility(s, at.x, at.y, at.z);
            spawnEnergyExplosion(0xAAAAFF, -1, at.x, at.y, at.z, abilityAoe(skillAbility(s)) * 0.005f, 0.0f);
            SoundManager::playAt(magicAttackSound(), at.x, at.y, at.z);
            return true;
        }
        case 638:
        case 724:
            if (them && randomChance(p(s, 1)) && isOwnWeapon(weapon, true)) {
                them->addDisarmedTime(p(s, 2));
                playAt("magic-spell-impact1.wav", *them);
                addDisarmMarker(them, p(s, 2));
            }
            return true;
        case 642:
            if (them && randomChance(p(s, 1))) {
                const std::string name = s.getIdString();
                them->removeStatModificationsFrom(name);
                them->addStatModification(name, "extraMagicDamageModifier", false, -1, p(s, 2), p(s, 3));
            }
            return true;
        case 659:
            if (weapon && them && isGunpowderAttack(weapon) && flatDistance(*this, *them) <= p(s, 3) &&
                randomChance(p(s, 1))) {
                modify(*weapon, tag, "force", false, p(s, 2));
                modify(*weapon, tag, "stunChance", false, 1.0f);
                modify(*weapon, tag, "stunTime", false, p(s, 4));
                if (auto* sv = dynamic_cast<SVWeapon*>(weapon)) sv->shrapnel = true;
            }
            return true;
        case 680:
            if (them && them->dead == 0 && isOwnWeapon(weapon, true) && isUnit(them) &&
                float(them->countStatModificationsFrom("runicCurse")) < p(s, 3)) {
                them->addStatModification("runicCurse", "armorStat", false, 10, -p(s, 1), p(s, 2));
                them->runicCurseGlow = 1;
            }
            return true;
        case 698: {
            if (!weapon || !them || !isBow(c)) return true;
            const float dist = flatDistance(*this, *them);
            const float bonus = p(s, 2) > 0.0f ? std::min(1.0f, dist / p(s, 2)) : 1.0f;
            lockstepLog(">> %d, %d: precision aim dist = %f, bonuspct = %f", unitNumber, them->unitNumber,
                        double(dist), double(bonus));
            if (bonus >= 0.1f) {
                const float m = 1.0f + p(s, 1) * bonus;
                multiplyDamage(*weapon, tag, m, 0.0f, 30);
                lockstepLog(">> %d, %d: precision aim multipier = %f ---> %f - %f", unitNumber, them->unitNumber,
                            double(m), double(weapon->minDamage), double(weapon->maxDamage));
            }
            return true;
        }
        case 699:
            if (weapon && them && them->isStunned()) {
                sparkColour(weapon, 0xAA4400);
                oneHitDamage(*weapon, p(s, 1));
            }
            return true;
        case 700:
            if (them && isOwnWeapon(weapon, true) && randomChance(p(s, 1))) {
                them->addDamageOverTime(s.name, 3, p(s, 3), p(s, 2), p(s, 2), 1.0f, this);
            }
            return true;
        case 704:
            if (weapon && them && isBow(c) && flatDistance(*this, *them) < p(s, 2)) {
                modify(*weapon, tag, "force", false, p(s, 1));
            }
            return true;
        case 706: {
            if (!them) return true;
            const bool slowed = randomChance(p(s, 1));
            if (slowed) them->slow(p(s, 3), 1.0f - p(s, 2));
            // The second roll is drawn whatever the first gave.
            const bool stunned = randomChance(p(s, 4));
            if (stunned) stunByWeapon(*them, p(s, 5));
            if ((slowed || stunned) && isUnit(them)) spawnBrambleRing(them);
            return true;
        }
        case 711:
            if (weapon && isOwnWeapon(weapon, true) && randomChance(p(s, 1))) {
                sparkColour(weapon, kYellowSpark);
                oneHitDamage(*weapon, p(s, 2));
                return true;
            }
            return false;
        case 713:
            if (them && randomChance(p(s, 1))) {
                them->addStatModification(tag, "armorStat", true, 999, 0.0f, 0.0f);
                them->addStatModification(tag, "defenseStat", true, 999, 0.0f, 0.0f);
            }
            return true;
        case 716:
            if (weapon && them && them->armorStat > 0.0f && isOwnWeapon(weapon, true)) {
                sparkColour(weapon, kYellowSpark);
                oneHitDamage(*weapon, p(s, 1) * them->armorStat);
            }
            return true;
        case 719:
            if (weapon && isOwnWeapon(weapon, true)) {
                sparkColour(weapon, kYellowSpark);
                oneHitDamage(*weapon, p(s, 1));
            }
            return true;
        case 725:
            if (them && randomChance(p(s, 1))) {
                const float fraction = them->maxHp > 0.0f ? them->hp / them->maxHp : 0.0f;
                if (fraction <= p(s, 2) && them->maxHp <= p(s, 3) && them->invulnerableCount <= 0) {
                    them->die();
                    IBattleWorld* world = currentBattleWorld();
                    if (world && world->controlledCharacter() == this) effects.flashScreen(0xFF0000, 0.75f, 0.5f);
                }
            }
            return true;
        case 727:
            if (isUnit(them) && !them->vinesSkill.get() && randomChance(p(s, 1))) {
                them->vinesSkill.reset(&s);
                spawnBrambleRing(them);
            }
            return true;
        case 739:
            if (weapon && randomChance(p(s, 1)) && isOwnWeapon(weapon, true)) {
                oneHitDamage(*weapon, p(s, 2));
                modify(*weapon, tag, "force", false, p(s, 3));
                weapon->hitSparkStyle = -1;
            }
            return true;
        case 740: {
            if (!weapon || int32_t(c) != kStaff || !randomChance(p(s, 1))) return true;
            switch (randomInt(0, 3)) {
                case 0:
                    sparkColour(weapon, 0x5555CC);
                    if (them) stunByWeapon(*them, p(s, 2));
                    break;
                case 1:
                    sparkColour(weapon, 0xAA3300);
                    oneHitDamage(*weapon, p(s, 3));
                    break;
                case 2:
                    sparkColour(weapon, 0x44AA44);
                    if (them) them->addDamageOverTime("earthElementalPower", 3, p(s, 5), p(s, 4), p(s, 4), 1.0f, this);
                    break;
                default:
                    strikeLightningAround(s);
                    break;
            }
            return true;
        }

        // --- A use or an attack moment: bonuses for one cooldown ----------------------
        case 684:
            if (weapon && staminaPoints == maxStamina && c == 1.0f && d > 0.0f) {
                static const std::string name = "hammerSmash";
                const float t = weapon->getStat("coolDownDuration");
                sparkColour(weapon, 0xAA3300);
                multiplyDamage(*weapon, name, 1.0f + p(s, 1), t, 10);
                modify(*weapon, name, "force", false, p(s, 2), t);
            }
            return true;
        case 690:
            if (weapon && s.params[4] > 0.0f) {
                static const std::string name = "hammerBlow";
                const float f = p(s, 1) > 0.0f ? std::min(1.0f, s.params[4] / p(s, 1)) : 1.0f;
                const float t = weapon->getStat("coolDownDuration");
                multiplyDamage(*weapon, name, 1.0f + p(s, 2) * f, t, 10);
                modify(*weapon, name, "force", false, p(s, 3) * f, t);
                s.params[4] = 0.0f;
                removeNamedEffect(s.getIdString(), false);
            }
            return true;
        case 709:
            if (weapon && isBow(c)) {
                if (s.params[4] >= p(s, 1)) {
                    static const std::string name = "forestMagic";
                    modify(*weapon, name, "aoe", false, p(s, 2), weapon->getStat("coolDownDuration"));
                    s.params[4] = 0.0f;
                }
                removeNamedEffect(s.getIdString(), false);
            }
            return true;

        // --- Blocks and the defender's answers ------------------------------------------
        case 604:
            if (them && randomChance(p(s, 1))) {
                them->takeDamage(0, p(s, 2), 100.0f);
                them->knockback(x, y, z, p(s, 3), 0.0f, -1.0f);
            }
            return true;
        case 645: {
            if (!them) return true;
            if (weapon) {
                const bool staff = itemFamily(getEquippedItem("rhand")) == kStaff ||
                                   itemFamily(getEquippedItem("lhand")) == kStaff;
                if (!staff || !randomChance(p(s, 1))) return true;
                // A thrown attacker is struck once it is down again.
                if (them->actionState == ACTION_KNOCKED_BACK || them->actionState == ACTION_KNOCKED_DOWN) {
                    them->pendingLightning.reset(&s);
                    return true;
                }
            }
            if (GameWeapon* ability = skillAbility(s)) {
                ability->canUse();
                them->onHitByWeapon(ability, this, x, y, z);
            }
            them->addStatModification(getIdString(), "armorStat", false, -1, -p(s, 2), p(s, 3));
            spawnLightningBolt(-1, -1, them->x, them->y + 1000.0f, them->z, them->x, them->y, them->z, 1.0f, -1.0f,
                               300.0f, -1.0f, 0.0f);
            playAt("thunder4.wav", *them);
            return true;
        }
        case 655:
            if (!them) return true;
            if (randomChance(p(s, 1))) them->knockback(x, y, z, p(s, 2), 0.0f, -1.0f);
            if (randomChance(p(s, 3))) {
                stunByWeapon(*them, p(s, 4));
                playAt("magic-spell-impact3.wav", *this);
            }
            return true;

        // --- Kills and deaths --------------------------------------------------------------
        case 623:
            if (them && (them->creatureClass == 100 || them->creatureClass == 102)) {
                addStatModification("holyVengeance", "damageStat", false, -1, p(s, 1), p(s, 2));
                playAt("cinematic-impact4.wav", *this);
                effects.spawnSilentEnergyExplosion(kWhite, x, y, z, radius * 0.025f);
                effects.addModelAura("holyVengeance", this, kWhite, p(s, 2));
                return true;
            }
            return false;
        case 705: {
            if (!them) return true;
            if (weapon) {
                if (isOwnWeapon(weapon, true) && randomChance(p(s, 1))) {
                    them->natureMark.reset(&s);
                    const SpecificFunctor clear(them, &SVModel::clearNatureMark);
                    globalDelayObject().cancelDelayedCall(clear);
                    delayCall(clear, nullptr, p(s, 2));
                }
                return true;
            }
            const Vector3 at = them->getCenterPosition();
            blastSkillAbility(s, at.x, at.y, at.z);
            spawnEnergyExplosion(0x66FF66, -1, at.x, at.y, at.z, abilityAoe(skillAbility(s)) * 0.005f, 0.0f);
            if (SVWeapon* snare = s.skillWeapon2) {
                snare->canUse();
                battleServices().createWorldObject(kSnareTrap, snare, them->x, them->y, them->z);
            }
            return true;
        }
        case 731:
            if (isUnit(them)) {
                const Vector3 at = them->getCenterPosition();
                blastSkillAbility(s, at.x, at.y, at.z);
                spawnBrambleRing(them);
            }
            return true;
        case 738:
            if (them && randomChance(p(s, 1)) && flatDistance(*this, *them) <= p(s, 2)) {
                blastSkillAbility(s, them->x, them->y, them->z);
                spawnEnergyExplosion(0x55CC55, -1, them->x, them->y, them->z, abilityAoe(skillAbility(s)) * 0.005f,
                                     0.0f);
                playAt(magicAttackSound(), *them);
            }
            return true;
        case 735:
        case 737:
            return them && growFromBody(s, id, *them);
        case 660:
            // The wall is rebuilt at once: no heal number over it.
            if (them && p(s, 5) < p(s, 1)) {
                s.params[4] += 1.0f;
                const uint8_t shown = them->showDamageNumbers;
                them->showDamageNumbers = 0;
                them->heal(them->maxHp);
                them->showDamageNumbers = shown;
                return true;
            }
            return false;

        // --- Units of the hero's team spawning or dying -------------------------------------
        case 615: {
            if (!them || flatDistance(*this, *them) > p(s, 2)) return true;
            playAt("magic-spell-impact4.wav", *them);
            effects.spawnSilentEnergyExplosion(0xDD4444, them->x, them->y, them->z, them->radius * 0.025f);
            DataCollection* allies = getAllies();
            if (!allies) return true;
            for (Object* member : *allies) {
                auto* ally = dynamic_cast<SVModel*>(member);
                if (!ally || ally->dead != 0 || ally->modelSubTypeId != kUnitSubType) continue;
                if (flatDistance(*this, *ally) > p(s, 2)) continue;
                if (p(s, 4) != 0.0f && float(ally->countStatModificationsFrom("bolster")) >= p(s, 4)) continue;
                ally->addStatModification("bolster", "damageStat", true, -1, 1.0f + p(s, 1), p(s, 3));
                effects.addModelAura("bolster", ally, 0x993333, p(s, 3));
            }
            return true;
        }
        case 629: {
            if (!them) return true;
            const std::string name = s.getIdString();
            if (them->dead == 0) {
                if (randomChance(p(s, 1))) {
                    them->addStatModification(name, "damageStat", true, -1, 1.0f + p(s, 2), 0.0f);
                    effects.addModelAura(name, them, kWhite, kForever);
                }
                return true;
            }
            if (!them->hasStatModificationFrom(name)) return true;
            if (DataCollection* allies = getAllies()) {
                for (Object* member : *allies) {
                    auto* ally = dynamic_cast<SVModel*>(member);
                    if (!ally || ally->dead != 0 || ally->modelTypeId != kUnitOrHero) continue;
                    if (flatDistance(*ally, *them) <= p(s, 4)) ally->heal(p(s, 3));
                }
            }
            const Vector3 at = them->getCenterPosition();
            spawnEnergyExplosion(0x33BB33, -1, at.x, at.y, at.z, 1.0f, 0.0f);
            SoundManager::playAt("healing_spell.wav", at.x, at.y, at.z);
            return true;
        }
        case 635:
            if (them && randomChance(p(s, 1))) {
                them->manaMarker.reset(&s);
                delayCall(SpecificFunctor(them, &SVModel::clearManaMarker), nullptr, p(s, 2));
            }
            return true;
        case 733:
            if (them && them->modelSubTypeId != kWallSubType && randomChance(p(s, 1)) &&
                them->hasAnimationNamed(them->runAnimationName)) {
                them->addAI(kRunnerAI, 300.0f, p(s, 2), 0.0f, 0.0f, 0.0f);
                effects.addModelAura("tempRunner", them, kWhite, kForever);
            }
            return true;
        default:
            return true;
    }
}

// Sapling (735) and Regrowth (737): a new unit grows where the dead one lay,
// and the body goes at once.
bool SVModel::growFromBody(SkillData& s, int32_t id, SVModel& dead) {
    using namespace skillweapons;
    const bool sapling = id == 735;
    if (!randomChance(p(s, 1))) return false;
    if (sapling ? flatDistance(*this, dead) > p(s, 2) : dead.lastAttacker.get() != this) return false;
    if (!sapling) {
        if (SVData* record = gameState().getTeamData(team, kRegrowth)) {
            const float members = record->getStat("squadMembers");
            record->setStat("squadMembers", 1.0f);
            const bool allowed = record->canBuild(team, playerOwner);
            record->setStat("squadMembers", members);
            if (!allowed) return false;
        }
    }
    Game3DModel* unit = battleServices().createUnit(sapling ? kSapling : kRegrowth, team, 0);
    if (!unit) return false;
    unit->setTeam(team);
    unit->setPlayerOwner(playerOwner);
    unit->placeAt(dead.x, dead.y, dead.z);
    unit->onSpawn();
    if (team == gameState().localTeam()) unit->showHealthBar = 1;
    auto* grown = dynamic_cast<SVModel*>(unit);
    if (sapling) {
        for (int32_t axis = 0; axis < 3; ++axis) animateScaleFrom(0.5f, 2, 0.0f, unit, axis, 0.0f);
        if (grown && !grown->ais.empty()) grown->ais.front()->params[0] = p(s, 3);
    } else {
        unit->setActionState(ACTION_KNOCKED_DOWN);
        unit->getUp();
    }
    if (!dead.isReleased()) dead.destroy(true);
    return true;
}

}  // namespace keld
