// Rich text once warm: laying out again after a width change (images and
// spans included) and setting a span-only text of the same shape must not
// touch the heap. Texts with images rebuild their sprites and are not held
// to this.
#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"

#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "support/TestGlyphSet.h"

namespace keld::testing {
namespace {

class RichTextAllocation : public GlyphSetTest {
protected:
    void SetUp() override {
        GlyphSetTest::SetUp();
        ASSERT_NE(makeTestGlyphSet(), nullptr);
        registerTextStyle("alloc_gold", "", 0, 0xFFD700, -1, false, 0, 0, 0, 0.6f, -1, -1);
        registerTextStyle("alloc_cyan", "", 0, 0x00FFFF, -1, false, 0, 0, 0, 0.6f, -1, -1);
    }
    void TearDown() override {
        deleteDeferredObjects();
        DisplayObject::flushInvalidations();
        GlyphSetTest::TearDown();
    }
    // Sets the markup and makes sure the field parsed it.
    static void setMarkup(TextField& f, std::string_view markup) {
        f.setText(markup);
        if (f.text == markup) f.richTextChanged();
    }
};

TEST_F(RichTextAllocation, ReLayoutAfterAWidthChangeDoesNotAllocate) {
    {
        TextField field("Arial.ttf", 20);
        field.width = 200;
        field.height = 200;
        field.setWordWrap(true);
        field.enableRichText();
        setMarkup(field,
                  "Gold [{coin:w:auto:h:auto}] and [[alloc_gold:more gold]] in the [{gem:w:12:h:12:num:2}] "
                  "chest [[alloc_cyan:by the river]] tonight[{star:w:10:h:10}]");
        ASSERT_EQ(field.inlineImageCount(), 4);
        ASSERT_EQ(field.styleSpanCount(), 2);
        bool wide = false;
        const float firstY = field.getInlineObject(0)->y;
        EXPECT_EQ(countAllocations([&] {
                      field.width = wide ? 200.0f : 120.0f;
                      wide = !wide;
                      field.layout(0);
                      field.buildQuads();
                  }),
                  0);
        // The sprites did move with the lines.
        field.width = 80;
        field.layout(0);
        field.buildQuads();
        EXPECT_NE(field.getInlineObject(0)->y, firstY);
    }
    DisplayObject::flushInvalidations();
}

TEST_F(RichTextAllocation, ASpanOnlyTextOfTheSameShapeDoesNotAllocate) {
    {
        TextField field("Arial.ttf", 20);
        field.width = 200;
        field.height = 100;
        field.enableRichText();
        const std::string texts[2] = {"[[alloc_gold:12]] coins and [[alloc_cyan:3 gems]]",
                                      "[[alloc_gold:45]] stars and [[alloc_cyan:6 keys]]"};
        int turn = 0;
        EXPECT_EQ(countAllocations([&] { setMarkup(field, texts[turn++ & 1]); }), 0);
        EXPECT_EQ(field.styleSpanCount(), 2);
        EXPECT_EQ(field.getText().size(), 19u);
    }
    DisplayObject::flushInvalidations();
}

}  // namespace
}  // namespace keld::testing
