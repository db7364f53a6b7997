#pragma once
// Hand items for the combat kit's combatants, owned by the test: an item of
// a weapon family with a first (and, when asked, a second) weapon, worn
// through equipping (recorded at its location, the wearer's unit id
// written, its weapons added with their stat links) and taken off again.
//
//   test::HandItems items;
//   Equipment* sword = items.make("rhand", 3);
//   items.wear(combatant, sword);
//
// The combatant does not own the items (ownsItems cleared), so an item
// taken off can be worn again; the items go with the holder.

#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/weapons/SVWeapon.h"

namespace keld::test {

class HandItems {
public:
    HandItems() = default;
    HandItems(const HandItems&) = delete;
    HandItems& operator=(const HandItems&) = delete;
    ~HandItems() {
        for (Equipment* item : made_) item->destroy();
        deleteDeferredObjects();
    }

    // An item for the location ("rhand" or "lhand") of the family; without
    // weapon it has none.
    Equipment* make(const std::string& location, int32_t family, bool withWeapon = true, bool secondWeapon = false) {
        auto* item = new Equipment();
        made_.push_back(item);
        item->slotName = location;
        item->baseType = location == "lhand" ? Equipment::kLeftHand : Equipment::kRightHand;
        item->family = family;
        if (withWeapon) item->weapon.reset(weaponOf(item, "hand weapon"));
        if (secondWeapon) item->heavyWeapon.reset(weaponOf(item, "heavy weapon"));
        return item;
    }

    static void wear(SVModel* wearer, Equipment* item) {
        wearer->ownsItems = false;
        wearer->equip(item);
    }

    static void takeOff(SVModel* wearer, Equipment* item) { wearer->unequip(item); }

private:
    static SVWeapon* weaponOf(Equipment* item, const std::string& name) {
        auto* w = new SVWeapon();
        w->setName(name);
        w->item = item;
        w->setDamage(2.0f, 4.0f);
        w->range = 40.0f;
        return w;
    }

    std::vector<Equipment*> made_;
};

}  // namespace keld::test
