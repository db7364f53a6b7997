// The combatant's damage resolution: whether a hit lands (direct-hit misses
// and the raised shield, dodge, guard, parry, sensing from behind, armour),
// what the attacker's weapon is worth for this one hit (bonus damage, the
// damage type, the multipliers by attacker, defender and game mode), the
// fighter's own hit, and what follows it (the weapon's on-hit effects, the
// explosion, reflection, life steal, stacking poisons, skill triggers).
//
// Every change to the weapon or the defender for one hit is a stat
// modification named "tempHit": they are removed before the hit and again
// however it ends (landed, dodged, blocked, parried or negated), so a weapon
// leaves every hit with the values it brought in. The order of the
// synchronised draws is part of the protocol; sound variants and effect
// sizes draw from the local stream.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataCollection.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameEffects.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillData.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {
namespace hitres {

constexpr float kNoHitPosition = 999.0f;
constexpr int32_t kVersusMode = 2;
constexpr int32_t kCrystal = 2000;
constexpr int32_t kPlainAttackKind = 133;
constexpr int32_t kDirectHit = 810;
// Model types and sub-types.
constexpr int32_t kUnitOrHero = 1;
constexpr int32_t kBuilding = 2;
constexpr int32_t kUnitSubType = 1;
constexpr int32_t kHeroSubType = 2;
constexpr int32_t kWallSubType = 3;
// Damage types.
constexpr int32_t kDirectDamage = 5;
constexpr int32_t kMeleeDamage = 8;
constexpr int32_t kRangedDamage = 9;
constexpr int32_t kMagicDamage = 11;
// Techs.
constexpr int32_t kHeavyBlows = 3004;
constexpr int32_t kSiegeHero = 3009;
// Abilities by type.
constexpr int32_t kFirstAbility = 100;
constexpr int32_t kLastAbility = 140;
constexpr int32_t kIceShards = 111;
constexpr int32_t kHeavyShotType = 115;
constexpr int32_t kRage = 119;
constexpr int32_t kWarriorBlow = 120;
constexpr int32_t kFeralInstincts = 122;
constexpr int32_t kForge = 126;
constexpr int32_t kSniperShot = 128;
constexpr int32_t kBarrage = 129;
constexpr int32_t kGuillotine = 132;
constexpr int32_t kOmegaCut = 134;
constexpr int32_t kBramblesAbility = 731;
// Achievements.
constexpr int32_t kBlockAchievement = 1004;
constexpr int32_t kGuardBreakAchievement = 1005;
// Skills, by id.
constexpr int32_t kCounterAttack = 602;
constexpr int32_t kFirstStrike = 603;
constexpr int32_t kRevenge = 604;
constexpr int32_t kParry = 613;
constexpr int32_t kHolyVengeance = 623;
constexpr int32_t kMagiBlood = 634;
constexpr int32_t kAbilitySilence = 638;
constexpr int32_t kOverload = 642;
constexpr int32_t kLightningBlock = 645;
constexpr int32_t kRepulsionArmor = 655;
constexpr int32_t kShrapnel = 659;
constexpr int32_t kTradeoff = 663;
constexpr int32_t kGrudge = 664;
constexpr int32_t kDualWield = 665;
constexpr int32_t kReckless = 672;
constexpr int32_t kEnrage = 675;
constexpr int32_t kRunicCurse = 680;
constexpr int32_t kIronStrength = 691;
constexpr int32_t kPrecisionAim = 698;
constexpr int32_t kNoMercy = 699;
constexpr int32_t kPoisonTip = 700;
constexpr int32_t kEvasiveArrow = 704;
constexpr int32_t kNaturesTouch = 705;
constexpr int32_t kBrambles = 706;
constexpr int32_t kQuickstrike = 711;
constexpr int32_t kCleave = 713;
constexpr int32_t kBattlefieldAwareness = 714;
constexpr int32_t kCounterBlow = 715;
constexpr int32_t kWeakspot = 716;
constexpr int32_t kGreaterWeaponSkill = 717;
constexpr int32_t kBackstab = 719;
constexpr int32_t kMasterParry = 721;
constexpr int32_t kDisarmAbility = 724;
constexpr int32_t kRendingBlow = 725;
constexpr int32_t kForestMight = 732;
constexpr int32_t kSpiritOfTheBear = 739;
constexpr int32_t kElementalPower = 740;

constexpr float kBehind = 120.0f;
constexpr float kLifeStealBurstLimit = 10.0f;
constexpr int32_t kLifeStealColour = 0x66FF66;

bool isAbility(const GameWeapon& w) { return w.typeId >= kFirstAbility && w.typeId <= kLastAbility; }
bool isUnitOrHero(const SVModel& m) { return m.modelTypeId == kUnitOrHero; }

float techValue(SVModel& owner, int32_t techId, const char* name) {
    GameTeam* side = gameState().getTeam(owner.team);
    ITeamRecord* tech = side ? side->getTech(techId) : nullptr;
    return tech && tech->isUnlocked() ? tech->getStat(name) : 0.0f;
}

bool hasTech(SVModel& owner, int32_t techId) {
    GameTeam* side = gameState().getTeam(owner.team);
    ITeamRecord* tech = side ? side->getTech(techId) : nullptr;
    return tech && tech->isUnlocked();
}

// max(0, 1 - "ailmentResistance") of the defender.
float ailmentScale(const SVModel& m) { return std::max(0.0f, 1.0f - m.ailmentResistance); }

int32_t contextOf(float value) { return countToInt(double(value)); }

void playSoundAt(const std::string& name, const SVModel& m) { SoundManager::playAt(name, m.x, m.y, m.z); }

void playVariantAt(const char* stem, int32_t variants, const SVModel& m) {
    const int32_t n = std::clamp(localRandomInt(1, variants), 1, variants);
    playSoundAt(stem + std::to_string(n) + ".wav", m);
}

// Both "minDamage" and "maxDamage" of the weapon, one-hit.
void scaleDamage(GameWeapon& w, float factor, int32_t group) {
    if (factor == 1.0f) return;
    const std::string& tag = SVModel::tempHitSource();
    w.addStatModification(tag, "minDamage", true, group, factor, 0.0f);
    w.addStatModification(tag, "maxDamage", true, group, factor, 0.0f);
}

void addDamage(GameWeapon& w, float amount) {
    const std::string& tag = SVModel::tempHitSource();
    w.addStatModification(tag, "minDamage", false, -1, amount, 0.0f);
    w.addStatModification(tag, "maxDamage", false, -1, amount, 0.0f);
}

bool isLocalHero(const Game3DModel* m) {
    IBattleWorld* world = currentBattleWorld();
    return m && world && world->controlledCharacter() == m;
}

// The hit angle on the ground plane: 0 in front, 180 behind.
float hitAngle(SVModel& m, float px, float pz) {
    double dx = double(px) - m.x, dz = double(pz) - m.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0) {
        dx /= length;
        dz /= length;
    }
    const Vector3 f = m.getForwardVector();
    const double cosine = std::clamp(dx * f.x + dz * f.z, -1.0, 1.0);
    return float(portableAcos(cosine) * 180.0 / 3.14159265);
}

// The weapon's damage type, hit-effect value and spark colour as the hit
// found them; put back when the hit ends, whichever way (a skill's spark
// colour marks its hit only).
struct WeaponEntry {
    int32_t damageType = 0;
    int32_t hitEffect = -1;
    int32_t hitColor = -1;
};

}  // namespace hitres
}  // namespace

const std::string& SVModel::tempHitSource() {
    static const std::string* tag = new std::string("tempHit");
    return *tag;
}

void SVModel::onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz) {
    using namespace hitres;
    // 1-2. Flags, then the refusals.
    inHit = 0;
    if (!keepArmorBreak) armorBreak = 0;
    if (!weapon || dead != 0 || !parent || isReleased()) return;
    // A combatant inside its own blast is not hit by it again.
    if (explosionDepth > 0) return;
    // 3.
    auto* striker = dynamic_cast<SVModel*>(attacker);
    auto* sv = dynamic_cast<SVWeapon*>(weapon);
    // 4. Buildings do not hurt buildings.
    if (modelTypeId == kBuilding && striker && striker->modelTypeId == kBuilding) return;
    // 5. The versus crystal of a side at its limit.
    if (gameState().multiplayerMode() == kVersusMode && typeId == kCrystal && striker &&
        striker->modelSubTypeId == kHeroSubType) {
        GameTeam* side = gameState().getTeam(team);
        if (side && side->hasReachedLimit()) return;
    }
    // 6. Attack kind 133 is only the fighter's hit.
    if (weapon->useKind == kPlainAttackKind) {
        inHit = 1;
        inWeaponHit = 1;
        Game3DModel::onHitByWeapon(weapon, attacker, px, py, pz);
        inWeaponHit = 0;
        return;
    }
    // 7. A direct-hit shot: misses, and the raised shield.
    if (weapon->projectileType == kDirectHit) {
        if (rollRangedMiss(weapon)) return;
        if (hasShield && isGuarding()) {
            float ax = px, az = pz;
            if (attacker && px == kNoHitPosition && py == kNoHitPosition && pz == kNoHitPosition) {
                ax = attacker->x;
                az = attacker->z;
            }
            if (hitAngle(*this, ax, az) <= blockAngleStat * 0.5f && !breaksGuard(weapon)) {
                deflectHit(nullptr);
                SoundManager::playAt("bullet_armor_impact.wav", x, y, z);
                applySkill(kForestMight);
                return;
            }
        }
    }
    // 8.
    const std::string& tag = tempHitSource();
    removeStatModificationsFrom(tag);
    weapon->removeStatModificationsFrom(tag);
    const WeaponEntry entry{weapon->getDamageType(), weapon->hitSparkStyle, sv ? sv->hitColor : -1};
    // 9.
    lockstepLog(">> %d: getting hit1 by %d, weapon %d, dmg = %f - %f", unitId, striker ? striker->unitId : -1,
                weapon->typeId, double(weapon->minDamage), double(weapon->maxDamage));
    // 10.
    if (attacker && px == kNoHitPosition && py == kNoHitPosition && pz == kNoHitPosition) {
        px = attacker->x;
        py = attacker->y;
        pz = attacker->z;
    }
    const bool melee = weapon->coneStrike;
    const bool ability = isAbility(*weapon);
    bool negated = false;
    bool knockThrough = false;
    float angle = 0.0f;
    // Whatever ends the hit takes the one-hit modifications with it.
    const auto endHit = [&] {
        removeStatModificationsFrom(tag);
        weapon->removeStatModificationsFrom(tag);
        weapon->setDamageType(entry.damageType);
        weapon->hitSparkStyle = entry.hitEffect;
        if (sv) sv->hitColor = entry.hitColor;
        standardKnockback = 0;
    };

    // 11. Dodge, guard, parry and sensing against a combatant.
    if (striker) {
        if (randomChance(dodgeStat * 0.01f + striker->chanceToMiss)) {
            dodgeHit(weapon, attacker);
            endHit();
            return;
        }
        angle = hitAngle(*this, px, pz);
        bool pushBack = melee && !(sv && sv->noPushBack);
        if (pushBack && striker->modelSubTypeId == kHeroSubType && sv && sv->heavyWeapon) {
            pushBack = !striker->applySkill(kIronStrength);
        }
        bool guardPassed = false;
        if (melee && isGuarding() && angle <= blockAngleStat * 0.5f) {
            if (breaksGuard(sv)) {
                knockThrough = freeBlock == 0;
                HeroData* selected = gameState().getSelectedHeroData();
                if (selected && striker->contentRecord.get() == static_cast<SVData*>(selected)) {
                    campaign().addHeroAchievementProgress(kGuardBreakAchievement, 1);
                }
                guardPassed = true;
            } else if (striker->applySkillToWeapon(kQuickstrike, this, weapon)) {
                guardPassed = true;
            } else {
                blockReaction(weapon, attacker, pushBack && !striker->getSkill(kQuickstrike));
                spawnSparkEffect(-1, hitEffectPoint[0], hitEffectPoint[1], hitEffectPoint[2], 1.0f);
                if (hasShield) {
                    playSoundAt("blocking_shield.wav", *this);
                } else {
                    playVariantAt("parry", 3, *this);
                }
                applySkill(kCounterBlow);
                applySkill(kCounterAttack);
                applySkill(kMasterParry);
                applySkill(kForestMight);
                // The blocker's skill strikes the attacker.
                applySkillToWeapon(kLightningBlock, striker, weapon);
                HeroData* selected = gameState().getSelectedHeroData();
                if (selected && contentRecord.get() == static_cast<SVData*>(selected)) {
                    campaign().addHeroAchievementProgress(kBlockAchievement, 1);
                }
                endHit();
                return;
            }
        }
        (void)guardPassed;
        bool parried = false;
        if (angle <= passiveBlockAngleStat * 0.5f && !isStunned()) {
            if (currentWeapon && currentWeapon->coneStrike && melee && currentWeapon->timeUntilEffect() > 0.0f &&
                !ability) {
                const float interrupt = std::min(0.5f, (striker->weaponSkill - weaponSkill) * 0.01f);
                if (randomChance(interrupt)) interruptAttack(false);
            }
            if (melee && !ability &&
                (randomChance((weaponSkill - striker->weaponSkill) * 0.01f) || applySkill(kParry) ||
                 applySkill(kGreaterWeaponSkill))) {
                blockReaction(weapon, attacker, pushBack);
                if (hasAnimation("parry")) Game3DModel::playOneShot("parry", false, 0.0f);
                playVariantAt("parry", 3, *this);
                applySkill(kMasterParry);
                negated = parried = true;
            }
        }
        if (!parried) {
            if (melee && angle >= kBehind && applySkill(kBattlefieldAwareness)) {
                blockReaction(weapon, attacker, false);
                playVariantAt("armorhit", 5, *this);
                negated = true;
            } else if (isUnitOrHero(*this)) {
                striker->applySkillToWeapon(kWeakspot, this, weapon);
                striker->applySkillToWeapon(kCleave, this, weapon);
            }
        }
    }

    // 12. Siege Hero, the attacker's side.
    if (striker && striker->modelSubTypeId == kHeroSubType && modelSubTypeId == kWallSubType &&
        striker->isOwnWeapon(weapon, true) && hasTech(*striker, kSiegeHero)) {
        addDamage(*weapon, techValue(*striker, kSiegeHero, "value2"));
        weapon->addStatModification(tag, "buildingPiercing", false, -1, techValue(*striker, kSiegeHero, "value3"),
                                    0.0f);
    }
    // 13. Armour.
    if (!negated) {
        float piercing = (modelTypeId == kBuilding && sv) ? sv->buildingPiercing : weapon->armorPiercing;
        if (armorBreak) piercing += 100.0f;
        const float armour = modelTypeId == kBuilding ? std::min(armorStat, 75.0f) : armorStat;
        const float glance = (armour - piercing) * 0.01f;
        if (glance > 0.0f && randomChance(glance)) {
            if (melee) {
                blockReaction(weapon, attacker, false);
            } else {
                deflectHit(nullptr);
            }
            playVariantAt("armorhit", 5, *this);
            negated = true;
        }
    }
    // 14. Knockback through a broken guard.
    if (knockThrough) {
        const float force = knockbackForce(weapon->force);
        if (force > 0.0f && actionState != ACTION_KNOCKED_BACK && actionState != ACTION_KNOCKED_DOWN) {
            if (knockdownForce >= 0.0f && weapon->force > knockdownForce) {
                knockdown(px, py, pz, force, 0.0f, -1.0f);
            } else {
                knockback(px, py, pz, force, 0.0f, -1.0f);
            }
        }
    }
    // 15. A negated hit ends here, without its bonuses.
    if (negated) {
        endHit();
        return;
    }

    if (striker) {
        // 16.
        if (melee && angle >= kBehind) striker->applySkillToWeapon(kBackstab, this, weapon);
        if (isUnitOrHero(*this)) striker->applySkillToWeapon(kRendingBlow, this, weapon);
        applyBonusDamage(*striker, *weapon);
        applyDamageMultipliers(*striker, *weapon);
        applyLandingSkills(*striker, *weapon);
    }

    // 20-22. The fighter's hit.
    standardKnockback = sv && sv->standardKnockback ? 1 : 0;
    if (weapon->getDamageType() == 0) weapon->setDamageType(melee ? kMeleeDamage : kRangedDamage);
    inHit = 1;
    inWeaponHit = 1;
    attackerIsCombatant = striker ? 1 : 0;
    Game3DModel::onHitByWeapon(weapon, attacker, px, py, pz);
    inWeaponHit = 0;
    attackerIsCombatant = 0;
    const int32_t damageType = weapon->getDamageType();

    // 23. Resistance notices for the player's own blows.
    if (striker && isLocalHero(striker) && striker->isOwnWeapon(weapon, true)) {
        if (heroImmune >= 1) {
            showNotification("This unit is resistant to hero attacks!", 101, 4.0f);
        } else if (magicImmune >= 1 && damageType == kMagicDamage) {
            showNotification("This unit is resistant to magic attacks!", 101, 4.0f);
        } else if (defenseStat >= 75.0f && damageType != kMagicDamage) {
            showNotification("This unit is resistant to non-magic attacks!", 100, 4.0f);
        }
    }
    // 24-25.
    if (sv && damageType == kMagicDamage) sv->magicHit = true;
    endHit();

    // 26. Hard targets stop blows.
    if (melee && striker && hardTarget) {
        striker->stoppedByHardTarget = 1;
        striker->attackInProgress = 0;
        weapon->hitFlag = false;
        playVariantAt("hammer", 4, *this);
    }
    // 27.
    if (weapon->typeId == kBramblesAbility && isUnitOrHero(*this)) {
        spawnBrambleRing(this);
    } else if (weapon->typeId == kIceShards) {
        spawnIceShards(x, y, z, radius * localRandomFloat(0.045f, 0.06f), -1.0f);
    }
    // 28-29.
    if (dead != 0) {
        if (isUnitOrHero(*this) && actionState != ACTION_KNOCKED_BACK && actionState != ACTION_KNOCKED_DOWN) {
            const Vector3 f = getForwardVector();
            knockdown(x + f.x, y + f.y, z + f.z, randomFloat(40.0f, 60.0f), 0.0f, -1.0f);
        }
        if (sv) explodeHit(*sv, striker);
    } else if (sv) {
        if (isUnitOrHero(*this)) applyOnHitEffects(*sv, striker);
        explodeHit(*sv, striker);
    }
    // 30-31.
    if (striker) afterHitOnAttacker(*striker, weapon, melee);
    if (dead == 0) {
        applySkill(kEnrage);
        if (striker) {
            striker->applySkillToWeapon(kNaturesTouch, this, weapon);
            striker->applySkillToWeapon(kRunicCurse, this, weapon);
        }
    }
}

// Step 17: the bonus damage, from 0; only positive parts count.
void SVModel::applyBonusDamage(SVModel& striker, GameWeapon& weapon) {
    using namespace hitres;
    auto* sv = dynamic_cast<SVWeapon*>(&weapon);
    const auto positive = [](float v) { return v > 0.0f ? v : 0.0f; };
    float sum = positive(weapon.coneStrike ? striker.extraMeleeDamage : striker.extraRangedDamage);
    if (raceTypeId == 100 || raceTypeId == 102 || raceTypeId == 203 || raceTypeId == 208) {
        sum += positive(striker.undeadBonusDamage);
    }
    if (raceTypeId == 101 || raceTypeId == 204 || raceTypeId == 200) {
        sum += positive(striker.goblinBonusDamage);
        sum = striker.modifyValueBySkill(kGrudge, sum, contextOf(weapon.minDamage));
    }
    if (hasDamageOverTime("poison")) sum += positive(striker.poisonedBonusDamage);
    if (sv) {
        if (modelTypeId == kBuilding && randomChance(sv->siegeChance)) sum += positive(weapon.minDamage * sv->siegeAmount);
        if (modelSubTypeId == kWallSubType && randomChance(sv->wallSiegeChance)) {
            sum += positive(weapon.minDamage * sv->wallSiegeAmount);
        }
        if (modelSubTypeId == kHeroSubType && randomChance(sv->typeBonusChance)) {
            sum += positive(weapon.minDamage * sv->typeBonusAmount);
        }
    }
    if (striker.isOwnWeapon(&weapon, true)) {
        const int32_t context = contextOf(weapon.minDamage);
        sum = striker.modifyValueBySkill(kDualWield, sum, context);
        sum = striker.modifyValueBySkill(kReckless, sum, context);
        sum = striker.modifyValueBySkill(kTradeoff, sum, context);
        if (GameWeapon* rage = striker.findWeaponById(kRage, true)) sum += positive(weapon.minDamage * rage->param1);
        if (GameWeapon* forge = striker.findWeaponById(kForge, true)) {
            sum += positive(weapon.minDamage * forge->param2 * forge->counter);
        }
    }
    if (sum != 0.0f) {
        addDamage(weapon, sum);
        lockstepLog(">> add %f bonus damage for hit on %d", double(sum), unitId);
    }
}

// Step 18: the damage type and the multipliers.
void SVModel::applyDamageMultipliers(SVModel& striker, GameWeapon& weapon) {
    using namespace hitres;
    const std::string& tag = tempHitSource();
    const bool own = striker.isOwnWeapon(&weapon, true);
    const bool hero = striker.modelSubTypeId == kHeroSubType;
    // A hero granted magic damage (tech 3003) deals it with every hit.
    if (striker.countStatModificationsFrom("elvenArrows") >= 1 || striker.magicDamageGrants > 0 ||
        (striker.getSkill(kHolyVengeance) && own && striker.hasStatModificationFrom("holyVengeance"))) {
        weapon.setDamageType(kMagicDamage);
    }
    if (striker.forgeMasterModifier > 0.0f &&
        (striker.isGunpowderAttack(&weapon) || striker.typeId == 2 || striker.siegePriority >= 1)) {
        scaleDamage(weapon, 1.0f + striker.forgeMasterModifier, 10);
    }
    if (striker.goblinEngineerModifier > 0.0f && (striker.typeId == 2 || striker.siegePriority >= 1)) {
        scaleDamage(weapon, 1.0f + striker.goblinEngineerModifier, 10);
    }
    if (striker.typeId != 1078) {
        if (pathFinderMarkModifier > 0.0f) scaleDamage(weapon, 1.0f + pathFinderMarkModifier, 10);
        if ((striker.typeId == 1053 || striker.typeId == 1018) && modelTypeId != kBuilding) {
            scaleDamage(weapon, weapon.param1, 10);
        }
    }
    if (hero && own && hasTech(striker, kHeavyBlows)) {
        weapon.addStatModification(tag, "stunChance", false, -1, techValue(striker, kHeavyBlows, "value1"), 0.0f);
        weapon.addStatModification(tag, "stunTime", false, -1, techValue(striker, kHeavyBlows, "value2"), 0.0f);
    }
    if (striker.targetTypeId == 3 && modelSubTypeId == kHeroSubType && hasTech(*this, kSiegeHero)) {
        scaleDamage(weapon, 1.0f - techValue(*this, kSiegeHero, "value1"), 20);
    }
    if (modelTypeId == kBuilding && hero) {
        float factor = weapon.coneStrike ? 0.25f : 0.125f;
        switch (weapon.typeId) {
            case kHeavyShotType: factor *= 0.5f; break;
            case kWarriorBlow: factor *= 0.1f; break;
            case kSniperShot:
            case kBarrage:
            case kGuillotine: factor *= 0.15f; break;
            default: break;
        }
        scaleDamage(weapon, factor, 20);
    }
    if (striker.typeId == 1068 || striker.typeId == 1090) {
        const float onBuilding = striker.typeId == 1068 ? 0.1f : 0.01f;
        const float factor = modelTypeId == kBuilding ? onBuilding : modelSubTypeId == kHeroSubType ? 0.3f : 1.0f;
        scaleDamage(weapon, factor, 40);
    }
    if (gameState().multiplayerMode() == kVersusMode && hero) {
        float factor = 1.0f;
        if (modelSubTypeId == kUnitSubType) {
            GameTeam* side = gameState().getTeam(team);
            const int32_t bannerman = teamGame().isEvilTeam(team) ? 1125 : 1109;
            if (side && side->getUnitCount(bannerman, -1) >= 1) {
                const float level = float(gameState().sideHeroLevel(team));
                factor = 1.0f - (0.45f + 0.03f * level / 10.0f);
            }
        } else if (modelSubTypeId == kHeroSubType) {
            factor = 0.5f;
        }
        if (factor != 1.0f) {
            scaleDamage(weapon, factor, 200);
            weapon.addStatModification(tag, "minPoisonDamage", true, 200, factor, 0.0f);
            weapon.addStatModification(tag, "maxPoisonDamage", true, 200, factor, 0.0f);
        }
    }
}

// Step 19: the attacker's skills on a landing hit.
void SVModel::applyLandingSkills(SVModel& striker, GameWeapon& weapon) {
    using namespace hitres;
    if (hp >= maxHp) striker.applySkillToWeapon(kFirstStrike, this, &weapon);
    striker.applySkillToWeapon(kMagiBlood, this, &weapon);
    // The counter and the charge readied for this blow (the blow uses them up).
    if (SkillData* counter = striker.counterReadySkill.get()) striker.applySkillToWeapon(counter->type, this, &weapon);
    if (SkillData* charge = striker.chargeReadySkill.get()) striker.applySkillToWeapon(charge->type, this, &weapon);
    for (int32_t slot : striker.activeSkillSlots) {
        if (slot >= 0) striker.applySkillToWeapon(slot, this, &weapon);
    }
    if (isUnitOrHero(*this)) {
        for (int32_t id : {kDisarmAbility, kAbilitySilence, kOverload, kShrapnel, kNoMercy, kSpiritOfTheBear}) {
            striker.applySkillToWeapon(id, this, &weapon);
        }
    }
    auto* sv = dynamic_cast<SVWeapon*>(&weapon);
    auto* item = sv ? dynamic_cast<Equipment*>(sv->item) : nullptr;
    if (item && striker.isOwnWeapon(&weapon, true)) {
        striker.applySkillToWeapon(kBrambles, this, &weapon);
        // The item's weapon type; the distance skills measure to this defender.
        const float type = float(item->weaponFamily());
        for (int32_t id : {kPrecisionAim, kEvasiveArrow, kElementalPower}) {
            striker.applySkillToWeapon(id, this, &weapon, type, 0.0f, 0.0f);
        }
    }
}

// Step 29 but the explosion: the weapon's ailments, each its own roll.
void SVModel::applyOnHitEffects(SVWeapon& weapon, SVModel* striker) {
    using namespace hitres;
    const float scale = ailmentScale(*this);
    if (weapon.typeId == kGuillotine) {
        if (maxHp <= weapon.param2 && randomChance(weapon.chance)) die();
    } else if (weapon.typeId == kOmegaCut) {
        takeDamage(kDirectDamage, hp * weapon.param1, 0.0f);
    }
    // The rolls go on after an execution: their order is the protocol.
    if (randomChance(weapon.runDisableChance)) addRunDisabledTime(weapon.runDisableTime * scale);
    if (randomChance(weapon.curseChance)) {
        addStatModification("curse", "hpStat", false, -1, -std::min(hpStat - 1.0f, weapon.curseAmount), 0.0f);
        cursed = 1;
    }
    if (randomChance(weapon.bruiseChance)) {
        const float t = weapon.bruiseTime * scale;
        staminaPoints = std::max(0.0f, staminaPoints - weapon.bruiseStaminaDrain);
        slow(t, 1.0f - weapon.bruiseSlow);
        bruisedTime = t;
    }
    if (randomChance(weapon.disarmChance)) addDisarmedTime(weapon.disarmTime * scale);
    const float attackerBleed = striker ? striker->bleedTime : 0.0f;
    float bleed = 0.0f;
    if (randomChance(weapon.bleedChance) || attackerBleed > 0.0f) bleed = weapon.bleedTime + attackerBleed;
    bleed *= scale;
    if (bleed > 0.0f && !(hasStatModificationFrom("bleeding") && bleed <= bleedingTime)) {
        removeStatModificationsFrom("bleeding");
        addStatModification("bleeding", "damageStat", true, -1, 0.5f, bleed);
        slow(bleed, 0.5f);
        bleedingTime = bleed;
    }
    if (randomChance(weapon.silenceChance)) addSilencedTime(weapon.silenceTime * scale);
    if (randomChance(weapon.manaDrainChance)) {
        const float m = std::max(0.0f, std::min(mp, weapon.manaDrainAmount));
        addMana(-m);
        if (striker) striker->addMana(m);
    }
}

// Step 29.9: a landed hit may explode where the defender stands.
void SVModel::explodeHit(SVWeapon& weapon, SVModel* striker) {
    if (weapon.aoe != 0.0f || !randomChance(weapon.explodeChance)) return;
    lockstepLog(">> exploded ... chance = %f, aoe = %f", double(weapon.explodeChance), double(weapon.explodeAoe));
    weapon.aoe = weapon.explodeAoe;
    const Vector3 c = getCenterPosition();
    DataCollection* candidates = striker ? striker->getEnemies() : getEnemies();
    ++explosionDepth;
    weapon.hitArea(candidates, c.x, c.y, c.z);
    --explosionDepth;
    spawnExplosionEffect(false, -1, c.x, c.y, c.z, weapon.aoe * 0.005f, 0.0f);
    weapon.aoe = 0.0f;
}

// Step 30: reflection, life steal, stacking poisons and the defender's
// answers to a blow.
void SVModel::afterHitOnAttacker(SVModel& striker, GameWeapon* weapon, bool melee) {
    using namespace hitres;
    if (GameWeapon* feral = findWeaponById(kFeralInstincts, true)) {
        const float r = std::fabs(deltaHp * feral->param1);
        striker.takeDamage(kDirectDamage, r, 0.0f);
        feral->counter += r;
    }
    if (!isUnitOrHero(*this)) return;
    auto* sv = dynamic_cast<SVWeapon*>(weapon);
    float h = 0.0f;
    if (sv && randomChance(sv->lifeStealChance)) {
        h += dead != 0 && sv->killHealAmount > 0.0f ? sv->killHealAmount : sv->lifeStealAmount;
    }
    if (randomChance(striker.vampirismChance)) h += 20.0f;
    if (h > 0.0f) {
        striker.heal(h);
        if (h <= kLifeStealBurstLimit) {
            gameEffects().spawnSilentEnergyExplosion(kLifeStealColour, striker.x, striker.y, striker.z,
                                                     striker.radius * 0.025f);
        }
    }
    if (dead == 0) {
        int32_t n = 0;
        for (size_t i = 0; i < striker.stackingPoisonChances.size(); ++i) {
            if (!randomChance(striker.stackingPoisonChances[i])) continue;
            ++n;
            char name[24];
            std::snprintf(name, sizeof(name), "slowPoison%d", n);
            addDamageOverTime(name, 3, 30.0f, 1.0f, 5.0f, 1.0f, &striker);
        }
        striker.applySkillToWeapon(kPoisonTip, this, weapon);
    }
    if (melee) {
        applySkillToWeapon(kRevenge, &striker, nullptr);
        applySkillToWeapon(kRepulsionArmor, &striker, nullptr);
    }
}

}  // namespace keld
