// A text field lays out and rebuilds its quads whenever its text or box
// changes: once its storage has grown, doing it again for a text of the same
// length must not touch the heap, missing characters included.
#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"

#include "engine/display/text/TextLayout.h"
#include "support/TestGlyphSet.h"

namespace keld::testing {
namespace {

using TextLayoutAllocation = GlyphSetTest;

TEST_F(TextLayoutAllocation, RelayingOutAndRebuildingAllocateNothing) {
    FontData* font = makeTestGlyphSet();
    ASSERT_NE(font, nullptr);
    TextLayout layout;
    TextLayoutInput input;
    input.font = font;
    input.fontSize = 20;
    input.boxWidth = 120;
    input.boxHeight = 100;
    input.wordWrap = true;
    input.shadow = true;
    const std::string first = "A line long enough to wrap a few times,\nthen one more line.";
    std::string second = first;
    for (char& c : second)
        if (c >= 'a' && c < 'z') ++c;
    bool flip = false;
    EXPECT_EQ(countAllocations([&] {
                  input.text = flip ? second : first;
                  flip = !flip;
                  layout.layout(input);
                  layout.buildQuads(input);
              }),
              0);

    // Characters from the dynamic font: finding it and asking for glyphs it
    // already has allocate nothing either.
    const std::string missing = "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C and more text";
    input.text = missing;
    EXPECT_EQ(countAllocations([&] {
                  input.dynamicFont = layout.prepareDynamicFont(input);
                  layout.layout(input);
                  layout.buildQuads(input);
              }),
              0);
    EXPECT_NE(input.dynamicFont, nullptr);
}

}  // namespace
}  // namespace keld::testing
