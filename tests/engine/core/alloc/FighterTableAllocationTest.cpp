// The packed fighter table and what writes it: joins and leaves within the
// reserve, and a warm hit on the typed health road (no floating number,
// trace lines off) must not touch the heap.
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"

#include "engine/app/LockstepTurns.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/FighterFilters.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"

namespace {

using namespace keld;

class QuietTableLockstep : public ILockstep {};

TEST(FighterTableAllocation, JoinsAndLeavesWithinTheReserveDoNotAllocate) {
    test::FighterHarness h(61);
    std::vector<Game3DModel*> fighters;
    for (int i = 0; i < 8; ++i) fighters.push_back(h.spawn(1 + i % 2, float(i) * 20.0f, 0.0f, ""));
    FighterTable table;
    table.reserve(16);
    EXPECT_EQ(countAllocations([&] {
                  for (Game3DModel* f : fighters) table.add(f);
                  for (Game3DModel* f : fighters) table.remove(f);
              }),
              0);
    table.moveAllTo(FighterTable::processWide());
}

TEST(FighterTableAllocation, AWarmHitDoesNotAllocate) {
    test::FighterHarness h(62);
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f, "");
    f->maxHp = f->hp = 1.0e6f;
    f->showDamageNumbers = 0;
    f->hitAnimationChance = 0.0f;
    QuietTableLockstep quiet;
    setLockstep(&quiet);
    auto* weapon = new GameWeapon();
    weapon->minDamage = 1.0f;
    weapon->maxDamage = 2.0f;
    const float before = f->hp;
    const auto hit = [&] { f->onHitByWeapon(weapon, nullptr, 10.0f, 0.0f, 10.0f); };
    hit();
    EXPECT_EQ(countAllocations(hit), 0);
    EXPECT_LT(f->hp, before);
    EXPECT_EQ(f->fighterTable()->hp[size_t(f->fighterRow())], f->hp);
    setLockstep(&h.turns());
    weapon->destroy(false);
}

// A fighter changing sides and back, its views and the sides' filters
// followed each time: once every filter has seen it on both sides nothing
// more is made.
TEST(FighterTableAllocation, ATeamChangeThereAndBackDoesNotAllocate) {
    test::FighterHarness h(63);
    std::vector<Game3DModel*> fighters;
    for (int i = 0; i < 8; ++i) fighters.push_back(h.spawn(1 + i % 2, float(i) * 20.0f, 0.0f, ""));
    for (Game3DModel* f : fighters) {
        f->getAllies();
        f->getEnemies();
    }
    fighterFiltersOfTeam(1);
    fighterFiltersOfTeam(2);
    Game3DModel* turncoat = fighters[0];
    const auto change = [&] {
        turncoat->setTeam(2);
        turncoat->getEnemies();
        fighterFiltersOfTeam(2);
        turncoat->setTeam(1);
        turncoat->getEnemies();
        fighterFiltersOfTeam(1);
    };
    change();
    EXPECT_EQ(countAllocations(change), 0);
    EXPECT_EQ(turncoat->team, 1);
    EXPECT_EQ(fighterFiltersOfTeam(1).allies->size(), 4);
    EXPECT_EQ(fighterFiltersOfTeam(2).attackableEnemies->size(), 4);
    EXPECT_TRUE(turncoat->getEnemies()->contains(fighters[1]));
}

// The walks' member lists are made again in their storage when their
// collection changes.
TEST(FighterTableAllocation, MemberListsOfAChangingCollectionDoNotAllocateOnceWarm) {
    test::FighterHarness h(64);
    std::vector<Game3DModel*> fighters;
    for (int i = 0; i < 8; ++i) fighters.push_back(h.spawn(1 + i % 2, float(i) * 20.0f, 0.0f, ""));
    FighterTable& table = FighterTable::current();
    DataCollection* enemies = fighters[0]->getAttackableEnemies();
    const auto change = [&] {
        fighters[1]->setTargetable(0);
        EXPECT_EQ(table.membersOf(enemies)->size(), 3u);
        fighters[1]->setTargetable(1);
        EXPECT_EQ(table.membersOf(enemies)->back(), fighters[1]);
    };
    change();
    EXPECT_EQ(countAllocations(change), 0);
}

}  // namespace
