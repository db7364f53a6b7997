// The achievements pane over heroes carrying the campaign's 21 achievements,
// on the kit's rig at 1280 x 720: the row order, the first collectable row
// scrolled into view once, collecting a reward (sounds, row, count, crystals
// once, the profile saved), the header before a hero is shown, an empty
// hero entry, a hero lacking a row's achievement, and the fade on a swipe
// against the instant change of showHero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/data/Profile.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/lists/List.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/screens/look/ScreenLook.h"
#include "game/campaign/achievements/Achievement.h"
#include "game/campaign/world/CampaignServices.h"
#include "game/heroes/HeroData.h"
#include "game/panes/hero/AchievementListItem.h"
#include "game/panes/hero/UIAchievements.h"
#include "game/services/ICampaign.h"
#include "support/GameDoubles.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {
namespace achievements_test {

// Counts the saves Profile::saveCurrent makes.
class CountingProfile : public Profile {
public:
    int saves = 0;
    bool save() override {
        ++saves;
        return true;
    }
};

}  // namespace achievements_test
}  // namespace

namespace {

class UIAchievementsTest : public GameWindowRig {
protected:
    void SetUp() override {
        GameWindowRig::SetUp();
        addTexture("dot", 6, 6);
        installCampaignServices();
        profile = new achievements_test::CountingProfile;
        Profile::setSingleton(profile);
        for (const char* name : {"Bo", "Cy", "Di"}) {
            auto hero = std::make_unique<HeroData>(0, false);
            hero->name = name;
            hero->level = 4;
            state.heroes.push_back(hero.get());
            heroes.push_back(std::move(hero));
        }
    }
    void TearDown() override {
        if (pane) pane->destroy(false);
        deleteDeferredObjects();
        state.heroes.clear();
        heroes.clear();
        deleteDeferredObjects();
        Profile::setSingleton(nullptr);
        setCampaign(nullptr);
        GameWindowRig::TearDown();
    }

    UIAchievements* open(float paneHeight = -1.0f) {
        pane = new UIAchievements(-1.0f, paneHeight);
        controls->addChild(pane);
        return pane;
    }
    // Complete the counted achievement of the hero.
    static void complete(HeroData* hero, int32_t id) {
        auto* achievement = dynamic_cast<Achievement*>(hero->achievements.at(id));
        ASSERT_NE(achievement, nullptr);
        achievement->counter = float(achievement->goal);
    }
    std::vector<int32_t> rowIds() const {
        std::vector<int32_t> ids;
        for (DisplayObject* item : pane->achievementList->getItems())
            ids.push_back(static_cast<AchievementListItem*>(item)->collectButton->buttonId);
        return ids;
    }
    void collect(int32_t id) {
        ButtonEvent click(Button::CLICKED);
        pane->rowsById.at(id)->collectButton->dispatch(click);
    }
    std::string rewardText(int32_t id) const {
        DisplayObject* first = pane->rowsById.at(id)->rewardBox->getChildAt(0);
        auto* text = dynamic_cast<TextField*>(first);
        return text ? text->getText() : std::string();
    }
    float scrollY() const { return pane->achievementList->getScrollY(); }
    // Where the list stands with the row in its middle.
    float scrollYWithRowInMiddle(int32_t id) {
        const float before = scrollY();
        pane->achievementList->scrollToItem(pane->rowsById.at(id), 6, 0.0f, 0.0f, 0.0f);
        const float at = scrollY();
        pane->achievementList->scrollToPosition(pane->achievementList->getScrollX(), before, 0.0f, 0.0f);
        return at;
    }

    achievements_test::CountingProfile* profile = nullptr;
    std::vector<std::unique_ptr<HeroData>> heroes;
    UIAchievements* pane = nullptr;
};

TEST_F(UIAchievementsTest, RowsComeInAscendingIdsWithTheLateRowAfter1007) {
    open();
    std::vector<int32_t> expected;
    for (int32_t id = 1000; id <= 1019; ++id) {
        expected.push_back(id);
        if (id == 1007) expected.push_back(1020);
    }
    EXPECT_EQ(rowIds(), expected);
    EXPECT_EQ(pane->rowsById.size(), 21u);
}

TEST_F(UIAchievementsTest, BeforeAnyDotIsSelectedTheHeaderIsEmpty) {
    open();
    EXPECT_EQ(pane->dotGroup.getToggleCount(), 3);
    EXPECT_EQ(pane->dotGroup.firstOnIndex(), -1);
    EXPECT_EQ(pane->currentHero, nullptr);
    EXPECT_EQ(pane->completedCount->getText(), "30/30 Completed");
    EXPECT_EQ(pane->heroName->getText(), "");
    EXPECT_EQ(pane->levelAndClass->getText(), "");
}

TEST_F(UIAchievementsTest, ShowHeroFillsTheHeaderAndTheCount) {
    heroes[1]->unlockAchievement(1000);
    open()->showHero(heroes[1].get());
    EXPECT_EQ(pane->currentHero, heroes[1].get());
    EXPECT_EQ(pane->dotGroup.firstOnIndex(), 1);
    EXPECT_EQ(pane->heroName->getText(), "Cy");
    EXPECT_EQ(pane->levelAndClass->getText(), "L.4 " + heroes[1]->getClassName());
    EXPECT_EQ(pane->completedCount->getText(), "1/21 Completed");
    EXPECT_EQ(rewardText(1000), "COMPLETED");
    EXPECT_EQ(pane->rowsById.at(1003)->progress->getText(), "(0/50)");
}

TEST_F(UIAchievementsTest, RowStatesFollowTheAchievement) {
    complete(heroes[0].get(), 1003);
    heroes[0]->unlockAchievement(1000);
    open()->showHero(heroes[0].get());
    struct Case {
        int32_t id;
        const char* first;
        bool enabled;
        int32_t titleColor;
    };
    // In progress: the reward alone (no text first), the button off.
    const Case cases[] = {{1000, "COMPLETED", false, AchievementListItem::kCollectedColor},
                          {1003, "COLLECT", true, 0xFFFFFF},
                          {1009, "", false, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AchievementListItem* row = pane->rowsById.at(c.id);
        EXPECT_EQ(rewardText(c.id), c.first);
        EXPECT_EQ(row->collectButton->isEnabled(), c.enabled);
        EXPECT_EQ(row->title->getColor() & 0xFFFFFF, c.titleColor);
    }
    // The collectable row's button spans the row.
    EXPECT_GE(pane->rowsById.at(1003)->collectButton->width, pane->rowsById.at(1003)->width - 1.0f);
    EXPECT_LT(pane->rowsById.at(1009)->collectButton->width, pane->rowsById.at(1009)->width * 0.5f);
    EXPECT_EQ(pane->rowsById.at(1000)->progress->getText(), "");
    EXPECT_EQ(pane->rowsById.at(1011)->progress->getText(), "");
}

TEST_F(UIAchievementsTest, RowsFollowEachShownHero) {
    complete(heroes[0].get(), 1003);
    heroes[1]->unlockAchievement(1003);
    open();
    struct Case {
        int hero;
        const char* first;
        bool enabled;
    };
    const Case cases[] = {{0, "COLLECT", true}, {2, "", false}, {1, "COMPLETED", false}, {0, "COLLECT", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hero);
        pane->showHero(heroes[size_t(c.hero)].get());
        EXPECT_EQ(rewardText(1003), c.first);
        EXPECT_EQ(pane->rowsById.at(1003)->collectButton->isEnabled(), c.enabled);
    }
}

TEST_F(UIAchievementsTest, OpensScrolledToTheLowerCollectableRowOnce) {
    complete(heroes[0].get(), 1003);
    complete(heroes[0].get(), 1009);
    // Short enough that 1003's row is below the list's middle.
    open(200.0f);
    frames().step();
    const float atTop = scrollY();
    const float middleOf1003 = scrollYWithRowInMiddle(1003);
    ASSERT_NE(middleOf1003, scrollYWithRowInMiddle(1009));
    ASSERT_NE(middleOf1003, atTop);
    pane->showHero(heroes[0].get());
    EXPECT_FALSE(pane->scrollToCollectable);
    frames().run(0.6f);
    EXPECT_NEAR(scrollY(), middleOf1003, 0.5f);

    // Collecting re-binds without scrolling again.
    pane->achievementList->scrollToPosition(pane->achievementList->getScrollX(), atTop, 0.0f, 0.0f);
    collect(1003);
    frames().run(0.6f);
    EXPECT_NEAR(scrollY(), atTop, 0.5f);
}

TEST_F(UIAchievementsTest, AnotherHeroScrollsToItsOwnCollectableRow) {
    complete(heroes[0].get(), 1003);
    complete(heroes[1].get(), 1009);
    open(200.0f)->showHero(heroes[0].get());
    frames().run(0.6f);
    ASSERT_FALSE(pane->scrollToCollectable);
    const float middleOf1009 = scrollYWithRowInMiddle(1009);
    ASSERT_GT(std::fabs(middleOf1009 - scrollY()), 1.0f);

    DataEvent paged(List::PAGED);
    paged.setInt("index", 1);
    pane->heroStrip->dispatch(paged);
    frames().run(0.3f);
    ASSERT_EQ(pane->currentHero, heroes[1].get());
    EXPECT_FALSE(pane->scrollToCollectable);
    frames().run(0.6f);
    EXPECT_NEAR(scrollY(), middleOf1009, 0.5f);
}

TEST_F(UIAchievementsTest, CollectingPaysOnceSavesAndCompletesTheRow) {
    complete(heroes[0].get(), 1003);
    const int32_t reward = heroes[0]->achievements.at(1003)->crystalReward();
    ASSERT_GT(reward, 0);
    open()->showHero(heroes[0].get());
    ASSERT_EQ(pane->completedCount->getText(), "0/21 Completed");

    collect(1003);
    EXPECT_EQ(state.crystals, reward);
    EXPECT_EQ(profile->saves, 1);
    EXPECT_EQ(heroes[0]->achievements.at(1003)->unlocked, 1);
    EXPECT_EQ(pane->completedCount->getText(), "1/21 Completed");
    EXPECT_EQ(rewardText(1003), "COMPLETED");
    EXPECT_EQ(pane->rowsById.at(1003)->title->getColor() & 0xFFFFFF, AchievementListItem::kCollectedColor);
    EXPECT_FALSE(pane->rowsById.at(1003)->collectButton->isEnabled());
    const std::vector<std::string> played = {"play crystal_count.wav", "play achievement_complete.wav"};
    EXPECT_EQ(sounds.calls, played);

    // Again: nothing more.
    collect(1003);
    EXPECT_EQ(state.crystals, reward);
    EXPECT_EQ(profile->saves, 1);
    EXPECT_EQ(sounds.calls.size(), 2u);
    EXPECT_EQ(pane->completedCount->getText(), "1/21 Completed");
}

TEST_F(UIAchievementsTest, NothingIsCollectedWithoutAShownHero) {
    complete(heroes[0].get(), 1003);
    open();
    // The rows are bound to the template hero, yet no hero is shown.
    collect(1003);
    EXPECT_EQ(state.crystals, 0);
    EXPECT_EQ(heroes[0]->achievements.at(1003)->unlocked, 0);
    EXPECT_EQ(profile->saves, 0);
}

TEST_F(UIAchievementsTest, AnEmptyHeroEntryGivesAPageAndChangesNothingShown) {
    heroes[0]->unlockAchievement(1001);
    state.heroes.insert(state.heroes.begin() + 1, nullptr);
    open()->showHero(heroes[0].get());
    EXPECT_EQ(pane->heroStrip->getItemCount(), 4);
    EXPECT_EQ(pane->dotGroup.getToggleCount(), 4);
    const std::string count = pane->completedCount->getText();
    ASSERT_EQ(count, "1/21 Completed");

    pane->dotGroup.toggleAt(1, false);
    pane->refresh();
    EXPECT_EQ(pane->currentHero, nullptr);
    EXPECT_EQ(pane->heroName->getText(), "Bo");
    EXPECT_EQ(pane->completedCount->getText(), count);
    EXPECT_EQ(rewardText(1001), "COMPLETED");
    EXPECT_EQ(pane->rowsById.size(), 21u);
}

TEST_F(UIAchievementsTest, APageBeyondAShortenedHeroListShowsNoHero) {
    open()->showHero(heroes[2].get());
    state.heroes.pop_back();
    pane->refresh();
    EXPECT_EQ(pane->currentHero, nullptr);
    EXPECT_EQ(pane->heroName->getText(), "Di");
}

TEST_F(UIAchievementsTest, ARowTheShownHeroLacksIsHiddenAndOff) {
    complete(heroes[1].get(), 1003);
    // A damaged save: the second hero lost 1003.
    GameAchievement* lost = heroes[1]->achievements.at(1003);
    heroes[1]->achievements.erase(1003);
    open()->showHero(heroes[1].get());
    AchievementListItem* row = pane->rowsById.at(1003);
    EXPECT_EQ(row->visibilityCounter, 0);
    EXPECT_FALSE(row->collectButton->isEnabled());
    EXPECT_EQ(pane->completedCount->getText(), "0/20 Completed");

    pane->showHero(heroes[0].get());
    EXPECT_EQ(row->visibilityCounter, 1);
    heroes[1]->achievements[1003] = lost;
}

TEST_F(UIAchievementsTest, SwipingFadesTheListOutAndInWhileShowHeroIsInstant) {
    open()->showHero(heroes[0].get());
    List* list = pane->achievementList;

    DataEvent paged(List::PAGED);
    paged.setInt("index", 2);
    pane->heroStrip->dispatch(paged);
    EXPECT_EQ(pane->dotGroup.firstOnIndex(), 2);
    EXPECT_TRUE(pane->switching);
    // Still the old hero while the list fades out.
    EXPECT_EQ(pane->currentHero, heroes[0].get());
    frames().run(0.2f);
    EXPECT_LT(list->alpha, 0.5f);
    EXPECT_EQ(pane->currentHero, heroes[0].get());
    frames().run(0.1f);
    EXPECT_FALSE(pane->switching);
    EXPECT_EQ(pane->currentHero, heroes[2].get());
    EXPECT_LT(list->alpha, 0.5f);
    frames().run(0.3f);
    EXPECT_FLOAT_EQ(list->alpha, 1.0f);

    pane->showHero(heroes[1].get());
    EXPECT_EQ(pane->currentHero, heroes[1].get());
    EXPECT_FLOAT_EQ(list->alpha, 1.0f);
    EXPECT_FALSE(pane->switching);
}

TEST_F(UIAchievementsTest, TheDotsOnlyShowThePage) {
    open()->showHero(heroes[2].get());
    for (int32_t i = 0; i < pane->dotGroup.getToggleCount(); ++i) {
        ToggleButton* dot = pane->dotGroup.getToggleAt(i);
        EXPECT_FALSE(dot->isInputEnabled());
        EXPECT_EQ(dot->buttonId, i);
    }
    ASSERT_NE(pane->scrollButtons, nullptr);
    EXPECT_FLOAT_EQ(pane->scrollButtons->width, pane->pageDots->width + 30.0f);
}

TEST_F(UIAchievementsTest, ClearBuildsEverythingAgainOnTheNextRefresh) {
    open()->showHero(heroes[0].get());
    pane->clear();
    EXPECT_TRUE(pane->rowsById.empty());
    EXPECT_EQ(pane->dotGroup.getToggleCount(), 0);
    EXPECT_EQ(pane->heroStrip->getItemCount(), 0);
    state.heroes.pop_back();
    pane->refresh();
    EXPECT_EQ(pane->heroStrip->getItemCount(), 2);
    EXPECT_EQ(pane->dotGroup.getToggleCount(), 2);
    EXPECT_EQ(pane->rowsById.size(), 21u);
    EXPECT_EQ(pane->achievementList->getItemCount(), 21);
}

TEST_F(UIAchievementsTest, TheLookDocumentNamesThePanesParts) {
    const ScreenLook header("panes_heroes", "achievements_pane", "achievementsPane", "header");
    ASSERT_TRUE(header.found());
    EXPECT_EQ(header.rgb("color", 0), 0xA8B2C4);
    const ScreenLook dots("panes_heroes", "achievements_pane", "achievementsPane", "dots");
    EXPECT_FLOAT_EQ(dots.number("gap", 0.0f), 4.0f);
    EXPECT_EQ(dots.rgb("on", 0), 0xFFFFFF);
    const ScreenLook panel("panes_heroes", "achievements_pane", "achievementsPane", "panel");
    EXPECT_FLOAT_EQ(panel.number("a", 0.0f), 0.5f);
    open();
    EXPECT_EQ(pane->headerStrip->getColor() & 0xFFFFFF, 0xA8B2C4);
    EXPECT_FLOAT_EQ(pane->listPanel->alpha, 0.5f);
}

TEST_F(UIAchievementsTest, BuildingPagingAndCollectingDrawNothingSynchronised) {
    complete(heroes[1].get(), 1003);
    const int32_t draws = syncRandomDrawCount();
    open()->showHero(heroes[0].get());
    DataEvent paged(List::PAGED);
    paged.setInt("index", 1);
    pane->heroStrip->dispatch(paged);
    frames().run(0.6f);
    ASSERT_EQ(pane->currentHero, heroes[1].get());
    collect(1003);
    pane->clear();
    pane->refresh();
    EXPECT_EQ(syncRandomDrawCount(), draws);
}

}  // namespace
}  // namespace keld::testing
