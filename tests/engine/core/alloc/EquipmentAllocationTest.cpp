// An equip/unequip cycle after the first allocates only the stat
// modification records its entries make.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <string>

#include "framework/equipment/EquipStats.h"
#include "framework/equipment/Equippable.h"

namespace {

using namespace keld;

struct EquipAllocationWearer : EquipStats<Destructable<Levelable<GameBehavior<Model>>>> {
    EquipAllocationWearer() {
        ownsItems = false;
        for (int i = 0; i < 10; ++i) registerStat("stat" + std::to_string(i), &values[i], 0.0f, 1e9f, 100.0f);
    }
    float values[10] = {};
};

TEST(EquipmentAllocation, AnEquipCycleAllocatesOnlyItsModifications) {
    EquipAllocationWearer wearer;
    Equippable<EventDispatcher> item;
    item.slotName = "weapon";
    for (int i = 0; i < 4; ++i) item.addEquipStat("stat" + std::to_string(i * 2), false, 2.0f);
    // The first cycle grows lists that earlier tests may or may not have grown.
    wearer.equip(&item);
    wearer.unequip(&item);
    deleteDeferredObjects();
    // Each cycle's four records are released deferred.
    const long cycle = countAllocations([&] {
        wearer.equip(&item);
        wearer.unequip(&item);
        deleteDeferredObjects();
    });
    const long records = countAllocations([&] {
        for (int i = 0; i < 4; ++i) wearer.addStatModification(item.sourceName, "stat" + std::to_string(i * 2), false, -1, 2.0f, 0.0f);
        wearer.removeStatModificationsFrom(item.sourceName);
        deleteDeferredObjects();
    });
    EXPECT_LE(cycle, records);
}

}  // namespace
