// Glyphs per second of a static atlas build of 3,000 CJK glyphs at size 24,
// against FreeType alone loading and rendering the same glyphs once each. The
// build renders every glyph twice (measure, then copy) and packs it, so about
// half the peer's rate is the expected figure.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/files/BundleIndex.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/FontFace.h"
#include "engine/resources/font/GlyphPacker.h"
#include "engine/resources/font/StaticGlyphAtlas.h"

namespace {

using namespace keld;

constexpr int kGlyphs = 3000;
constexpr int32_t kFontAtlasBenchSize = 24;

// The first 3,000 unified ideographs the face has.
CharacterSet cjkCharacters(FontFace& face) {
    CharacterSet set;
    int count = 0;
    for (uint32_t c = 0x4E00; count < kGlyphs && c < 0xA000; ++c) {
        if (face.glyphIndex(c) != 0) {
            set.add(c);
            ++count;
        }
    }
    return set;
}

FontFace& asianFace() {
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    return FontFace::acquire("asian.otf", kFontAtlasBenchSize, 1.0f);
}

void BM_StaticAtlasBuildCjk(benchmark::State& state) {
    FontFace& face = asianFace();
    const CharacterSet characters = cjkCharacters(face);
    FontFace* faces[] = {&face};
    for (auto _ : state) {
        FontGlyphSet glyphs;
        AtlasBitmap atlas;
        float ascent = 0;
        benchmark::DoNotOptimize(buildStaticAtlas(faces, characters, glyphs, {atlasMargin(1.0f), 16384}, ascent, atlas));
        benchmark::DoNotOptimize(atlas.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(characters.higher().size()));
}
BENCHMARK(BM_StaticAtlasBuildCjk)->Unit(benchmark::kMillisecond);

// Peer: FreeType's load and render of the same glyphs, with nothing kept.
void BM_FreeTypeLoadRenderCjk(benchmark::State& state) {
    FontFace& face = asianFace();
    const CharacterSet characters = cjkCharacters(face);
    std::vector<uint32_t> indices;
    for (uint32_t c : characters.higher()) indices.push_back(face.glyphIndex(c));
    for (auto _ : state) {
        for (uint32_t index : indices) {
            FT_Load_Glyph(face.face, index, FT_LOAD_DEFAULT);
            FT_Render_Glyph(face.face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face.face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(indices.size()));
}
BENCHMARK(BM_FreeTypeLoadRenderCjk)->Unit(benchmark::kMillisecond);

}  // namespace
