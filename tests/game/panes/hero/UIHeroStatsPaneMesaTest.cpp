// The hero's stat sheet drawn through the renderer on Mesa at 1280 x 720
// (UI bounds 568.9 x 320) on a dark ground, with the game's atlas frames and text
// styles: a comparison with the explanation column slid out of sight, then
// in, its underlay drawn behind the explanations. The frames are kept as
// PNG artifacts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelButton.h"
#include "game/panes/hero/UIHeroStatsPane.h"
#include "support/GameDoubles.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {

// The sheet's stats registered on a fake combatant.
class StatsPaneDrawnCombatant : public test::FakeCombatant {
public:
    StatsPaneDrawnCombatant(float damage, float critical) {
        const char* keys[] = {"hpStat",      "damageStat",  "armorPiercingStat", "criticalChance",
                              "weaponSkill", "defenseStat", "armorStat",         "dodgeStat",
                              "staminaStat", "staminaRecoveryPerSecStat",        "blockTimeStat", "mobilityStat"};
        int i = 0;
        for (const char* key : keys) registerStat(key, &slots[i++], -1.0e6f, 1.0e6f, 10.0f);
        setStat("mobilityStat", 1.0f);
        setStat("damageStat", damage);
        setStat("criticalChance", critical);
        setStat("blockTimeStat", 1.5f);
    }
    float slots[12] = {};
};

using UIHeroStatsPaneMesaTest = GameWindowMesaTest;

INSTANTIATE_TEST_SUITE_P(Versions, UIHeroStatsPaneMesaTest, ::testing::Values(30), versionName);

TEST_P(UIHeroStatsPaneMesaTest, TheExplanationsSlideInOverTheirUnderlay) {
    setUpScene();
    test::TestGameState state;
    StatsPaneDrawnCombatant hero(30.0f, 0.05f), candidate(35.0f, 0.03f);
    // The dark ground the pane is shown on.
    constexpr int32_t kGround = 0x202830;
    layer->addChild(new Fill(kGround, 568.9f, 320.0f, 1.0f));
    auto* pane = new UIHeroStatsPane();
    // At the UI's left edge, as its owners place it.
    pane->setPosition(0.0f, 20.0f, 0.0f);
    layer->addChild(pane);
    pane->compareStats(&hero, &candidate);
    ASSERT_NE(pane->valuesText->getText().find("(+5)"), std::string::npos);

    // Where the underlay lies once slid in: the pane's left part, a third
    // up its column, in UI units.
    const float s = pane->scaleX;
    const float probeX = 20.0f * s;
    const float probeY = 20.0f + (pane->underlay->y + pane->underlay->height * 0.3f) * s;
    const Bytes closed = drawFrame("hero_stats_pane_closed.png");
    EXPECT_LE(distance(rgbAt(closed, probeX, probeY), kGround), 3) << "nothing there while closed";

    Event clicked(Button::CLICKED);
    pane->infoButton->dispatch(clicked);
    stepper->step(15);
    ASSERT_FLOAT_EQ(pane->underlay->x, 0.0f);
    const Bytes open = drawFrame("hero_stats_pane_open.png");
    EXPECT_GT(distance(rgbAt(open, probeX, probeY), kGround), 20) << "the underlay is drawn";
}

}  // namespace
}  // namespace keld::testing
