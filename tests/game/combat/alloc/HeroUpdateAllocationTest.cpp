// A hero's steady frame stays off the heap: an AI hero fighting with its
// record and the local player's hero (its damage colour and its breathing
// check) update every frame of a battle.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "framework/teams/GameTeam.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(HeroUpdateAllocation, ASteadyHeroUpdateAllocatesNothing) {
    test::CombatHarness h{2153, 30.0f};
    GameTeam a(1, false), b(3, true);
    h.state.teams[1] = &a;
    h.state.teams[3] = &b;
    HeroData record(0, false);
    auto* enemy = new Hero(0);
    enemy->setUpFromData(&record);
    h.place(enemy, 3, 200.0f, 0.0f);
    auto* player = new Hero(0);
    player->makePlayerHero();
    h.place(player, 1, 0.0f, 0.0f);
    h.asDevice(1, player);
    player->maxStamina = 100.0f;
    player->staminaPoints = 100.0f;
    for (Hero* hero : {enemy, player}) {
        hero->endStun();
        hero->movement->navMesh = nullptr;
    }
    // The battle double keeps its calls as lines: cleared every frame, their
    // room stays.
    auto frame = [&] {
        h.battle.calls.clear();
        enemy->update();
        player->update();
    };
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 10; ++i) {
                      h.battle.calls.clear();
                      enemy->update();
                  }
              }),
              0);
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 10; ++i) {
                      h.battle.calls.clear();
                      player->update();
                  }
              }),
              0);
    EXPECT_GT(record.battleTime, 0.0f);
    h.asDevice(1, nullptr);
    h.state.teams.clear();
}

}  // namespace
}  // namespace keld
