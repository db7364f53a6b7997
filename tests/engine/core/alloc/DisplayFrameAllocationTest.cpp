// The display list's frame, once the tree is built: queuing changes, the
// flush and the render walk with its world matrices never touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <random>
#include <vector>

#include "engine/core/math/TrigTables.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"

namespace {

using keld::DisplayObject;

void walk(DisplayObject* root) {
    DisplayObject* const stop = root->visibleLast->visibleNext;
    for (DisplayObject* n = root; n && n != stop;) n = n->renderVisit() ? n->visibleNext : n->visibleLast->visibleNext;
}

TEST(DisplayFrameAllocation, FlushAndRenderWalkDoNotAllocate) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    std::mt19937 random(9);
    std::vector<DisplayObject*> nodes{new DisplayObject()};
    for (int i = 1; i < 2000; ++i) {
        auto* o = new DisplayObject();
        o->flags |= keld::kFlagDrawable;
        o->setPosition(float(i % 7), 1, 2);
        o->setPivot(0.5f, 0, 0);
        nodes[random() % nodes.size()]->addChild(o);
        nodes.push_back(o);
    }
    DisplayObject::flushInvalidations();
    keld::initTrigTables();  // built on first use, once per process
    int frame = 0;
    EXPECT_EQ(countAllocations([&] {
                  ++frame;
                  for (size_t i = 1; i < nodes.size(); i += 20) {
                      DisplayObject* o = nodes[i];
                      o->setScale(1.0f + float(frame % 3), 1, 1);
                      o->setRotation(float(frame), 0, 0);
                      o->alpha = (frame % 2) ? 0.0f : 1.0f;  // hides and shows subtrees
                      o->invalidateAnimated(keld::AnimatedProperty::Alpha);
                      o->setBillboardMode(frame % 2);
                  }
                  DisplayObject::flushInvalidations();
                  walk(nodes[0]);
              }),
              0);
    delete nodes[0];
    keld::deleteDeferredObjects();
}

}  // namespace
