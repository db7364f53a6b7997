// The kinds' rules at the combatant's moments of a fight: being hit, dying,
// hitting and killing, and taking an aura. Every draw here is from the
// synchronised stream except the Bannerman's voices, which are this
// device's own (as are its notices).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Reference.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataCollection.h"
#include "engine/sound/SoundManager.h"
#include "framework/weapons/GameWeapon.h"
#include "game/effects/combatants/CombatantMarkers.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/services/IGameState.h"
#include "game/units/unit/Unit.h"

namespace keld {

namespace unithits {

constexpr int32_t kOnHitCharacter = 1;
constexpr int32_t kOnHitUnitSubType = 1;
constexpr int32_t kOnHitHeroSubType = 2;
constexpr int32_t kOnHitSkeletonRace = 100;
constexpr int32_t kOnHitMummyRace = 102;
// The heroes' skills that hear of a death of their side: the blessing's
// payout, then the bolster.
constexpr int32_t kOnHitBlessedSkill = 629;
constexpr int32_t kOnHitBolsterSkill = 615;
constexpr int32_t kOnHitLeaderTypes[] = {1006, 1015, 1031, 1076, 1112};
constexpr int32_t kOnHitCaptainAuraColour = 0xAAAAFF;
constexpr float kOnHitCaptainBurstPerRadius = 0.05f;
constexpr float kOnHitPermanent = -1.0f;
constexpr float kOnHitBannermanVoiceSeconds = 10.0f;
constexpr float kOnHitBannermanNoticeSeconds = 4.0f;
constexpr int32_t kOnHitUnderAttackNotice = 100;
constexpr int32_t kOnHitKilledNotice = 101;
const char* const kOnHitUnderAttackVoices[] = {"General Battle Info - 07a.wav", "General Battle Info - 07b.wav"};
const char* const kOnHitKilledVoices[] = {"General Battle Info - 08a.wav", "General Battle Info - 08b.wav",
                                          "General Battle Info - 08c.wav"};

bool hitIsMainWeapon(const Game3DModel& owner, const GameWeapon* weapon) {
    return weapon && std::find(owner.weapons.begin(), owner.weapons.end(), weapon) != owner.weapons.end();
}

// The selected main weapon, else the first of the list.
GameWeapon* hitMainWeapon(const Game3DModel& owner) {
    if (hitIsMainWeapon(owner, owner.currentWeapon)) return owner.currentWeapon;
    return owner.weapons.empty() ? nullptr : owner.weapons.front();
}

bool hitIsLeader(int32_t type) {
    return std::find(std::begin(kOnHitLeaderTypes), std::end(kOnHitLeaderTypes), type) != std::end(kOnHitLeaderTypes);
}

template <size_t N>
const char* hitLocalPick(const char* const (&names)[N]) {
    return names[size_t(localRandomInt(0, int32_t(N) - 1))];
}

}  // namespace unithits

void Unit::onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz) {
    using namespace unithits;
    const float hpBefore = hp;
    Reference alive(this);
    SVModel::onHitByWeapon(weapon, attacker, px, py, pz);
    if (!alive.get() || isReleased()) return;
    const bool lostHp = hp < hpBefore;
    if (!lostHp) return;
    // Only a hit that cost hp rolls, so a full block draws nothing.
    if (typeId == kBerserkerType && dead == 0 && randomChance(abilityValue)) {
        die();
        if (!alive.get() || isReleased()) return;
    }
    if (typeId == kBannermanType && team == gameState().localTeam()) {
        SoundManager::playThrottled(hitLocalPick(kOnHitUnderAttackVoices), "bannermanUnderAttack",
                                    kOnHitBannermanVoiceSeconds);
        showNotification("A Bannerman is under attack!", kOnHitUnderAttackNotice, kOnHitBannermanNoticeSeconds);
    }
}

void Unit::die() {
    using namespace unithits;
    const bool wasDead = dead != 0;
    Reference alive(this);
    SVModel::die();
    // A death the base refused (a save) or one already taken adds nothing.
    if (!alive.get() || wasDead || dead == 0 || isReleased()) return;
    // The live count drops with the death; destruction then leaves it be.
    releaseTeamCount();
    if (typeId == kBomberType) {
        if (GameWeapon* special = specialWeapon(0)) scheduleAbility(special->getEffectDelay());
    }
    if (typeId == kPaladinType || typeId == kPlagueType) useAbility();
    if (!alive.get() || isReleased()) return;
    // Heroes gathered first: a skill they run may change the collection.
    std::vector<TypedReference<SVModel>> heroes;
    DataCollection* all = models ? models->filterByInt("modelSubType", kOnHitHeroSubType) : nullptr;
    if (all) {
        for (Object* o : *all) {
            auto* hero = dynamic_cast<SVModel*>(o);
            if (hero && hero->team == team && !hero->isReleased()) heroes.emplace_back(hero);
        }
    }
    for (const TypedReference<SVModel>& ref : heroes) {
        if (SVModel* hero = ref.get()) hero->applySkillToWeapon(kOnHitBlessedSkill, this, nullptr);
        if (SVModel* hero = ref.get()) hero->applySkillToWeapon(kOnHitBolsterSkill, this, nullptr);
    }
    if (!alive.get()) return;
    if (typeId == kBannermanType && team == gameState().localTeam()) {
        SoundManager::play(hitLocalPick(kOnHitKilledVoices));
        showNotification("A Bannerman has been killed!", kOnHitKilledNotice, kOnHitBannermanNoticeSeconds);
    }
}

void Unit::onWeaponHit(Game3DModel* victim, GameWeapon* weapon, float damage) {
    using namespace unithits;
    SVModel::onWeaponHit(victim, weapon, damage);
    if (!victim) return;
    const bool livingVictim = victim->dead == 0 && !victim->isReleased();
    switch (typeId) {
        case kPlagueType: {
            if (victim->getIntProperty("modelSubType") != kOnHitHeroSubType || !hitIsMainWeapon(*this, weapon)) return;
            linkedUnits.erase(std::remove_if(linkedUnits.begin(), linkedUnits.end(),
                                             [&](const TypedReference<Game3DModel>& r) { return r.get() == victim; }),
                              linkedUnits.end());
            linkedUnits.insert(linkedUnits.begin(), TypedReference<Game3DModel>(victim));
            return;
        }
        case kPaladinType: {
            GameWeapon* special = specialWeapon(0);
            if (!special || !randomChance(special->chance)) return;
            std::vector<SVModel*> wounded;
            for (SVModel* ally : allyUnitsWithin(special->range, false)) {
                if (ally->hp < ally->maxHp) wounded.push_back(ally);
            }
            if (wounded.empty()) return;
            SVModel* chosen = wounded[size_t(randomInt(0, int32_t(wounded.size()) - 1))];
            chosen->heal(randomFloat(special->param3, special->param4));
            return;
        }
        case kIceMageType: {
            GameWeapon* main = hitMainWeapon(*this);
            if (!main || !livingVictim) return;
            victim->replaceStatModification("ice", "armorStat", false, -1, -main->param1, kOnHitPermanent);
            return;
        }
        case kPathfinderType: {
            GameWeapon* main = hitMainWeapon(*this);
            if (!main || !livingVictim || victim->getIntProperty("modelType") != kOnHitCharacter) return;
            if (!(victim->getStat("pathFinderMarkModifier") < main->param2)) return;
            victim->replaceStatModification("pathfinder", "pathFinderMarkModifier", false, -1, main->param1,
                                            main->param3);
            addTargetMarker(victim, main->param3);
            return;
        }
        default:
            return;
    }
}

void Unit::onKill(Game3DModel* victim) {
    using namespace unithits;
    SVModel::onKill(victim);
    GameWeapon* special = specialWeapon(0);
    if (!special) return;
    if (typeId == kPaladinType) {
        auto* slain = dynamic_cast<SVModel*>(victim);
        if (!slain || (slain->raceTypeId != kOnHitSkeletonRace && slain->raceTypeId != kOnHitMummyRace)) return;
        // Under one name: a later kill replaces the growth, never adds to it.
        replaceStatModification("special", "hpStat", false, -1, special->param1, kOnHitPermanent);
        replaceStatModification("special", "damageStat", false, -1, special->param2, kOnHitPermanent);
        return;
    }
    if (typeId != kCaptainType) return;
    // Compared as floats: param3 bounds the names without a conversion to
    // int (which a value out of its range would make undefined).
    std::string name;
    for (int32_t i = 1; float(i) <= special->param3; ++i) {
        std::string candidate = "huCaptain" + std::to_string(i);
        if (!hasAura(candidate)) {
            name = std::move(candidate);
            break;
        }
    }
    if (name.empty()) return;
    DataCollection* units = models ? models->filterByInt("modelSubType", kOnHitUnitSubType) : nullptr;
    addAura(name, true, units, false, special->range, special->duration);
    addAuraModification(name, 0, "damageStat", special->param1);
    addAuraModification(name, 0, "defenseStat", special->param2);
    spawnEnergyExplosion(kOnHitCaptainAuraColour, -1, x, y, z, radius * kOnHitCaptainBurstPerRadius, 0.0f);
}

bool Unit::canReceiveAura(Game3DModel* emitter, const std::string& name) {
    // A leader's aura does not reach its own kind.
    if (emitter && emitter->typeId == typeId && unithits::hitIsLeader(typeId)) return false;
    return SVModel::canReceiveAura(emitter, name);
}

}  // namespace keld
