// One touch through a display tree with input handlers on many levels: the
// walk pins child lists and copies handler lists without touching the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <random>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/FocusManagerBase.h"

namespace {

using keld::DisplayObject;
using keld::FocusManagerBase;

TEST(InputDispatchAllocation, DispatchDoesNotAllocate) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    std::mt19937 random(5);
    std::vector<DisplayObject*> nodes{new DisplayObject()};
    std::vector<FocusManagerBase*> handlers;
    for (int i = 1; i < 2000; ++i) {
        auto* o = new DisplayObject();
        nodes[random() % nodes.size()]->addChild(o);
        nodes.push_back(o);
    }
    // Up to the inline copy's size, on every tenth object.
    for (size_t i = 0; i < nodes.size(); i += 10) {
        for (size_t k = 0; k < 1 + i % 8; ++k) handlers.push_back(new FocusManagerBase(nodes[i]));
    }
    nodes[7]->setOnTop(true);
    keld::InputEvent event;
    EXPECT_EQ(countAllocations([&] {
                  nodes[0]->dispatchInputCapture(event);
                  nodes[0]->dispatchInput(event);
                  nodes[0]->dispatchInputToChildren(event);
              }),
              0);
    nodes[7]->setOnTop(false);
    delete nodes[0];
    for (FocusManagerBase* h : handlers) delete h;
    keld::deleteDeferredObjects();
}

}  // namespace
