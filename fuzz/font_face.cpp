// The input as a font file: opened as a face from memory and built into a
// static atlas for a fixed text. A bad face fails its build; whatever builds
// keeps every glyph inside the atlas.
#include <cstdint>
#include <cstdlib>

#include "engine/core/os/Log.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/FontFace.h"
#include "engine/resources/font/StaticGlyphAtlas.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(font_face)(const uint8_t* data, size_t size) {
    using namespace keld;
    // Every bad face logs its error once; thousands of runs need not.
    static const bool quiet = (setLogSink([](const std::string&) {}), true);
    (void)quiet;
    static const CharacterSet characters = [] {
        CharacterSet set;
        set.addAscii();
        set.addUtf8("éüß€ЖДжд日本語한국♔");
        return set;
    }();
    FontFace face("fuzz.ttf");
    if (!face.open(FileBuffer::copyOf(data, size))) return 0;
    // 6 at 163 dpi is 14 pixels per em: small glyphs keep runs quick.
    face.setSize(6, 1.0f);
    FontFace* faces[] = {&face};
    FontGlyphSet glyphs;
    AtlasBitmap atlas;
    float ascent = 0;
    if (!buildStaticAtlas(faces, characters, glyphs, {1, 1024}, ascent, atlas)) return 0;
    if (atlas.pixels.size() != size_t(atlas.width) * size_t(atlas.height) || atlas.height > 1024) std::abort();
    glyphs.forEachRecord([&](GlyphRecord& g) {
        if (!g.present) return;
        if (g.atlasX < 0 || g.atlasY < 0 || g.atlasX + g.pixelWidth > atlas.width ||
            g.atlasY + g.pixelRows > atlas.height)
            std::abort();
    });
    return 0;
}
