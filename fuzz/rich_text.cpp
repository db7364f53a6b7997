// Arbitrary bytes as rich-text markup of a text field on the exact-metrics
// test font, with a style in a second font (a sub-field), a style without
// one, and input actions whose prompts hold labels (one names its own
// action again). Input: byte 0 the box width (× 3), byte 1 the switches
// (wrap, alignment, a plain text first), the rest the markup. Never a crash
// or an over-read; the images stay within their bound and their characters,
// the spans inside the text, and labels nest at most four deep.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/app/Device.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/RichTextParser.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/localisation/CharacterSet.h"
#include "tests/support/InputActionDouble.h"
#include "tests/support/TestGlyphFont.h"
#include "fuzz/FuzzTarget.h"

namespace {

using namespace keld;

void richTextCheck(bool ok) {
    if (!ok) std::abort();
}

TextField& field() {
    static TextField* made = [] {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().addAscii();
        testing::TestGlyphSetOptions other;
        other.name = "cyrillic.ttf";
        other.advance = 14;
        other.lineHeight = 26;
        if (!testing::makeTestGlyphSet() || !testing::makeTestGlyphSet(other)) std::abort();
        registerTextStyle("big", "cyrillic.ttf", 20, 0xFF0000, -1, false, 0, 0, 0, 0.6f, -1, -1);
        registerTextStyle("tint", "", 0, 0x00FF00, -1, false, 0, 0, 0, 0.6f, -1, -1);
        static testing::InputActionDouble input;
        input.add("jump", "[{key_space:w:30:h:auto:label:HK.DARK.A}]");
        input.add("loop", "[{pad:w:10:h:10:label:IMG.<loop>.END}]");
        input.add("none", "");
        return new TextField("Arial.ttf", 20);
    }();
    return *made;
}

// How deep labels go below a field.
int32_t labelDepth(TextField& f) {
    int32_t deepest = 0;
    for (int32_t i = 0; i < f.inlineImageCount(); ++i) {
        if (TextField* label = f.getInlineImage(i)->labelField.get()) deepest = std::max(deepest, 1 + labelDepth(*label));
    }
    return deepest;
}

}  // namespace

KELD_FUZZ_TARGET(rich_text)(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    TextField& f = field();
    const uint8_t switches = data[1];
    const std::string_view markup(reinterpret_cast<const char*>(data + 2), size - 2);
    f.width = float(data[0]) * 3.0f;
    f.height = 100.0f;
    f.setWordWrap(switches & 0x01);
    f.setAlign((switches & 0x02) ? 6 : 2, (switches & 0x04) ? 0 : 1);
    if (switches & 0x08) {
        f.setText(markup);
        f.enableRichText();
    } else {
        f.enableRichText();
        f.setText(markup);
    }
    // Whether or not the text change parsed by itself.
    if (f.text == markup) f.richTextChanged();

    const int32_t chars = RichTextParser::countCharacters(f.getText());
    richTextCheck(f.getText().size() <= markup.size());
    richTextCheck(f.inlineImageCount() <= TextField::kMaxInlineImages);
    for (int32_t i = 0; i < f.inlineImageCount(); ++i) {
        const TextField::InlineImage& image = *f.getInlineImage(i);
        richTextCheck(image.charIndex >= -1 && image.charIndex <= chars);
        richTextCheck(std::isfinite(image.width) && std::isfinite(image.height) && std::isfinite(image.scale));
        if (const Sprite* sprite = image.sprite.get()) richTextCheck(std::isfinite(sprite->x) && std::isfinite(sprite->y));
    }
    for (int32_t i = 0; i < f.styleSpanCount(); ++i) {
        const TextField::StyleSpan& span = *f.getStyleSpan(i);
        richTextCheck(span.firstChar >= 0 && span.firstChar <= span.endChar && span.endChar <= chars);
    }
    richTextCheck(labelDepth(f) <= TextField::kMaxLabelDepth);

    f.disableRichText();
    richTextCheck(f.inlineImageCount() == 0 && f.styleSpanCount() == 0 && f.subFieldCount() == 0);
    f.setText("");
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
    return 0;
}
