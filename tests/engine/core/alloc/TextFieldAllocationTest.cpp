// A text field whose text changes every frame to one of the same length, and
// one drawn unchanged, must not touch the heap: the quads, colours and
// indices are rewritten in place.
#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "support/TestGlyphSet.h"

namespace keld::testing {
namespace {

class TextFieldAllocation : public GlyphSetTest {};

TEST_F(TextFieldAllocation, SameLengthTextsAndUnchangedSubmissionsDoNotAllocate) {
    ASSERT_NE(makeTestGlyphSet(), nullptr);
    {
        TextField field("Arial.ttf", 20);
        field.width = 80;
        field.height = 100;
        field.setWordWrap(true);
        const std::string texts[2] = {"hello world, again", "world hello again!"};
        int turn = 0;
        auto swap = [&] { field.setText(texts[turn++ & 1]); };
        EXPECT_EQ(countAllocations(swap), 0);

        field.setShadow(0x000000, 0.5f, 1, -1);
        swap();
        // The arrays are malloc'd: the counter does not see them, their
        // storage and the geometry's layout counter show a reallocation.
        const uint8_t* colors = field.vertexColors->data;
        const uint8_t* corners = field.positions->data;
        const int32_t layoutChanges = field.primaryRecord->geometry->changeCount;
        EXPECT_EQ(countAllocations(swap), 0);
        EXPECT_EQ(field.vertexColors->data, colors);
        EXPECT_EQ(field.positions->data, corners);
        EXPECT_EQ(field.primaryRecord->geometry->changeCount, layoutChanges);

        RenderRecord* record = field.primaryRecord;
        field.submitRenderRecord(record);
        const uint64_t layouts = field.textLayout.layoutCount();
        EXPECT_EQ(countAllocations([&] {
                      field.prepareRenderRecord(record);
                      field.submitRenderRecord(record);
                  }),
                  0);
        EXPECT_EQ(field.textLayout.layoutCount(), layouts);
    }
    DisplayObject::flushInvalidations();
}

}  // namespace
}  // namespace keld::testing
