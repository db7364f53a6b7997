#pragma once
// The framework's weapon or ability: the numbers of an attack, its use
// limits, sounds and animation names, and the timed use cycle that turns one
// use into phases (start delay, begin, effects, linked follow-up effects,
// finish). Every phase is a delayed call of a member on the weapon itself,
// so the weapon's time scale and pause apply to it and it can be cancelled
// or measured. A weapon may hold weighted variants (one drawn per use, its
// numbers copied in) and a linked follow-up weapon, and it carries bonus
// stats that other objects feed through linked stat modifications.
//
// Sources: GameWeapon.cpp (life, copying, stats, time scale, sounds),
// GameWeaponUse.cpp (the use cycle), GameWeaponVariants.cpp (variants, the
// linked weapon, bonuses).
//
// Every draw that can change a battle is on the synchronised stream, in
// this order per use: the variant draw, the critical draw, then the damage
// draws of the hits; sound choices use the local stream.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Reference.h"
#include "framework/equipment/Equippable.h"

namespace keld {

class DataCollection;
class Sound;

using GameWeaponBase = Equippable<Upgradable<Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>>>;

class GameWeapon : public GameWeaponBase {
public:
    // Dispatched on the weapon, without data.
    static constexpr int STARTED = 9127;
    static constexpr int EFFECT = 9128;
    static constexpr int FINISHED = 9129;

    // useKind codes.
    static constexpr int32_t kPlainWeapon = -1;
    static constexpr int32_t kGroundPointAbility = 129;
    static constexpr int32_t kInstantAbility = 130;
    static constexpr int32_t kToggleAbility = 131;
    static constexpr int32_t kChargeAttack = 132;
    static constexpr int32_t kAuraWeapon = 133;
    static constexpr int32_t kInstantAbilityAlt = 134;

    // Defaults, then every field of the template (may be null).
    explicit GameWeapon(GameWeapon* templ = nullptr);
    ~GameWeapon() override;

    // --- Own fields, in declaration order ------------------------------------
    bool busy = false;
    // A use was accepted and not yet counted.
    bool pendingUse = false;
    // Name of the stat modifications this weapon puts on its variants.
    std::string linkedBonusKey;
    // The loop sound of the current use; reads null once freed.
    TypedReference<Sound> loopSound;
    std::string iconName;
    std::string gameText1;
    std::string gameText2;
    std::set<std::string, std::less<>> bonusStatNames;
    // Base stat name to the value of its "Bonus" / "MultiplierBonus" stat
    // (pointing into bonusValues).
    std::map<std::string, float*, std::less<>> additiveBonuses;
    std::map<std::string, float*, std::less<>> multiplierBonuses;
    float numProjectiles = 1.0f;
    float zoom = 1.0f;
    float shakeStrength = 0.0f;
    float spread = 0.0f;
    float coneHitChance = 1.0f;
    float shotEffectSize = 40.0f;
    bool hitFlag = false;
    bool animationOptional = false;
    bool coneStrike = false;
    bool continuousUse = false;
    bool charging = false;
    bool moveWhileReloading = true;
    bool showShotEffect = true;
    bool repeatPicks = false;
    bool animationVariants = false;
    bool requiresLineOfSight = false;
    bool flashOnCritical = false;
    bool lockLegs = false;
    bool knockbackInterrupts = true;
    bool finishFollowsEffects = true;
    bool ignoresSkillState = true;
    bool inAreaHit = false;
    bool critical = false;
    float param1 = 0.0f;
    float param2 = 0.0f;
    float param3 = 0.0f;
    float param4 = 0.0f;
    float param5 = 0.0f;
    std::array<float, 3> shotEffectColor{255.0f, 236.0f, 159.0f};
    // Below 0 counts as 0.
    float damageMultiplier = 1.0f;
    // Seconds per use regained; 0 = off.
    float regenPeriod = 0.0f;
    float attackSpeed = 1.0f;
    // From fire to finish; this class only raises it.
    float finishDelay = 0.0f;
    float variantWeight = 1.0f;
    // The variant whose numbers the current use copied; the weapon itself
    // when none.
    GameWeapon* currentVariant = nullptr;
    // The follow-up weapon; reads null once it died.
    TypedReference<GameWeapon> linkedWeapon;
    int32_t useKind = kPlainWeapon;
    // Type id of the projectile a shot launches; -1 = none.
    int32_t projectileRef = -1;
    // Trajectory kind, 801 to 810.
    int32_t projectileType = 801;
    float projectileSpeed = 1.0f;
    int32_t hitSparkStyle = -1;
    // The fighter using the weapon (IEquippable::owner stays the wearer).
    Reference wielder;
    std::string idText;
    std::string attackAnimation;
    std::string useSound;
    std::string auxSound;
    std::string loopSoundName;
    std::string endSound;
    std::string auxText;
    std::vector<std::string> startSounds;
    std::vector<std::string> hitSounds;
    std::vector<std::string> criticalSounds;
    std::vector<std::string> missSounds;
    // Only loaded and unloaded.
    std::vector<std::string> extraSounds;
    // Owned, in order; the first is the base variant once there is any.
    std::vector<GameWeapon*> variants;

    // --- The use cycle's phases ----------------------------------------------
    virtual void fire();
    virtual void beginUse();
    virtual void effect();
    virtual void linkedEffect();
    virtual void finish();

    // --- Copying --------------------------------------------------------------
    virtual void initFromTemplate(GameWeapon* templ);
    virtual void setVariants(const std::vector<GameWeapon*>& templates);
    virtual void copyStats(GameWeapon* source);

    // --- Shots ------------------------------------------------------------------
    // The copy a shot of this weapon flies with. Shots share one while every
    // value a copy takes from the weapon stays the same (the weapon keeps a
    // few); after a change the next shot gets a new one and the shots in
    // flight keep theirs. Each call adds a holder, which releaseShotCopy
    // gives back. A class whose copies take values of its own shares none:
    // each shot then gets its own copy, owned by the caller, as newWeapon
    // makes it.
    GameWeapon* takeShotCopy();
    // Drops a holder of a shared copy: the last holder of a copy its weapon
    // no longer keeps destroys it. Any other weapon is destroyed.
    static void releaseShotCopy(GameWeapon* weapon);
    // Made by takeShotCopy to be shared; nothing may write into it (a
    // holder that must, makes a copy of its own first).
    bool isSharedShotCopy() const { return sharedShot_; }
    int32_t shotCopyHolders() const { return shotHolders_; }
    // True when a copy of this weapon made now would take the values the
    // given copy holds (its linked weapon aside, which shots drop).
    bool sameValuesAsCopy(const GameWeapon& copy) const;

    virtual void refill();
    virtual void pickVariant();
    virtual bool isBusy() const { return busy; }
    // Stops everything pending, here and along the linked chain.
    virtual void cancel();
    virtual void clearBonuses(std::string_view name);
    virtual void addDamageBonus(std::string_view name, Object* source, std::string_view sourceStat, float centre,
                                float halfWidth);
    virtual void addStatBonus(std::string_view name, Object* source, std::string_view stat,
                              std::string_view sourceStat, bool multiplier, float factor);
    virtual void setGroup(int32_t size, float reload, float period);
    virtual void setOwner(Object* object);
    virtual bool canActivate();
    virtual bool isAvailable() const;
    // Refuses the weapon itself and a link that would close a loop; false
    // when refused.
    virtual bool setLinkedWeapon(GameWeapon* weapon);
    virtual void addVariant(GameWeapon* weapon);
    virtual void setAoeFalloff(float start, float factor);
    // Hits everything in the area at the point; nothing here.
    virtual bool hitArea(DataCollection* candidates, float x, float y, float z);
    virtual void setDamage(float min, float max);
    virtual void setCritical(float min, float max);
    virtual void setPoisonDamage(float min, float max);
    // Synchronised draws: one, a second when critical.
    virtual float rollDamage();
    virtual float aoeFactor(float distance) const;
    virtual void stopUse();
    virtual float timeUntilFire() const;
    virtual float timeUntilEffect() const;
    virtual float timeUntilFinish() const;
    virtual void loadSounds();
    virtual void unloadSounds();
    virtual bool keepsSelection() const;
    virtual bool requiresUseCheck() const;
    // Every variant with its linked chain, then (without variants) the own
    // chain; each weapon once, at its last place met.
    virtual std::vector<GameWeapon*> collectWeapons() const;
    virtual GameWeapon* newWeapon(GameWeapon* templ);
    virtual int32_t getGroupSize() const;
    virtual int32_t getReserveUses() const;
    virtual int32_t getUseCount() const;
    virtual void setGroupSize(int32_t n);
    virtual void setUseCount(int32_t n);
    virtual void addUseCount(int32_t n);
    virtual void removeUseCount(int32_t n);
    virtual void endSkill();
    // Hooks of the phases.
    virtual void onStartDelay() {}
    virtual void onStart();
    virtual void onEffect() {}
    virtual void onFinish() {}
    virtual void onImpact() {}

    // --- Overrides ------------------------------------------------------------
    void followGlobalTimeScale() override;
    void ignoreGlobalTimeScale() override;
    void setTimeScale(float scale) override;
    void pause() override;
    void resume() override;
    void update() override;
    void removeAllStatModifications() override;
    bool activate() override;
    void deactivate() override;
    bool canUse() override;
    bool use() override;

    // --- Data kept in the weapon stats ----------------------------------------
    int32_t getDamageType() const;
    void setDamageType(int32_t type);
    float getStartDelay() const { return extraFloat3; }
    void setStartDelay(float seconds) { extraFloat3 = seconds; }
    float getEffectDelay() const { return extraFloat4; }
    void setEffectDelay(float seconds) { extraFloat4 = seconds; }
    float getAoeFalloff() const { return extraFloat1; }
    std::vector<float>& extraEffectDelays() { return extraValues; }
    const std::string& statusEffectName() const { return weaponText; }
    Object* getWielder() const { return static_cast<Object*>(wielder.get()); }

    // Storage of the registered bonus stats, by bonus stat name; only
    // clearBonuses frees entries, so a registered stat never points at
    // freed memory.
    std::map<std::string, float, std::less<>> bonusValues;

protected:
    // Whether the copies of this class take only the values sameValuesAsCopy
    // compares: each class answers for itself, so a subclass with values of
    // its own shares nothing until it says so.
    virtual bool sharesShotCopies() const;

    // Tells the wielder, when it holds weapons (IWeaponHolder), that this
    // weapon is being freed; the first destructor of the chain calls it,
    // before it takes the wielder link apart.
    void letWielderGo();

private:
    using Phase = void (GameWeapon::*)();
    // The delayed forms of the phases: each drops its own pending count and
    // runs the phase. The counts let a use skip the walks of the delay
    // object's calls when nothing of that phase is pending.
    void delayedFire();
    void delayedEffect();
    void delayedFinish();
    void delayedLinkedEffect();
    void delayedStopUse();
    void schedulePhase(Phase phase, int32_t& pending, float seconds);
    void cancelPhase(Phase phase, int32_t& pending);
    bool phasePending(Phase phase, int32_t& pending) const;
    float phaseTimeLeft(Phase phase, int32_t pending) const;

    // Counts an accepted use: spends it and starts the cooldown unless the
    // group ran dry or a reload runs.
    void countUse();
    // canUse without the pending-fire test.
    bool canUseNow();
    void playSoundName(const std::string& name);
    void playFrom(const std::vector<std::string>& names);
    void addBonusLinks(GameWeapon* target);
    // The weapons that receive this weapon's bonus links: the variants, or
    // the weapon itself.
    std::vector<GameWeapon*> bonusTargets();
    float& bonusSlot(std::map<std::string, float*, std::less<>>& map, std::string_view stat, std::string_view key);
    void scheduleLinkedEffect(GameWeapon* link);
    // Dispatches the phase event only when someone would hear or count it:
    // most battle weapons have no listener, and a dispatch takes two list
    // snapshots and a self reference.
    void dispatchPhaseEvent(int type);

    // Pending delayed phase calls (hints: 0 means none; a count above 0 is
    // checked against the delay object before it decides anything).
    mutable int32_t pendingFires_ = 0;
    mutable int32_t pendingEffects_ = 0;
    mutable int32_t pendingFinishes_ = 0;
    mutable int32_t pendingLinkedEffects_ = 0;
    mutable int32_t pendingStopUses_ = 0;
    // The skill's own end timer may be pending (the inherited activation ran).
    bool skillTimerMayRun_ = false;
    // A time scale or pause being passed along the weapons: a loop of links
    // made by copying ends here.
    bool forwarding_ = false;
    // The delay speed was handed to the delay object at least once.
    bool speedHandedOver_ = false;
    // Links handed to setLinkedWeapon: destroyed with this weapon, once.
    std::vector<TypedReference<GameWeapon>> ownedLinks_;
    // Weapons whose effect the current linked chain has copied: a chain
    // that comes back to one stops there.
    std::vector<GameWeapon*> chainMet_;
    // Met by the walk of cancel() along the linked chain.
    bool cancelMet_ = false;

    // The shared shot copies this weapon keeps (null: a free place), the
    // one handed out last, and on a copy: its holders and the weapon that
    // keeps it (null once it no longer does).
    static constexpr size_t kKeptShotCopies = 4;
    std::array<GameWeapon*, kKeptShotCopies> shotCopies_{};
    size_t lastShotCopy_ = 0;
    bool sharedShot_ = false;
    int32_t shotHolders_ = 0;
    GameWeapon* keptBy_ = nullptr;
    void forgetShotCopies();
};

}  // namespace keld
