// The skill pane drawn on Mesa at 1280 x 720 with the game's frames and
// styles: a hero with four points in its first discipline, one skill
// learned. The band along the bottom reads black at 0.5 over the white
// clear; the frame is kept as a PNG artifact.
#include <gtest/gtest.h>

#include "engine/display/sprite/Sprite.h"
#include "game/heroes/HeroData.h"
#include "game/panes/hero/UIUpgradeHeroSkill.h"
#include "game/skills/SkillData.h"
#include "game/windows/kit/SVButton.h"
#include "support/GameDoubles.h"
#include "tests/game/windows/kit/GameWindowMesaTest.h"

namespace keld::testing {
namespace {

using UIUpgradeHeroSkillMesaTest = GameWindowMesaTest;

INSTANTIATE_TEST_SUITE_P(Versions, UIUpgradeHeroSkillMesaTest, ::testing::Values(30), versionName);

TEST_P(UIUpgradeHeroSkillMesaTest, ThePaneOverWhite) {
    setUpScene();
    test::TestGameState state;
    HeroData hero(0, false);
    hero.skillPoints = 10;
    hero.disciplinePoints[0] = 4;
    hero.skills.front()->unlocked = 1;
    hero.skills.front()->setUpData();

    auto* pane = new UIUpgradeHeroSkill();
    layer->addChild(pane);
    pane->setHero(&hero);
    const Bytes pixels = drawFrame("skill_upgrade_pane.png");

    const float w = pane->width;
    const float bandY = pane->band->y + 10.0f;
    EXPECT_LE(distance(rgbAt(pixels, w * 0.85f, bandY), over(0x000000, 0.5f, 0xFFFFFF)), 3);
    // Above the band and right of the rows: the clear.
    EXPECT_EQ(rgbAt(pixels, w - 5.0f, pane->band->y + pane->band->height + 5.0f), 0xFFFFFF);
    pane->setHero(nullptr);
    pane->destroy();
}

}  // namespace
}  // namespace keld::testing
