#pragma once
// What the focus tests share: a focusable stand-in for buttons, the fixture
// (the UI rig at 100 frames a second, global navigation off as the program
// starts it, navigation input by game pad, every focus global put back) and
// input records of the menu actions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/component/UIComponent.h"
#include "engine/ui/focus/FocusManager.h"
#include "support/UiTestSupport.h"

namespace keld::testing {

inline constexpr const char* kMoveName = "GenericPrimaryMenuMove";
inline constexpr const char* kConfirmName = "GenericConfirm";

// A button's stand-in: a component that sends the click feedback (3022)
// for a pointer tap on it; its focus confirm dispatches 3019 on it (the
// component's own) and consumes the confirm.
class Clickable : public UIComponent {
public:
    Clickable() { passFocusConfirm = false; }
    bool dispatchInput(InputEvent& event) override {
        if (event.device == kInputDevicePointer && event.type == kInputTap &&
            hitTestPoint(nullptr, false, event.x, event.y)) {
            dispatchEvent(FocusManagerItem::OBJECT_CLICKED);
            return false;
        }
        return UIComponent::dispatchInput(event);
    }
};

// A direction of the move action as a key or the stick gives it (analog,
// x and y the deflection).
inline InputEvent direction(float x, float y, int type = kInputKeyDown, int device = kInputDeviceKeyboard) {
    return makeAction(kMoveName, type, device, true, x, y);
}
inline InputEvent directionUp(int device = kInputDeviceKeyboard) {
    return makeAction(kMoveName, kInputKeyUp, device, true, 0.0f, 0.0f);
}
inline InputEvent confirmUp(int device = kInputDeviceKeyboard) {
    return makeAction(kConfirmName, kInputKeyUp, device);
}

class FocusTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        savedNavigation_ = FocusManager::globalNavigation();
        savedConfirm_ = FocusManager::defaultConfirmAction();
        savedMove_ = FocusManager::defaultMoveAction();
        savedCount_ = FocusManager::navigationCount();
        savedMode_ = Device::inputMode();
        savedClass_ = Device::deviceClass();
        savedLimit_ = FocusManager::gridSearchCellLimit();
        FocusManager::setGlobalNavigation(false);
        // The built-in actions and layers, whatever a screen with global
        // navigation set before.
        FocusManager::defaultConfirmAction() = FocusManager::ActionLayer{"GenericConfirm", 0};
        FocusManager::defaultMoveAction() = FocusManager::ActionLayer{"GenericPrimaryMenuMove", 2};
        frames().setRate(100.0f);
        useGamePadInput();
        setPointerInput(false);
    }

    void TearDown() override {
        UiTest::TearDown();
        FocusManager::deleteFreeItems();
        FocusManager::setGlobalNavigation(savedNavigation_);
        FocusManager::defaultConfirmAction() = savedConfirm_;
        FocusManager::defaultMoveAction() = savedMove_;
        while (FocusManager::navigationCount() < savedCount_) FocusManager::pushActive();
        while (FocusManager::navigationCount() > savedCount_) FocusManager::popActive();
        FocusManager::gridSearchCellLimit() = savedLimit_;
        FocusManager::setSpatialUsed(false);
        Device::setDeviceClass(savedClass_);
        if (savedMode_ == 0) usePointerInput();
        else if (savedMode_ == 1) useTouchInput();
        else useGamePadInput();
    }

    FocusManager* manager(DisplayObject* root = nullptr) {
        auto* m = make<FocusManager>();
        if (root) m->setOwner(root);
        return m;
    }
    // A stand-in of 40 x 30 at a stage point, on the layer or a parent.
    Clickable* clickable(float x, float y, DisplayObject* parent = nullptr) {
        auto* c = add<Clickable>(parent ? parent : layer);
        c->setSize(40.0f, 30.0f);
        c->setPosition(x, y, 0.0f);
        return c;
    }
    // An item per cell, placed 50 units apart per column and 40 per row.
    Clickable* cellItem(FocusManager* m, int32_t column, int32_t row) {
        Clickable* c = clickable(100.0f + 50.0f * float(column), 150.0f + 40.0f * float(row));
        m->addItem(c, column, row);
        return c;
    }
    // The current item's cell as "column,row", or "none".
    static std::string focusedCell(const FocusManager* m) {
        const FocusManagerItem* item = m->currentItem();
        return item ? std::to_string(item->column) + "," + std::to_string(item->row) : "none";
    }

private:
    bool savedNavigation_ = true;
    FocusManager::ActionLayer savedConfirm_;
    FocusManager::ActionLayer savedMove_;
    int32_t savedCount_ = 1;
    int savedMode_ = 0;
    int savedClass_ = 0;
    int64_t savedLimit_ = 0;
};

}  // namespace keld::testing
