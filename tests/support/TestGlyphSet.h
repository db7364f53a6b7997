#pragma once
// The fixture for text layout tests: the recording renderer, the test
// bundle's faces and an empty font table, with the exact-metrics font of
// TestGlyphFont.h (makeTestGlyphSet) to build inside it.
#include <gtest/gtest.h>

#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "support/GraphicsDoubles.h"
#include "support/TestGlyphFont.h"

namespace keld::testing {

// The recording renderer, the test bundle's faces and an empty font table;
// everything fonts made is released at the end.
class GlyphSetTest : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        FontFace::clearCache();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().clear();
        languageCharacters().addAscii();
    }
    void TearDown() override {
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        faceLists().clear();
        FontData::setScreenPixelScale(0.0f);
        languageCharacters().clear();
        File::setResourceRoot("");
        RecordingGraphicsTest::TearDown();
    }
};

}  // namespace keld::testing
