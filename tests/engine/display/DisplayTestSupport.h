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
    void TearDown() override {
        for (DisplayObject* root : roots_) {
            if (!root->isReleased()) delete root;
        }
        roots_.clear();
        deleteDeferredObjects();
        DisplayObject::flushInvalidations();
    }

    // A new object; without a parent it is a root the fixture deletes.
    DisplayObject* make(DisplayObject* parent = nullptr) {
        auto* o = new DisplayObject();
        if (parent) {
            parent->addChild(o);
        } else {
            roots_.push_back(o);
        }
        return o;
    }
    // Hands an object made elsewhere to the fixture for deletion.
    template <class T>
    T* own(T* object) {
        roots_.push_back(object);
        return object;
    }

private:
    std::vector<DisplayObject*> roots_;
};

}  // namespace keld::testing
