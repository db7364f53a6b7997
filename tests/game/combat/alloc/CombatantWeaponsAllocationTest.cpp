// Weapon selection and a sheathe stay off the heap once the paired weapon
// exists: the battle's update selects weapons every frame.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "game/equipment/Equipment.h"
#include "support/CombatHarness.h"
#include "support/CombatWeapons.h"

namespace keld {
namespace {

TEST(CombatantWeaponsAllocation, SelectionAndASheatheAllocateNothingOnceThePairExists) {
    test::CombatHarness h{5};
    test::HandItems items;
    auto* c = h.spawn(test::StandIn::Melee, 1, 0.0f, 0.0f);
    c->endStun();
    c->dualWieldMode = 3;
    test::HandItems::wear(c, items.make("rhand", 3));
    test::HandItems::wear(c, items.make("lhand", 3));
    ASSERT_NE(c->pairedWeapon.get(), nullptr);
    volatile bool sink = false;
    EXPECT_EQ(countAllocations([&] {
                  c->selectWeapons();
                  sink = sink != (c->hasTwoHandWeapons() || c->canSheathe());
              }),
              0);

    // A short bow in the left hand: the right weapon may go on the back.
    auto* archer = h.spawn(test::StandIn::Melee, 1, 50.0f, 0.0f);
    archer->endStun();
    Equipment* sword = items.make("rhand", 3);
    sword->extraText2 = "r_hand";
    test::HandItems::wear(archer, sword);
    test::HandItems::wear(archer, items.make("lhand", 5));
    archer->namedAttachments["rhand"] = archer->attachToBone("sword_handle.rkm2", "r_hand", false);
    ASSERT_TRUE(archer->hasTwoHandWeapons());
    // Moving the part between bones allocates in the body's attachment
    // tables (the engine's Model::attach, three nodes a move): a sheathe and
    // a draw add nothing to that.
    Model* part = archer->getNamedAttachment("rhand");
    const long moves = countAllocations([&] {
        archer->attach("back_weapon2", part);
        archer->attach("r_hand", part);
    });
    EXPECT_EQ(countAllocations([&] {
                  archer->sheatheWeapon(true);
                  archer->selectWeapons();
                  archer->sheatheWeapon(true);
                  archer->selectWeapons();
              }),
              moves);
    EXPECT_EQ(archer->weaponSheathed, 0);
    EXPECT_EQ(archer->getAttachPointOf(part), "r_hand");
    EXPECT_EQ(countAllocations([&] {
                  archer->weaponSheathed = 1;
                  archer->drawWeapon();
                  archer->selectWeapons();
              }),
              0);
}

}  // namespace
}  // namespace keld
