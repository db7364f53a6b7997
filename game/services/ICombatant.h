#pragma once
// The game's combatant as its weapons see it: the values a use reads and
// the calls it makes on its owner. The game's combatant implements it; a
// weapon finds it by casting its wielder.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"

namespace keld {

class Effect;
class Game3DModel;
class GameWeapon;
class Object;

class ICombatant {
public:
    virtual ~ICombatant() = default;

    virtual float mana() const = 0;
    virtual void setMana(float value) = 0;
    virtual float stamina() const = 0;
    // A counter: recovery runs while it is above 0.
    virtual float canRecoverStamina() const = 0;
    virtual void setCanRecoverStamina(float value) = 0;
    virtual int32_t raceType() const = 0;
    // 1 for units.
    virtual int32_t modelSubType() const = 0;
    // 3 while standing on a wall.
    virtual int32_t targetType() const = 0;
    virtual int32_t attackingCount() const = 0;
    virtual void setAttackingCount(int32_t count) = 0;
    virtual int32_t castingCount() const = 0;
    virtual void setCastingCount(int32_t count) = 0;
    // Starts at 1.
    virtual int32_t comboStep() const = 0;
    virtual void setComboStep(int32_t step) = 0;
    virtual const std::vector<std::string>& attackVoices() const = 0;
    virtual float attackVoiceChance() const = 0;
    virtual const std::vector<std::string>& heavyAttackVoices() const = 0;
    virtual float heavyAttackVoiceChance() const = 0;
    virtual std::string idleAnimation() const = 0;
    virtual std::string currentAnimation() const = 0;
    virtual std::string bodyModelName() const = 0;
    // The current target or null.
    virtual Game3DModel* getTarget() const = 0;
    // Chances per use of a forceful blow and of a wide-angle swing.
    virtual float forcefulBlowsChance() const = 0;
    virtual float wideAngleAttackChance() const = 0;
    // Damage bonus for a weapon type id; 0 when none.
    virtual float weaponTypeDamageBonus(int32_t weaponTypeId) const = 0;
    // "rhand" or "lhand"; null when empty.
    virtual Object* getEquippedItem(const std::string& slot) const = 0;
    // The left-hand item is the one in use.
    virtual bool offhandReadied() const = 0;

    // Ability id to the combatant's abilities, ascending, held weakly (its
    // weapon list owns them); the panes read its size and walk it.
    virtual const std::map<int32_t, TypedReference<GameWeapon>>& abilities() const = 0;

    // False when the combatant lacks the skill.
    virtual bool applySkill(int32_t skillId) = 0;
    virtual bool applySkillToWeapon(int32_t skillId, Object* target, GameWeapon* weapon) = 0;
    // The value unchanged when the combatant lacks the skill.
    virtual float modifyValueBySkill(int32_t skillId, float value, int32_t level) = 0;
    virtual bool isOwnWeapon(GameWeapon* weapon, bool strict) const = 0;
    // Floored at 0; false when the stamina fell short.
    virtual bool consumeStamina(float amount) = 0;
    virtual void makeDashDust(bool firstBoneOnly, float size) = 0;

    virtual bool hasAnimation(const std::string& name) const = 0;
    // 0 for an animation the combatant lacks.
    virtual float animationDuration(const std::string& name) const = 0;
    // False when the combatant lacks it.
    virtual bool playAnimation(const std::string& name, float start, float speed) = 0;
    virtual void queueAnimation(const std::string& name, float speed) = 0;

    // A shot mutes the shout of its start by setting both to 0 for it.
    virtual void setAttackVoiceChance(float chance) = 0;
    virtual void setHeavyAttackVoiceChance(float chance) = 0;
    // applySkill with the trigger value the skill reads (a weapon family).
    virtual bool applySkillWithValue(int32_t skillId, float value) = 0;
    // applySkillToWeapon with two trigger values (an item's family and its
    // two-handed flag).
    virtual bool applySkillToWeaponWithValues(int32_t skillId, GameWeapon* weapon, float value1, float value2) = 0;
    // The combatant wears a quiver: parts that hide with one are hidden.
    virtual bool needsQuiver() const { return false; }
    // Hides (alpha 0) the body's body piece and head piece, each when asked:
    // what a worn body cover and helmet hide, shown on a preview body.
    virtual void setPiecesHidden(bool body, bool head) {}

    // Abilities' calls. The defaults do nothing and answer no. Stunning and
    // the attack state and the time scale are the fighter's own.
    // 102 knocked down.
    virtual void setState(int32_t state) {}
    virtual void addAI(int32_t kind, float range1, float range2, float range3) {}
    virtual void applyAIType(int32_t type) {}
    virtual int32_t aiType() const { return 0; }
    virtual void setAIType(int32_t type) {}
    virtual bool canMoveFreely() const { return false; }
    // Makes the target the combatant's (null gives the choice back).
    virtual void aggro(Game3DModel* target, int32_t force, int32_t retarget) {}
    virtual void gainMana(float amount) {}
    virtual void applyItemPerk(Object* perk) {}
    virtual void removeItemPerk(Object* perk) {}
    // The ability whose hit the combatant takes when it lands.
    virtual void setKnockUpSource(GameWeapon* weapon) {}
    virtual GameWeapon* knockUpSource() const { return nullptr; }
    // May change its target by itself; aggro clears and sets it.
    virtual bool canRetarget() const { return true; }
    // False when the combatant has a set of target types and this is not in it.
    virtual bool mayAttackTargetType(int32_t type) const { return true; }
    // 0 holds its ground, 1 moves freely.
    virtual void setMovementMode(int32_t mode) {}
    virtual void setChaseTarget(bool chase) {}

    // Effects' calls. The second, ring aura of the combatant, made on first
    // use; null when it has none.
    virtual Effect* glowAuraEffect() { return nullptr; }
    // Registers an effect under a name, held weakly; null erases the name.
    virtual void setNamedEffect(const std::string& name, Effect* effect) {}
};

}  // namespace keld
