// The grid list in the UI rig: cells and content, the recycled views and
// their bindings, selection, the bound collection, item changes, focus
// navigation by pushed keys and pad buttons, and scrolling to items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/data/Data.h"
#include "engine/data/DataCollection.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/DynamicList.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

constexpr float kDynListCell = 40.0f;

// Counts its refreshes: the list refreshes views whose selection it changed.
class DynListRow : public ListItem {
public:
    DynListRow() : ListItem(nullptr, "", "", "") { setSize(kDynListCell, kDynListCell); }
    ListItem* clone(Object* dataObject) const override {
        auto* row = new DynListRow();
        row->setData(dataObject);
        return row;
    }
    void refresh() override {
        ++refreshes;
        ListItem::refresh();
    }
    int refreshes = 0;
};

class DynamicListTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        savedNavigation_ = FocusManager::globalNavigation();
        FocusManager::setGlobalNavigation(false);
        frames().setRate(100.0f);
    }
    void TearDown() override {
        for (auto* list : lists_) list->setDataSource(nullptr);
        UiTest::TearDown();
        FocusManager::deleteFreeItems();
        FocusManager::setGlobalNavigation(savedNavigation_);
        while (FocusManager::navigationCount() < 1) FocusManager::pushActive();
        while (FocusManager::navigationCount() > 1) FocusManager::popActive();
    }

    // A list on the layer at (x, y) with a 40 x 40 prototype (or none).
    DynamicList* dynListMake(int32_t dir, float w, float h, bool prototype = true, float x = 0.0f, float y = 0.0f) {
        auto* list = addToLayer<DynamicList>(prototype ? new DynListRow() : nullptr, dir, w, h);
        list->setPosition(x, y, 0.0f);
        lists_.push_back(list);
        return list;
    }
    // n objects, members of `source` in order.
    std::vector<Object*> dynListObjects(int n) {
        std::vector<Object*> out;
        for (int i = 0; i < n; ++i) {
            auto* o = make<Object>();
            o->setName("item" + std::to_string(i));
            source.add(o);
            out.push_back(o);
        }
        return out;
    }
    static int32_t indexOf(const DynamicList& list, const Object* o) {
        return o->getIntProperty(list.getIndexPropertyName());
    }
    static int32_t selectionOf(const DynamicList& list, const Object* o) {
        return o->getIntProperty(list.getSelectionPropertyName());
    }
    // The views in use (display state 0).
    static std::vector<ListItem*> shownViews(const DynamicList& list) {
        std::vector<ListItem*> out;
        for (int32_t v = 0; v < list.getViewCount(); ++v)
            if (ListItem* view = list.getViewAt(v); view && view->cullMode != 2) out.push_back(view);
        return out;
    }

    DataCollection source;
    EventLog log;

private:
    std::vector<DynamicList*> lists_;
    bool savedNavigation_ = false;
};

TEST_F(DynamicListTest, AlignKeysReadTheirFirstCharacter) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {{"center", 6}, {"Bottom", 1}, {"middle", 2}, {"right", 3}, {"Top", 0}, {"", 2}};
    for (const auto& c : cases) {
        DynamicList* list = dynListMake(0, 200, 200);
        Data entry;
        entry.child("align").setText(c.text);
        list->setProperties(entry);
        EXPECT_EQ(list->align, c.expected) << c.text;
    }
}

TEST_F(DynamicListTest, ZeroRowsFromADocumentSizeTheGridAsOneRow) {
    DynamicList* list = dynListMake(1, 200, 100);
    Data entry;
    entry.child("rows").setInt(0);
    entry.child("list_dirV").setInt(0);
    list->setProperties(entry);
    list->setDataSource(&source);
    dynListObjects(5);
    EXPECT_EQ(list->rows, 0);
    DisplayObject* content = list->getContent();
    EXPECT_TRUE(std::isfinite(content->width));
    EXPECT_FLOAT_EQ(content->width, 5.0f * kDynListCell);
    EXPECT_FLOAT_EQ(content->height, kDynListCell);
    EXPECT_EQ(list->columnCount, 5);
    EXPECT_FLOAT_EQ(list->cellOf(3).x, 3.0f);
}

TEST_F(DynamicListTest, AVerticalGridFillsRowsFromTheTop) {
    DynamicList* list = dynListMake(0, 308, 132);
    list->cols = 7;
    list->margin = 2;
    list->spacing = 4;
    list->setItems(dynListObjects(15));
    EXPECT_EQ(list->rowCount, 3);
    EXPECT_EQ(list->cellOf(0).x, 0.0f);
    EXPECT_EQ(list->cellOf(0).y, 2.0f);
    EXPECT_EQ(list->cellOf(14).x, 0.0f);
    EXPECT_EQ(list->cellOf(14).y, 0.0f);
    EXPECT_FLOAT_EQ(list->getContent()->width, 308.0f);
    EXPECT_FLOAT_EQ(list->getContent()->height, 132.0f);
    EXPECT_FLOAT_EQ(list->getItemPosition(8).x, 46.0f);
    EXPECT_FLOAT_EQ(list->getItemPosition(8).y, 46.0f);
    // Every item fits: one view each, on its cell.
    EXPECT_EQ(list->getViewCount(), 15);
    for (const Object* o : list->getDataItems()) {
        ListItem* view = list->getViewForItem(o);
        ASSERT_NE(view, nullptr);
        const Vector2 p = list->getItemPosition(indexOf(*list, o));
        EXPECT_FLOAT_EQ(view->x, p.x);
        EXPECT_FLOAT_EQ(view->y, p.y);
    }
}

TEST_F(DynamicListTest, AHorizontalGridOfTwoRows) {
    for (const auto& [count, row0, row1] : {std::tuple{4, 0.0f, 1.0f}, std::tuple{5, 1.0f, 0.0f}}) {
        DynamicList* list = dynListMake(1, 300, 80);
        list->rows = 2;
        list->setItems(dynListObjects(count));
        EXPECT_EQ(list->cellOf(0).y, row0) << count;
        EXPECT_EQ(list->cellOf(1).y, row1) << count;
    }
}

TEST_F(DynamicListTest, GetItemAtClampsAndAnEmptyListAnswersNull) {
    DynamicList* list = dynListMake(0, 200, 200);
    EXPECT_EQ(list->getDataItemAt(0), nullptr);
    auto objects = dynListObjects(3);
    list->setItems(objects);
    EXPECT_EQ(list->getDataItemAt(99), objects[2]);
    EXPECT_EQ(list->getDataItemAt(-4), objects[0]);
    EXPECT_EQ(list->getItemCount(), 3);
}

TEST_F(DynamicListTest, ASecondViewToggledOnDeselectsTheFirstUnderALimitOfOne) {
    DynamicList* list = dynListMake(0, 200, 200);
    list->cols = 4;
    list->maxSelected = 1;
    auto objects = dynListObjects(4);
    list->setItems(objects);
    log.listen(*list);
    auto* first = static_cast<DynListRow*>(list->getViewForItem(objects[0]));
    auto* second = static_cast<DynListRow*>(list->getViewForItem(objects[1]));
    ASSERT_TRUE(first && second);
    first->toggle();
    EXPECT_GT(selectionOf(*list, objects[0]), 0);
    first->refreshes = second->refreshes = 0;
    log.clear();
    second->toggle();
    EXPECT_EQ(selectionOf(*list, objects[0]), 0);
    EXPECT_GT(selectionOf(*list, objects[1]), 0);
    EXPECT_FALSE(first->isOn());
    EXPECT_TRUE(second->isOn());
    EXPECT_GE(first->refreshes, 1);
    EXPECT_GE(second->refreshes, 1);
    const std::vector<int> ids = log.ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), DynamicList::SELECTION_CHANGED), 1);
}

TEST_F(DynamicListTest, SelectionOrderIsTheOrderOfSelecting) {
    DynamicList* list = dynListMake(0, 200, 200);
    list->cols = 3;
    auto o = dynListObjects(3);  // A, B, C
    list->setItems(o);
    list->selectItem(o[2]);
    list->selectItem(o[0]);
    list->selectItem(o[1]);
    EXPECT_EQ(list->getSelectedItems(), (std::vector<Object*>{o[2], o[0], o[1]}));
    EXPECT_EQ(list->getSelectedIndices(), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(list->getSelectedCount(), 3);  // no limit
    EXPECT_EQ(list->getFirstSelectedItem(), o[2]);
    list->clearSelection();
    EXPECT_EQ(list->getSelectedCount(), 0);
    EXPECT_EQ(list->getFirstSelectedItem(), nullptr);
    list->selectIndex(50);
    EXPECT_EQ(list->getSelectedItems(), (std::vector<Object*>{o[2]}));
}

TEST_F(DynamicListTest, ScrollToIndexOutsideTheItemsDoesNothing) {
    DynamicList* list = dynListMake(0, 100, 100);
    list->cols = 2;
    list->setItems(dynListObjects(40));
    list->scrollToIndex(30, 6, 0.0f);
    const float y = list->getScrollY();
    EXPECT_GT(y, 0.0f);
    list->scrollToIndex(-1, 6, 0.0f);
    list->scrollToIndex(40, 6, 0.0f);
    EXPECT_FLOAT_EQ(list->getScrollY(), y);
}

TEST_F(DynamicListTest, InsertingRenumbersAndClearsEverySelection) {
    DynamicList* list = dynListMake(0, 200, 200);
    auto o = dynListObjects(4);
    list->setItems(std::vector<Object*>{o[0], o[1], o[2]});
    list->selectItem(o[1]);
    list->insertItem(o[3], 0, true);
    EXPECT_EQ(list->getDataItems(), (std::vector<Object*>{o[3], o[0], o[1], o[2]}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(indexOf(*list, list->getDataItemAt(i)), i);
        EXPECT_EQ(selectionOf(*list, list->getDataItemAt(i)), 0);
    }
    // Removing renumbers what follows.
    list->removeItem(o[0]);
    EXPECT_EQ(list->getDataItems(), (std::vector<Object*>{o[3], o[1], o[2]}));
    EXPECT_EQ(indexOf(*list, o[2]), 2);
}

TEST_F(DynamicListTest, WithoutAPrototypeNothingIsShown) {
    DynamicList* list = dynListMake(0, 200, 200, false);
    list->setItems(dynListObjects(10));
    EXPECT_EQ(list->getViewCount(), 0);
    EXPECT_EQ(list->getContent()->getNumChildren(), 0);
}

TEST_F(DynamicListTest, TwoListsKeepTheirOwnPropertiesOnOneObject) {
    DynamicList* a = dynListMake(0, 200, 200);
    DynamicList* b = dynListMake(0, 200, 200, true, 200.0f);
    auto o = dynListObjects(3);
    a->setItems(o);
    b->setItems(std::vector<Object*>{o[2], o[1]});
    EXPECT_EQ(a->getIndexPropertyName(), "listIndex" + a->getIdString());
    EXPECT_EQ(b->getSelectionPropertyName(), "listSelected" + b->getIdString());
    EXPECT_NE(a->getIndexPropertyName(), b->getIndexPropertyName());
    EXPECT_EQ(indexOf(*a, o[2]), 2);
    EXPECT_EQ(indexOf(*b, o[2]), 0);
    b->selectItem(o[2]);
    EXPECT_EQ(selectionOf(*a, o[2]), 0);
    EXPECT_GT(selectionOf(*b, o[2]), 0);
}

TEST_F(DynamicListTest, ASizeChangeOfTheSourceRebuildsAndKeepsTheScroll) {
    DynamicList* list = dynListMake(0, 100, 100);
    list->cols = 2;
    list->ownsItems = true;
    auto o = dynListObjects(20);
    list->setDataSource(&source);
    list->selectItem(o[3]);
    list->scrollToPosition(0.0f, 60.0f, 0.0f, 0.0f);
    std::vector<TypedReference<ListItem>> old;
    for (int32_t v = 0; v < list->getViewCount(); ++v) old.emplace_back(list->getViewAt(v));
    ASSERT_FALSE(old.empty());
    source.add(make<Object>());
    EXPECT_EQ(list->getItemCount(), 21);
    EXPECT_FLOAT_EQ(list->getScrollY(), 60.0f);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(selectionOf(*list, list->getDataItemAt(i)), 0);
    for (auto& view : old)
        for (int32_t v = 0; v < list->getViewCount(); ++v) EXPECT_NE(list->getViewAt(v), view.get());
    EXPECT_GT(list->getViewCount(), 0);
    deleteDeferredObjects();
    for (auto& view : old) EXPECT_EQ(view.get(), nullptr) << "destroyed with the destroy-children flag";
}

TEST_F(DynamicListTest, ClearingWithoutTheDestroyFlagKeepsOtherChildrenAndReleasesTheViews) {
    DynamicList* list = dynListMake(0, 100, 100);
    list->ownsItems = false;
    list->setItems(dynListObjects(4));
    auto* extra = make<Sprite>();
    list->getContent()->addChild(extra);
    TypedReference<ListItem> view(list->getViewAt(0));
    ASSERT_TRUE(view.get());
    list->clear();
    EXPECT_EQ(list->getViewCount(), 0);
    EXPECT_EQ(extra->parent, nullptr) << "removed, not destroyed";
    deleteDeferredObjects();
    EXPECT_EQ(view.get(), nullptr);
}

TEST_F(DynamicListTest, ScrollingAThousandItemsRecyclesTheViews) {
    DynamicList* list = dynListMake(0, 308, 200, true, 20.0f, 30.0f);
    list->cols = 7;
    list->margin = 2;
    list->spacing = 4;
    list->setItems(dynListObjects(1000));
    const float bottom = list->getMaxScrollY();
    ASSERT_GT(bottom, 1000.0f);
    // At most ceil(200 / 44) + 1 rows are visible at once.
    const int32_t limit = 7 * (200 / 44 + 2);
    // Steps of well under a row (44) reach every row one at a time and
    // land at many offsets within it.
    for (float y = 0.0f; y <= bottom + 5.0f; y += 17.3f) {
        list->scrollToPosition(0.0f, y, 0.0f, 0.0f);
        frames().step();
        EXPECT_LE(list->getViewCount(), limit) << y;
        for (ListItem* view : shownViews(*list)) {
            const Object* item = view->getData();
            ASSERT_NE(item, nullptr);
            const Vector2 p = list->getItemPosition(indexOf(*list, item));
            EXPECT_FLOAT_EQ(view->x, p.x) << y;
            EXPECT_FLOAT_EQ(view->y, p.y) << y;
            EXPECT_TRUE(list->isItemVisible(item)) << y;
        }
    }
}

TEST_F(DynamicListTest, TheVisibleRangeShowsWhatTestingEveryItemShows) {
    std::mt19937 random(8812);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int dir : {0, 1}) {
        DynamicList* ranged = dynListMake(dir, 250, 180, true, 10.0f, 20.0f);
        DynamicList* every = dynListMake(dir, 250, 180, true, 10.0f, 20.0f);
        every->testEveryItem = true;
        for (DynamicList* list : {ranged, every}) {
            list->cols = 5;
            list->rows = 3;
            list->margin = 3;
            list->spacing = 5;
            list->clipContent = dir == 0;  // the screen rectangle for the horizontal grid
        }
        auto objects = dynListObjects(300);
        ranged->setItems(objects);
        every->setItems(objects);
        for (int step = 0; step < 60; ++step) {
            const float x = unit(random) * ranged->getMaxScrollX(), y = unit(random) * ranged->getMaxScrollY();
            for (DynamicList* list : {ranged, every}) {
                list->scrollToPosition(x, y, 0.0f, 0.0f);
                frames().step();
            }
            auto bound = [](const DynamicList& list) {
                std::vector<std::pair<std::string, std::pair<float, float>>> out;
                for (ListItem* view : shownViews(list)) out.push_back({view->getData()->getName(), {view->x, view->y}});
                std::sort(out.begin(), out.end());
                return out;
            };
            EXPECT_EQ(bound(*ranged), bound(*every)) << "direction " << dir << " step " << step;
            EXPECT_EQ(ranged->getViewCount(), every->getViewCount());
        }
    }
}

TEST_F(DynamicListTest, AViewSetAsideIgnoresItsToggle) {
    DynamicList* list = dynListMake(0, 100, 50);
    list->cols = 2;
    auto o = dynListObjects(20);
    list->setItems(o);
    log.listen(*list);
    ListItem* view = list->getViewForItem(o[0]);
    ASSERT_NE(view, nullptr);
    list->scrollToPosition(0.0f, 400.0f, 0.0f, 0.0f);
    frames().step();
    // The view went to another item or aside; set it aside by hand.
    view->setCullMode(2, true);
    Object* bound = view->getData();
    view->toggle();
    if (bound) EXPECT_EQ(selectionOf(*list, bound), 0);
    EXPECT_TRUE(log.ids().empty());
}

// Navigation pushed as raw keys and pad buttons through the action
// controller, as a frame gets them.
class DynamicListNavigationTest : public DynamicListTest {
protected:
    void SetUp() override {
        DynamicListTest::SetUp();
        registerDefaultInputActions();
        InputActionController* c = InputActionController::instance();
        c->reset();
        c->enableLegacyPadEvents();
        c->setBaseLayer(kBaseActionLayer);
        inputEventBuffer().clear();
        setKeyboardPresent(true);
        connectGamePad();
        useGamePadInput();
        setPointerInput(false);
    }
    void TearDown() override {
        InputActionController::instance()->reset();
        resetInputActions();
        resetKeyState();
        inputEventBuffer().clear();
        DynamicListTest::TearDown();
    }
    // One frame of input: what the platform posted, then the frame.
    void dynListFrame() {
        application->processInput();
        if (getenv("DYNDBG")) {
            InputEvent* ev = inputEventBuffer().readEvents();
            for (int i = 0; i < inputEventBuffer().readCount(); ++i)
                fprintf(stderr, "rec dev %d type %d idx %d action '%s' consumed %d x %f y %f\n", ev[i].device, ev[i].type, ev[i].index, ev[i].actionName.c_str(), int(ev[i].consumed), ev[i].x, ev[i].y);
            fprintf(stderr, "mode %d navActive %d navcount %d\n", Device::inputMode(), int(FocusManager::isNavigationInputActive()), FocusManager::navigationCount());
        }
        frames().step();
    }
    // A key as the platform reports it.
    void dynListKey(int key) {
        for (const bool down : {true, false}) {
            setKeyState(key, down);  // writes the key's record too
            dynListFrame();
        }
    }
    // A pad button through the pad's queue.
    void dynListPad(int button) {
        for (const int type : {kInputPadButtonDown, kInputPadButtonUp}) {
            IGamePad::current()->addPadEvent(button, type, 0.0f, 0.0f);
            IGamePad::current()->flush();
            dynListFrame();
        }
    }
    // A grid of 7 columns, 3 rows shown, 70 items, one selection at most.
    DynamicList* dynListGrid() {
        DynamicList* list = dynListMake(0, 308, 132, true, 10.0f, 20.0f);
        list->cols = 7;
        list->margin = 2;
        list->spacing = 4;
        list->maxSelected = 1;
        objects = dynListObjects(70);
        list->setItems(objects);
        return list;
    }
    // Where scrollToIndex(index, 6, ...) ends.
    static float dynListCentredY(DynamicList* list, int32_t index) {
        const float was = list->getScrollY();
        list->scrollToIndex(index, 6, 0.0f);
        const float y = list->getScrollY();
        list->scrollToPosition(0.0f, was, 0.0f, 0.0f);
        return y;
    }
    std::vector<Object*> objects;
};

TEST_F(DynamicListNavigationTest, KeysAndPadMoveFocusAndSelectionToTheNeighbour) {
    constexpr int kDynListKeyD = kKeyA + ('D' - 'A');
    DynamicList* list = dynListGrid();
    list->scrollToIndex(14, 0, 0.0f);
    frames().step();
    list->setFocused(true);
    ListItem* start = list->getViewForItem(objects[15]);
    ASSERT_NE(start, nullptr);
    list->focusManager.focusObject(start, false);
    log.listen(*list);
    const float target = dynListCentredY(list, 16);
    const float before = list->getScrollY();
    ASSERT_NE(target, before);

    dynListKey(kDynListKeyD);
    EXPECT_EQ(list->focusManager.focusedObject(false), list->getViewForItem(objects[16]));
    EXPECT_EQ(list->getSelectedItems(), (std::vector<Object*>{objects[16]}));
    std::vector<int> ids = log.ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), DynamicList::SELECTION_CHANGED), 1);
    EXPECT_TRUE(list->isScrollAnimating());
    EXPECT_FLOAT_EQ(list->getScrollY(), target);
    frames().run(0.15);
    EXPECT_GT(std::fabs(list->getContentScrollY() - target), 0.01f) << "still on its way";
    frames().run(0.15);
    EXPECT_NEAR(list->getContentScrollY(), target, 0.01f);

    log.clear();
    dynListPad(kPadDpadRight);
    EXPECT_EQ(list->getSelectedItems(), (std::vector<Object*>{objects[17]}));
    ids = log.ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), DynamicList::SELECTION_CHANGED), 1);
}

TEST_F(DynamicListNavigationTest, WithoutALimitFocusMovesSelectNothing) {
    constexpr int kDynListKeyD = kKeyA + ('D' - 'A');
    DynamicList* list = dynListGrid();
    list->maxSelected = 0;
    list->setFocused(true);
    list->focusManager.focusObject(list->getViewForItem(objects[1]), false);
    dynListKey(kDynListKeyD);
    EXPECT_EQ(list->focusManager.focusedObject(false), list->getViewForItem(objects[2]));
    EXPECT_EQ(list->getSelectedCount(), 0);
    for (Object* o : {objects[0], objects[3], objects[5]}) list->getViewForItem(o)->toggle();
    EXPECT_EQ(list->getSelectedCount(), 3);
}

TEST_F(DynamicListNavigationTest, WrappingFromTheFirstItemJumpsToTheLast) {
    constexpr int kDynListKeyA = kKeyA;
    DynamicList* list = dynListGrid();
    list->setFocused(true);
    list->selectItem(objects[0]);
    list->focusManager.focusObject(list->getViewForItem(objects[0]), false);
    ASSERT_EQ(list->getViewForItem(objects[69]), nullptr);
    log.listen(*list);
    const int32_t navigation = FocusManager::navigationCount();
    dynListKey(kDynListKeyA);  // left from column 0 wraps to column 6
    EXPECT_EQ(list->getSelectedItems(), (std::vector<Object*>{objects[69]}));
    const std::vector<int> ids = log.ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), DynamicList::SELECTION_CHANGED), 2);
    EXPECT_LT(FocusManager::navigationCount(), navigation) << "paused";
    frames().run(0.3);
    EXPECT_EQ(FocusManager::navigationCount(), navigation);
    EXPECT_NEAR(list->getContentScrollY(), list->getMaxScrollY(), 0.01f);
    EXPECT_EQ(list->getSelectedItems(), (std::vector<Object*>{objects[69]})) << "the released key moves nothing";
}

TEST_F(DynamicListNavigationTest, GainingFocusScrollsToTheRememberedCell) {
    for (bool global : {true, false}) {
        DynamicList* list = dynListGrid();
        list->setSize(308.0f, 88.0f);  // two rows shown: the centred rows differ
        list->layout();
        const float expected = dynListCentredY(list, global ? 0 : 9);
        list->scrollToPosition(0.0f, 300.0f, 0.0f, 0.0f);
        FocusManager::setGlobalNavigation(global);
        // Nothing focused yet: the cell the manager remembers decides.
        list->focusManager.clearFocus();
        list->focusManager.rememberedCell = FocusManager::Cell{2.0f, 1.0f};
        list->setFocused(true);
        frames().run(0.3);
        EXPECT_NEAR(list->getScrollY(), expected, 0.01f) << (global ? "global navigation" : "own");
        list->setFocused(false);
        FocusManager::setGlobalNavigation(false);
    }
}

TEST_F(DynamicListTest, EdgeFadingFadesTheViewsHalfOutside) {
    DynamicList* list = dynListMake(0, 100, 100, true, 50.0f, 50.0f);
    list->cols = 2;
    list->setItems(dynListObjects(20));
    list->enableEdgeFade(1.0f);
    // Rows of 40 from the top: scrolled by 20 the top row is half out.
    list->scrollToPosition(0.0f, 20.0f, 0.0f, 0.0f);
    frames().step();
    const ListItem* top = list->getViewForItem(list->getDataItemAt(2));
    ASSERT_NE(top, nullptr);
    EXPECT_FLOAT_EQ(list->getViewForItem(list->getDataItemAt(0))->alpha, 0.5f);
    EXPECT_FLOAT_EQ(top->alpha, 1.0f);
}

TEST_F(DynamicListTest, ViewEventsAreForwardedExceptFromViewsSetAside) {
    DynamicList* list = dynListMake(0, 100, 50);
    list->cols = 2;
    auto o = dynListObjects(20);
    list->setItems(o);
    ListItem* view = list->getViewForItem(o[0]);
    ASSERT_NE(view, nullptr);
    std::vector<std::pair<int, void*>> heard;
    struct DynListEar : ReferenceObject {
        std::vector<std::pair<int, void*>>* out;
        void hear(Event* e) { out->push_back({e->type, e->data}); }
    } ear;
    ear.out = &heard;
    for (int type : {DynamicList::VIEW_CONFIRMED, DynamicList::VIEW_HELD, DynamicList::VIEW_DOUBLE_TAPPED})
        list->addEventListener(type, SpecificFunctor(&ear, &DynListEar::hear));
    view->dispatchEvent(DisplayObject::FOCUS_CONFIRMED);
    view->dispatchEvent(Button::HELD);
    view->dispatchEvent(Button::DOUBLE_TAPPED);
    EXPECT_EQ(heard, (std::vector<std::pair<int, void*>>{{12784, view}, {12785, view}, {12786, view}}));
    heard.clear();
    view->setCullMode(2, true);
    view->dispatchEvent(Button::DOUBLE_TAPPED);
    EXPECT_TRUE(heard.empty());
}

TEST_F(DynamicListTest, TheChildFactoryMakesAnEmptyListOfTwoHundred) {
    std::unique_ptr<DisplayObject> made(createChildOfType("list_dynamic"));
    auto* list = dynamic_cast<DynamicList*>(made.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->direction, 0);
    EXPECT_EQ(list->itemPrototype, nullptr);
    EXPECT_FLOAT_EQ(list->width, 200.0f);
    EXPECT_FLOAT_EQ(list->height, 200.0f);
    EXPECT_EQ(list->getClassName(), "DynamicList");
    made.release()->destroy(false);
}


namespace dynlist_scaled {

// A UI scale of 2 on the 480 x 320 stage: the layer carries the scale, so the
// list's points reach the visibility tests in stage units.
class DynamicListScaledTest : public DynamicListTest {
protected:
    void SetUp() override {
        DynamicListTest::SetUp();
        savedScale_ = safeAreaBounds().scale();
        ASSERT_TRUE(safeAreaBounds().setUIScale(2.0f));
        safeAreaBounds().applySafeArea();
        layer->setScale(2.0f, 2.0f, 2.0f);
    }
    void TearDown() override {
        safeAreaBounds().setUIScale(savedScale_);
        safeAreaBounds().applySafeArea();
        DynamicListTest::TearDown();
    }

private:
    float savedScale_ = 1.0f;
};

TEST_F(DynamicListScaledTest, AListOnTheRightOfAScaledScreenMakesItsViews) {
    struct Case {
        bool clip;
        float x;  // UI units: the screen is 240 wide
        int32_t views;
    };
    // Past 120 the list's stage position (2x) is beyond the UI width the
    // tests once compared with; past 240 it is off the screen.
    const Case cases[] = {{true, 20.0f, 4}, {true, 150.0f, 4}, {false, 150.0f, 4},
                          {true, 245.0f, 0}, {false, 245.0f, 0}};
    for (const Case& c : cases) {
        DynamicList* list = dynListMake(0, 80, 80, true, c.x, 40.0f);
        list->cols = 2;
        list->clipContent = c.clip;
        list->setItems(dynListObjects(4));
        frames().step();
        frames().step();
        EXPECT_EQ(int32_t(shownViews(*list).size()), c.views) << c.clip << " at " << c.x;
        EXPECT_EQ(list->getContent()->visibilityCounter >= 1, c.views > 0 || !c.clip) << c.clip << " at " << c.x;
        for (ListItem* view : shownViews(*list)) EXPECT_TRUE(list->isItemVisible(view->getData()));
        if (c.clip && c.views > 0) {
            // The content's clip covers the list's cells on the stage.
            EXPECT_FLOAT_EQ(list->getContent()->clipRectUnits[0], 2.0f * c.x);
            EXPECT_FLOAT_EQ(list->getContent()->clipRectUnits[2], 160.0f);
        }
    }
}

}  // namespace dynlist_scaled

}  // namespace
}  // namespace keld::testing
