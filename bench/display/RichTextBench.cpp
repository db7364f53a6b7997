// A rich text field of 1,000 characters of wrapped DejaVu text at size 24
// (words in two colour styles and four line-high inline images) against a
// plain field of the very same characters, on the recording back end:
// parsing, layout and quads of a text set anew, then the re-layout after a
// box width change.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/FontData.h"

namespace {

using namespace keld;

constexpr int32_t kSize = 24;
constexpr const char* kFace = "cyrillic.ttf";

// Markup whose plain text is exactly 1,000 characters: every 7th word in
// one style, every 11th in another, an image after every 250 characters.
std::string richMarkup() {
    const char* words[] = {"The",   "castle", "walls", "held",   "through", "the",   "night", "while",
                           "the",   "heroes", "gathered", "their", "strength", "for", "the",  "battle",
                           "at",    "dawn,",  "and",   "towers", "kept",    "watch", "over",  "the"};
    std::string markup;
    int32_t plain = 0, next = 250;
    for (int n = 0; plain < 1000; ++n) {
        std::string word = words[n % 24];
        word += ' ';
        if (plain + int32_t(word.size()) > 1000) word.resize(size_t(1000 - plain), 'x');
        if (n % 7 == 3) markup += "[[gold:" + word + "]]";
        else if (n % 11 == 5) markup += "[[cyan:" + word + "]]";
        else markup += word;
        plain += int32_t(word.size());
        if (plain >= next && next <= 1000) {
            markup += "[{coin:w:auto:h:auto}]";
            next += 250;
        }
    }
    return markup;
}

struct Run {
    Run() {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().addAscii();
        registerTextStyle("gold", "", 0, 0xFFD700, -1, false, 0, 0, 0, 0.6f, -1, -1);
        registerTextStyle("cyan", "", 0, 0x00FFFF, -1, false, 0, 0, 0, 0.6f, -1, -1);
        field = new TextField(kFace, kSize);
        field->width = 400;
        field->height = 600;
        field->setWordWrap(true);
        markup = richMarkup();
    }
    ~Run() {
        delete field;
        deleteDeferredObjects();
        DisplayObject::flushInvalidations();
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        FontData::setScreenPixelScale(0.0f);
        File::setResourceRoot("");
        stopRecordingGraphics();
        recordingLog().clear();
    }
    bool ready() const { return field->fontIsReady(); }
    // The text as set, parsed when the field is rich.
    void set(const std::string& value) {
        field->text = value;
        if (field->richText) field->richTextChanged();
        else field->textChanged();
    }
    // The plain text of the rich markup.
    std::string plainText() {
        field->enableRichText();
        set(markup);
        std::string plain = field->getText();
        field->disableRichText();
        return plain;
    }
    TextField* field = nullptr;
    std::string markup;
};

void setTextBench(benchmark::State& state, bool rich) {
    Run run;
    if (!run.ready()) {
        state.SkipWithError("no font");
        return;
    }
    const std::string text = rich ? run.markup : run.plainText();
    if (rich) run.field->enableRichText();
    for (auto _ : state) {
        run.set(text);
        // Images rebuild their sprites: their deletion is part of the cost.
        deleteDeferredObjects();
        benchmark::DoNotOptimize(run.field->positions);
    }
    state.counters["glyphs"] = double(run.field->glyphCount);
    state.SetItemsProcessed(state.iterations() * 1000);
}

void widthChangeBench(benchmark::State& state, bool rich) {
    Run run;
    if (!run.ready()) {
        state.SkipWithError("no font");
        return;
    }
    const std::string text = rich ? run.markup : run.plainText();
    if (rich) run.field->enableRichText();
    run.set(text);
    bool wide = false;
    for (auto _ : state) {
        run.field->width = wide ? 400.0f : 360.0f;
        wide = !wide;
        run.field->layout(0);
        run.field->buildQuads();
        benchmark::DoNotOptimize(run.field->positions);
    }
    state.counters["lines"] = double(run.field->textLayout.lineCount());
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_PlainTextFieldSet(benchmark::State& state) { setTextBench(state, false); }
void BM_RichTextFieldSet(benchmark::State& state) { setTextBench(state, true); }
void BM_PlainTextFieldWidthChange(benchmark::State& state) { widthChangeBench(state, false); }
void BM_RichTextFieldWidthChange(benchmark::State& state) { widthChangeBench(state, true); }
BENCHMARK(BM_PlainTextFieldSet);
BENCHMARK(BM_RichTextFieldSet);
BENCHMARK(BM_PlainTextFieldWidthChange);
BENCHMARK(BM_RichTextFieldWidthChange);

}  // namespace
