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
// SVAbilityEffects.cpp (the effect moment, activation and deactivation).
//
// Synchronised draws are listed where each effect makes them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

class Light;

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
    // Not owned: the battle environment's layer holds it.
    Light* castLight = nullptr;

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
    // The weapon's end of use, then the weight goes back.
    void stopUse() override;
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
    virtual void removeCastLight() {}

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
};

}  // namespace keld
