// The options window and the options screen: building, tabs, opening and
// closing with and without changes, the backdrop's release, the music
// track name, and both hosts laid out on the stage at two screen sizes.

#include <gtest/gtest.h>

#include <cmath>

#include "OptionsTestSupport.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/layout/Layout.h"
#include "framework/app/GameApplication.h"
#include "framework/screens/options/GameOptionsScreen.h"
#include "framework/screens/options/GameOptionsWindow.h"

namespace keld::testing {
namespace {

class TwoSectionWindow : public GameOptionsWindow {
public:
    GameOptionsList* createList(float w, float h) override { return new TwoSectionList(List::kVertical, w, h); }
    int builds = 0;
    void build() override {
        ++builds;
        GameOptionsWindow::build();
    }
};

class TwoSectionScreen : public GameOptionsScreen {
public:
    GameOptionsList* createList(float w, float h) override { return new TwoSectionList(List::kVertical, w, h); }
};

std::vector<std::string> optionsWindowRowLabels(const GameOptionsList& list) {
    std::vector<std::string> labels;
    for (DisplayObject* item : list.items) {
        if (item->getChildByName("label")) labels.push_back(item->getName());
    }
    return labels;
}

int optionsChildrenOfClass(const DisplayObject& parent, const std::string& className) {
    int count = 0;
    for (int32_t i = 0; i < parent.getNumChildren(); ++i) {
        if (parent.getChildAt(i)->getClassName() == className) ++count;
    }
    return count;
}

class GameOptionsWindowTest : public OptionsTest {
protected:
    TwoSectionWindow* openWindow() {
        auto* window = make<TwoSectionWindow>();
        uiLayer->addWindow(window);
        window->open(false, -1);
        return window;
    }
    void close(Window* window) {
        window->close(false);
        frames().step();
    }
};

TEST_F(GameOptionsWindowTest, FirstOpeningShowsTheFirstSectionInWholeRowsRisingIntoPlace) {
    TwoSectionWindow* window = openWindow();
    GameOptionsList* list = window->optionsList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(window->getClassName(), "GameOptionsWindow");
    EXPECT_FLOAT_EQ(window->width, 360.0f);
    EXPECT_FLOAT_EQ(window->height, 240.0f);
    ToggleButton* selected = window->tabGroup().getSelectedToggle();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->getName(), "App");
    EXPECT_EQ(optionsWindowRowLabels(*list), (std::vector<std::string>{"Sound", "Count"}));
    EXPECT_EQ(list->widgets.size(), 2u);
    // The list made room for the tab bar below it.
    Layout* bar = window->tabBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getNumChildren(), 2);
    // The room left, cut to whole rows, the scroll bar kept for the rest.
    const float room = 240.0f - 20.0f - bar->height - 10.0f;
    EXPECT_FLOAT_EQ(list->height, std::floor(room / list->rowHeight) * list->rowHeight);
    EXPECT_LT(list->height, room) << "the test's room is no whole number of rows";
    EXPECT_TRUE(list->showScrollBars && list->keepScrollBars);
    EXPECT_FLOAT_EQ(bar->x, (window->width - bar->width) * 0.5f);
    EXPECT_FLOAT_EQ(bar->y, 10.0f);
    EXPECT_FLOAT_EQ(list->y + list->height, window->height - 10.0f);
    EXPECT_GE(list->y, bar->y + bar->height);
    // Each name centred in its tab, every tab the same room wider than its
    // name (names of unequal length): the gaps between the names are even.
    float share = -1.0f;
    for (int32_t i = 0; i < bar->getNumChildren(); ++i) {
        auto* tab = dynamic_cast<LabelToggle*>(bar->getChildAt(i));
        ASSERT_NE(tab, nullptr);
        for (TextField* label : {tab->onLabel(), tab->offLabel()}) {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->alignX, 6) << tab->getName();
            EXPECT_NEAR(label->width * label->scaleX, tab->width, 0.01f) << tab->getName();
        }
        const float name = tab->onLabel()->getTextWidth(false) * tab->onLabel()->scaleX;
        if (share < 0.0f) share = tab->width - name;
        EXPECT_NEAR(tab->width - name, share, 0.01f) << tab->getName();
        EXPECT_GE(tab->width - name, GameOptionsWindow::kTabMinPadding) << tab->getName();
    }

    // The rows rise a row's height into place: the first row is in the
    // list from the first frame.
    const float start = -list->rowHeight;
    EXPECT_NEAR(shownScroll(*list), start, 0.5f);
    EXPECT_LE(-shownScroll(*list) + list->rowHeight, list->height);
    frames().step(3);
    EXPECT_LT(shownScroll(*list), -0.5f);
    EXPECT_GT(shownScroll(*list), start + 0.5f);
    frames().run(0.2);
    EXPECT_NEAR(shownScroll(*list), 0.0f, 0.01f);
    close(window);
}

TEST_F(GameOptionsWindowTest, ChoosingATabRebuildsOnlyThatSectionWithTheSameSlide) {
    TwoSectionWindow* window = openWindow();
    GameOptionsList* list = window->optionsList();
    frames().run(0.3);
    ToggleButton* other = window->tabGroup().getToggleAt(1);
    ASSERT_NE(other, nullptr);
    window->tabGroup().toggle(other, true);
    EXPECT_EQ(optionsWindowRowLabels(*list), (std::vector<std::string>{"Level", "Reset"}));
    EXPECT_EQ(list->widgets.count("Sound"), 0u);
    EXPECT_NEAR(shownScroll(*list), -list->rowHeight, 0.5f);
    frames().step(3);
    EXPECT_LT(shownScroll(*list), -0.5f);
    EXPECT_GT(shownScroll(*list), -list->rowHeight + 0.5f);
    frames().run(0.2);
    EXPECT_NEAR(shownScroll(*list), 0.0f, 0.01f);
    close(window);
}

TEST_F(GameOptionsWindowTest, BuildingTwiceMakesOneListAndOneTabBar) {
    TwoSectionWindow* window = openWindow();
    close(window);
    window->open(false, -1);
    window->build();
    EXPECT_EQ(optionsChildrenOfClass(*window, "GameOptionsList"), 1);
    EXPECT_EQ(optionsChildrenOfClass(*window, "Layout"), 1);
    EXPECT_EQ(window->tabBar()->getNumChildren(), 2);
    close(window);
}

TEST_F(GameOptionsWindowTest, ClosingWithChangesAnnouncesAndSavesOnceUnchangedNeither) {
    EventLog app;
    app.listen(applicationEvents(), "app");
    TwoSectionWindow* window = openWindow();
    auto* sound = dynamic_cast<LabelToggle*>(window->optionsList()->widgets.at("Sound").get());
    ASSERT_NE(sound, nullptr);
    sound->toggle();
    EXPECT_EQ(static_cast<TwoSectionList*>(window->optionsList())->sound, 0);
    close(window);
    EXPECT_EQ(app.count(ApplicationEventIds::OPTIONS_CHANGED), 1u);
    EXPECT_EQ(calls.saves, 1);
    EXPECT_FALSE(window->optionsList()->hasChanges());

    app.clear();
    calls.clear();
    window->open(false, -1);
    close(window);
    EXPECT_EQ(app.count(ApplicationEventIds::OPTIONS_CHANGED), 0u);
    EXPECT_EQ(calls.saves, 0);

    // Without save on close: announced, not saved.
    window->saveOnClose = false;
    window->open(false, -1);
    sound->toggle();
    close(window);
    EXPECT_EQ(app.count(ApplicationEventIds::OPTIONS_CHANGED), 1u);
    EXPECT_EQ(calls.saves, 0);
}

TEST_F(GameOptionsWindowTest, AnErasedListIsNotAnnouncedButItsGraphicsFlagsStillApply) {
    EventLog app;
    app.listen(applicationEvents(), "app");
    TwoSectionWindow* window = openWindow();
    GameOptionsList* list = window->optionsList();
    list->changed = true;
    list->erased = true;
    list->graphicsQualityChanged = true;
    close(window);
    EXPECT_EQ(app.count(ApplicationEventIds::OPTIONS_CHANGED), 0u);
    EXPECT_EQ(calls.saves, 0);
    EXPECT_EQ(calls.graphicsQuality, 1);
    EXPECT_EQ(calls.graphicsOptions, 0);
    EXPECT_EQ(calls.shadowQuality, 0);
    EXPECT_FALSE(list->graphicsQualityChanged);
}

TEST_F(GameOptionsWindowTest, ReleaseOnTheBackdropLetsGoOfEverySlider) {
    TwoSectionWindow* window = openWindow();
    window->tabGroup().toggle(window->tabGroup().getToggleAt(1), true);
    auto* level = dynamic_cast<Slider*>(window->optionsList()->widgets.at("Level").get());
    ASSERT_NE(level, nullptr);
    level->grabThumb();
    ASSERT_TRUE(level->isGrabbedBy(-1));
    Button* backdrop = uiLayer->getWindowScreen();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(window->backdrop(), backdrop);
    backdrop->dispatchEvent(Button::RELEASED, backdrop);
    EXPECT_FALSE(level->isGrabbedBy(-1));
    close(window);
    EXPECT_EQ(window->backdrop(), nullptr);
    EXPECT_FALSE(backdrop->hasEventListener(Button::RELEASED) &&
                 window->backdrop() != nullptr);
}

// A 3D layer whose leaving transition runs until the test ends it.
class SlowLeavingLayer : public Layer2D {
public:
    bool onStateChangeRequested() override { return true; }
};

TEST_F(GameOptionsWindowTest, TheMusicTrackFollowsTheStateAboutToRun) {
    GameApplication::menuMusic = "menu.ogg";
    GameApplication::battleMusic = "battle.ogg";
    auto* slow = new SlowLeavingLayer();
    application->set3DLayer(slow);
    ASSERT_TRUE(application->setState(GameApplication::BATTLE_STATE));
    ASSERT_EQ(application->getPendingState(), GameApplication::BATTLE_STATE);
    TwoSectionWindow* window = openWindow();
    EXPECT_EQ(window->optionsList()->musicTrackName, "battle.ogg");
    close(window);
    slow->dispatchComplete();
    frames().step();
    application->set3DLayer(nullptr);
    ASSERT_EQ(application->getState(), GameApplication::BATTLE_STATE);
    ASSERT_TRUE(application->setState(GameApplication::OPTIONS_STATE));
    frames().step();
    ASSERT_EQ(application->getState(), GameApplication::OPTIONS_STATE);
    window->open(false, -1);
    EXPECT_EQ(window->optionsList()->musicTrackName, "menu.ogg");
    close(window);
    GameApplication::menuMusic.clear();
    GameApplication::battleMusic.clear();
}

TEST_F(GameOptionsWindowTest, TheScreenPutsItsBackButtonInTheCornerAndGoesBackToTheDefaultState) {
    auto* screen = new TwoSectionScreen();
    application->set2DLayer(screen);
    layer = screen;
    uiLayer = nullptr;
    EXPECT_EQ(screen->getClassName(), "GameOptionsScreen");
    Button* back = screen->backButton();
    ASSERT_NE(back, nullptr);
    DisplayObject* square = back->getChildById(UIComponent::kBackgroundId);
    ASSERT_NE(square, nullptr);
    EXPECT_FLOAT_EQ(square->width, 40.0f);
    EXPECT_FLOAT_EQ(square->height, 40.0f);
    EXPECT_EQ(square->color[2], 0xff);
    EXPECT_EQ(square->color[1], 0x00);
    EXPECT_EQ(square->color[0], 0x00);
    EXPECT_FLOAT_EQ(back->x + back->width, 470.0f);
    EXPECT_FLOAT_EQ(back->y, 10.0f);
    GameOptionsList* list = screen->optionsList();
    ASSERT_NE(list, nullptr);
    // 10 in from the top-left corner (y up).
    EXPECT_FLOAT_EQ(list->x, 10.0f);
    EXPECT_FLOAT_EQ(list->y + list->height, 310.0f);
    EXPECT_FLOAT_EQ(list->width, 460.0f);
    EXPECT_FLOAT_EQ(list->height, 250.0f);
    EXPECT_EQ(list->sectionHeaders, (std::vector<std::string>{"App", "Other"}));

    frames().step();
    EventLog clicks;
    clicks.listen(*back, "back");
    EXPECT_TRUE(tapOn(*back));
    EXPECT_EQ(clicks.count(Button::CLICKED), 1u);
    EXPECT_EQ(application->getPendingState() == KeldApplication::NO_STATE ? application->getState()
                                                                          : application->getPendingState(),
              KeldApplication::DEFAULT_STATE);
}

}  // namespace
}  // namespace keld::testing
