// Nested focus managers: a list's manager inside a window's, reached
// through the parent's attached children; leaving at an edge, wrapping when
// alone, the pause after attaching, focus changes inside reported upwards,
// deactivation down the chain, and the chain readers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FocusTestSupport.h"

namespace keld::testing {
namespace {

class FocusNestingTest : public FocusTest {
protected:
    void SetUp() override {
        FocusTest::SetUp();
        window = add<UIComponent>(layer);
        window->setSize(480.0f, 320.0f);
        parent = manager(window);
    }

    // A list of `count` items in a row, with its own manager, as an item of
    // the parent at (column, 0).
    UIComponent* addList(int count, int32_t column) {
        auto* list = add<UIComponent>(window);
        list->setSize(300.0f, 40.0f);
        list->setPosition(20.0f, 200.0f - 60.0f * float(column), 0.0f);
        list->createFocusManager();
        auto* own = dynamic_cast<FocusManager*>(list->getFocusManager());
        for (int c = 0; c < count; ++c) {
            Clickable* item = clickable(10.0f + 60.0f * float(c), 5.0f, list);
            own->addItem(item, c, 0);
        }
        parent->addItem(list, column, 0);
        return list;
    }
    static FocusManager* ownOf(DisplayObject* o) { return dynamic_cast<FocusManager*>(o->getFocusManager()); }

    // A key press and release of a direction through the window.
    bool press(float x, float y) {
        InputEvent down = direction(x, y);
        InputEvent up = directionUp();
        const bool passed = window->dispatchToInputHandlers(down);
        window->dispatchToInputHandlers(up);
        return passed;
    }

    UIComponent* window = nullptr;
    FocusManager* parent = nullptr;
};

TEST_F(FocusNestingTest, AtItsEdgeAListLetsTheParentMoveOn) {
    UIComponent* list = addList(3, 0);
    Clickable* beside = clickable(400, 100, window);
    parent->addItem(beside, 1, 0);
    parent->activate(true, false);
    FocusManager* inner = ownOf(list);
    ASSERT_TRUE(inner->isActive());
    EXPECT_EQ(inner->parent(), parent);
    EXPECT_EQ(parent->children().size(), 1u);
    EXPECT_FALSE(inner->inputReady);  // just attached
    frames().run(0.1);
    EXPECT_TRUE(inner->inputReady);

    EventLog log;
    log.listen(*inner, "inner");
    EXPECT_FALSE(press(1, 0));
    EXPECT_FALSE(press(1, 0));
    EXPECT_EQ(focusedCell(inner), "2,0");
    EXPECT_TRUE(parent->isFocusedObject(list));
    // At the edge the list does not wrap while its parent has more items:
    // it reports the edge and the parent takes the same press.
    EXPECT_FALSE(press(1, 0));
    EXPECT_TRUE(parent->isFocusedObject(beside));
    EXPECT_EQ(focusedCell(inner), "2,0");
    ASSERT_FALSE(log.empty());
    const EventLog::Entry& edge = log.entries().back();
    EXPECT_EQ(edge.type, FocusManager::EDGE_REACHED);
    EXPECT_EQ(edge.floats.at("x"), 1.0f);
    EXPECT_EQ(edge.floats.at("y"), 0.0f);
    // The list's chain lost its look; its own current item stays.
    EXPECT_FALSE(list->isFocused());
    EXPECT_FALSE(inner->focusedObject(false)->isFocused());
}

TEST_F(FocusNestingTest, AloneUnderItsParentAListWraps) {
    UIComponent* list = addList(3, 0);
    parent->activate(true, false);
    frames().run(0.1);
    FocusManager* inner = ownOf(list);
    press(1, 0);
    press(1, 0);
    EXPECT_EQ(focusedCell(inner), "2,0");
    press(1, 0);
    EXPECT_EQ(focusedCell(inner), "0,0");
}

TEST_F(FocusNestingTest, JustAttachedDirectionsFallThroughAndRepeatsWait) {
    UIComponent* list = addList(3, 0);
    Clickable* beside = clickable(400, 100, window);
    parent->addItem(beside, 1, 0);
    parent->activate(false, false);
    FocusManager* inner = ownOf(list);
    ASSERT_FALSE(inner->inputReady);
    EXPECT_FALSE(press(1, 0));  // the parent took it
    EXPECT_TRUE(parent->isFocusedObject(beside));
    EXPECT_EQ(focusedCell(inner), "0,0");

    // A held direction whose tick meets a blocked manager waits 0.25 s at a
    // time.
    parent->focusObject(list, false);
    frames().run(0.1);
    std::vector<long> moves;
    struct Clock : ReferenceObject {
        std::vector<long>* out;
        void heard(Event*) { out->push_back(std::lround(currentTime() * 100.0)); }
    } clock;
    clock.out = &moves;
    inner->addEventListener(FocusManager::FOCUS_MOVED, SpecificFunctor<Clock, Event*>(&clock, &Clock::heard));
    const long start = std::lround(currentTime() * 100.0);
    InputEvent down = direction(1, 0);
    window->dispatchToInputHandlers(down);
    frames().run(0.1);
    inner->blockInput(0.5f);  // the tick due at +0.2 s finds it blocked
    frames().run(1.0);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0] - start, 0);
    EXPECT_EQ(moves[1] - start, 70);  // 0.2, then 0.45 blocked, then 0.7
    inner->removeEventListenersOf(&clock);
}

TEST_F(FocusNestingTest, AFocusChangeInsideANestedManagerMakesItCurrentAbove) {
    FocusManager* nested = manager();
    Clickable* a = clickable(20, 20, window);
    Clickable* b = clickable(80, 20, window);
    nested->addItem(a, 0, 0);
    nested->addItem(b, 1, 0);
    parent->addSubManager(nested);
    Clickable* beside = clickable(400, 100, window);
    parent->addItem(beside, 1, 0);
    parent->activate(false, false);
    parent->focusObject(beside, false);
    // A click on b: b's item becomes current in the nested manager, whose
    // item becomes current in the parent.
    EXPECT_TRUE(route(makeTap(100, 35)));
    EXPECT_TRUE(nested->isFocusedObject(b));
    EXPECT_EQ(parent->currentItem(), parent->firstItem());
}

TEST_F(FocusNestingTest, AChildTakesEachEventOnceAndLeavesWithItsParent) {
    UIComponent* list = addList(2, 0);
    Clickable* beside = clickable(400, 100, window);
    parent->addItem(beside, 1, 0);
    parent->activate(false, false);
    FocusManager* inner = ownOf(list);
    // In and out and in again: attached each time, listed once.
    parent->focusObject(beside, false);
    parent->focusObject(list, false);
    parent->focusObject(beside, false);
    parent->focusObject(list, false);
    EXPECT_EQ(parent->children().size(), 1u);
    auto* first = static_cast<Clickable*>(inner->itemAt(0)->object.get());
    first->passFocusConfirm = true;  // confirms and lets the event on
    EventLog log;
    log.listen(*first, "first");
    InputEvent up = confirmUp();
    window->dispatchToInputHandlers(up);
    EXPECT_EQ(log.count(3019), 1u);

    // The chain readers.
    EXPECT_EQ(parent->focusedObject(false), list);
    EXPECT_EQ(parent->focusedObject(true), list);
    EXPECT_EQ(parent->focusedLeafObject(false), list);
    EXPECT_EQ(parent->focusedLeafObject(true), first);
    EXPECT_EQ(parent->focusedLeafManager(), inner);
    std::vector<FocusManager*> chain;
    parent->collectNestedManagers(chain);
    EXPECT_EQ(chain, std::vector<FocusManager*>{inner});

    parent->deactivate();
    EXPECT_FALSE(inner->isActive());
    EXPECT_EQ(inner->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
    EXPECT_TRUE(FocusManager::activeManagers().empty());
}

TEST_F(FocusNestingTest, ANestedManagerItemAndItsReaders) {
    // A manager added as an item (no object of its own).
    FocusManager* nested = manager();
    Clickable* a = clickable(20, 20, window);
    Clickable* b = clickable(80, 20, window);
    nested->addItem(a, 0, 0);
    nested->addItem(b, 1, 0);
    nested->setOwner(window);
    parent->addSubManager(nested);
    parent->activate(false, false);
    EXPECT_TRUE(nested->isActive());
    EXPECT_EQ(parent->focusedObject(false), window);  // the nested manager's root
    EXPECT_EQ(parent->focusedObject(true), a);
    EXPECT_EQ(parent->focusedLeafObject(true), a);
    nested->clearFocus();
    EXPECT_EQ(parent->focusedObject(true), window);
    EXPECT_EQ(parent->focusedLeafObject(true), window);
    // A nested manager without focusable items is no focusable item.
    a->setVisible(false);
    b->setVisible(false);
    EXPECT_FALSE(parent->isItemFocusable(parent->firstItem()));
}

TEST_F(FocusNestingTest, AnObjectInsideItsOwnManagerEndsTheChain) {
    // The list is the first item of its own manager: every walk down the
    // chain of managers meets it again, and stops.
    auto* list = add<UIComponent>(window);
    list->setSize(300.0f, 40.0f);
    list->createFocusManager();
    FocusManager* inner = ownOf(list);
    inner->addItem(list, 0, 0);
    inner->addItem(clickable(10, 5, list), 1, 0);
    parent->addItem(list, 0, 0);
    EXPECT_TRUE(parent->isItemFocusable(parent->firstItem()));
    inner->focusObject(list, false);
    parent->activate(false, false);
    EXPECT_TRUE(inner->isActive());
    EXPECT_TRUE(parent->isFocusedObject(list));
    EXPECT_NE(parent->focusedLeafManager(), nullptr);
    InputEvent up = confirmUp();
    window->dispatchToInputHandlers(up);
    parent->moveFocus(1, 0);
    parent->deactivate();
    EXPECT_FALSE(parent->isActive());
}

}  // namespace
}  // namespace keld::testing
