// A text field's layout and quads for 1,000 glyphs of wrapped DejaVu text at
// size 24 on the recording back end: a new field's first layout (cold) and a
// laid-out field after its box width changed. The peer is HarfBuzz shaping
// the same characters with the same face, which gives glyphs and advances
// only: no lines, no wrapping, no quads.
#include <benchmark/benchmark.h>

#include <hb.h>

#include <string>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/text/TextLayout.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/FontData.h"

namespace {

using namespace keld;

constexpr int32_t kTextLayoutBenchSize = 24;
constexpr const char* kTextLayoutBenchFace = "cyrillic.ttf";

// Prose of exactly 1,000 characters without line feeds (ASCII: one glyph each).
std::string benchText() {
    const std::string words =
        "The castle walls held through the night while the heroes gathered their strength for the battle at "
        "dawn, and the towers kept watch over the frozen river valley below. ";
    std::string text;
    while (text.size() < 1000) text += words;
    text.resize(1000);
    return text;
}

struct TextLayoutBenchRun {
    TextLayoutBenchRun() {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().addAscii();
        font = FontData::acquireOutline(kTextLayoutBenchFace, kTextLayoutBenchSize);
        text = benchText();
        input.text = text;
        input.font = font;
        input.fontSize = kTextLayoutBenchSize;
        input.boxWidth = 400;
        input.boxHeight = 0;
        input.wordWrap = true;
    }
    ~TextLayoutBenchRun() {
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        FontData::setScreenPixelScale(0.0f);
        File::setResourceRoot("");
        stopRecordingGraphics();
        recordingLog().clear();
    }
    FontData* font = nullptr;
    std::string text;
    TextLayoutInput input;
};

void BM_TextLayoutCold(benchmark::State& state) {
    TextLayoutBenchRun run;
    if (!run.font || !run.font->textureReady()) {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state) {
        TextLayout layout;
        layout.layout(run.input);
        layout.buildQuads(run.input);
        benchmark::DoNotOptimize(layout.positions().data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(run.text.size()));
}
BENCHMARK(BM_TextLayoutCold);

void BM_TextLayoutWidthChange(benchmark::State& state) {
    TextLayoutBenchRun run;
    if (!run.font || !run.font->textureReady()) {
        state.SkipWithError("no font");
        return;
    }
    TextLayout layout;
    layout.layout(run.input);
    layout.buildQuads(run.input);
    bool wide = false;
    for (auto _ : state) {
        run.input.boxWidth = wide ? 400.0f : 360.0f;
        wide = !wide;
        layout.layout(run.input);
        layout.buildQuads(run.input);
        benchmark::DoNotOptimize(layout.positions().data());
    }
    state.counters["lines"] = double(layout.lineCount());
    state.SetItemsProcessed(state.iterations() * int64_t(run.text.size()));
}
BENCHMARK(BM_TextLayoutWidthChange);

void BM_HarfBuzzShape(benchmark::State& state) {
    const std::string path = std::string(KELD_TEST_BUNDLE_DIR) + kTextLayoutBenchFace;
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_font_set_scale(font, kTextLayoutBenchSize * 64, kTextLayoutBenchSize * 64);
    hb_buffer_t* buffer = hb_buffer_create();
    if (hb_face_get_glyph_count(face) == 0) {
        state.SkipWithError("no face");
    } else {
        const std::string text = benchText();
        for (auto _ : state) {
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, nullptr, 0);
            unsigned count = 0;
            benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, &count));
        }
        state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}
BENCHMARK(BM_HarfBuzzShape);

}  // namespace
