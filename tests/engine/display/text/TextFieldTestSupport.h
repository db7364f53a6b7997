#pragma once
// Text fields on the recording back end against the test font (advance 10,
// images 8 × 12, line height 20, "Arial.ttf" at size 20): the glyph-set
// fixture plus the clean-up of the fields a test made and the default fonts
// and style-font provider put back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/localisation/LanguageFonts.h"
#include "support/TestGlyphSet.h"

namespace keld::testing {

class TextFieldTest : public GlyphSetTest {
protected:
    void SetUp() override {
        GlyphSetTest::SetUp();
        resetDefaultFonts();
        installTextStyleFontProvider();
        DisplayObject::flushInvalidations();
        font = makeTestGlyphSet(options);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        for (auto& made : made_) {
            if (TextField* f = made.get(); f && !f->parent) delete f;
        }
        deleteDeferredObjects();
        made_.clear();
        DisplayObject::flushInvalidations();
        resetDefaultFonts();
        GlyphSetTest::TearDown();
    }

    // A field the fixture deletes.
    TextField* field(const std::string& fontOrStyle = "Arial.ttf", int32_t size = 20) {
        auto* f = new TextField(fontOrStyle, size);
        made_.emplace_back(f);
        return f;
    }
    // A field on the test font with a box and a text.
    TextField* textField(std::string_view text, float boxWidth = 200, float boxHeight = 100) {
        TextField* f = field();
        f->width = boxWidth;
        f->height = boxHeight;
        f->setText(text);
        return f;
    }

    TestGlyphSetOptions options;
    FontData* font = nullptr;

private:
    std::vector<TypedReference<TextField>> made_;
};

}  // namespace keld::testing
