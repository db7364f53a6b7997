// What reaches the combatant once a hit, a poison or a skill has decided on
// damage or healing: the refusals, the difficulty and New Game+ factors,
// defence, the fighter's reductions and caps, the skills that change or
// swallow the amount, the minimum, then health, the trace and the checksum;
// healing; death; and the attacker's side of a hit and a kill.
//
// All of it runs in the lockstep turn, so nothing it reads may differ
// between the devices of a match: the New Game+ team, the difficulty, the
// arena's halved heals and Mana Save's roster are the battle's settings, not
// this device's. The dead-enemy count, the "kills" counter and the tutorial
// hints are this device's presentation and feed nothing back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/data/DataCollection.h"
#include "engine/data/Profile.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/currency/GameCurrency.h"
#include "framework/health/HealthIncrement.h"
#include "framework/levels/GameLevel.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamCounters.h"
#include "framework/teams/TeamServices.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/heroes/HeroData.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleState.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameEffects.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillData.h"

namespace keld {

namespace {
namespace intake {

// Damage types.
constexpr int32_t kPoison = 2;
constexpr int32_t kSlowPoison = 3;
constexpr int32_t kDirect = 5;
constexpr int32_t kMagic = 11;
// Kinds.
constexpr int32_t kUnitOrHero = 1;
constexpr int32_t kUnitSubType = 1;
constexpr int32_t kHeroSubType = 2;
constexpr int32_t kHeroTarget = 1;
constexpr int32_t kEasy = 0;
constexpr int32_t kNormal = 1;
constexpr int32_t kArena = 5;
constexpr int32_t kRage = 119;
constexpr int32_t kLeadFoot = 3002;
constexpr int32_t kMinimumDamageUnit = 1116;
constexpr int32_t kWallType = 2001;
constexpr int32_t kLevelTwoTarget = 1016;
// Skills.
constexpr int32_t kValor = 605;
constexpr int32_t kMagicChannel = 688;
constexpr int32_t kAdrenaline = 614;
constexpr int32_t kAdrenalineRush = 666;
constexpr int32_t kHatred = 673;
constexpr int32_t kBerzerk = 676;
constexpr int32_t kManaSave = 643;
constexpr int32_t kNaturesWrath = 738;
constexpr int32_t kGodRays = 630;
constexpr int32_t kWarlockBlast = 723;
constexpr int32_t kLightningRune = 681;
constexpr int32_t kStrangleVines = 727;
constexpr int32_t kUsedUpByAnyHit[] = {612, 718, 668, 602, 715};
constexpr int32_t kOnKill[] = {622, 674, 670, 687, 720};
constexpr int32_t kHolyVengeance = 623;
constexpr int32_t kWildGrowth = 731;
// Achievements of the selected hero.
constexpr int32_t kWallsDestroyed = 1008;
constexpr int32_t kUnitKillProgress[] = {1009, 1010};
constexpr int32_t kUnitKillCounts[] = {1014, 1015, 1016};
// Healing.
constexpr float kCureAbove = 1.0f;
constexpr float kFlashAbove = 10.0f;
constexpr int32_t kHealFlashColour = 0x66FF66;
// Tutorial.
constexpr int32_t kNoHintLevel = 200;

const std::string& slowPoisonPrefix() {
    static const std::string prefix = "slowPoison";
    return prefix;
}
const std::string& killsCounter() {
    static const std::string name = "kills";
    return name;
}

// The checksum term of an amount: trunc(amount x 100000) in 64 bits,
// saturating where the product leaves the range (an instant kill's is far
// beyond 32 bits).
int64_t damageChecksumTerm(float amount) {
    const double v = std::trunc(double(amount) * 100000.0);
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// The owner of a skill source, while both live.
SVModel* sourceOwner(const TypedReference<SkillData>& source) {
    SkillData* skill = source.get();
    return skill ? skill->owner.as<SVModel>() : nullptr;
}

bool isHero(const Game3DModel* model) {
    const auto* combatant = dynamic_cast<const SVModel*>(model);
    return combatant && combatant->modelSubTypeId == kHeroSubType;
}

// The same on every device: a team with players is one the game did not
// make for the computer.
bool playersControl(int32_t team) {
    GameTeam* side = gameState().getTeam(team);
    return side && !side->computerControlled;
}

// Mana Save is tried by a player's combatant only outside a network
// battle: every player of a match is in the roster it started with (those
// who left included), whatever this device's roster holds now.
bool mayTryManaSave(const SVModel& m) {
    if (m.playerOwner == 0) return false;
    if (!gameState().isNetworkBattle()) return true;
    IGameNetwork* network = IGameNetwork::instance();
    return network && !network->findPlayerByNumber(m.playerOwner, true);
}

int32_t localPlayerNumber() {
    IGameNetwork* network = IGameNetwork::instance();
    return network ? network->localPlayerNumber() : 1;
}

void showHint(int32_t id) { battleHud().showTutorialHint(id, nullptr); }

}  // namespace intake
}  // namespace

// --- Damage -------------------------------------------------------------------------

bool SVModel::takeDamage(int32_t damageType, float amount, float armorPiercing) {
    using namespace intake;
    if (amount == 0.0f || dead != 0 || !std::isfinite(amount)) return false;
    // The fighter's invulnerability refuses every type, as it always has.
    if (invulnerableCount > 0) return false;
    if (damageType != kDirect && shieldCount > 0) return false;

    if (damageType != kDirect) {
        IGameState& state = gameState();
        if (damageType != kPoison && damageType != kSlowPoison) {
            // Difficulty and New Game+ belong to one team, the same on every device.
            const bool buffedHero = targetTypeId == kHeroTarget && team == state.newGamePlusBuffTeam();
            const int32_t difficulty = state.isNetworkBattle() ? kNormal : teamGame().difficulty();
            if (buffedHero && teamGame().isNewGamePlusEligibleLevel() && difficulty == kEasy) amount *= 0.25f;
            if (buffedHero && state.isNewGamePlusBuffActive()) {
                amount *= 1.0f + 0.2f * float(state.newGamePlusCount());
            }
            if (GameWeapon* rage = findWeaponById(kRage, true)) amount *= 1.0f + rage->param2;
        }

        float d = defenseStat;
        if (damageType == kMagic && extraMagicDamageModifier > 0.0f) {
            amount *= 1.0f + extraMagicDamageModifier;
            d = magicDefenseStat;
        } else if (damageType == kPoison || damageType == kSlowPoison) {
            d = 0.0f;
        } else if (damageType == kMagic) {
            d = magicDefenseStat;
        }
        if (modelSubTypeId == kHeroSubType && !isMovingOrDashing() && damageType != kPoison &&
            damageType != kSlowPoison && damageType != kMagic) {
            GameTeam* side = state.getTeam(team);
            ITeamRecord* leadFoot = side ? side->getTech(kLeadFoot) : nullptr;
            if (leadFoot && leadFoot->isUnlocked()) d += leadFoot->getStat("value2");
        }
        amount = amount - amount * d / 100.0f - d / 7.0f;

        // The fighter's reductions and caps; only entries that exist are read.
        const float a = armorPiercing * 0.01f;
        if (damageReductionAmount > 0.0f) amount -= damageReductionAmount * (1.0f - a);
        if (damageReductionPercent > 0.0f) amount *= 1.0f - std::min(1.0f, damageReductionPercent);
        if (auto it = damageReductionAmountByType.find(damageType); it != damageReductionAmountByType.end()) {
            amount -= it->second;
        }
        if (auto it = damageReductionPercentByType.find(damageType); it != damageReductionPercentByType.end()) {
            amount *= 1.0f - std::min(1.0f, it->second);
        }
        if (maxDamageTaken >= 0.0f && amount > maxDamageTaken) amount = maxDamageTaken;
        if (auto it = maxDamageTakenByType.find(damageType);
            it != maxDamageTakenByType.end() && it->second >= 0.0f && amount > it->second) {
            amount = it->second;
        }

        amount = modifyValueBySkill(kValor, amount, 0);
        if (SVModel* shielder = sourceOwner(natureShieldSource)) {
            amount = shielder->modifyValueBySkill(natureShieldSource->type, amount, 0);
        }
        if (magicImmune >= 1 && damageType == kMagic) amount = 1.0f;
        amount = std::max(amount, minDamageTaken);
        // A skill or reduction that made it not finite leaves health alone.
        if (amount == 0.0f || !std::isfinite(amount)) return false;

        if (damageToHealing > 0.0f) {
            heal(amount * damageToHealing);
            return true;
        }
        if (applySkillWithValues(kMagicChannel, float(damageType), amount)) return true;
    }

    if (amount == 0.0f) return false;
    if (amount > minDamageTaken) {
        if (typeId == kMinimumDamageUnit) {
            amount = minDamageTaken;
        } else if (heroImmune >= 1 && attackerIsCombatant && isHero(lastAttacker.get())) {
            amount = minDamageTaken;
        }
    }

    const float h0 = hp;
    writeHp(std::max(minHp, h0 - amount), true);
    writeDeltaHp(-amount, true);
    syncFighterRow();
    lockstepLog(">> %d: take %f damage", unitNumber, double(amount));
    addSyncChecksum(damageChecksumTerm(amount));

    if (hp <= minHp) {
        // A listener of the death may delete the combatant at once.
        Reference alive(this);
        die();
        if (!alive.get()) return true;
    }
    bleed(damageType);
    if (showDamageNumbers && !GameBehaviorRegistry::isGlobalPaused()) showDamageNumber({}, deltaHp, 0.0f);

    const float h1 = hp;
    applySkillWithValues(kAdrenaline, h0, h1);
    applySkillWithValues(kAdrenalineRush, h0, h1);
    applySkillWithValue(kHatred, h0 - h1);
    applySkillWithValue(kBerzerk, h0 - h1);
    if (SVModel* marker = sourceOwner(manaMarker)) marker->applySkillWithValue(manaMarker->type, h0 - h1);
    return true;
}

// --- Healing ------------------------------------------------------------------------

void SVModel::heal(float amount) {
    using namespace intake;
    if (dead != 0 || amount == 0.0f || !std::isfinite(amount)) return;
    if (gameState().battleMode() == kArena && playersControl(team)) amount *= 0.5f;
    Game3DModel::heal(amount);
    if (amount > kCureAbove) {
        const std::string& prefix = slowPoisonPrefix();
        for (auto it = healthIncrements.lower_bound(prefix);
             it != healthIncrements.end() && it->first.compare(0, prefix.size(), prefix) == 0;
             it = healthIncrements.lower_bound(prefix)) {
            // The key dies with its entry; the name is short enough not to allocate.
            const std::string name = it->first;
            removeHealthIncrement(name);
        }
    }
    if (modelTypeId == kUnitOrHero && gameState().isInBattle() && amount > kFlashAbove && healShown) {
        gameEffects().spawnSilentEnergyExplosion(kHealFlashColour, x, y, z, radius * 0.025f);
    }
    healShown = 1;
}

// --- Death --------------------------------------------------------------------------

void SVModel::die() {
    using namespace intake;
    if (dead != 0) return;
    if (mayTryManaSave(*this) && applySkill(kManaSave)) return;

    Reference alive(this);
    Game3DModel::die();
    if (!alive.get()) return;
    IGameState& state = gameState();
    const int32_t localTeam = state.localTeam();
    if (dead != 0 && team != localTeam) battleState().addDeadEnemy();
    cleanUp();

    // Heroes in the collection's order: the same on every device.
    if (models) {
        DataCollection* heroes = models->filterByInt("modelSubType", kHeroSubType);
        for (Object* member : *heroes) {
            auto* hero = dynamic_cast<SVModel*>(member);
            if (hero && hero->team == team) hero->applySkillToWeapon(kNaturesWrath, this, nullptr);
        }
    }
    if (SVModel* marker = sourceOwner(natureMark)) marker->applySkillToWeapon(natureMark->type, this, nullptr);
    if (currencyIncomeRegistered) state.withdrawTeamContribution(this);

    // This device's presentation: the kills and the hints they bring.
    if (modelTypeId != kUnitOrHero || team == localTeam || !state.isInBattle()) return;
    const int32_t player = localPlayerNumber();
    addTeamCounter(player, killsCounter(), 1.0f);
    const int32_t level = GameLevel::currentLevelType();
    if (!GameTutorialCue::cues().empty() || level == kNoHintLevel) return;
    const float kills = std::trunc(getTeamCounter(player, killsCounter()));
    if (isTutorialStepComplete(12, -1)) {
        if (level == 2) {
            if (typeId == kLevelTwoTarget && completeTutorialStep(64)) showHint(64);
            return;
        }
        if (level == 3) {
            if (completeTutorialStep(65)) showHint(65);
            return;
        }
        if (kills >= 5.0f && state.profileInt("mainMissionIndex") >= 6 && level >= 6 &&
            isTutorialStepComplete(44, -1) && battleHud().isResearchButtonGreen() && completeTutorialStep(45)) {
            showHint(45);
        }
        return;
    }
    if (kills >= 3.0f && completeTutorialStep(9)) {
        showHint(9);
    } else if (kills >= 5.0f && GameCurrency::hasAmount("gold", 20, -1) && completeTutorialStep(10)) {
        showHint(10);
    } else if (kills >= 10.0f && completeTutorialStep(11)) {
        showHint(11);
    } else if (kills >= 15.0f && completeTutorialStep(12)) {
        showHint(12);
    }
}

// --- The attacker's side -------------------------------------------------------------

void SVModel::onWeaponHit(Game3DModel* victim, GameWeapon* weapon, float damage) {
    using namespace intake;
    Game3DModel::onWeaponHit(victim, weapon, damage);
    const bool basic = weapon && gameState().isInBattle() && isOwnWeapon(weapon, true);
    lockstepLog(">> %d: hit with weapon %s (type = %d) ... basic attack = %d", unitNumber,
                weapon ? weapon->getName().c_str() : "", weapon ? weapon->typeId : -1, basic ? 1 : 0);
    if (basic) {
        applySkill(kGodRays);
        applySkill(kWarlockBlast);
        applySkill(kLightningRune);
        if (auto* target = dynamic_cast<SVModel*>(victim)) applySkillToWeapon(kStrangleVines, target, weapon);
    }
    for (int32_t id : kUsedUpByAnyHit) endSkill(id);
}

void SVModel::onKill(Game3DModel* victim) {
    using namespace intake;
    Game3DModel::onKill(victim);
    if (gameState().isInBattle()) {
        for (int32_t id : kOnKill) applySkill(id);
    }
    auto* slain = dynamic_cast<SVModel*>(victim);
    if (!slain) return;
    applySkillToWeapon(kHolyVengeance, slain, nullptr);
    applySkillToWeapon(kWildGrowth, slain, nullptr);
    HeroData* selected = gameState().getSelectedHeroData();
    if (!selected || contentRecord.get() != static_cast<SVData*>(selected)) return;
    ICampaign& c = campaign();
    if (slain->typeId == kWallType) c.addHeroAchievementProgress(kWallsDestroyed, 1);
    if (slain->modelSubTypeId == kUnitSubType) {
        for (int32_t id : kUnitKillProgress) c.addHeroAchievementProgress(id, 1);
        for (int32_t id : kUnitKillCounts) c.addHeroAchievementCount(id, false, 1);
    }
}

}  // namespace keld
