// Lists on the UI rig: moving and inserting items, scrolling to an item,
// the snap at a drag's end, paging by drags and by the wheel, the edge
// fade, the drag's end when a window opens over a modal backdrop, focus
// following, the child factory, and the clip rectangle handed over only
// when it changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/ApplicationEvents.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

// Counts the display list's clip work on the content.
class ListTestClipCounter : public Sprite {
public:
    void updateClipRect() override {
        ++updates;
        Sprite::updateClipRect();
    }
    int updates = 0;
};

bool listTestModalScreen = false;
bool listTestScreenQuery() { return listTestModalScreen; }

class ListTest : public UiTest {
protected:
    void TearDown() override {
        Button::setWindowScreenQuery(savedQuery_);
        listTestModalScreen = false;
        UiTest::TearDown();
    }
    // A list at (0, 0) with `count` items of the size, named "item<i>".
    List* listOf(int32_t direction, float listWidth, float listHeight, int count, float itemWidth, float itemHeight,
                 float spacing = 0.0f, float margin = 0.0f) {
        auto* list = addToLayer<List>(direction, listWidth, listHeight);
        list->spacing = spacing;
        list->margin = margin;
        for (int i = 0; i < count; ++i) {
            auto* item = new Sprite();
            item->setDimensions(itemWidth, itemHeight);
            item->setName("item" + std::to_string(i));
            list->addItem(item, false);
        }
        list->layout();
        return list;
    }
    static std::vector<std::string> names(const List& list) {
        std::vector<std::string> out;
        for (DisplayObject* item : list.items) out.push_back(item->getName());
        return out;
    }

    Button::WindowScreenQuery savedQuery_ = Button::setWindowScreenQuery(&listTestScreenQuery);
};

TEST_F(ListTest, SetUpAndDefaults) {
    List* list = listOf(0, 200, 300, 0, 0, 0);
    EXPECT_EQ(list->getClassName(), "List");
    EXPECT_EQ(list->kindCode, 6);
    EXPECT_TRUE(list->isList());
    EXPECT_TRUE(list->isScrollPane());
    EXPECT_EQ(list->getContent(), list->getLayout());
    EXPECT_EQ(list->getFocusManager(), list->getLayoutFocusManager());
    EXPECT_EQ(list->snapAlign, 0);
    EXPECT_TRUE(list->lockScrollX);
    EXPECT_FALSE(list->lockScrollY);
    List* row = listOf(1, 200, 300, 0, 0, 0);
    EXPECT_EQ(row->snapAlign, 6);
    EXPECT_TRUE(row->lockScrollY);
}

TEST_F(ListTest, MoveAndInsertKeepListAndLayoutInStep) {
    struct Row {
        const char* name;
        int from, to;
        std::vector<std::string> order;
    };
    const Row rows[] = {
        {"down: lands before the old holder of the index", 1, 4,
         {"item0", "item2", "item3", "item1", "item4", "item5"}},
        {"up", 4, 1, {"item0", "item4", "item1", "item2", "item3", "item5"}},
        {"same index: nothing", 2, 2, {"item0", "item1", "item2", "item3", "item4", "item5"}},
    };
    for (const Row& row : rows) {
        List* list = listOf(0, 100, 100, 6, 100, 20);
        list->moveItem(list->getItemAt(row.from), row.to, true);
        EXPECT_EQ(names(*list), row.order) << row.name;
        // The layout's child order is the list's.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(list->getLayout()->getChildAt(i), list->getItemAt(i)) << row.name;
    }

    List* list = listOf(0, 100, 100, 2, 100, 20);
    for (bool atCount : {false, true}) {
        auto* item = new Sprite();
        list->insertItem(item, atCount ? list->getItemCount() : -1, true);
        EXPECT_EQ(list->getItemAt(list->getItemCount() - 1), item) << atCount;
        EXPECT_EQ(list->getLayout()->getChildAt(list->getItemCount() - 1), item) << atCount;
    }
    auto* front = new Sprite();
    list->insertItem(front, 0, true);
    EXPECT_EQ(list->indexOf(front), 0);
    EXPECT_EQ(list->getLayout()->getChildAt(0), front);
    EXPECT_EQ(list->getItemAt(99), nullptr);
    EXPECT_EQ(list->findItemByName("item1"), list->getItemAt(2));
    EXPECT_FALSE(list->removeItem(list->getLayout(), false, false));
}

TEST_F(ListTest, ScrollToItemOnAVerticalList) {
    List* list = listOf(0, 100, 100, 10, 100, 50, 10, 5);
    DisplayObject* third = list->getItemAt(2);
    const float contentHeight = list->getContent()->height;
    EXPECT_FLOAT_EQ(contentHeight, 600);
    list->scrollToItem(third, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(list->getScrollY(), contentHeight - third->y - 50 - 10 - 5);
    list->scrollToItem(third, 6, 0, 0, 0);
    EXPECT_FLOAT_EQ(list->getScrollY(), contentHeight - third->y - 50 - 10 - 25);
}

TEST_F(ListTest, SnapOnReleaseScrollsToTheItemNearestTheCentre) {
    List* list = listOf(1, 300, 100, 10, 100, 100);
    list->snapOnRelease = true;
    EventLog log;
    log.listen(*list);
    dispatch(*list, makePress(200, 50));
    dispatch(*list, makeDrag(70, 50, -130, 0));
    EXPECT_FLOAT_EQ(list->getScrollX(), 130);
    dispatch(*list, makeRelease(70, 50));
    frames().run(0.5);
    // Centres at 50, 150, 250 ... against the list's centre at 130 + 150.
    EXPECT_FLOAT_EQ(list->getScrollX(), 100);
    EXPECT_EQ(log.ids(), (std::vector<int>{1, 101, 2}));
    EXPECT_EQ(log.entries()[1].data, list->getItemAt(2));
}

TEST_F(ListTest, PagingStepsOnceAndReArmsAfterTheRearmDistance) {
    List* list = listOf(0, 100, 100, 10, 100, 50);
    list->enablePaging(-1, 5, 20, 0);
    EventLog log;
    log.listen(*list);
    dispatch(*list, makePress(50, 50));
    const struct {
        float up;
        size_t pagesAfter;
    } steps[] = {{4, 0}, {6, 1}, {10, 1}, {20, 1}, {26, 2}};
    for (const auto& s : steps) {
        dispatch(*list, makeDrag(50, 50 + s.up, 0, 1));
        EXPECT_EQ(log.count(100), s.pagesAfter) << s.up;
    }
    EXPECT_FLOAT_EQ(list->getScrollY(), 100);
    // The content never follows the pointer.
    dispatch(*list, makeRelease(50, 76));
    EXPECT_EQ(log.ids().front(), 1);
    EXPECT_EQ(log.ids().back(), 2);
    EXPECT_FLOAT_EQ(list->getScrollY(), 100);
}

TEST_F(ListTest, WheelPagingAccumulatesToTheThreshold) {
    List* list = listOf(0, 100, 100, 10, 100, 50);
    list->enablePaging(-1, 5, 20, 0);
    EventLog log;
    log.listen(*list);
    movePointer(50, 50);
    // Below the threshold only the accumulator changes.
    EXPECT_FALSE(dispatch(*list, makeWheel(50, 50, -2.0f)));
    EXPECT_EQ(log.count(100), 0u);
    EXPECT_FALSE(dispatch(*list, makeWheel(50, 50, -1.0f)));
    EXPECT_EQ(log.count(100), 1u);
    EXPECT_FLOAT_EQ(list->getScrollY(), 50);
    EXPECT_FALSE(dispatch(*list, makeWheel(50, 50, 3.0f)));
    EXPECT_EQ(log.count(100), 2u);
    EXPECT_FLOAT_EQ(list->getScrollY(), 0);
}

TEST_F(ListTest, EdgeFadeWithItsExponent) {
    List* list = listOf(0, 100, 100, 4, 100, 50);
    list->enableEdgeFade(2);
    EXPECT_FALSE(list->clipContent);
    list->scrollToPosition(0, 25, 0, 0);
    EXPECT_FLOAT_EQ(list->getItemAt(0)->alpha, 0.25f);
    EXPECT_FLOAT_EQ(list->getItemAt(1)->alpha, 1.0f);
    EXPECT_FLOAT_EQ(list->getItemAt(2)->alpha, 0.25f);
    EXPECT_FLOAT_EQ(list->getItemAt(3)->alpha, 0.0f);
    list->disableEdgeFade();
    EXPECT_FLOAT_EQ(list->getItemAt(0)->alpha, 1.0f);
    list->setHideOutsideItems(true);
    EXPECT_FLOAT_EQ(list->getItemAt(3)->alpha, 0.0f);
    EXPECT_FLOAT_EQ(list->getItemAt(2)->alpha, 1.0f);
}

TEST_F(ListTest, ModalWindowEndsTheDrag) {
    List* list = listOf(0, 100, 100, 10, 100, 50);
    EventLog log;
    log.listen(*list);
    dispatch(*list, makePress(50, 50));
    applicationEvents().dispatchEvent(ApplicationEventIds::WINDOW_OPENED);
    EXPECT_TRUE(list->isDragging());
    listTestModalScreen = true;
    applicationEvents().dispatchEvent(ApplicationEventIds::WINDOW_OPENED);
    EXPECT_FALSE(list->isDragging());
    EXPECT_EQ(log.ids(), (std::vector<int>{1, 2}));
}

TEST_F(ListTest, FocusedItemScrollsToTheCentre) {
    FocusManager::setGlobalNavigation(true);
    List* list = listOf(0, 100, 100, 10, 100, 50);
    list->followLayoutFocus();
    list->focusScrollDuration = 0;
    list->layout();
    FocusManager* focus = list->getLayoutFocusManager();
    ASSERT_NE(focus, nullptr);
    focus->focusObject(list->getItemAt(4), true);
    FocusManager::setGlobalNavigation(false);
    EXPECT_FLOAT_EQ(list->getScrollY(), 4 * 50 - 25);
}

TEST_F(ListTest, ChildFactoryMakesAVerticalListOf200) {
    DisplayObject* made = createChildOfType("list");
    ASSERT_NE(made, nullptr);
    auto* list = static_cast<List*>(made);
    EXPECT_TRUE(list->isList());
    EXPECT_EQ(list->direction, 0);
    EXPECT_FLOAT_EQ(list->width, 200);
    EXPECT_FLOAT_EQ(list->height, 200);
    delete made;
}

TEST_F(ListTest, ClipHandedOverOnlyWhenItChanged) {
    auto* list = addToLayer<List>(0, 100.0f, 100.0f);
    auto* counted = new ListTestClipCounter();
    counted->setDimensions(100, 50);
    list->addItem(counted, true);
    frames().step();
    counted->updates = 0;
    frames().step(3);
    EXPECT_EQ(counted->updates, 0);
    list->setPosition(10, 0, 0);
    frames().step();
    EXPECT_GT(counted->updates, 0);
}

}  // namespace
}  // namespace keld::testing
