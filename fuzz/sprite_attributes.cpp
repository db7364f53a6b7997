// Sprite definitions from data documents: markup through the parser into a
// sprite's attributes; the sprite must stay sound whatever the text says.
#include "engine/data/Data.h"
#include "engine/files/BundleIndex.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "fuzz/FuzzTarget.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

KELD_FUZZ_TARGET(sprite_attributes)(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Texture names are looked up as in the program: in the test bundle,
    // with a renderer (the recording one).
    static const bool graphics = [] {
        keld::File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 640, 480);
        return true;
    }();
    (void)graphics;
    keld::Data node;
    if (!node.parseMarkup(text)) return 0;
    {
        keld::Sprite sprite;
        sprite.applyAttributes(node);
        keld::DisplayObject::flushInvalidations();
        // Only a sprite with a size draws.
        const bool drawable = (sprite.flags & keld::kFlagDrawable) != 0;
        if (drawable && !(sprite.width > 0.0f && sprite.height > 0.0f)) std::abort();
        sprite.setNineSliceBorder(2.0f);
        sprite.updateGeometry();
        sprite.setVertexColor(int32_t(size) - 2, 0xFFFFFF, sprite.alpha);
        sprite.clearNineSlice();
        sprite.updateGeometry();
        if (sprite.positions->count != 4 || sprite.texCoords->count != 4) std::abort();
        (void)sprite.toString();
    }
    keld::DisplayObject::flushInvalidations();
    return 0;
}
