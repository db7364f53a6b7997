// Looking fonts up, asking whether they can draw a text and adding a text a
// font already has run during layout, every frame a text changes: none of
// them may touch the heap.
#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"

#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

TEST(FontAllocation, FindCanDrawAndPresentTextDoNotAllocate) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    FontData::setScreenPixelScale(1.0f);
    languageCharacters().clear();
    languageCharacters().addAscii();
    {
        const std::string text = "Hello \xE6\x97\xA5\xE6\x9C\xAC";  // Hello 日本
        const std::string dynamic = "dyn_Arial.ttf";
        ASSERT_NE(FontData::acquireOutline("Arial.ttf", 24), nullptr);
        FontData::ensureGlyphs(dynamic, 24, text);
        FontData* font = FontData::find(dynamic, 24);
        ASSERT_NE(font, nullptr);
        volatile bool sink = false;
        EXPECT_EQ(countAllocations([&] { sink = FontData::find("Arial.ttf", 24) != nullptr; }), 0);
        // Longer than any short-string buffer: a look-up that copied the name would allocate.
        const std::string_view longName = "a font name of more than thirty-two bytes.png";
        EXPECT_EQ(countAllocations([&] { sink = FontData::find(longName, 24) != nullptr; }), 0);
        EXPECT_EQ(countAllocations([&] { sink = FontData::canDraw("Arial.ttf", "Hello"); }), 0);
        EXPECT_EQ(countAllocations([&] { sink = FontData::canDraw(dynamic, text); }), 0);
        EXPECT_EQ(countAllocations([&] { sink = font->addGlyphs(text, false); }), 0);
        EXPECT_EQ(countAllocations([&] { FontData::ensureGlyphs(dynamic, 24, text); }), 0);
        (void)sink;
    }
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
    FontData::setScreenPixelScale(0.0f);
    languageCharacters().clear();
    File::setResourceRoot("");
    stopRecordingGraphics();
    recordingLog().clear();
}

}  // namespace
}  // namespace keld::testing
