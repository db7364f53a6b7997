// Collecting an achievement's reward saves the game's profile: a fresh load
// of the player finds the reward collected (on the kit's rig, over the real
// game state and a saved Player).
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/object/Event.h"
#include "engine/core/object/Object.h"
#include "engine/ui/button/Button.h"
#include "framework/achievements/GameAchievement.h"
#include "game/app/GameStateService.h"
#include "game/app/state/CampaignRules.h"
#include "game/app/state/GameGlobals.h"
#include "game/campaign/achievements/Achievement.h"
#include "game/campaign/world/CampaignServices.h"
#include "game/heroes/HeroData.h"
#include "game/panes/hero/AchievementListItem.h"
#include "game/panes/hero/UIAchievements.h"
#include "game/services/ICampaign.h"
#include "support/PlayerScope.h"
#include "support/ServiceDoubles.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

class UIAchievementsSaveTest : public GameWindowRig {
protected:
    void SetUp() override {
        GameWindowRig::SetUp();
        addTexture("dot", 6, 6);
        installCampaignServices();
        setCampaignRules(&rules);
        scope = std::make_unique<test::PlayerScope>("ann", std::make_unique<test::CountingSaveIO>(&writes));
        installGameStateService();
    }
    void TearDown() override {
        if (pane) pane->destroy(false);
        deleteDeferredObjects();
        scope.reset();
        uninstallGameStateService();
        setCampaignRules(nullptr);
        setCampaign(nullptr);
        GameWindowRig::TearDown();
    }
    static GameAchievement* achievementOfFirstHero(int32_t id) {
        const auto& heroes = gameGlobals().heroList;
        return heroes.empty() || !heroes[0] ? nullptr : heroes[0]->achievements.at(id);
    }

    int writes = 0;
    CampaignRules rules;
    std::unique_ptr<test::PlayerScope> scope;
    UIAchievements* pane = nullptr;
};

TEST_F(UIAchievementsSaveTest, ACollectedRewardIsThereAfterAFreshLoad) {
    auto* achievement = dynamic_cast<Achievement*>(achievementOfFirstHero(1003));
    ASSERT_NE(achievement, nullptr);
    achievement->counter = float(achievement->goal);
    pane = new UIAchievements();
    controls->addChild(pane);
    pane->showHero(gameGlobals().heroList[0]);
    ASSERT_TRUE(pane->rowsById.at(1003)->collectButton->isEnabled());
    const int writesBefore = writes;

    ButtonEvent click(Button::CLICKED);
    pane->rowsById.at(1003)->collectButton->dispatch(click);
    EXPECT_GT(writes, writesBefore);
    pane->destroy(false);
    pane = nullptr;
    deleteDeferredObjects();

    ASSERT_TRUE(scope->player->load());
    GameAchievement* loaded = achievementOfFirstHero(1003);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, achievement);
    EXPECT_EQ(loaded->unlocked, 1);
    EXPECT_FLOAT_EQ(dynamic_cast<Achievement*>(loaded)->counter, float(loaded->goal));
}

}  // namespace
}  // namespace keld::testing
