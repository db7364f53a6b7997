// Focus state and events, focus managers owned or borrowed by display
// objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "InputTestSupport.h"

namespace keld::testing {
namespace {

class FocusTest : public DisplayTest {
protected:
    ManagerPool managers;
};

TEST_F(FocusTest, FocusEventsOnlyOnChange) {
    auto* o = own(new InputProbe("o", nullptr));
    std::vector<int> events;
    struct Listener : ReferenceObject {
        std::vector<int>* out;
        void heard(Event* e) { out->push_back(e->type); }
    } listener;
    listener.out = &events;
    o->addEventListener(DisplayObject::FOCUS_GAINED, SpecificFunctor<Listener, Event*>(&listener, &Listener::heard));
    o->addEventListener(DisplayObject::FOCUS_LOST, SpecificFunctor<Listener, Event*>(&listener, &Listener::heard));
    o->setFocused(true, 0);
    o->setFocused(true, 0);
    EXPECT_TRUE(o->isFocused());
    o->setFocused(false, 0);
    o->setFocused(false, 0);
    EXPECT_EQ(events, (std::vector<int>{3020, 3021}));

    // Through a manager: its focus mode reaches setFocused, and it is the
    // focus target only while the object is focused.
    auto* manager = managers.own(new FocusManagerBase());
    manager->setFocusMode(7);
    manager->focusItem(o, true);
    EXPECT_EQ(o->lastFocusMode, 7);
    EXPECT_EQ(o->focusTarget.get(), manager);
    manager->setFocusMode(3);
    manager->focusItem(o, true);  // already focused: nothing
    EXPECT_EQ(o->lastFocusMode, 7);
    manager->focusItem(o, false);
    EXPECT_EQ(o->focusTarget.get(), nullptr);
    EXPECT_EQ(events, (std::vector<int>{3020, 3021, 3020, 3021}));
    o->removeEventListenersOf(&listener);
}

TEST_F(FocusTest, ManagerOwnershipAndRegistration) {
    DisplayObject* o = make();
    o->createFocusManager();
    FocusManagerBase* created = o->getFocusManager();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(o->focusManagerOwned, 1);
    ASSERT_EQ(o->inputHandlers.size(), 1u);  // registered with its owner
    EXPECT_EQ(o->inputHandlers[0].get(), created);
    o->createFocusManager();
    EXPECT_EQ(o->getFocusManager(), created);

    o->setFocusManager(created, false);  // the same one: only the ownership changes
    EXPECT_EQ(o->getFocusManager(), created);
    EXPECT_EQ(o->focusManagerOwned, 0);
    EXPECT_FALSE(created->isReleased());
    o->setFocusManager(created, true);

    TypedReference<FocusManagerBase> first(created);
    auto* borrowed = managers.own(new FocusManagerBase());
    o->setFocusManager(borrowed, false);  // the owned one is destroyed, deferred
    EXPECT_TRUE(first.get() && first->isReleased());
    deleteDeferredObjects();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(o->getFocusManager(), borrowed);

    o->destroyFocusManager();  // borrowed: forgotten, not destroyed
    EXPECT_EQ(o->getFocusManager(), nullptr);
    EXPECT_FALSE(borrowed->isReleased());

    o->setFocusManager(borrowed, true);
    delete o;  // takes the owned manager with it
    deleteDeferredObjects();
}

TEST_F(FocusTest, OwnedManagerGoesWithItsObject) {
    DisplayObject* o = make();
    o->createFocusManager();
    TypedReference<FocusManagerBase> manager(o->getFocusManager());
    delete o;
    deleteDeferredObjects();
    EXPECT_EQ(manager.get(), nullptr);
}

TEST_F(FocusTest, InstalledFactoryMakesTheManagerAndItemsGoToIt) {
    static InputLog log;
    const FocusManagerFactory previous =
        setFocusManagerFactory([](DisplayObject* owner) -> FocusManagerBase* { return new RecordingManager("made", &log, owner); });
    DisplayObject* o = make();
    DisplayObject* item = make(o);
    o->addFocusItem(item);  // no manager yet: nothing
    o->createFocusManager();
    EXPECT_NE(dynamic_cast<RecordingManager*>(o->getFocusManager()), nullptr);
    o->addFocusItem(item);
    ASSERT_EQ(o->getFocusManager()->items().size(), 1u);
    EXPECT_EQ(o->getFocusManager()->items()[0].object.get(), item);
    EXPECT_EQ(o->getFocusManager()->items()[0].column, 0);
    setFocusManagerFactory(previous);
}

TEST_F(FocusTest, CollectVisitsEveryDescendantWithItsDepth) {
    struct Collector : DisplayObject {
        void collectFocusItems(FocusManagerBase* manager, int32_t a, int32_t b, int32_t depth) override {
            if (depth > 0) manager->addItem(this, a, depth);
            DisplayObject::collectFocusItems(manager, a, b, depth);
        }
    };
    auto* root = own(new Collector());
    auto* child = own(new Collector());
    auto* grandchild = own(new Collector());
    root->addChild(child);
    child->addChild(grandchild);
    auto* manager = managers.own(new FocusManagerBase());
    root->collectFocusItems(manager, 5, 0, 0);
    ASSERT_EQ(manager->items().size(), 2u);
    EXPECT_EQ(manager->items()[0].object.get(), child);
    EXPECT_EQ(manager->items()[1].object.get(), grandchild);
    EXPECT_EQ(manager->items()[1].row, 2);
}

TEST_F(FocusTest, FocusPointIsTheBottomCentreInTheRootsSpace) {
    DisplayObject* root = make();
    root->setPosition(100, 50, 0);
    DisplayObject* o = make(root);
    o->setPosition(10, 20, 0);
    o->width = 40;
    o->height = 30;
    o->setPivot(20, 0, 0);
    const Vector2 p = o->getFocusPoint();
    EXPECT_FLOAT_EQ(p.x, 100 + 10 + 20 - 20);
    EXPECT_FLOAT_EQ(p.y, 50 + 20 + 30);
}

}  // namespace
}  // namespace keld::testing
