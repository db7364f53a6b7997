// Layout values read in place: without global UI variables no text of the
// layout forms touches the heap, nor does a value without an entrance, and
// a tap passes a row of components that filter actions without allocating.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/data/GlobalUIVariables.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/ui/component/UIComponent.h"

namespace {

using keld::UIComponent;

TEST(LayoutValueAllocation, LayoutValuesWithoutVariablesDoNotAllocate) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    keld::clearGlobalUIVariables();
    keld::setUIBounds(&keld::safeAreaBounds());
    const char* const texts[] = {"0.5",  "500",   "0.5h",      "0l",    "1.0r", "0.25,10", "0lo", "1lr", "0.5g",
                                 "0.5w", "1e400", "0.5,10,20", "abc",   "",     "  -2.5p", "1{0"};
    keld::DisplayObject parent;
    keld::DisplayObject child;
    parent.width = 100;
    parent.addChild(&child);
    float sum = 0.0f;
    EXPECT_EQ(countAllocations([&] {
                  for (int32_t kind = 0; kind < 9; ++kind) {
                      for (const char* text : texts) {
                          sum += UIComponent::evaluateLayoutValue(kind, text, &child);
                          sum += keld::readAnimatedValue(kind, text, nullptr, nullptr);
                      }
                  }
              }),
              0);
    EXPECT_NE(sum, 0.0f);
    parent.removeChild(&child);
    keld::setUIBounds(nullptr);
}

TEST(LayoutValueAllocation, ATapThroughFilteringComponentsDoesNotAllocate) {
    keld::DisplayObject root;
    for (int i = 0; i < 100; ++i) {
        auto* component = new UIComponent();
        component->filtersActions = true;
        component->addChild(new keld::DisplayObject());
        root.addChild(component);
    }
    keld::InputEvent tap;
    tap.set(keld::kInputDevicePointer, keld::kInputTap, false, 5.0f, 5.0f);
    keld::InputEvent key;
    key.set(keld::kInputDeviceKeyboard, keld::kInputKeyDown, false, 0.0f, 0.0f);
    EXPECT_EQ(countAllocations([&] {
                  root.dispatchInput(tap);
                  root.dispatchInput(key);
              }),
              0);
    root.destroyAllChildren();
    keld::deleteDeferredObjects();
}

}  // namespace
