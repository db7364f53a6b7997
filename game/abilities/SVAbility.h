#pragma once
// An active ability: a game weapon whose name, texts, costs, stats,
// animation and sounds come from the ability table (AbilityTable.h) by its
// ability id, most of them computed from its level. What the ability does
// when used reads the fields set here.
//
// The constructor draws nothing: abilities are also built only for their
// texts.
//
// Sources: SVAbility.cpp (fields), SVAbilityUse.cpp (the refusals, the
// strike damage, the phases of a use, the mana-cost factor, summons),
// SVAbilityEffects.cpp (the effect moment, activation and deactivation),
// SVAbilityRain.cpp (the projectile rains).
//
// Synchronised draws are listed where each effect makes them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/scene/Light.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

class Game3DModel;

class SVAbility : public SVWeapon {
public:
    // An id outside the table builds a nameless ability with the initial
    // values. Any level builds; the table's formulas use it as it is.
    SVAbility(int32_t abilityId, int32_t level);
    ~SVAbility() override;

    // The ability id lives in the weapon's type id.
    int32_t abilityId() const { return typeId; }

    // --- Own fields, in declaration order ------------------------------------
    // Objects the ability has summoned.
    std::vector<Reference> summons;
    // The modification that makes the user heavy while it uses the ability;
    // -1 none.
    int32_t weightModificationId = -1;
    // 0xRRGGBB.
    int32_t effectColor = 0xFFFFFF;
    int32_t effectColor2 = 0xFFFFFF;
    // Tint of the button's icon, written by the combatant from its skill.
    int32_t iconColor = 0xFFFFFF;
    // The world point of the effect moment; valid once effectPointSet.
    std::array<float, 3> effectPoint{0.0f, 0.0f, 0.0f};
    bool effectPointSet = false;
    // Factor on the user's weapon damage for strike abilities. Not the
    // framework's damageMultiplier, which multiplies every rolled damage
    // and stays 1 here.
    float strikeMultiplier = 0.0f;
    // The skill record that granted the ability.
    Reference skill;
    // What the ability gives, with placeholders the skill record fills.
    std::string effectText;
    // The light shown while casting. The battle's layer owns it; it reads
    // null once the layer deleted it.
    TypedReference<Light> castLight;

    // Tags of the modifications an ability puts on itself.
    static constexpr const char* kDamageMultTag = "damageMult";
    static constexpr const char* kManaCostTag = "manaCostMod";
    static constexpr const char* kWeightTag = "tempWeight";

    // --- Overrides, in slot order --------------------------------------------
    void onActivate() override;
    void onDeactivate() override;
    // The ability's refusals, then the weapon's.
    bool canUse() override;
    // The strike damage and per-ability adjustments, then the weapon's use.
    bool use() override;
    // The weapon's end of use, then the cast light fades and the weight goes
    // back.
    void stopUse() override;
    // A copy of an ability is an ability of the same id and level with the
    // template's owner, damage, reach, duration, counter and projectile
    // (everything else from the table); any other template is copied as a
    // game weapon.
    GameWeapon* newWeapon(GameWeapon* templ) override;
    // The cast-time skill, then the cast light swells over the charge time.
    void onStartDelay() override;
    // The user turns heavy until the effect moment.
    void onStart() override;
    void onEffect() override;
    // An ability's owner counters go back with the end of use and cooldown.
    void onFinish() override {}
    // The whole-number mana-cost factor.
    void updateCostModifiers(bool forStart) override;

    // --- Own operations, in slot order ---------------------------------------
    // Takes each summon off the owner (when there is one) and destroys it.
    virtual void removeSummons();
    // Takes the cast light out of the battle's layer and deletes it.
    virtual void removeCastLight();

    // One projectile of the rain of Firestorm (100), Ice Rain (101),
    // Lightning Storm (112) and Barrage (129), dropped around effectPoint
    // (the caster for 112); schedules the next while "counter" stays above
    // 0. Barrage's arrow calls it where it strikes. Any other ability does
    // nothing. Synchronised draws, in order: ring angle and distance, fall
    // time, Ice Rain's factor, x spread, z spread, the next interval (none
    // after the last launch); the sound variant is local.
    void onLaunch();

    // The text every modification, aura and effect this ability puts on its
    // user is tagged with.
    std::string idTag() const { return getIdString(); }
    // The effect moment's own part, by ability id.
    void applyEffect();

private:
    // The item in the hand the owner uses; null when none.
    Object* readiedItem(ICombatant* owner) const;
    // False with the message (shown to the player's hero) for a refusal.
    bool refuse(const std::string& text, int32_t kind);
    bool abilityAllows(ICombatant* owner);
    // Taunt: attackers in range turn on the owner / are let go.
    void pullAttackers(bool pull);
    void takeStrikeDamage(ICombatant* owner);
    void endWeight();
    // The rain's first launch at the owner's aim point.
    void startRain(Game3DModel* body);
    // The cast light fades out and goes 0.5 s after the last fade began.
    void fadeCastLight();
};

}  // namespace keld
