#include "game/abilities/SVAbility.h"

#include "framework/weapons/GameWeapon.h"
#include "game/abilities/AbilityTable.h"

namespace keld {

SVAbility::SVAbility(int32_t abilityIdIn, int32_t levelIn) {
    className_ = "SVAbility";
    typeId = abilityIdIn;
    level = levelIn;
    setStat("counter", 0.0f);
    setStat("staminaCost", 0.0f);
    strikeMultiplier = 0.0f;
    setStat("coolDownDuration", 1.0f);
    unblockable = true;
    useKind = GameWeapon::kInstantAbility;
    if (const ability_table::AbilityEntry* entry = ability_table::findEntry(abilityIdIn)) {
        ability_table::apply(*entry, *this, levelIn);
    }
    setStat("coolDownDuration", getStat("coolDownDuration") + getStat("duration"));
}

SVAbility::~SVAbility() {
    // A light left burning would outlive the cast it shows.
    removeCastLight();
    for (Reference& summon : summons) {
        if (Object* object = summon.as<Object>()) object->destroy(true);
    }
    summons.clear();
}

}  // namespace keld
