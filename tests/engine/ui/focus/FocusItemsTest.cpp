// A focus manager's items: adding (with the automatic first focus and the
// remembered cell), moving, removing (items live to the end of the frame),
// dead and dying targets, the refresh protocol, clearing, collecting from a
// tree, and what a destroyed manager leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FocusTestSupport.h"

namespace keld::testing {
namespace {

class FocusItemsTest : public FocusTest {};

TEST_F(FocusItemsTest, AddingFocusesTheFirstItemOrTheRememberedCell) {
    FocusManager* automatic = manager(layer);
    Clickable* hidden = clickable(10, 10);
    hidden->setVisible(false);
    automatic->addItem(hidden, 0, 0);
    EXPECT_EQ(automatic->currentItem(), nullptr);  // not focusable
    cellItem(automatic, 1, 0);
    EXPECT_EQ(focusedCell(automatic), "1,0");
    cellItem(automatic, 2, 0);
    EXPECT_EQ(focusedCell(automatic), "1,0");

    FocusManager* remembered = manager(layer);
    remembered->autoFocus = 0;
    remembered->rememberedCell = FocusManager::Cell{2.0f, -1.0f};
    cellItem(remembered, 0, 0);
    EXPECT_EQ(remembered->currentItem(), nullptr);
    cellItem(remembered, 2, -1);
    EXPECT_EQ(focusedCell(remembered), "2,-1");

    // Added again: the item moves; the current one loses the focus.
    Clickable* moved = static_cast<Clickable*>(remembered->focusedObject(false));
    remembered->addItem(moved, 5, 5);
    EXPECT_EQ(remembered->itemCount(), 2);
    EXPECT_EQ(remembered->cellOf(moved).column, 5.0f);
    EXPECT_EQ(remembered->currentItem(), nullptr);
    EXPECT_EQ(remembered->gridMax.column, 5.0f);
    EXPECT_EQ(remembered->itemAtCell(5, 5)->object.get(), moved);
    EXPECT_EQ(remembered->itemAtCell(2, -1), nullptr);
}

TEST_F(FocusItemsTest, AppendingAndCollecting) {
    FocusManager* m = manager(layer);
    EXPECT_TRUE(m->isEmpty());
    Clickable* a = clickable(10, 10);
    Clickable* b = clickable(60, 10);
    Clickable* c = clickable(110, 10);
    m->appendColumn(a, 1);  // the first item goes to 0
    m->appendColumn(b, 1);
    m->appendColumn(c, -3);
    EXPECT_EQ(m->cellOf(b).column, 1.0f);
    EXPECT_EQ(m->cellOf(c).column, -3.0f);
    m->appendRow(a, -1);
    EXPECT_EQ(m->cellOf(a).row, -1.0f);
    int32_t index = 0;
    EXPECT_EQ(m->findItem(c, &index), m->itemAt(2));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(m->findItem(layer, &index), nullptr);
    EXPECT_EQ(index, -1);

    // Widgets that take focus add themselves when a tree is collected.
    struct SelfAdding : UIComponent {
        void collectFocusItems(FocusManagerBase* manager, int32_t skipBound, int32_t skipRoot, int32_t depth) override {
            manager->addItem(this, 0, depth);
            UIComponent::collectFocusItems(manager, skipBound, skipRoot, depth);
        }
    };
    auto* panel = add<UIComponent>(layer);
    auto* outer = add<SelfAdding>(panel);
    auto* inner = add<SelfAdding>(outer);
    FocusManager* collected = manager(panel);
    collected->addItemsFrom(panel, false, false);
    ASSERT_EQ(collected->itemCount(), 2);
    EXPECT_EQ(collected->itemAt(0)->object.get(), outer);
    EXPECT_EQ(collected->itemAt(1)->object.get(), inner);
    EXPECT_EQ(collected->itemAt(1)->row, 2);
}

TEST_F(FocusItemsTest, RemovedItemsLiveUntilTheFrameEnds) {
    FocusManager* m = manager(layer);
    cellItem(m, 0, 0);
    cellItem(m, 1, 0);
    cellItem(m, 2, 0);
    m->activate(false, false);
    m->focusCell(1, 0, false);
    FocusManagerItem* removed = m->currentItem();
    TypedReference<FocusManagerItem> watch(removed);
    DisplayObject* object = removed->object.get();
    ASSERT_TRUE(object->isFocused());
    m->removeObject(object);
    EXPECT_EQ(m->itemCount(), 2);
    EXPECT_FALSE(object->isFocused());
    EXPECT_NE(m->currentItem(), nullptr);  // the search moved on
    EXPECT_NE(m->currentItem(), removed);
    // Still readable in this frame, gone after it.
    ASSERT_TRUE(watch);
    EXPECT_EQ(removed->column, 1);
    EXPECT_GE(FocusManager::freeItemCount(), 1u);
    frames().step();
    EXPECT_FALSE(watch);
    EXPECT_EQ(FocusManager::freeItemCount(), 0u);

    // With a focus timeout a removed current item leaves nothing focused.
    m->setFocusTimeout(3.0f);
    m->focusCell(0, 0, false);
    m->removeItem(m->currentItem());
    EXPECT_EQ(m->currentItem(), nullptr);

    // Clearing lets every item go and unfocuses.
    m->setFocusTimeout(0.0f);
    m->focusCell(2, 0, false);
    DisplayObject* last = m->focusedObject(false);
    ASSERT_TRUE(last->isFocused());
    m->clearItems();
    EXPECT_TRUE(m->isEmpty());
    EXPECT_FALSE(last->isFocused());
    EXPECT_EQ(m->gridMax.column, 0.0f);
    frames().step();
    EXPECT_EQ(FocusManager::freeItemCount(), 0u);
}

TEST_F(FocusItemsTest, DyingAndDeadTargetsAreNeverFocused) {
    FocusManager* m = manager(layer);
    m->autoFocus = 0;
    m->restoreRememberedCell = 0;
    Clickable* dying = cellItem(m, 0, 0);
    Clickable* dead = cellItem(m, 1, 0);
    FocusManager* deadNested = manager();
    deadNested->addItem(clickable(5, 5), 0, 0);
    m->addEntry(nullptr, deadNested, 2, 0);
    Clickable* live = cellItem(m, 3, 0);
    m->activate(false, false);

    dying->destroy(true);  // deleted at the end of the frame
    delete dead;
    delete deadNested;
    EXPECT_EQ(m->itemCount(), 4);  // dead items count until pruned
    EXPECT_FALSE(m->focusCell(0, 0, false));
    EXPECT_FALSE(m->focusCell(1, 0, false));
    EXPECT_FALSE(m->focusCell(2, 0, false));
    m->focusItem(m->itemAt(0), false);
    EXPECT_EQ(m->currentItem(), nullptr);
    EXPECT_TRUE(m->moveFocus(1, 0));  // the search steps over them
    EXPECT_TRUE(m->isFocusedObject(live));
    m->pruneItems();
    EXPECT_EQ(m->itemCount(), 2);  // the dying one is not dead yet
    frames().step();
    m->pruneItems();
    EXPECT_EQ(m->itemCount(), 1);
}

TEST_F(FocusItemsTest, TheRefreshProtocolKeepsWhatIsAddedAgain) {
    FocusManager* m = manager(layer);
    Clickable* a = cellItem(m, 0, 0);
    Clickable* b = cellItem(m, 1, 0);
    Clickable* c = cellItem(m, 2, 0);
    m->activate(false, false);
    m->focusCell(2, 0, false);

    m->markItemsStale();
    m->addItem(a, 0, 0);
    m->addItem(c, 1, 0);
    m->removeStaleItems();
    EXPECT_EQ(m->itemCount(), 2);
    EXPECT_EQ(m->findItem(b), nullptr);
    // Its cell changed: the focus went with the old cell and came back as
    // the manager focuses a new item when it has none.
    EXPECT_TRUE(m->isFocusedObject(c));
    EXPECT_EQ(m->rememberedCell.column, float(m->currentItem()->column));

    // The current item not added again: focus goes, and comes back on the
    // first item.
    m->focusObject(c, false);
    m->markItemsStale();
    m->addItem(a, 0, 0);
    m->removeStaleItems();
    EXPECT_TRUE(m->isFocusedObject(a));
    EXPECT_FALSE(c->isFocused());
}

TEST_F(FocusItemsTest, ADestroyedManagerLeavesNoTrace) {
    auto* panel = add<UIComponent>(layer);
    FocusManager* m = manager(panel);
    cellItem(m, 0, 0);
    cellItem(m, 1, 0);
    m->activate(false, false);
    ASSERT_EQ(panel->inputHandlers.size(), 1u);
    DisplayObject* focused = m->focusedObject(false);
    ASSERT_TRUE(focused->isFocused());
    EventLog log;
    log.listen(*m);
    delete m;
    EXPECT_TRUE(FocusManager::activeManagers().empty());
    EXPECT_FALSE(focused->isFocused());
    EXPECT_TRUE(panel->inputHandlers.empty() || !panel->inputHandlers[0]);
    // No focus change is reported from a manager being destroyed.
    EXPECT_EQ(log.count(FocusManager::FOCUS_CHANGED), 0u);
    frames().step();
    EXPECT_EQ(FocusManager::freeItemCount(), 0u);
}

}  // namespace
}  // namespace keld::testing
