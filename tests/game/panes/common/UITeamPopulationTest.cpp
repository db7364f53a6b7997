// The team population counter on the UI rig: its counts, the wall part
// shown only with a wall limit and taking no room without one, the whole
// row as the touch area and the refresh after each frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "framework/teams/GameTeam.h"
#include "game/panes/common/UITeamPopulation.h"
#include "support/GameDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class UITeamPopulationTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addTexture("boots_icon", 14, 12);
        addTexture("wall_icon", 16, 12);
        side.population = 12;
        side.populationCap = 20;
        side.wallPopulation = 3;
        side.wallPopulationCap = 0;
        state.teams[1] = &side;
        counter = new UITeamPopulation();
        counter->team = 1;
        counter->setPosition(100.0f, 100.0f, 0.0f);
        layer->addChild(counter);
    }
    void TearDown() override {
        state.teams.clear();
        UiTest::TearDown();
    }
    static std::string text(TextField* field) { return field->getText(); }

    test::TestGameState state;
    GameTeam side{1, false};
    UITeamPopulation* counter = nullptr;
};

TEST_F(UITeamPopulationTest, WithoutAWallLimitOnlyTheUnitCountShowsAndTheRowFitsIt) {
    counter->refresh();
    EXPECT_EQ(text(counter->groundText()), "12/20");
    EXPECT_FLOAT_EQ(counter->wallIcon()->alpha, 0.0f);
    EXPECT_EQ(text(counter->wallText()), "");
    const float expected = counter->groundIcon()->width + UITeamPopulation::kSpacing +
                           counter->groundText()->getTextWidth(false);
    EXPECT_NEAR(counter->row()->width, expected, 0.5f);
    // The invisible background is the row's size.
    DisplayObject* background = counter->getChildById(1000);
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->alpha, 0.0f);
    EXPECT_FLOAT_EQ(background->width, counter->row()->width);
    EXPECT_FLOAT_EQ(background->height, counter->row()->height);
}

TEST_F(UITeamPopulationTest, AWallLimitShowsTheWallCountOnTheNextRefreshAndWidensTheRow) {
    counter->refresh();
    const float narrow = counter->row()->width;
    side.wallPopulationCap = 8;
    EXPECT_EQ(text(counter->wallText()), "");
    counter->refresh();
    EXPECT_EQ(text(counter->wallText()), "3/8");
    EXPECT_FLOAT_EQ(counter->wallIcon()->alpha, 1.0f);
    EXPECT_GT(counter->row()->width, narrow + counter->wallIcon()->width);
    EXPECT_FLOAT_EQ(counter->getChildById(1000)->width, counter->row()->width);
    // And back: the wall part goes again.
    side.wallPopulationCap = 0;
    side.population = 13;
    counter->refresh();
    EXPECT_EQ(text(counter->groundText()), "13/20");
    EXPECT_EQ(text(counter->wallText()), "");
    EXPECT_FLOAT_EQ(counter->wallIcon()->alpha, 0.0f);
}

TEST_F(UITeamPopulationTest, ATapOnTheWallPartIsTheCountersClick) {
    side.wallPopulationCap = 8;
    counter->refresh();
    EventLog log;
    log.listen(*counter);
    stepper->step();
    // The rig lays text out without a font: the wall icon stands for the wall part.
    Sprite* wall = counter->wallIcon();
    const float x = 100.0f + wall->x + wall->width * 0.5f;
    const float y = 100.0f + counter->row()->height * 0.5f;
    route(makePress(x, y));
    route(makeRelease(x, y));
    EXPECT_EQ(log.count(Button::CLICKED), 1u);
    // Past the row's end is past the button.
    const float beyond = 100.0f + counter->row()->width + 2.0f;
    route(makePress(beyond, y));
    route(makeRelease(beyond, y));
    EXPECT_EQ(log.count(Button::CLICKED), 1u);
}

TEST_F(UITeamPopulationTest, FrameUpdatesRefreshAfterEachFrameUntilStopped) {
    counter->startFrameUpdates();
    stepper->step();
    EXPECT_EQ(text(counter->groundText()), "12/20");
    side.population = 15;
    stepper->step();
    EXPECT_EQ(text(counter->groundText()), "15/20");
    counter->stopFrameUpdates();
    side.population = 16;
    stepper->step();
    EXPECT_EQ(text(counter->groundText()), "15/20");
    // A counter destroyed while listening leaves no listener behind.
    counter->startFrameUpdates();
    counter->destroy();
    stepper->step(2);
}

TEST_F(UITeamPopulationTest, AMissingTeamLeavesTheCountsAsTheyAre) {
    counter->refresh();
    counter->team = 7;
    counter->refresh();
    EXPECT_EQ(text(counter->groundText()), "12/20");
}

}  // namespace
}  // namespace keld::testing
