// Adding one new character to a dynamic font, on the recording back end and
// on Mesa's OpenGL ES (headless): the glyph is measured and rendered into the
// kept pixels, and the atlas texture is made and uploaded again. The peer is
// FreeType alone loading and rendering that one glyph, so the ratio is what
// the atlas adds.
#include <benchmark/benchmark.h>

#include "bench/graphics/gl/MesaBenchContext.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/data/DataText.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"

namespace {

using namespace keld;

constexpr int32_t kFontResourceBenchSize = 24;
// Characters added before the font starts over, so the atlas stays at a
// height a running game sees.
constexpr uint32_t kCharactersPerAtlas = 400;

// The renderer running with the test bundle's fonts; Back starts and stops
// the back end.
template <class Back>
struct FontRun : Back {
    FontRun() {
        if (!Back::started) return;
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
    }
    ~FontRun() {
        if (!Back::started) return;
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        FontData::setScreenPixelScale(0.0f);
        File::setResourceRoot("");
    }
};

struct RecordingBackEnd {
    RecordingBackEnd() { startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480); }
    ~RecordingBackEnd() {
        stopRecordingGraphics();
        recordingLog().clear();
    }
    bool started = true;
};

// OpenGL ES 3 on Mesa; not started without a context.
struct MesaBackEnd {
    MesaBackEnd() : started(bench::mesaContext()) {
        if (!started) return;
        setGraphicsApi(kGraphicsApiOpenGlEs, 30);
        initGraphics(1, 9, 61);
        started = graphicsInstance() != nullptr;
    }
    ~MesaBackEnd() {
        if (!started) return;
        shutdownGraphics();
        resetGraphicsContext();
        resetScreenMetrics();
    }
    bool started;
};

template <class Back>
void BM_DynamicFontAddOneCharacter(benchmark::State& state) {
    FontRun<Back> run;
    if (!run.started) return state.SkipWithError("no OpenGL ES context");
    const std::string name = "dyn_Arial.ttf";
    FontData::ensureGlyphs(name, kFontResourceBenchSize, "A");
    uint32_t next = 0x4E00, added = 0;
    std::string text;
    for (auto _ : state) {
        if (added == kCharactersPerAtlas) {
            state.PauseTiming();
            FontData::dropDynamicFonts();
            graphicsInstance()->endFrame();
            recordingLog().clear();
            added = 0;
            next = 0x4E00;
            state.ResumeTiming();
        }
        text.clear();
        datatext::appendUtf8(text, next++);
        FontData::ensureGlyphs(name, kFontResourceBenchSize, text);
        ++added;
        // The released textures are freed as frames end.
        graphicsInstance()->endFrame();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DynamicFontAddOneCharacter<RecordingBackEnd>)->Name("BM_DynamicFontAddOneCharacter");
BENCHMARK(BM_DynamicFontAddOneCharacter<MesaBackEnd>)->Name("BM_DynamicFontAddOneCharacterMesa");

// Peer: FreeType's load and render of the same glyphs, one at a time.
void BM_FreeTypeRenderOneCharacter(benchmark::State& state) {
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    FontFace& face = FontFace::acquire("asian.otf", kFontResourceBenchSize, 1.0f);
    uint32_t next = 0x4E00, added = 0;
    for (auto _ : state) {
        if (added == kCharactersPerAtlas) {
            added = 0;
            next = 0x4E00;
        }
        benchmark::DoNotOptimize(face.renderGlyph(face.glyphIndex(next++)));
        ++added;
    }
    state.SetItemsProcessed(state.iterations());
    File::setResourceRoot("");
}
BENCHMARK(BM_FreeTypeRenderOneCharacter);

}  // namespace
