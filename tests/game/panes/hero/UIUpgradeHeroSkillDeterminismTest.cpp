// Learning and resetting a hero's skills between a headless battle's turns
// leaves the turns as they were: the pane writes the hero's record and the
// wallet and draws nothing from the synchronised stream.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math/Random.h"
#include "game/heroes/HeroData.h"
#include "game/panes/hero/UIUpgradeHeroSkill.h"
#include "game/skills/SkillData.h"
#include "support/HeadlessBattle.h"

namespace keld {
namespace {

struct SkillBattleRun {
    std::vector<int32_t> checksums;
    int32_t syncDraws = 0;
    int32_t learned = 0;
};

SkillBattleRun runSkillBattle(test::HeadlessBattle& b, bool withPane) {
    constexpr int kPerTeam = 6, kTurns = 200, kEvery = 50;
    b.begin({kPerTeam, kTurns});
    HeroData hero(0, false);
    hero.skillPoints = 100;
    hero.numFreeStatResets = 100;
    UIUpgradeHeroSkill* pane = withPane ? new UIUpgradeHeroSkill() : nullptr;
    if (pane) pane->setHero(&hero);
    SkillBattleRun run;
    for (int turn = 0; turn < kTurns; turn += kEvery) {
        if (pane) {
            pane->upgradeSkill(nullptr);
            run.learned += hero.skillPoints < 100 ? 1 : 0;
        }
        b.step(kEvery / 2);
        if (pane) pane->confirmReset(nullptr);
        b.step(kEvery / 2);
    }
    delete pane;
    run.checksums = b.checksums();
    run.syncDraws = syncRandomDrawCount();
    return run;
}

TEST(UIUpgradeHeroSkillDeterminism, LearningAndResettingLeaveTheTurnsAlone) {
    test::HeadlessBattle b;
    const SkillBattleRun plain = runSkillBattle(b, false);
    const SkillBattleRun learned = runSkillBattle(b, true);
    ASSERT_EQ(plain.checksums.size(), 200u);
    EXPECT_EQ(learned.learned, 4) << "every round learned a skill";
    EXPECT_EQ(learned.checksums, plain.checksums);
    EXPECT_EQ(learned.syncDraws, plain.syncDraws);
}

}  // namespace
}  // namespace keld
