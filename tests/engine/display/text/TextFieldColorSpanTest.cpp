// Text fields: character colour spans, coloured substrings and lines, the
// colour each frame, and the counting number with its typing sound.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "TextFieldTestSupport.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/display/DisplaySound.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "support/LogCapture.h"

namespace keld::testing {
namespace {

constexpr int32_t kRed = 0xFF0000;

std::array<uint8_t, 4> vertexColor(const TextField& f, int32_t v) {
    std::array<uint8_t, 4> out{};
    std::memcpy(out.data(), f.vertexColors->data + size_t(v) * 4, 4);
    return out;
}

// Which glyph quads are red (by the first vertex of each quad).
std::string redQuads(const TextField& f) {
    std::string out;
    const int32_t base = f.shadowOn ? f.drawnGlyphCount * 4 : 0;
    for (int32_t q = 0; q < f.drawnGlyphCount; ++q) {
        const auto c = vertexColor(f, base + q * 4);
        out += c[0] == 255 && c[1] == 0 && c[2] == 0 ? 'r' : '.';
    }
    return out;
}

TEST_F(TextFieldTest, CharacterColoursCountGlyphsWithoutSpacesAndStopAtTheEnd) {
    struct Row {
        const char* name;
        int32_t start, count;
        const char* red;
    } rows[] = {
        {"the space before is discounted", 3, 4, "..rrrr"},
        {"a range over the space", 1, 3, ".rr..."},
        {"past the end is cut", 4, 10, "...rrr"},
        {"starting at the end colours nothing", 7, 1, "......"},
        {"no characters", 0, 0, "......"},
    };
    for (const Row& row : rows) {
        TextField* f = textField("ab cdef");
        f->setCharacterColor(row.start, row.count, kRed, 1.0f);
        EXPECT_EQ(redQuads(*f), row.red) << row.name;
    }
    TextField* f = textField("ab cdef");
    f->setCharacterColor(3, 4, kRed, 1.0f);
    ASSERT_EQ(f->charColorSpans.size(), 1u);
    EXPECT_EQ(f->charColorSpans[0].firstGlyph, 2);
    EXPECT_EQ(f->charColorSpans[0].glyphCount, 4);
    // The spans are painted again over a new fill.
    f->setColorHex(0x00FF00);
    f->fillTextColors();
    EXPECT_EQ(redQuads(*f), "..rrrr");
    EXPECT_EQ(vertexColor(*f, 0)[1], 255);
}

TEST_F(TextFieldTest, CharacterColoursSkipGlyphsAnotherFieldDraws) {
    // The ideograph is missing from the font: the overlay draws it.
    TextField* f = textField("a\xE6\x97\xA5" "bc");
    TextField* overlay = f->glyphOverlay.get();
    ASSERT_NE(overlay, nullptr);
    f->setCharacterColor(2, 2, kRed, 1.0f);
    EXPECT_EQ(redQuads(*f), ".rr");
    ASSERT_NE(overlay->vertexColors, nullptr);
    EXPECT_EQ(redQuads(*overlay), ".");
    f->setCharacterColor(1, 1, kRed, 1.0f);
    EXPECT_EQ(redQuads(*overlay), "r");
    // The overlay keeps its parent's spans when it fills its colours again.
    overlay->fillTextColors();
    EXPECT_EQ(redQuads(*overlay), "r");
}

TEST_F(TextFieldTest, SpanAlphaHasNoLimitButTheFieldAlphaByteHas) {
    TextField* f = textField("abc");
    f->setCharacterColor(0, 1, kRed, 1.0f);
    f->setCharacterColor(1, 1, kRed, 0.999f);
    EXPECT_EQ(vertexColor(*f, 0)[3], 255);
    EXPECT_EQ(vertexColor(*f, 4)[3], 254);
    EXPECT_EQ(TextField::colorAlphaByte(0.999f), 255);
    f->setColor(255, 255, 255, 0.999f);
    f->fillTextColors();
    EXPECT_EQ(vertexColor(*f, 8)[3], 255);
}

TEST_F(TextFieldTest, SubstringColoursPickOccurrences) {
    struct Row {
        const char* name;
        const char* substring;
        int32_t first, last;
        bool result;
        const char* red;
    } rows[] = {
        {"the second only", "w", 1, 1, true, ".r.."},
        {"all of them", "w", 0, -1, true, "rrr."},
        {"from the third on", "w", 2, -1, true, "..r."},
        {"absent", "q", 0, -1, false, "...."},
        {"empty", "", 0, -1, false, "...."},
    };
    for (const Row& row : rows) {
        TextField* f = textField("w w w x");
        EXPECT_EQ(f->setSubstringColor(row.substring, kRed, row.first, row.last), row.result) << row.name;
        if (f->vertexColors) {
            EXPECT_EQ(redQuads(*f), row.red) << row.name;
        }
    }
}

TEST_F(TextFieldTest, LineColoursFollowLineFeeds) {
    struct Row {
        const char* name;
        const char* text;
        int32_t line;
        const char* red;
    } rows[] = {
        {"third of three lines", "ab\ncd\nef", 2, "....rr"},
        {"second of three lines", "ab\ncd\nef", 1, "..rr.."},
        {"first line", "ab\ncd\nef", 0, "rr...."},
        {"past the end", "ab\ncd", 2, "...."},
        {"one line, line 0", "abcd", 0, "rrrr"},
    };
    for (const Row& row : rows) {
        TextField* f = textField(row.text);
        f->setLineColor(row.line, kRed);
        ASSERT_NE(f->vertexColors, nullptr) << row.name;
        EXPECT_EQ(redQuads(*f), row.red) << row.name;
    }
    TextField* single = textField("abcd");
    single->setLineColor(1, kRed);
    EXPECT_FALSE(single->hasCharColors);
}

TEST_F(TextFieldTest, CharacterColoursWorkBehindAShadowAndCanBeSwitchedOff) {
    TextField* f = textField("abc");
    f->setShadow(0x000000, 0.5f, 1, -1);
    f->setCharacterColor(1, 1, kRed, 1.0f);
    EXPECT_EQ(redQuads(*f), ".r.");
    EXPECT_EQ(vertexColor(*f, 4)[0], 0);  // the shadow part is untouched
    f->disableCharColors();
    EXPECT_TRUE(f->charColorSpans.empty());
    EXPECT_EQ(redQuads(*f), "...");
    f->clearShadow();
    EXPECT_EQ(f->vertexColors->count, 0);
}

TEST_F(TextFieldTest, EachFrameTheColourReachesTheMaterial) {
    TextField* f = textField("abc");
    RenderRecord* record = f->primaryRecord;
    f->setColorHex(0x102030);
    f->alphaByte = 0x80;
    EXPECT_TRUE(f->prepareRenderRecord(record));
    EXPECT_EQ(record->material.color, 0x10203080u);
    f->setCharacterColor(0, 1, kRed, 1.0f);
    f->setColorHex(0x405060);
    EXPECT_TRUE(f->prepareRenderRecord(record));
    EXPECT_EQ(record->material.color, 0xFFFFFF80u);
    EXPECT_EQ(vertexColor(*f, 4)[0], 0x40);  // refilled with the new colour
    EXPECT_EQ(redQuads(*f), "r..");
}

TEST_F(TextFieldTest, RichSubstringColoursWrapPlainOccurrencesOnce) {
    struct Row {
        const char* name;
        const char* source;
        const char* expected;
        bool found;
    } rows[] = {
        {"plain", "gold and gold", "[[s:gold]] and [[s:gold]]", true},
        {"already wrapped", "[[s:gold]] and [[s:gold]]", "[[s:gold]] and [[s:gold]]", true},
        {"inside other markup", "[[t:gold]] [{gold:w:20}] gold", "[[t:gold]] [{gold:w:20}] [[s:gold]]", true},
        {"unterminated markup is plain", "gold [[t:x", "[[s:gold]] [[t:x", true},
        {"absent", "silver", "silver", false},
    };
    for (const Row& row : rows) {
        bool found = false;
        EXPECT_EQ(TextField::wrapOccurrencesInStyle(row.source, "gold", "s", found), row.expected) << row.name;
        EXPECT_EQ(found, row.found) << row.name;
    }
}

// Sets rich markup and makes sure the field parsed it.
void setMarkup(TextField& f, std::string_view markup) {
    f.setText(markup);
    if (f.text == markup) f.richTextChanged();
}

size_t count(const std::string& text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(TextFieldTest, RichSubstringColoursCalledTwiceWrapEveryOccurrenceOnce) {
    TextField* f = field();
    f->width = 400;
    f->height = 100;
    registerTextStyle("x", "Arial.ttf", 20, 0x00FF00, 2, false, 0, 0, 0, 0.5f, -1, -1);
    f->enableRichText();
    setMarkup(*f, "gold and [[x:gold]] gold");
    for (int call = 0; call < 2; ++call) {
        EXPECT_TRUE(f->setSubstringColor("gold", kRed, 5, 5)) << call;
        if (f->text.find("[[") != std::string::npos) f->richTextChanged();
        EXPECT_EQ(count(f->richSource, "[["), 3u) << call;
        EXPECT_EQ(count(f->richSource, "[[x:gold]]"), 1u) << call;
        EXPECT_EQ(f->getText(), "gold and gold gold") << call;
        EXPECT_EQ(f->styleSpanCount(), 3) << call;
    }
    // A new colour of the frame rebuilds the rich quads once.
    RenderRecord* record = f->primaryRecord;
    f->setColorHex(0x405060);
    EXPECT_TRUE(f->prepareRenderRecord(record));
    EXPECT_EQ(uint32_t(f->colorKey), 0x405060FFu);
    EXPECT_EQ(record->material.color | 0xFFu, 0xFFFFFFFFu);
}

TEST_F(TextFieldTest, RichGlyphsCarryTheFieldsOrTheirStylesColourOverAShadowLayer) {
    registerTextStyle("rc_gold", "", 0, 0xFFD700, -1, false, 0, 0, 0, 0.6f, -1, -1);
    registerTextStyle("rc_shade", "", 0, -1, -1, true, 0x102030, 0, 0, 0.5f, -1, -1);
    TextField* f = field();
    f->width = 200;
    f->height = 100;
    f->setColorHex(0x336699);
    f->enableRichText();
    setMarkup(*f, "ab [[rc_gold:cd]] [[rc_shade:e]]");
    ASSERT_EQ(f->drawnGlyphCount, 5);
    // Two layers of quads: shadows first, then the glyphs.
    EXPECT_EQ(f->positions->count, 40);
    ASSERT_EQ(f->vertexColors->count, 40);
    EXPECT_TRUE(f->primaryRecord->material.has(kMatVertexColors));
    using C = std::array<uint8_t, 4>;
    struct Row {
        int32_t quad;
        C shadow, glyph;
    } rows[] = {
        {0, {0, 0, 0, 0}, {0x33, 0x66, 0x99, 255}},
        {1, {0, 0, 0, 0}, {0x33, 0x66, 0x99, 255}},
        {2, {0, 0, 0, 0}, {0xFF, 0xD7, 0x00, 255}},
        {3, {0, 0, 0, 0}, {0xFF, 0xD7, 0x00, 255}},
        {4, {0x10, 0x20, 0x30, 127}, {0x33, 0x66, 0x99, 255}},
    };
    for (const Row& row : rows) {
        for (int v = 0; v < 4; ++v) {
            const C shadow = vertexColor(*f, row.quad * 4 + v), glyph = vertexColor(*f, 20 + row.quad * 4 + v);
            EXPECT_EQ(glyph, row.glyph) << "quad " << row.quad;
            // An undrawn shadow has nothing to show: only its alpha counts.
            if (row.shadow[3] == 0) EXPECT_EQ(shadow[3], 0) << "quad " << row.quad;
            else EXPECT_EQ(shadow, row.shadow) << "quad " << row.quad;
        }
    }
    // The field's own shadow falls under the unstyled glyphs; a style
    // keeps its own.
    f->setShadow(0x000000, 0.5f, 1, -1);
    EXPECT_EQ(vertexColor(*f, 0), (C{0, 0, 0, 127}));
    EXPECT_EQ(vertexColor(*f, 4), (C{0, 0, 0, 127}));
    EXPECT_EQ(vertexColor(*f, 8)[3], 0);
    EXPECT_EQ(vertexColor(*f, 16), (C{0x10, 0x20, 0x30, 127}));
    // A new colour reaches the glyphs through the frame's preparation.
    f->setColorHex(0xFF0000);
    EXPECT_TRUE(f->prepareRenderRecord(f->primaryRecord));
    EXPECT_EQ(vertexColor(*f, 20), (C{0xFF, 0, 0, 255}));
    EXPECT_EQ(vertexColor(*f, 28), (C{0xFF, 0xD7, 0x00, 255}));
    // Plain again, without a shadow: one colour through the material.
    f->clearShadow();
    f->disableRichText();
    EXPECT_FALSE(f->primaryRecord->material.has(kMatVertexColors));
    EXPECT_LE(f->vertexColors->count, f->drawnGlyphCount * 4);
}

TEST_F(TextFieldTest, RichSubstringColoursNeedADefaultFont) {
    TextField* f = textField("gold");
    f->richText = true;
    f->richSource = "gold";
    EXPECT_TRUE(f->setSubstringColor("gold", kRed, 5, 5));
    size_t styles = 0;
    for (const auto& [name, style] : textStyleTable()) {
        if (name.rfind("dsc", 0) == 0 && style.color == kRed) ++styles;
    }
    EXPECT_EQ(styles, 1u);

    registerTextStyle("odd font", "cyrillic.ttf", 20, 0, 2, false, 0, 0, 0, 0.5f, -1, -1);
    TextField* other = field("odd font", 0);
    ASSERT_EQ(other->fontName, "cyrillic.ttf");
    other->richText = true;
    other->richSource = "gold";
    EXPECT_FALSE(other->setSubstringColor("gold", kRed, 0, -1));
}

// --- Number animation ---------------------------------------------------------

struct SoundLog {
    std::vector<std::string> calls;
    Sound* next = reinterpret_cast<Sound*>(0x1000);
    // What a weak reference to the played sound points at.
    ReferenceObject played;
};
SoundLog* soundLog = nullptr;

Sound* recordPlay(const SoundDefinition& definition) {
    soundLog->calls.push_back("play " + definition.fileName);
    return soundLog->next;
}
void recordKeepAlive(Sound*) { soundLog->calls.emplace_back("keep"); }
void recordAutoFree(Sound*) { soundLog->calls.emplace_back("free"); }
void recordStop(Sound*) { soundLog->calls.emplace_back("stop"); }
ReferenceObject* playedReference(Sound*) { return &soundLog->played; }

class NumberFieldTest : public TextFieldTest {
protected:
    void SetUp() override {
        TextFieldTest::SetUp();
        soundLog = &sounds;
        previous = setSoundHooks(SoundHooks{nullptr, &recordPlay, &recordKeepAlive, &recordAutoFree, &recordStop, &playedReference});
    }
    void TearDown() override {
        globalAnimator().endAll(true);
        globalDelayObject().cancelAll();
        setSoundHooks(previous);
        soundLog = nullptr;
        TextFieldTest::TearDown();
    }
    SoundLog sounds;
    SoundHooks previous;
};

TEST_F(NumberFieldTest, TheTextShowsTheStartAtOnceAndTheEndWhenTheAnimationEnds) {
    TextField* f = textField("");
    f->animateNumber(0, "%.0f", true, 0, 100, 1.0f, 0.0f);
    EXPECT_EQ(f->getText(), "0");
    const uint64_t layouts = f->textLayout.layoutCount();
    globalAnimator().advanceBy(0.5f);
    EXPECT_EQ(f->getText(), "0");
    EXPECT_EQ(f->textLayout.layoutCount(), layouts);
    EXPECT_NEAR(f->getFloatProperty("animNum"), 50.0f, 1.0f);
    globalAnimator().advanceBy(0.6f);
    EXPECT_EQ(f->getText(), "100");

    // Not immediate: nothing shown until the end.
    f->animateNumberFromText(0, "", false, 40, 1.0f, 0.0f);
    EXPECT_EQ(f->getText(), "100");
    globalAnimator().advanceBy(1.1f);
    EXPECT_EQ(f->getText(), "40.000000");
}

TEST_F(NumberFieldTest, FormatsOtherThanOneFloatingConversionAreRefused) {
    struct Row {
        const char* format;
        bool valid;
        const char* shown;
    } rows[] = {
        {"%.1f", true, "7.0"},      {"%+08.2f", true, "+0007.00"}, {"%g coins", true, "7 coins"},
        {"%%%.0f%%", true, "%7%"},  {"%lf", true, "7.000000"},     {"%E", true, "7.000000E+00"},
        {"%d", false, nullptr},     {"%s", false, nullptr},        {"%f %f", false, nullptr},
        {"coins", false, nullptr},  {"%", false, nullptr},         {"%*f", false, nullptr},
        {"%.2Lf", false, nullptr},  {"%n%f", false, nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TextField::isNumberFormat(row.format), row.valid) << row.format;
        TextField* f = textField("");
        test::LogCapture log;
        f->animateNumber(0, row.format, true, 7, 7, 0.0f, 0.0f);
        EXPECT_EQ(f->getText(), row.shown ? row.shown : "7.000000") << row.format;
        EXPECT_EQ(!log.matching("conversion").empty(), !row.valid) << row.format;
    }
}

TEST_F(NumberFieldTest, ALoopingTypingSoundRunsFromTheStartToTheEnd) {
    TextField* f = textField("");
    f->typingSound.fileName = "tick.wav";
    f->typingSound.loop = 1;
    f->animateNumber(0, "", false, 0, 10, 1.0f, 0.5f);
    EXPECT_TRUE(sounds.calls.empty());
    globalDelayObject().advance(0.6f);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play tick.wav", "keep"}));
    // A second start while it plays does nothing.
    f->startTypingSound();
    EXPECT_EQ(sounds.calls.size(), 2u);
    globalDelayObject().advance(1.0f);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play tick.wav", "keep", "free", "stop"}));
    EXPECT_EQ(f->typingSoundInstance.get(), nullptr);

    // A one-shot sound is not held: it is the sound system's to free.
    f->typingSound.loop = 0;
    sounds.calls.clear();
    f->animateNumber(0, "", false, 0, 10, 1.0f, 0.0f);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play tick.wav"}));
    EXPECT_EQ(f->typingSoundInstance.get(), nullptr);
}

TEST_F(NumberFieldTest, ADestroyedFieldStopsItsLoopingSound) {
    TextField* f = textField("");
    f->typingSound.fileName = "tick.wav";
    f->typingSound.loop = 1;
    f->animateNumber(0, "", false, 0, 10, 0.0f, 0.0f);
    ASSERT_NE(f->typingSoundInstance.get(), nullptr);
    delete f;
    EXPECT_EQ(sounds.calls.back(), "stop");
}

}  // namespace
}  // namespace keld::testing
