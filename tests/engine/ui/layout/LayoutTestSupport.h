#pragma once
// What the layout tests share: the focus fixture (the UI rig at 100 frames a
// second, global navigation off) and builders of layouts of fills.

#include <gtest/gtest.h>

#include <vector>

#include "engine/display/sprite/Fill.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/focus/FocusTestSupport.h"

namespace keld::testing {

struct LayoutChildSize {
    float w, h;
};

class LayoutTest : public FocusTest {
protected:
    // A layout on the 2D layer.
    Layout* layoutOf(int32_t direction, float margin, float spacing) {
        return addToLayer<Layout>(direction, margin, spacing);
    }
    // A white fill of that size, added to the layout.
    Fill* fillIn(Layout* layout, float w, float h) {
        auto* fill = make<Fill>(0xFFFFFF, w, h, 1.0f);
        layout->addChild(fill);
        return fill;
    }
    std::vector<Fill*> fillsIn(Layout* layout, const std::vector<LayoutChildSize>& sizes) {
        std::vector<Fill*> fills;
        for (const LayoutChildSize& size : sizes) fills.push_back(fillIn(layout, size.w, size.h));
        return fills;
    }
};

}  // namespace keld::testing
