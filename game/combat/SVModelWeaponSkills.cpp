// The skill bonuses a weapon carries while it is worn: bound when it is put
// on, taken off with it. Nothing here draws from either random stream.
#include <cstdint>
#include <string>

#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {
namespace weaponskills {

constexpr int32_t kTrauma = 626;
// Bound by the weapon's type, in the order they are bound.
constexpr int32_t kByType[] = {696, 667, 606, 620, 633, 728};
constexpr int32_t kTwoHandedHammer = 679;
constexpr int32_t kGunpowderProficiency = 661;
constexpr int32_t kDwarvenOptics = 649;
constexpr int32_t kSharpenedArrows = 701;
constexpr int32_t kTremorSmash = 625;
constexpr int32_t kSiegeShells = 656;
constexpr int32_t kUnstablePowder = 650;

const std::string& skilledWeapon() {
    static const std::string name = "skilledweapon";
    return name;
}

}  // namespace weaponskills
}  // namespace

bool SVModel::removeSkillFromWeapon(int32_t skillId, GameWeapon* weapon, float value) {
    using namespace weaponskills;
    if (!getSkill(skillId) || !weapon) return false;
    switch (skillId) {
        case 606:
        case 620:
        case 633:
        case 649:
        case 661:
        case 667:
        case 679:
        case 696:
        case 728:
            weapon->removeStatModificationsFrom(skilledWeapon());
            return false;
        case 625:
            if (value == 9.0f || value == 1.0f) weapon->removeStatModificationsFrom(skilledWeapon());
            return false;
        case 626:
            weapon->removeStatModificationsFrom("trauma");
            return false;
        case 650:
            if (value > 0.0f) weapon->removeStatModificationsFrom("unstablePowder");
            return true;
        case 656:
            if (value > 0.0f) weapon->removeStatModificationsFrom("siegeShells");
            return true;
        default:
            return false;
    }
}

bool SVModel::applyWeaponSkills(GameWeapon* weapon, bool equip) {
    using namespace weaponskills;
    if (!weapon) return false;
    auto* sv = dynamic_cast<SVWeapon*>(weapon);
    const auto* item = sv ? dynamic_cast<const Equipment*>(sv->item) : nullptr;
    // A weapon without an item (a tower's, a unit's) has no type and no heavy attack.
    const float type = item ? float(item->weaponFamily()) : -1.0f;
    const float twoHanded = item && item->isTwoHanded() ? 1.0f : 0.0f;
    const float gunpowder = sv && sv->isGun ? 1.0f : 0.0f;
    const bool heavy = item && item->heavyWeapon.get() == sv;
    if (equip) {
        const float minDamage = weapon->getStat("minDamage");
        for (int32_t id : kByType) applySkillToWeapon(id, nullptr, weapon, minDamage, type, 0.0f);
        applySkillToWeapon(kTwoHandedHammer, nullptr, weapon, minDamage, type, twoHanded);
        applySkillToWeapon(kGunpowderProficiency, nullptr, weapon, minDamage, weapon->getStat("armorPiercing"),
                           gunpowder);
        applySkillToWeapon(kDwarvenOptics, nullptr, weapon, weapon->getStat("range"), gunpowder, 0.0f);
        applySkillToWeapon(kSharpenedArrows, nullptr, weapon, type, 0.0f, 0.0f);
        applySkillToWeapon(kTremorSmash, nullptr, weapon, type, 0.0f, 0.0f);
        applySkillToWeapon(kSiegeShells, nullptr, weapon, gunpowder, 0.0f, 0.0f);
        applySkillToWeapon(kUnstablePowder, nullptr, weapon, gunpowder, 0.0f, 0.0f);
        if (heavy) applySkillToWeapon(kTrauma, nullptr, weapon, type, 0.0f, 0.0f);
        return true;
    }
    weapon->removeStatModificationsFrom(skilledWeapon());
    removeSkillFromWeapon(kSharpenedArrows, weapon, type);
    removeSkillFromWeapon(kTremorSmash, weapon, type);
    removeSkillFromWeapon(kSiegeShells, weapon, gunpowder);
    removeSkillFromWeapon(kUnstablePowder, weapon, gunpowder);
    if (heavy) removeSkillFromWeapon(kTrauma, weapon, type);
    return true;
}

}  // namespace keld
