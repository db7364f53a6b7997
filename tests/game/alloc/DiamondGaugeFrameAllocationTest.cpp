// A frame of the HUD's gauges and the population counter: 300 bars whose
// objects' health changes every frame, with percentage texts, and a counter
// whose counts did not change allocate nothing once their texts exist.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/core/object/Object.h"
#include "framework/teams/GameTeam.h"
#include "game/panes/common/UIDiamondProgressBar.h"
#include "game/panes/common/UITeamPopulation.h"
#include "support/GameDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class DiamondGaugeFrameAllocation : public UiTest {};

TEST_F(DiamondGaugeFrameAllocation, AFrameOfGaugesAndAnUnchangedCounterDoesNotAllocate) {
    constexpr int kBars = 300;
    test::TestGameState state;
    GameTeam side(1, false);
    side.population = 12;
    side.populationCap = 20;
    side.wallPopulationCap = 8;
    state.teams[1] = &side;
    std::vector<std::unique_ptr<Object>> fighters;
    std::vector<UIDiamondProgressBar*> bars;
    for (int i = 0; i < kBars; ++i) {
        fighters.push_back(std::make_unique<Object>());
        fighters.back()->addFloatProperty("hp", 80.0f);
        fighters.back()->addFloatProperty("maxHp", 100.0f);
        bars.push_back(new UIDiamondProgressBar(fighters.back().get(), "hp", "maxHp", 0x795756, "", true, 24.0f,
                                                0.0f, 1.0f));
        layer->addChild(bars.back());
    }
    auto* counter = new UITeamPopulation();
    counter->team = 1;
    layer->addChild(counter);
    counter->refresh();
    // Two frames at other values first: the texts hold their longest form.
    for (const float hp : {55.0f, 45.0f}) {
        for (auto& fighter : fighters) fighter->setFloatProperty("hp", hp);
        for (UIDiamondProgressBar* bar : bars) bar->update(nullptr);
    }
    for (auto& fighter : fighters) fighter->setFloatProperty("hp", 44.0f);
    const int64_t allocations = countAllocations([&] {
        for (UIDiamondProgressBar* bar : bars) bar->update(nullptr);
        counter->refresh();
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(bars.front()->text()->getText(), "44%");
    for (UIDiamondProgressBar* bar : bars) bar->destroy();
    counter->destroy();
    state.teams.clear();
}

}  // namespace
}  // namespace keld::testing
