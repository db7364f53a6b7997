// Holding a direction on a focus manager: each repeat tick moves the focus
// and schedules the next tick, and a new press copies into the held event;
// none of it touches the heap once warm.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/input/Mouse.h"
#include "engine/ui/focus/FocusManager.h"

namespace {

using keld::DisplayObject;
using keld::FocusManager;
using keld::InputEvent;

struct MoveCounter : keld::Object {
    long moves = 0;
    void heard(keld::Event*) { ++moves; }
};

TEST(FocusRepeatAllocation, HoldingADirectionDoesNotAllocate) {
    const bool navigation = FocusManager::globalNavigation();
    FocusManager::setGlobalNavigation(false);
    keld::Device::switchToGamePadInput();
    keld::setPointerInputMode(0);

    auto* root = new DisplayObject();
    auto* manager = new FocusManager();
    manager->setOwner(root);
    for (int c = 0; c < 12; ++c) {
        auto* item = new DisplayObject();
        item->width = item->height = 10.0f;
        item->setPosition(20.0f * float(c), 0.0f, 0.0f);
        root->addChild(item);
        manager->addItem(item, c, 0);
    }
    manager->activate(false, false);
    MoveCounter counter;
    manager->addEventListener(FocusManager::FOCUS_MOVED, keld::SpecificFunctor(&counter, &MoveCounter::heard));
    // A name longer than a short string's inline room.
    InputEvent press;
    press.setNamed("GenericPrimaryMenuMove", 0, keld::kInputDeviceKeyboard, keld::kInputKeyDown, true, 1.0f, 0.0f);
    InputEvent release;
    release.setNamed("GenericPrimaryMenuMove", 0, keld::kInputDeviceKeyboard, keld::kInputKeyUp, true, 0.0f, 0.0f);
    manager->handleInput(press);
    // Past the slower first repeats.
    for (int i = 0; i < 12; ++i) keld::globalDelayObject().advance(0.2f);
    // One tick a run at the fastest rate ...
    long before = counter.moves;
    EXPECT_EQ(countAllocations([&] { keld::globalDelayObject().advance(0.07f); }), 0);
    EXPECT_EQ(counter.moves - before, 101);
    // ... and a new press, copied into the held event, a run.
    before = counter.moves;
    EXPECT_EQ(countAllocations([&] {
                  manager->handleInput(release);
                  manager->handleInput(press);
              }),
              0);
    EXPECT_EQ(counter.moves - before, 101);

    delete manager;
    delete root;
    keld::deleteDeferredObjects();
    FocusManager::deleteFreeItems();
    keld::globalDelayObject().cancelAll();
    FocusManager::setGlobalNavigation(navigation);
}

}  // namespace
