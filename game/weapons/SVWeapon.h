#pragma once
// The game's weapon: every attack of a unit, hero, building or castle NPC,
// and the base of the active abilities. On top of the fighter's weapon it
// adds mana and stamina costs, a cooldown factor, armour piercing against
// buildings, the per-hit ailment chances the hit resolution reads, the link
// to the equipment item it comes from, the choice of attack animation for
// each use, and the counters it holds on its owner during a use.
//
// Sources: SVWeapon.cpp (fields, copying, owner hand-over, area hit),
// SVWeaponAttack.cpp (the attack animation choice), SVWeaponUse.cpp (the
// check before a use, the use and its phases).
//
// Synchronised draws, in order: the heavy roll, the animation choice's
// variant or combo draw, the forceful blow, the wide angle, then the area
// hit's wall rolls, one per wall candidate in range, in order.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "framework/fighters/CastMemo.h"
#include "framework/weapons/Game3DWeapon.h"

namespace keld {

class Game3DModel;
class ICombatant;
class IWeaponItem;

class SVWeapon : public Game3DWeapon {
public:
    // Skill ids the weapon asks its owner about.
    static constexpr int32_t kIronStrength = 691;
    // The damage type of magic: its hits sound and count as magic.
    static constexpr int32_t kMagicDamage = 11;

    // Defaults; from an SVWeapon source also its kept values.
    explicit SVWeapon(GameWeapon* source = nullptr);
    ~SVWeapon() override;

    // --- Own fields, in declaration order ------------------------------------
    bool hasLinkedWeapons = false;
    // This use ends a combo: the effect adds the finishing-blow bonuses.
    bool comboFinisher = false;
    // The use added one to the owner's attacking count (and casting count).
    bool countsAsAttacking = false;
    // The use took one from the owner's "canRecoverStamina".
    bool pausesStaminaRecovery = false;
    // The pending delayed swing sound; -1 none.
    int32_t swingSoundId = -1;
    // Damage factor of the current use.
    float attackPower = 1.0f;
    // The owner as the game's combatant, refreshed at every check and use.
    Reference ownerModel;
    // The weapon's own animation, kept while the off-hand one replaces it.
    std::string baseAttackAnimation;
    std::string stanceAnimation;
    std::string chainAnimation;
    std::string toIdleAnimation;
    // Tags of the modifications lasting one use / one effect moment.
    std::string useTag = "tempUse";
    std::string effectTag = "tempEffect";
    int32_t skillHitEffect = -1;
    bool magicHit = false;
    bool wideAngleRolled = false;
    bool forcefulBlowRolled = false;
    // Keeps its animation, gets no per-use rolls, and survives a change of
    // owner.
    bool fixedAttack = false;
    bool comboActive = false;
    bool playStanceAnimation = false;
    // Speed 0.75; the cooldown follows the animation's length.
    bool cooldownFromAnimation = false;
    bool isBow = false;
    bool isPistol = false;
    bool isGun = false;
    bool bluntSounds = false;
    bool bladeSoundsWithForce = false;
    bool offhandWeapon = false;
    bool twoHandedStance = false;
    bool oneHandPenalty = false;
    bool heavyHit = false;
    // The blow breaks a raised guard; its wielder shouts from its own list.
    bool guardBreaker = false;
    // The block time a guard-breaking blow costs the defender.
    float guardDamage = 0.0f;
    // A blocked or parried blow does not push its attacker back.
    bool noPushBack = false;
    // A blocked or parried blow still knocks the defender back.
    bool selfKnockback = false;
    // A hero's blocked blow pushes back only when the push-back check passes.
    bool heavyWeapon = false;
    // Handed to the defender for the hit (knockbacks are sized by it).
    bool standardKnockback = false;
    bool basicAttack = false;
    bool comboAttack = false;
    bool comboWithOffhand = false;
    bool unblockable = false;
    bool markOnHit = false;
    bool countsAsRanged = false;
    bool hitEffectOnTarget = false;
    // 0xRRGGBB; -1 none.
    int32_t chargeTint = -1;
    // Which drawing of the shot effects the shot trail is (the combatant's
    // launch reads it; 0 the muzzle flash).
    int32_t shotTrailKind = 0;
    // Below 0 the use keeps heavyHit as set.
    float heavyHitChance = -1.0f;
    float blockDrain = 0.0f;
    float staminaCost = 0.0f;
    float manaCost = 0.0f;
    float cooldownMultiplier = 1.0f;
    float buildingPiercing = 0.0f;
    // Degrees across the target; -1 none.
    float slashAngle = -1.0f;
    // The colour of the struck side's hit reaction (0xRRGGBB; -1 none) and
    // its larger flash and dust.
    int32_t hitColor = -1;
    bool heavyImpact = false;
    // Set by a shrapnel hit (skill 659).
    bool shrapnel = false;
    // Chance that an area hit also hits a wall target.
    float wallTargetChance = 0.0f;
    std::vector<std::string> swingSounds;
    // Not owned; null for unit and ability weapons.
    IWeaponItem* item = nullptr;
    float runDisableChance = 0.0f;
    float runDisableTime = 0.0f;
    float curseChance = 0.0f;
    float curseAmount = 0.0f;
    float bruiseChance = 0.0f;
    float bruiseStaminaDrain = 0.0f;
    float bruiseSlow = 0.0f;
    float bruiseTime = 0.0f;
    float disarmChance = 0.0f;
    float disarmTime = 0.0f;
    float bleedChance = 0.0f;
    float bleedTime = 0.0f;
    float silenceChance = 0.0f;
    float silenceTime = 0.0f;
    float manaDrainChance = 0.0f;
    float manaDrainAmount = 0.0f;
    float lifeStealChance = 0.0f;
    float lifeStealAmount = 0.0f;
    float killHealAmount = 0.0f;
    float siegeChance = 0.0f;
    float siegeAmount = 0.0f;
    float typeBonusChance = 0.0f;
    float typeBonusAmount = 0.0f;
    float wallSiegeChance = 0.0f;
    float wallSiegeAmount = 0.0f;
    float explodeChance = 0.0f;
    float explodeAoe = 0.0f;
    // Which impact sounds the struck side plays: 1 blade, 2 blunt, 0 its own.
    int32_t impactSoundKind = 0;
    // The class of wall the weapon may strike (-1 none), copied with the
    // weapon; the wall flag is written by the combatant that takes it, unless
    // that one ignores walls.
    int32_t wallClass = -1;
    bool strikesWalls = false;
    // Written by the combatant's weapon selection: the hand side (its item's
    // ranged flag), part of a pair (the leading weapon while a paired weapon
    // exists) and paired-only (a ranged item's second weapon while the other
    // hand holds an item).
    bool handSide = false;
    bool partOfPair = false;
    bool pairedOnly = false;

    // --- Overrides, in slot order --------------------------------------------
    // The one-use modifications, then the mana, stamina and readiness
    // refusals, shown only to the player's hero.
    bool canUse() override;
    // The stance, the heavy roll, the animation choice, then the framework's
    // use and the per-use rolls and bonuses.
    bool use() override;
    void endCooldown(Event* event) override;
    // Musket shots carry twice as far.
    void effect() override;
    // Drops the one-effect modifications first.
    void copyStats(GameWeapon* source) override;
    // Unless fixedAttack, leaving an owner ends the use, the active skill,
    // the cooldown and the reload.
    void setOwner(Object* object) override;
    // A wall target in range is hit only when its roll succeeds.
    bool hitArea(DataCollection* candidates, float x, float y, float z) override;
    // Also gives back the owner's counters, the swing sound and the zoom.
    void stopUse() override;
    GameWeapon* newWeapon(GameWeapon* templ) override;
    // Costs, stamina, the owner's counters, the queued stance and chain, the
    // hero's camera zoom and the swing sound.
    void onStart() override;
    // The one-effect modifications, then the hit and its sounds.
    void onEffect() override;
    // Gives back the owner's counters; a charge kicks up dust.
    void onFinish() override;

    // --- Own operations, in slot order ---------------------------------------
    virtual bool hasOneHandPenalty();
    virtual void updateCostModifiers(bool forStart) {}
    virtual void chooseAttack();
    // Safe to call more than once: the flags guard it.
    virtual void releaseOwnerCounters();
    // The wielder as the game's combatant, or null.
    virtual ICombatant* getOwnerModel() const;

    // The paired weapon of two hands: the other weapon joins this one as its
    // linked weapon (owned by this one from now on); false when refused.
    bool combine(SVWeapon* other);

    // The owner kept at the last check or use, while it lives.
    ICombatant* ownerCombatant() const;
    // The owner is the player's hero: the battle's controlled character.
    bool ownerIsPlayersHero() const;

private:
    // The owner's casts, asked at every check and use and each phase.
    mutable CastMemo<ICombatant> wielderCast_;
    mutable CastMemo<ICombatant> keptOwnerCast_;
    CastMemo<Game3DModel> bodyCast_;
    void registerWeaponStats();
    // The hero's camera leans in for a heavy blow, else eases back.
    void zoomHeroCamera();
    // Fills empty sound lists by the weapon's kind and schedules one swing.
    void scheduleSwingSound(ICombatant* owner);
    // Played at the wielder's position.
    void playAtOwner(const std::string& name);
    // The end of the animation choice: stance, chain names and the times.
    void finishTail();
};

}  // namespace keld
