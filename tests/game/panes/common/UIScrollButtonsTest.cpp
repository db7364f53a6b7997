// The pad's scroll buttons on the UI rig: a step each way through a list of
// three pages, the ends, the paged event only on a paging list, the
// visibility with the pad, and nothing before the owner sets the list.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/display/sprite/Sprite.h"
#include "engine/input/GamePad.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/lists/List.h"
#include "game/panes/common/UIScrollButtons.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

// A pad whose connection the test switches.
class SwitchedGamePad : public ConnectedGamePad {
public:
    bool connected = true;
    bool isConnected(int pad) override { return connected && pad == 0; }
};

class UIScrollButtonsTest : public UiTest {
protected:
    static constexpr float kPage = 100.0f;

    void SetUp() override {
        UiTest::SetUp();
        pad = new SwitchedGamePad();
        IGamePad::setCurrent(pad);
        list = new List(List::kHorizontal, kPage, 40.0f);
        for (int i = 0; i < 3; ++i) {
            auto* page = new Sprite();
            page->width = kPage;
            page->height = 40.0f;
            list->addItem(page, true);
            auto* dot = new ToggleButton();
            layer->addChild(dot);
            toggles.addToggle(dot);
            dots.push_back(dot);
        }
        layer->addChild(list);
        buttons = new UIScrollButtons(200.0f, 20.0f, 0.75f);
        layer->addChild(buttons);
        buttons->scrolledList = list;
        buttons->pageToggles = &toggles;
        log.listen(*list);
        stepper->step();
    }

    // The selected dot, -1 for none.
    int selected() { return toggles.firstOnIndex(); }
    float scrolledPages() const { return std::fabs(list->getScrollX()) / kPage; }

    SwitchedGamePad* pad = nullptr;
    List* list = nullptr;
    ToggleManager toggles{1, false};
    std::vector<ToggleButton*> dots;
    UIScrollButtons* buttons = nullptr;
    EventLog log;
};

TEST_F(UIScrollButtonsTest, TheButtonsStepOneItemAndStopAtTheEnds) {
    struct Case {
        int from;
        bool next;
        int to;
    };
    // From -1: no dot selected.
    const Case cases[] = {{-1, true, 0}, {-1, false, -1}, {0, false, 0}, {0, true, 1},
                          {2, true, 2},  {2, false, 1},   {1, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.next ? " RB" : " LB"));
        toggles.deselectAll();
        if (c.from >= 0) toggles.toggleAt(c.from, false);
        list->scrollToItemIndex(c.from < 0 ? 0 : c.from, -1, 0.0f, 0.0f, 0.0f);
        stepper->step();
        if (c.next) {
            buttons->scrollNext(nullptr);
        } else {
            buttons->scrollPrevious(nullptr);
        }
        stepper->step();
        EXPECT_EQ(selected(), c.to);
        EXPECT_NEAR(scrolledPages(), float(c.to < 0 ? 0 : c.to), 0.01f);
    }
    EXPECT_EQ(log.count(List::PAGED), 0u);
}

TEST_F(UIScrollButtonsTest, APagingListHearsThePagedEventWithTheIndex) {
    list->enablePaging(-1, 5.0f, 20.0f, 0.0f);
    buttons->scrollNext(nullptr);
    ASSERT_EQ(log.count(List::PAGED), 1u);
    EXPECT_EQ(log.entries().back().ints.at("index"), 0);
    // At either end nothing happens, and nothing is sent.
    buttons->scrollPrevious(nullptr);
    EXPECT_EQ(log.count(List::PAGED), 1u);
    toggles.toggleAt(2, false);
    buttons->scrollNext(nullptr);
    EXPECT_EQ(log.count(List::PAGED), 1u);
    buttons->scrollPrevious(nullptr);
    EXPECT_EQ(log.count(List::PAGED), 2u);
    EXPECT_EQ(log.entries().back().ints.at("index"), 1);
}

TEST_F(UIScrollButtonsTest, TheShoulderButtonsClickThrough) {
    buttons->nextButton()->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(selected(), 0);
    buttons->nextButton()->dispatchEvent(Button::CLICKED);
    buttons->previousButton()->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(selected(), 0);
    EXPECT_FLOAT_EQ(buttons->previousButton()->x, 0.0f);
    EXPECT_FLOAT_EQ(buttons->nextButton()->x, 200.0f);
    EXPECT_FLOAT_EQ(buttons->nextButton()->y, 10.0f);
    EXPECT_FLOAT_EQ(buttons->nextButton()->scaleX, 0.75f);
}

TEST_F(UIScrollButtonsTest, WithoutTheListOrTheTogglesNothingHappens) {
    for (const bool withList : {true, false}) {
        buttons->scrolledList = withList ? list : nullptr;
        buttons->pageToggles = withList ? nullptr : &toggles;
        buttons->scrollNext(nullptr);
        buttons->scrollPrevious(nullptr);
        EXPECT_EQ(selected(), -1);
    }
}

TEST_F(UIScrollButtonsTest, ThePromptsShowOnlyWhileAPadIsConnected) {
    EXPECT_FLOAT_EQ(buttons->alpha, 1.0f);
    pad->connected = false;
    pad->events.dispatchEvent(GAME_PAD_DISCONNECTED);
    EXPECT_FLOAT_EQ(buttons->alpha, 0.0f);
    pad->connected = true;
    pad->events.dispatchEvent(GAME_PAD_CONNECTED);
    EXPECT_FLOAT_EQ(buttons->alpha, 1.0f);
    // Gone, it no longer listens.
    buttons->destroy();
    pad->events.dispatchEvent(GAME_PAD_DISCONNECTED);
}

}  // namespace
}  // namespace keld::testing
