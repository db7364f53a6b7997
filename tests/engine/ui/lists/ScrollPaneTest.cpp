// Scroll panes on the UI rig: the children and their ids, clamping and the
// content's place, the lock, the fling with its friction and whole-unit
// end, drags (the desktop's no-fling, the direction lock, another
// pointer's release), the wheel turned sideways, paging's remembered
// step, a cleared content, the bar's size, and hiding the content off
// screen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/display/sprite/Fill.h"
#include "engine/ui/button/Button.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/lists/ScrollPane.h"
#include "engine/ui/slider/Slider.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class ScrollPaneTest : public UiTest {
protected:
    void TearDown() override {
        setDeviceClass(0);
        UiTest::TearDown();
    }
    // A pane at (0, 0) of the size over a sprite content of the size.
    ScrollPane* scrollPaneOver(float paneWidth, float paneHeight, float contentWidth, float contentHeight) {
        auto* pane = addToLayer<ScrollPane>(paneWidth, paneHeight);
        auto* body = new Sprite();
        body->setDimensions(contentWidth, contentHeight);
        pane->setContent(body);
        return pane;
    }
};

TEST_F(ScrollPaneTest, ChildrenIdsAndOrder) {
    ScrollPane* pane = scrollPaneOver(300, 300, 300, 1000);
    EXPECT_EQ(pane->getClassName(), "ScrollPane");
    EXPECT_TRUE(pane->isScrollPane());
    EXPECT_EQ(pane->getChildAt(0), pane->getChildById(1000));
    EXPECT_EQ(pane->getChildAt(1), pane->getContent());
    EXPECT_EQ(pane->getChildById(1003), pane->getContent());
    EXPECT_NE(pane->getChildById(1002), nullptr);
    ASSERT_NE(pane->verticalScrollBar.get(), nullptr);
    EXPECT_EQ(pane->getChildById(1005), pane->verticalScrollBar.get());
    EXPECT_EQ(pane->getChildById(1004), pane->horizontalScrollBar.get());
}

TEST_F(ScrollPaneTest, ClampingPlacesTheContent) {
    struct Row {
        const char* name;
        float contentHeight, overscrollEnd, request, stored, contentY;
    };
    const Row rows[] = {
        {"short content: nothing to scroll", 100, 0, 50, 0, 200},
        {"tall content: held at the end", 1000, 0, 900, 700, 0},
        {"overscroll widens the end", 1000, 40, 900, 740, 40},
        {"below the start", 1000, 0, -30, 0, -700},
    };
    for (const Row& row : rows) {
        ScrollPane* pane = scrollPaneOver(300, 300, 300, row.contentHeight);
        pane->overscrollEnd.y = row.overscrollEnd;
        pane->scrollToY(-1, row.request, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(pane->scrollY, row.stored) << row.name;
        EXPECT_FLOAT_EQ(pane->getContent()->y, row.contentY) << row.name;
        EXPECT_FLOAT_EQ(pane->paneFocusManager().scrollY, row.stored) << row.name;
    }
}

TEST_F(ScrollPaneTest, LockFixesTheAxisButTheSliderSeesTheRange) {
    ScrollPane* pane = scrollPaneOver(300, 300, 300, 1000);
    auto* slider = new Slider();
    pane->setVerticalSlider(slider, 290, 0);
    pane->lockScrollY = true;
    pane->lockedScrollY = 30;
    pane->layout();
    EXPECT_FLOAT_EQ(pane->getMinScrollY(), 30);
    EXPECT_FLOAT_EQ(pane->getMaxScrollY(), 30);
    EXPECT_FLOAT_EQ(pane->getScrollY(), 30);
    EXPECT_FLOAT_EQ(pane->getMaxScrollY(true), 700);
    EXPECT_FLOAT_EQ(slider->alpha, 1.0f);
}

TEST_F(ScrollPaneTest, FlingDecaysPerFrameAndEndsOnWholeUnits) {
    ScrollPane* pane = scrollPaneOver(300, 300, 300, 1000);
    pane->scrollToY(-1, 0.25f, 0.0f, 0.0f);
    pane->setVelocity(0.0f, 10.0f);
    frames().step();
    EXPECT_NEAR(pane->velocityY, 9.3f, 1e-5f);
    int frame = 1;
    while (pane->velocityY != 0.0f && frame < 200) {
        frames().step();
        ++frame;
    }
    EXPECT_EQ(frame, 64);
    EXPECT_EQ(pane->scrollY, std::round(pane->scrollY));
    EXPECT_GT(pane->scrollY, 100.0f);
}

TEST_F(ScrollPaneTest, DragFollowsThePointerAndFlingsExceptOnTheDesktop) {
    for (int deviceClass : {0, 2}) {
        setDeviceClass(deviceClass);
        ScrollPane* pane = scrollPaneOver(300, 300, 300, 1000);
        EventLog log;
        log.listen(*pane);
        dispatch(*pane, makePress(100, 100));
        EXPECT_TRUE(pane->isDragging());
        dispatch(*pane, makeDrag(100, 130, 0, 30));
        EXPECT_FLOAT_EQ(pane->getScrollY(), 30) << deviceClass;
        dispatch(*pane, makeRelease(100, 130));
        EXPECT_FALSE(pane->isDragging());
        EXPECT_EQ(log.ids(), (std::vector<int>{1, 2}));
        EXPECT_FLOAT_EQ(pane->velocityY, deviceClass == 2 ? 0.0f : 30.0f) << deviceClass;
    }
}

TEST_F(ScrollPaneTest, DirectionLockDropsASteepStep) {
    ScrollPane* pane = scrollPaneOver(300, 300, 1000, 1000);
    pane->dragAxisRatioX = 0.5f;
    pane->scrollTo(-1, 100, 100, 0, 0);
    dispatch(*pane, makePress(100, 100));
    dispatch(*pane, makeDrag(99, 105, -1, 5));
    EXPECT_FLOAT_EQ(pane->getScrollX(), 100);
    EXPECT_FLOAT_EQ(pane->getScrollY(), 105);
    // A flat step moves sideways.
    dispatch(*pane, makeDrag(89, 106, -10, 1));
    EXPECT_FLOAT_EQ(pane->getScrollX(), 110);
}

TEST_F(ScrollPaneTest, AnotherPointersReleaseKeepsTheDrag) {
    ScrollPane* pane = scrollPaneOver(300, 300, 300, 1000);
    dispatch(*pane, makePress(100, 100, 0));
    dispatch(*pane, makeRelease(100, 100, 1));
    EXPECT_TRUE(pane->isDragging());
    dispatch(*pane, makeDrag(100, 120, 0, 20, 0));
    EXPECT_FLOAT_EQ(pane->getScrollY(), 20);
    dispatch(*pane, makeTap(100, 120, 1, 0));
    EXPECT_FALSE(pane->isDragging());
}

TEST_F(ScrollPaneTest, WheelScrollsSidewaysWhenOnlyXScrolls) {
    ScrollPane* pane = scrollPaneOver(300, 300, 1000, 300);
    pane->scrollToX(-1, 100, 0, 0);
    movePointer(150, 150);
    EXPECT_FALSE(dispatch(*pane, makeWheel(150, 150, 1.0f)));
    EXPECT_FLOAT_EQ(pane->getScrollX(), 97.5f);
    // Outside the pane the wheel does nothing.
    movePointer(400, 150);
    EXPECT_TRUE(dispatch(*pane, makeWheel(400, 150, 1.0f)));
    EXPECT_FLOAT_EQ(pane->getScrollX(), 97.5f);
}

TEST_F(ScrollPaneTest, FirstPageDirectionFixesTheStep) {
    ScrollPane* pane = scrollPaneOver(200, 300, 2000, 2000);
    pane->pageDown(-1, 0, 0);
    EXPECT_FLOAT_EQ(pane->getScrollY(), 300);
    pane->pageRight(-1, 0, 0);
    EXPECT_FLOAT_EQ(pane->getScrollX(), 300);
    pane->pageUp(-1, 0, 0);
    EXPECT_FLOAT_EQ(pane->getScrollY(), 0);
}

TEST_F(ScrollPaneTest, ClearedContentKeepsExtentsUntilTheNextLayout) {
    ScrollPane* pane = scrollPaneOver(300, 300, 300, 1000);
    DisplayObject* old = pane->getContent();
    pane->setContent(nullptr);
    EXPECT_FLOAT_EQ(pane->scrollExtentY, 700);
    EXPECT_FLOAT_EQ(pane->getMaxScrollY(), 0);
    EXPECT_FLOAT_EQ(pane->getMinScrollY(), 0);
    EXPECT_FLOAT_EQ(pane->getScrollY(), 0);
    EXPECT_EQ(pane->getChildById(1003), nullptr);
    // Not destroyed: only taken off the pane.
    EXPECT_FALSE(old->isReleased());
    EXPECT_EQ(old->parent, nullptr);
    delete old;
    pane->layout();
    EXPECT_FLOAT_EQ(pane->scrollExtentY, 0);
}

TEST_F(ScrollPaneTest, BarSizeAndPlace) {
    ScrollPane* pane = scrollPaneOver(300, 300, 300, 1000);
    pane->showScrollBars = true;
    pane->layout();
    Fill* bar = pane->verticalScrollBar.get();
    EXPECT_FLOAT_EQ(bar->width, 4);
    EXPECT_NEAR(bar->height, 86.4f, 1e-4f);
    pane->scrollToY(-1, 700, 0, 0);
    pane->updateScrollIndicators();
    // At the end the bar sits a margin above the bottom.
    EXPECT_NEAR(bar->y, 300 - 86.4f - 4 - (300 - 12 - 86.4f), 1e-3f);
    dispatch(*pane, makePress(100, 100));
    frames().run(0.3);
    EXPECT_NEAR(bar->alpha, 0.6f, 1e-4f);
    dispatch(*pane, makeRelease(100, 100));
    frames().run(0.5);
    EXPECT_FLOAT_EQ(bar->alpha, 0.0f);
}

// Kept bars show on their own while the content scrolls, and come back
// after a drag's fade; short content or bars not kept stay hidden.
TEST_F(ScrollPaneTest, KeptBarsShowWhileTheContentScrolls) {
    struct Row {
        const char* name;
        bool keep;
        float contentHeight;
        float alpha;
    };
    const Row rows[] = {
        {"kept, tall content", true, 1000, 0.6f},
        {"kept, short content", true, 200, 0.0f},
        {"not kept", false, 1000, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScrollPane* pane = scrollPaneOver(300, 300, 300, row.contentHeight);
        pane->showScrollBars = true;
        pane->keepScrollBars = row.keep;
        pane->layout();
        pane->update();
        Fill* bar = pane->verticalScrollBar.get();
        EXPECT_NEAR(bar->alpha, row.alpha, 1e-4f);
        dispatch(*pane, makePress(100, 100));
        frames().run(0.3);
        dispatch(*pane, makeRelease(100, 100));
        frames().run(0.5);
        EXPECT_NEAR(bar->alpha, row.alpha, 1e-4f) << "after a drag";
    }
}

TEST_F(ScrollPaneTest, ContentHiddenOffScreenAndUntouchedUnderAnInvisibleParent) {
    ScrollPane* pane = scrollPaneOver(100, 100, 100, 1000);
    DisplayObject* body = pane->getContent();
    pane->setPosition(600, 0, 0);
    frames().step();
    EXPECT_EQ(body->visibilityCounter, 0);
    pane->setPosition(10, 10, 0);
    frames().step();
    EXPECT_EQ(body->visibilityCounter, 1);
    EXPECT_NE(body->clipRect.width, 0);

    auto* holder = addToLayer<Sprite>();
    auto* hidden = add<ScrollPane>(holder, 100.0f, 100.0f);
    auto* inner = new Sprite();
    inner->setDimensions(100, 1000);
    hidden->setContent(inner);
    holder->alpha = 0.0f;
    hidden->setPosition(600, 0, 0);
    frames().step();
    EXPECT_EQ(inner->visibilityCounter, 1);
}

TEST_F(ScrollPaneTest, PageButtonsShowWhereTheyCanPageAndSlidersFollow) {
    ScrollPane* pane = scrollPaneOver(300, 300, 300, 1000);
    auto* up = new Button();
    auto* down = new Button();
    pane->setVerticalButtons(up, down);
    pane->updateScrollIndicators();
    EXPECT_FLOAT_EQ(up->alpha, 0.0f);
    EXPECT_FLOAT_EQ(down->alpha, 1.0f);
    down->dispatchEvent(Button::CLICKED);
    frames().run(0.4);
    EXPECT_FLOAT_EQ(pane->getScrollY(), 300);
    EXPECT_FLOAT_EQ(up->alpha, 1.0f);
    pane->scrollToY(-1, 700, 0, 0);
    pane->updateScrollIndicators();
    EXPECT_FLOAT_EQ(down->alpha, 0.0f);

    auto* slider = new Slider();
    pane->setVerticalSlider(slider, 290, 0);
    EXPECT_NEAR(slider->getValue(), 700.0, 1e-3);
    EXPECT_EQ(pane->getChildIndex(slider), pane->getChildIndex(pane->getContent()) + 1);
    slider->setValue(false, 120.0);
    EXPECT_FLOAT_EQ(pane->getScrollY(), 120);
}

}  // namespace
}  // namespace keld::testing
