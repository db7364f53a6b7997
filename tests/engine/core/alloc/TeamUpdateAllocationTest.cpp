// A side's steady battle update (incomes credited to the side and its
// players, each player's first research entry counting down) must not touch
// the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/core/object/Object.h"
#include "framework/currency/GameCurrency.h"
#include "framework/teams/GameTeam.h"
#include "support/TeamDoubles.h"

namespace {

using namespace keld;

TEST(TeamUpdateAllocation, SteadyUpdatesDoNotAllocate) {
    GameCurrency::resetModule();
    GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
    GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0);
    test::TeamGameDouble game;
    game.techPrice = 0;
    setTeamGame(&game);
    auto* team = new GameTeam(0, false);
    team->income["crystals"] = 2.0f;
    team->researchLimit = 8;
    for (int32_t p = 1; p <= 4; ++p) team->addPlayer(p);
    for (int32_t i = 0; i < 8; ++i) {
        static_cast<test::TeamRecordDouble*>(team->getTech(3000 + i))->setBuildTime(1000.0f);
        ASSERT_TRUE(team->startResearch(3000 + i, 1 + i % 4));
    }
    EXPECT_EQ(countAllocations([&] { team->update(); }), 0);
    team->destroy();
    setTeamGame(nullptr);
    GameCurrency::resetModule();
    deleteDeferredObjects();
}

}  // namespace
