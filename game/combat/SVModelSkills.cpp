// The combatant's skill table and the operations callers ask it by id:
// learning (addSkill), the look-up, the three entry points of applySkill
// with their trace line, modifyValueBySkill, endSkill, the delayed-call
// targets the skills schedule, the next battle's reset and the unit-type
// discounts.
//
// A hook whose skill is not learned is one map look-up: no trace line, no
// draw, no allocation. Every outcome roll draws from the synchronised
// stream; the trace lines carry its draw count.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "framework/weapons/GameWeapon.h"
#include "game/abilities/SVAbility.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/services/IGameEffects.h"
#include "game/skills/SkillData.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {
namespace skillops {

// Skills whose param5 counts between triggers.
constexpr int32_t kCountingSkills[] = {660, 670, 673, 676, 690, 709, 712, 722, 734};
// The skill whose counter is its ability's "counter" stat.
constexpr int32_t kMagicBlastSkill = 641;
// Skills that act as soon as they are learned.
constexpr int32_t kLearnedAtOnce[] = {617, 618, 647, 648, 652, 653, 657, 686, 730};
constexpr int32_t kChargeSkills[] = {612, 718, 668};
constexpr int32_t kBerzerkSkill = 676;
// Stat buffs of skills: a negative amount goes in order 10.
constexpr int32_t kNegativeBuffOrder = 10;
constexpr float kFullMana = 999999.0f;

const std::string& statBuffName() {
    static const std::string name = "skillStatBuff";
    return name;
}

float p(const SkillData& s, int i) { return s.params[i - 1]; }

float hpFraction(const SVModel& m) { return m.maxHp > 0.0f ? m.hp / m.maxHp : 0.0f; }

// The item in a hand carries a melee weapon: it is an equipment item with a
// weapon that shoots nothing.
bool carriesMeleeWeapon(Object* item) {
    auto* equipment = dynamic_cast<Equipment*>(item);
    const SVWeapon* weapon = equipment ? equipment->weapon.get() : nullptr;
    return weapon && weapon->projectileRef < 0;
}

}  // namespace skillops
}  // namespace

// --- The table ---------------------------------------------------------------------

void SVModel::addSkill(SkillData* skill) {
    using namespace skillops;
    if (!skill) return;
    const int32_t id = skill->type;
    auto it = skills.find(id);
    if (it != skills.end() && it->second && it->second != skill) {
        SkillData* old = it->second;
        if (ownsSkills) {
            old->destroy(true);
        } else if (old->owner.get() == static_cast<Object*>(this)) {
            old->owner.reset();
        }
    }
    skills[id] = skill;
    if (const uint32_t bit = uint32_t(id - kSkillBitsFirst); bit < uint32_t(kSkillBitsCount)) {
        learnedSkillBits_[bit / 64] |= uint64_t(1) << (bit % 64);
    }
    skill->owner.reset(this);
    skill->setReady();
    if (std::find(std::begin(kCountingSkills), std::end(kCountingSkills), id) != std::end(kCountingSkills)) {
        skill->params[4] = 0.0f;
    }
    for (const SkillStatModifier& m : skill->statModifiers) {
        addStatModification(statBuffName(), m.stat, m.kind == 1, m.value < 0.0f ? kNegativeBuffOrder : -1, m.value,
                            0.0f);
    }
    if (skill->abilityId != -1) {
        TypedReference<GameWeapon>& entry = abilityTable[skill->abilityId];
        if (!entry.get()) {
            auto* ability = new SVAbility(skill->abilityId, skill->level);
            ability->skill.reset(skill);
            ability->iconName = skill->icon;
            entry.reset(ability);
            addWeapon(ability, false);
        }
    }
    if (id == kMagicBlastSkill) {
        if (GameWeapon* ability = skillAbility(*skill)) ability->setStat("counter", 0.0f);
    }
    if (std::find(std::begin(kLearnedAtOnce), std::end(kLearnedAtOnce), id) != std::end(kLearnedAtOnce)) {
        applySkillWithValues(id, 0.0f, 0.0f);
    }
}

SkillData* SVModel::getSkill(int32_t skillId) const {
    const auto it = skills.find(skillId);
    return it == skills.end() ? nullptr : it->second;
}

GameWeapon* SVModel::skillAbility(const SkillData& skill) const {
    if (skill.abilityId == -1) return nullptr;
    const auto it = abilityTable.find(skill.abilityId);
    return it == abilityTable.end() ? nullptr : it->second.get();
}

float SVModel::unitDiscountFor(int32_t unitType) {
    const auto it = unitDiscounts.find(unitType);
    return it == unitDiscounts.end() ? 0.0f : it->second;
}

// --- Applying ----------------------------------------------------------------------

bool SVModel::applySkill(int32_t skillId) { return applySkillWithValues(skillId, 0.0f, 0.0f); }

bool SVModel::applySkillWithValue(int32_t skillId, float value) {
    return applySkillWithValues(skillId, value, 0.0f);
}

bool SVModel::applySkillWithValues(int32_t skillId, float value1, float value2) {
    if (!mayHaveSkill(skillId)) return false;
    SkillData* skill = getSkill(skillId);
    if (!skill || !skill->isReady()) return false;
    if (lockstep().isLogging()) {
        lockstepLog(">> %d: apply skill %s (%d) (srands = %d)", unitNumber, skill->name.c_str(), skillId,
                    syncRandomDrawCount());
    }
    return runSkill(*skill, skillId, value1, value2);
}

float SVModel::modifyValueBySkill(int32_t skillId, float value, int32_t context) {
    if (!mayHaveSkill(skillId)) return value;
    using namespace skillops;
    SkillData* skill = getSkill(skillId);
    if (!skill) return value;
    if (lockstep().isLogging()) {
        lockstepLog(">> %d: apply skill %s (%d) to value = %f (srands = %d)", unitNumber, skill->name.c_str(),
                    skillId, double(value), syncRandomDrawCount());
    }
    const SkillData& s = *skill;
    switch (skillId) {
        case 605:
            return hpFraction(*this) <= p(s, 1) ? value * (1.0f - p(s, 2)) : value;
        case 610:
            return value + p(s, 1);
        case 624:
            return value * (1.0f + p(s, 1) * hpFraction(*this));
        case 637: {
            if (context != 2 || p(s, 2) == 0.0f) return value;
            const float x = p(s, 1) - armorStat * p(s, 1) / p(s, 2);
            return x > 0.0f ? value * (1.0f - x) : value;
        }
        case 639:
            return 0.0f;
        case 640:
        case 703:
            return !(moving != 0) ? value * (1.0f + p(s, 1)) : value;
        case 644:
            return context == 2 && randomChance(p(s, 1)) ? 0.0f : value;
        case 663:
            return value + float(context) * p(s, 1) * (1.0f - hpFraction(*this));
        case 664:
            return randomChance(p(s, 1)) ? value + p(s, 2) : value;
        case 665:
            return carriesMeleeWeapon(getEquippedItem("rhand")) && carriesMeleeWeapon(getEquippedItem("lhand"))
                       ? value + p(s, 1)
                       : value;
        case 672: {
            const float cover = p(s, 2) > 0.0f ? std::min(1.0f, armorStat / p(s, 2)) : 1.0f;
            return value + p(s, 1) * (1.0f - cover);
        }
        case 707:
            return (context == 5 || context == 6) && randomChance(p(s, 1)) ? 3.0f : value;
        case 729:
            return standingStillTime > 1.0f && !isStunned() ? value + p(s, 1) : value;
        case 736:
            return value * (1.0f - p(s, 1));
        default:
            return value;
    }
}

// --- Ending ------------------------------------------------------------------------

bool SVModel::endSkill(int32_t skillId) {
    if (!mayHaveSkill(skillId)) return false;
    SkillData* skill = getSkill(skillId);
    // Nothing learned, nothing to end: no trace line for the hooks that ask every frame.
    if (!skill) return false;
    if (lockstep().isLogging()) {
        lockstepLog(">> %d: end skill %d (srands = %d)", unitNumber, skillId, syncRandomDrawCount());
    }
    switch (skillId) {
        case 602:
        case 715:
            endCounterAttack();
            return true;
        case 607: removeStatModificationsFrom("heavyArmor"); return true;
        case 608: removeStatModificationsFrom("shieldProwess"); return true;
        case 609: removeStatModificationsFrom("shieldOffense"); return true;
        case 611: removeStatModificationsFrom("intoTheFray"); return true;
        case 621: removeStatModificationsFrom("imbuedCape"); return true;
        case 669: removeStatModificationsFrom("furBonus"); return true;
        case 692: removeStatModificationsFrom("shieldForge"); return true;
        case 612:
        case 668:
        case 718:
            chargeReadySkill.reset();
            return true;
        case 658:
            removeAura("lastResort");
            return false;
        case 689:
            removeAura("runeAnvil");
            return false;
        case 712:
            // At or past the moment it fired (the counter is a whole number of frames).
            if (skill->params[4] >= skill->params[2] * frameRate()) {
                removeStatModificationsFrom("offensiveStance");
                gameEffects().removeModelAura("offensiveStance", this);
            }
            skill->params[4] = 0.0f;
            return true;
        default:
            return true;
    }
}

void SVModel::endCharges() {
    for (int32_t id : skillops::kChargeSkills) endSkill(id);
}

void SVModel::endCounterAttack() {
    counterReadySkill.reset();
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &SVModel::endCounterAttack));
}

// --- Delayed-call targets -------------------------------------------------------------

void SVModel::readySkillAfterDelay(Event* event) {
    if (!event) return;
    if (SkillData* skill = getSkill(event->type)) skill->setReady();
}

void SVModel::clearManaMarker() { manaMarker.reset(); }

void SVModel::clearNatureMark() { natureMark.reset(); }

void SVModel::resetBerzerkCounter() {
    if (SkillData* skill = getSkill(skillops::kBerzerkSkill)) skill->params[4] = 0.0f;
}

// --- The next battle ------------------------------------------------------------------

void SVModel::resetForNextBattle() {
    addMana(skillops::kFullMana);
    for (auto& [id, entry] : abilityTable) {
        GameWeapon* ability = entry.get();
        if (!ability) continue;
        if (ability->active && ability->duration > 0.0f) ability->endSkill();
        ability->cancel();
        // Its pending calls (the cooldown's end among them), then the cooldown ends now.
        globalDelayObject().cancelDelayedCallsOf(ability);
        ability->stopCooldown();
    }
}

}  // namespace keld
