// The global navigation mode: managers registered in a global list instead
// of activated, directions always spatial, no automatic focus or looks from
// the manager, the refresh's fallbacks, confirm reaching into an object's
// own manager, the first pad input only hiding the cursor, and what the
// pointer reads of the mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FocusTestSupport.h"
#include "engine/input/PointerUiRegistration.h"

namespace keld::testing {
namespace {

class FocusGlobalNavigationTest : public FocusTest {
protected:
    void SetUp() override {
        FocusTest::SetUp();
        FocusManager::setGlobalNavigation(true);
        // The pointer is already hidden for navigation, unless a test says.
        Mouse::current()->hiddenForNavigation = true;
    }
};

TEST_F(FocusGlobalNavigationTest, RegisteredNotActivated) {
    FocusManager* m = manager(layer);
    Clickable* a = clickable(20, 100);
    Clickable* b = clickable(120, 100);
    // Both in one cell: only the spatial search tells them apart.
    m->addItem(a, 0, 0);
    m->addItem(b, 0, 0);
    EXPECT_EQ(m->currentItem(), nullptr);  // adding focuses nothing
    EXPECT_EQ(m->lenientFocus, 0);          // made while the mode is on

    EventLog log;
    log.listen(*m);
    m->activate(false, false);
    EXPECT_FALSE(m->isActive());
    FocusManager* child = manager();
    child->attachToParent(m, true);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(FocusManager::activeManagers().empty());

    m->registerGlobal();
    EXPECT_TRUE(m->isActive());
    EXPECT_EQ(FocusManager::firstGlobalManager(), m);
    EXPECT_EQ(FocusManager::globalManagerCount(), 1);
    EXPECT_EQ(log.ids(), std::vector<int>{FocusManager::ACTIVATED});
    m->registerGlobal();  // once
    EXPECT_EQ(FocusManager::globalManagerCount(), 1);

    InputEvent right = direction(1, 0);
    InputEvent up = directionUp();
    m->handleInput(right);  // nothing focused: the first visible item
    m->handleInput(up);
    EXPECT_TRUE(m->isFocusedObject(a));
    EXPECT_FALSE(a->isFocused());  // no look from the manager
    m->handleInput(right);
    m->handleInput(up);
    EXPECT_TRUE(m->isFocusedObject(b));
    EXPECT_TRUE(FocusManager::spatialUsed());

    m->deactivate();
    EXPECT_TRUE(m->isActive());
    m->unregisterGlobal();
    EXPECT_FALSE(m->isActive());
    EXPECT_EQ(FocusManager::globalManagerCount(), 0);
    EXPECT_EQ(log.ids().back(), FocusManager::DEACTIVATED);
}

TEST_F(FocusGlobalNavigationTest, TheModeIsWhatThePointerReads) {
    const PointerUiRegistration& registration = pointerUiRegistration();
    ASSERT_NE(registration.focusNavigationActive, nullptr);
    EXPECT_TRUE(registration.focusNavigationActive());
    FocusManager::setGlobalNavigation(false);
    EXPECT_FALSE(registration.focusNavigationActive());
    EXPECT_EQ(manager()->lenientFocus, 1);
    // Switching it on makes the menu actions' layers those of the actions.
    FocusManager::setGlobalNavigation(true);
    EXPECT_EQ(FocusManager::defaultConfirmAction().layer, -1);
    EXPECT_EQ(FocusManager::defaultMoveAction().layer, -1);
    FocusManager* m = manager();
    EXPECT_EQ(m->confirmLayer, -1);
    EXPECT_TRUE(m->layers.empty());
}

TEST_F(FocusGlobalNavigationTest, TheFirstPadDirectionOnlyHidesTheCursor) {
    FocusManager* m = manager(layer);
    m->addItem(clickable(20, 100), 0, 0);
    m->addItem(clickable(120, 100), 0, 0);
    m->registerGlobal();
    m->focusFirst();
    Mouse::current()->hiddenForNavigation = false;
    InputEvent right = direction(1, 0, kInputPadAxis, kInputDeviceGamePad);
    EXPECT_FALSE(m->handleInput(right));
    EXPECT_TRUE(Mouse::current()->hiddenForNavigation);
    EXPECT_EQ(m->currentItem(), m->firstItem());
    InputEvent release = directionUp(kInputDeviceGamePad);
    m->handleInput(release);
    m->handleInput(right);
    EXPECT_EQ(m->currentItem(), m->lastItem());
}

TEST_F(FocusGlobalNavigationTest, ConfirmReachesIntoAnObjectsOwnManager) {
    FocusManager* m = manager(layer);
    auto* list = add<UIComponent>(layer);
    list->setSize(100.0f, 40.0f);
    list->createFocusManager();
    auto* inner = dynamic_cast<FocusManager*>(list->getFocusManager());
    Clickable* row = clickable(5, 5, list);
    inner->addItem(row, 0, 0);
    inner->focusFirst();
    m->addItem(list, 0, 0);
    m->registerGlobal();
    m->focusFirst();
    EventLog log;
    log.listen(*list, "list");
    log.listen(*row, "row");
    InputEvent up = confirmUp();
    m->handleInput(up);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"list 3019", "row 3019"}));
    log.clear();
    m->currentItem()->noDescend = 1;
    m->handleInput(up);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"list 3019"});
}

TEST_F(FocusGlobalNavigationTest, RefreshFallsBackToAnAncestorThePreferredItemOrTheFirst) {
    FocusManager* m = manager(layer);
    auto* panel = add<Clickable>(layer);
    panel->setSize(200.0f, 100.0f);
    Clickable* inside = clickable(10, 10, panel);
    Clickable* other = clickable(300, 10);
    m->addItem(other, 1, 0);
    m->addItem(panel, 0, 0);
    m->addItem(inside, 2, 0);
    m->registerGlobal();

    // Nothing current: the preferred item when it can take focus.
    m->preferredItem.reset(m->findItem(panel));
    m->refreshFocus();
    EXPECT_TRUE(m->isFocusedObject(panel));
    EXPECT_TRUE(panel->isFocused());  // the refresh gives the look

    // A current item that can no longer take focus: the nearest ancestor
    // that is an item of the manager.
    m->focusObject(inside, false);
    inside->setVisible(false);
    m->refreshFocus();
    EXPECT_TRUE(m->isFocusedObject(panel));

    // Neither: the first visible item.
    m->clearFocus();
    m->preferredItem.reset();
    m->refreshFocus();
    EXPECT_TRUE(m->isFocusedObject(other));
}

}  // namespace
}  // namespace keld::testing
