// A selection change in a toggle group (the old member turned off, the new
// one on, the change event with its "index", the prompts refreshed) must
// not touch the heap once warm.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/button/ToggleManager.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class ToggleGroupAllocation : public UiTest {};

TEST_F(ToggleGroupAllocation, ASelectionChangeOnceWarmDoesNotAllocate) {
    ToggleManager group(1, true);
    group.refreshPromptsOnChange = true;
    LabelToggle* members[4] = {};
    for (int i = 0; i < 4; ++i) {
        members[i] = addToLayer<LabelToggle>();
        members[i]->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 40, 20);
        members[i]->setOnText("on");
        members[i]->setOffText("off");
        group.addToggle(members[i]);
    }
    int changes = 0;
    struct Ear : ReferenceObject {
        int* count = nullptr;
        void heard(Event*) { ++*count; }
    } ear;
    ear.count = &changes;
    group.addEventListener(ToggleManager::SELECTION_CHANGED, SpecificFunctor<Ear, Event*>(&ear, &Ear::heard));
    frames().step();
    int next = 0;
    const auto selectNext = [&] {
        next = (next + 1) % 4;
        group.toggle(members[next], true);
    };
    for (int i = 0; i < 8; ++i) selectNext();
    EXPECT_EQ(countAllocations(selectNext), 0);
    EXPECT_GT(changes, 8);
    group.removeEventListenersOf(&ear);
}

}  // namespace
}  // namespace keld::testing
