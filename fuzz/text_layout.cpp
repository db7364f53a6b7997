// Arbitrary bytes as a text field's text through layout, quads, word and
// caret queries on the exact-metrics test font, with a second test font
// standing in for the dynamic font. Input: byte 0 the box width (× 3),
// byte 1 the switches (wrap, overlay, shadow, alignment), the rest the text.
// Never a crash or an over-read; characters split by the engine's rule; every
// index stays inside the text and every line inside the glyphs.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/app/Device.h"
#include "engine/display/text/TextLayout.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/localisation/CharacterSet.h"
#include "tests/support/TestGlyphFont.h"
#include "fuzz/FuzzTarget.h"

namespace {

using namespace keld;

struct Fonts {
    const FontData* font = nullptr;
    const FontData* dynamic = nullptr;
};

const Fonts& fonts() {
    static const Fonts made = [] {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().addAscii();
        Fonts f;
        testing::TestGlyphSetOptions options;
        options.kerning.push_back({'A', 'V', -40});
        f.font = testing::makeTestGlyphSet(options);
        testing::TestGlyphSetOptions other;
        other.name = "cyrillic.ttf";
        other.advance = 14;
        other.lineHeight = 26;
        other.extraCodes = {0x416, 0xFFFD, 0x3002};
        f.dynamic = testing::makeTestGlyphSet(other);
        if (!f.font || !f.dynamic) std::abort();
        return f;
    }();
    return made;
}

int32_t engineCharacterCount(std::string_view text) {
    int32_t count = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (i == 0 || (uint8_t(text[i]) & 0xC0) != 0x80) ++count;
    return count;
}

void textLayoutCheck(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

KELD_FUZZ_TARGET(text_layout)(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Fonts& f = fonts();
    const uint8_t switches = data[1];
    TextLayoutInput input;
    input.text = std::string_view(reinterpret_cast<const char*>(data + 2), size - 2);
    input.font = f.font;
    input.dynamicFont = (switches & 0x80) ? nullptr : f.dynamic;
    input.overlay = switches & 0x02;
    input.fontSize = 20;
    input.boxWidth = float(data[0]) * 3.0f;
    input.boxHeight = float(switches >> 4) * 10.0f;
    input.wordWrap = switches & 0x01;
    input.shadow = switches & 0x04;
    input.alignX = (switches & 0x08) ? 6 : 2;
    input.alignY = (switches & 0x10) ? 6 : (switches & 0x20) ? 0 : 1;
    input.letterSpacing = (switches & 0x40) ? 1.5f : 0.0f;

    TextLayout layout;
    textLayoutCheck(layout.layout(input));
    textLayoutCheck(layout.buildQuads(input));
    layout.collectMissing(input);

    const int32_t chars = engineCharacterCount(input.text);
    textLayoutCheck(layout.charCount() == chars);
    textLayoutCheck(layout.lineCount() >= 1);
    int32_t glyphsInLines = 0, firstChar = 0;
    for (const TextLine& line : layout.lines()) {
        textLayoutCheck(line.firstChar >= firstChar && line.firstChar <= chars);
        textLayoutCheck(line.firstGlyph == glyphsInLines && line.glyphCount >= 0);
        firstChar = line.firstChar;
        glyphsInLines += line.glyphCount;
    }
    textLayoutCheck(glyphsInLines == int32_t(layout.glyphs().size()));
    int32_t lastIndex = -1;
    for (const GlyphPlacement& g : layout.glyphs()) {
        textLayoutCheck(g.charIndex > lastIndex && g.charIndex < chars && g.glyph);
        lastIndex = g.charIndex;
    }
    textLayoutCheck(layout.positions().size() == size_t(layout.quadCount()) * 12);
    textLayoutCheck(layout.texCoords().size() == size_t(layout.quadCount()) * 8);
    textLayoutCheck(layout.quadCount() == layout.drawnGlyphCount() * (input.shadow ? 2 : 1));
    for (float v : layout.positions()) textLayoutCheck(std::isfinite(v));

    for (int32_t c = -1; c <= chars + 1; c += 1 + chars / 16) {
        const int64_t word = layout.wordAt(c);
        if (word >= 0) {
            const int32_t first = int32_t(word & 0xFFFFFFFF), last = int32_t(word >> 32);
            textLayoutCheck(first <= c && c <= last && last <= chars);
        }
        const Rectangle caret = layout.caretRect(input, c);
        textLayoutCheck(std::isfinite(caret.x) && std::isfinite(caret.y));
        const int32_t line = layout.lineOfChar(c);
        textLayoutCheck(line >= 0 && line < layout.lineCount());
        const int32_t hit = layout.charAtPoint(input, -1, float(c) * 7.0f, float(c % 40));
        textLayoutCheck(hit >= 0 && hit <= chars);
    }

    // Laying out again gives the same lines.
    const size_t glyphs = layout.glyphs().size();
    textLayoutCheck(layout.layout(input) && layout.glyphs().size() == glyphs);
    return 0;
}
