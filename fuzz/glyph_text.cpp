// Arbitrary bytes as UTF-8 through the glyph walks on the bundle fonts: the
// dynamic atlas's additions and rebuild, the coverage test and the character
// set. Whatever the text, a second addition adds nothing.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/files/BundleIndex.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicGlyphAtlas.h"
#include "engine/resources/font/FontFace.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(glyph_text)(const uint8_t* data, size_t size) {
    using namespace keld;
    static const std::vector<FontFace*> faces = [] {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        return std::vector<FontFace*>{&FontFace::acquire("Arial.ttf", 8, 1.0f),
                                      &FontFace::acquire("asian.otf", 8, 1.0f),
                                      &FontFace::acquire("cyrillic.ttf", 8, 1.0f)};
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FontGlyphSet glyphs;
    DynamicGlyphAtlas atlas(1, 512);
    float ascent = 0;
    atlas.addGlyphs(faces, glyphs, text, false, ascent);
    if (atlas.addGlyphs(faces, glyphs, text, false, ascent)) std::abort();
    const AtlasBitmap& pixels = atlas.atlas();
    if (pixels.height > 512 || pixels.pixels.size() != size_t(pixels.width) * size_t(pixels.height)) std::abort();

    CharacterSet characters;
    characters.addUtf8(text);
    bool all = true;
    for (uint32_t c = 0; c < 128; ++c) all &= !characters.contains(c) || glyphs.isPresent(c);
    for (uint32_t c : characters.higher()) all &= glyphs.isPresent(c);
    if (glyphs.covers(text) != all) std::abort();

    atlas.rebuildFrom(faces, glyphs, glyphs, ascent);
    return 0;
}
