#pragma once
// Helpers for the display-list tests: objects made with new (trees delete
// their children deferred), a fixture that starts every test with empty
// process-wide lists and ends by deleting what it made.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"

namespace keld::testing {

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { DisplayObject::flushInvalidations(); }
    // Deletes every object made here that is still alive, roots first
    // (their children go with them or become roots themselves).
    void TearDown() override {
        for (bool any = true; any;) {
            any = false;
            deleteDeferredObjects();
            for (auto& object : made_) {
                DisplayObject* o = object.get();
                if (!o || o->parent || o->isReleased()) continue;
                delete o;
                any = true;
            }
        }
        deleteDeferredObjects();
        made_.clear();
        DisplayObject::flushInvalidations();
    }

    // A new object, added to the parent when one is given.
    DisplayObject* make(DisplayObject* parent = nullptr) {
        auto* o = own(new DisplayObject());
        if (parent) parent->addChild(o);
        return o;
    }
    // Hands an object made elsewhere to the fixture for deletion.
    template <class T>
    T* own(T* object) {
        made_.emplace_back(object);
        return object;
    }

private:
    std::vector<TypedReference<DisplayObject>> made_;
};

}  // namespace keld::testing
