// The battle's gauges and the use-ability pane only read the simulation:
// fifty gauges bound to a headless battle's fighters and the pane refreshed
// every frame leave its turns and its synchronised draws as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "framework/fighters/Game3DModel.h"
#include "game/panes/common/UIDiamondProgressBar.h"
#include "game/panes/hero/UIUseAbility.h"
#include "support/GameDoubles.h"
#include "support/HeadlessBattle.h"

namespace keld {
namespace {
namespace panesdeterminism {

struct Run {
    std::vector<int32_t> checksums;
    int32_t syncDraws = 0;
};

constexpr int kPerTeam = 6, kFrames = 60, kBars = 50;

Run runBattle(test::HeadlessBattle& b, test::TestGameState& state, bool withPanes) {
    b.begin({kPerTeam, kFrames});
    const std::vector<Game3DModel*> fighters = test::FighterHarness::liveFighters();
    for (Game3DModel* f : fighters) {
        if (f->playerNumber == 1) state.playerHeroes[{state.local, 1}] = f;
    }
    std::unique_ptr<DisplayObject> root;
    UIUseAbility* pane = nullptr;
    if (withPanes) {
        root = std::make_unique<DisplayObject>();
        for (int i = 0; i < kBars; ++i) {
            auto* bar = new UIDiamondProgressBar(nullptr, i % 2 ? "hp" : "mp", i % 2 ? "maxHp" : "maxMp", 0x795756,
                                                 "", i % 3 == 0, 24.0f, 0.0f, 1.0f);
            if (i % 10 == 9) bar->setWallTeam(1);
            else bar->setTarget(fighters[size_t(i) % fighters.size()]);
            root->addChild(bar);
        }
        pane = new UIUseAbility();
        root->addChild(pane);
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        b.step(1);
        if (pane) pane->refresh();
    }
    if (pane) {
        // The pane followed the local player's character all along.
        EXPECT_NE(pane->hero.get(), nullptr);
        EXPECT_EQ(pane->hpBar->target(), pane->hero.get());
    }
    Run run{b.checksums(), syncRandomDrawCount()};
    root.reset();
    state.playerHeroes.clear();
    return run;
}

}  // namespace panesdeterminism

TEST(PanesDeterminism, GaugesAndTheUseAbilityPaneLeaveTheTurnsAlone) {
    test::HeadlessBattle b;
    test::TestGameState state;
    const panesdeterminism::Run plain = panesdeterminism::runBattle(b, state, false);
    const panesdeterminism::Run withPanes = panesdeterminism::runBattle(b, state, true);
    ASSERT_EQ(plain.checksums.size(), size_t(panesdeterminism::kFrames));
    EXPECT_EQ(withPanes.checksums, plain.checksums);
    EXPECT_EQ(withPanes.syncDraws, plain.syncDraws);
}

}  // namespace
}  // namespace keld
