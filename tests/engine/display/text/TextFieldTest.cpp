// Text fields against the test font: construction, fonts and styles, the
// drop shadow and its colour array, lazy re-layout at submission, culling.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "TextFieldTestSupport.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Data.h"
#include "engine/display/Layer.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/localisation/Labels.h"
#include "engine/resources/font/FontData.h"

namespace keld::testing {
namespace {

// The colour bytes of vertex v.
std::array<uint8_t, 4> vertexTextFieldColor(const TextField& f, int32_t v) {
    std::array<uint8_t, 4> out{};
    std::memcpy(out.data(), f.vertexColors->data + size_t(v) * 4, 4);
    return out;
}

// (left, bottom) of quad q.
std::pair<float, float> corner(const TextField& f, int32_t q) {
    const auto* p = reinterpret_cast<const float*>(f.positions->data);
    return {p[size_t(q) * 12], p[size_t(q) * 12 + 1]};
}

TEST_F(TextFieldTest, AnEmptyNameLeavesTheFieldWithoutFont) {
    TextField* f = field("", 0);
    EXPECT_EQ(f->font(), nullptr);
    EXPECT_EQ(f->fontName, "");
    EXPECT_FLOAT_EQ(f->lineHeight, -1.0f);
    EXPECT_FLOAT_EQ(f->height, -1.0f);  // line spacing + line height
    f->setText("abc");
    EXPECT_EQ(f->textLayout.lineCount(), 0);
    EXPECT_FALSE(f->flags & kFlagDrawable);
    EXPECT_EQ(f->toString().substr(f->toString().size() - 5), "::abc");
}

TEST_F(TextFieldTest, AFontNameLoadsTheFontAndAStyleNameAppliesTheStyle) {
    TextField* byFont = field("Arial.ttf", 20);
    EXPECT_EQ(byFont->font(), font);
    EXPECT_FLOAT_EQ(byFont->lineHeight, 20.0f);
    EXPECT_FLOAT_EQ(byFont->height, 20.0f);
    EXPECT_EQ(font->userCount(), 1);

    TextStyle* style = registerTextStyle("field style", "Arial.ttf", 20, 0x102030, 6, true, 0x000000, 2, 1, 0.5f, 1,
                                         -1);
    style->alignY = 0;
    TextField* byStyle = field("field style", 0);
    EXPECT_EQ(byStyle->styleName, "field style");
    EXPECT_EQ(byStyle->font(), font);
    EXPECT_EQ(byStyle->color[2], 0x10);
    EXPECT_EQ(byStyle->color[0], 0x30);
    EXPECT_EQ(byStyle->alignX, 6);
    EXPECT_EQ(byStyle->alignY, 0);
    EXPECT_TRUE(byStyle->shadowOn);
    EXPECT_FLOAT_EQ(byStyle->lineSpacing, 2.0f);
    EXPECT_FLOAT_EQ(byStyle->height, 22.0f);

    // A field that shows the style does not apply it again until its serial
    // or stamp changes.
    byStyle->alignX = 2;
    EXPECT_TRUE(byStyle->setStyle("field style"));
    EXPECT_EQ(byStyle->alignX, 2);
    registerTextStyle("field style", "Arial.ttf", 20, 0x102030, 6, true, 0, 2, 1, 0.5f, 1, -1);
    EXPECT_TRUE(byStyle->setStyle("field style"));
    EXPECT_EQ(byStyle->alignX, 2);
    style->stamp += 1;
    EXPECT_TRUE(byStyle->setStyle("field style"));
    EXPECT_EQ(byStyle->alignX, 6);
    EXPECT_FALSE(byStyle->setStyle("no such style"));

    // A style without a font keeps the field's font.
    registerTextStyle("no font", "", 0, -1, -1, false, 0, 0, 0, 0.5f, -1, -1);
    EXPECT_TRUE(byFont->setStyle("no font"));
    EXPECT_EQ(byFont->font(), font);
    EXPECT_EQ(byFont->fontName, "Arial.ttf");
}

TEST_F(TextFieldTest, AFontThatCannotBeHadLeavesTheFieldWithoutFont) {
    TextField* f = field("Arial.ttf", 20);
    f->setFont("missing.ttf", 20);
    EXPECT_EQ(f->font(), nullptr);
    EXPECT_EQ(f->fontName, "");
    EXPECT_EQ(f->fontSize, 0);
    EXPECT_EQ(font->userCount(), 0);
}

TEST_F(TextFieldTest, FieldsFromAFieldsSettingsNeedADefaultFont) {
    TextField* onDefault = textField("x");
    onDefault->setColorHex(0x0A0B0C);
    onDefault->setShadow(0x010203, 0.25f, 2, -3);
    const TextStyle* style = registerTextStyleFromField("from field", *onDefault);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->fontName, "Arial.ttf");
    EXPECT_EQ(style->fontSize, 20);
    EXPECT_EQ(style->color, 0x0A0B0C);
    EXPECT_TRUE(style->hasShadow);
    EXPECT_EQ(style->shadowColor, 0x010203);
    EXPECT_FLOAT_EQ(style->shadowOffsetY, -3.0f);

    setDefaultFonts("Other.ttf", "Other.ttf", "", "");
    EXPECT_EQ(registerTextStyleFromField("not from field", *onDefault), nullptr);
    EXPECT_EQ(findTextStyle("not from field"), nullptr);
}

TEST_F(TextFieldTest, AFieldWaitsForItsFontsTextureBeforeLayingOut) {
    TextField* f = textField("ab");
    ASSERT_EQ(f->textLayout.charCount(), 2);
    font->unload();
    EXPECT_FALSE(f->fontIsReady());
    EXPECT_FALSE(f->flags & kFlagDrawable);
    f->setText("hello");
    EXPECT_EQ(f->textLayout.charCount(), 2);
    ASSERT_TRUE(font->load());
    EXPECT_EQ(f->textLayout.charCount(), 5);
    EXPECT_EQ(f->drawnGlyphCount, 5);
    EXPECT_TRUE(f->flags & kFlagDrawable);
}

TEST_F(TextFieldTest, ShadowAlphaBytes) {
    struct Row {
        const char* name;
        float alpha;
        uint8_t byte;
    } rows[] = {{"0.996 is 253.98", 0.996f, 253}, {"1", 1.0f, 255}, {"-0.5", -0.5f, 255}, {"0.5", 0.5f, 127}, {"0.999 is 254.7", 0.999f, 255}};
    for (const Row& row : rows) {
        TextField* f = textField("ab");
        f->setShadow(0x203040, row.alpha, -1, -1);
        ASSERT_NE(f->vertexColors, nullptr) << row.name;
        ASSERT_EQ(f->vertexColors->count, 16) << row.name;
        for (int32_t v = 0; v < 8; ++v) {
            EXPECT_EQ(vertexTextFieldColor(*f, v), (std::array<uint8_t, 4>{0x20, 0x30, 0x40, row.byte})) << row.name;
        }
        EXPECT_EQ(vertexTextFieldColor(*f, 8), (std::array<uint8_t, 4>{255, 255, 255, 255})) << row.name;
    }
}

TEST_F(TextFieldTest, RepeatedShadowAndClearWithoutShadowChangeNothing) {
    TextField* f = textField("ab");
    f->clearShadow();
    EXPECT_EQ(f->vertexColors, nullptr);
    EXPECT_EQ(f->quadCapacity, 2);

    f->setShadow(0x000000, 0.5f, 1, -1);
    const int32_t colors = f->vertexColors->changeCount;
    const int32_t quads = f->positions->changeCount;
    f->setShadow(0x000000, 0.505f, 1.005f, -0.995f);
    EXPECT_EQ(f->vertexColors->changeCount, colors);
    EXPECT_EQ(f->positions->changeCount, quads);
    EXPECT_FLOAT_EQ(f->shadowAlpha, 0.5f);
    f->setShadow(0x000000, 0.52f, 1, -1);
    EXPECT_NE(f->vertexColors->changeCount, colors);
}

TEST_F(TextFieldTest, TheShadowDoublesTheQuadsWithItsCopiesFirst) {
    TextField* f = textField("ab c");
    ASSERT_EQ(f->drawnGlyphCount, 3);
    const auto plainFirst = corner(*f, 0);
    Geometry* geometry = f->primaryRecord->geometry.get();

    f->setShadow(0x000000, 0.5f, 1, -1);
    EXPECT_EQ(f->quadCapacity, 6);
    EXPECT_EQ(f->positions->count, 24);
    EXPECT_EQ(f->primaryRecord->drawRange->elementCount, 12u);
    EXPECT_TRUE(geometry->hasAttributeArray(f->vertexColors));
    EXPECT_TRUE(f->primaryRecord->material.has(kMatVertexColors));
    EXPECT_EQ(corner(*f, 3), plainFirst);
    EXPECT_FLOAT_EQ(corner(*f, 0).first, plainFirst.first + 1);
    EXPECT_FLOAT_EQ(corner(*f, 0).second, plainFirst.second - 1);

    f->clearShadow();
    EXPECT_EQ(f->quadCapacity, 3);
    EXPECT_EQ(f->positions->count, 12);
    EXPECT_EQ(f->primaryRecord->drawRange->elementCount, 6u);
    EXPECT_EQ(corner(*f, 0), plainFirst);
    EXPECT_FALSE(geometry->hasAttributeArray(f->vertexColors));
    EXPECT_FALSE(f->primaryRecord->material.has(kMatVertexColors));
}

TEST_F(TextFieldTest, AShadowOverAShortColourArrayStaysInsideIt) {
    TextField* f = textField("ab");
    f->setColorHex(0x112233);
    // Character colours keep the glyph half when the shadow goes.
    f->hasCharColors = true;
    f->setShadow(0x000000, 0.5f, 1, -1);
    f->fillTextColors();
    f->clearShadow();
    ASSERT_EQ(f->vertexColors->count, 8);
    // Colours off, then a longer text: the array still holds two glyphs.
    f->hasCharColors = false;
    f->setText("abcdef");
    ASSERT_EQ(f->drawnGlyphCount, 6);
    ASSERT_EQ(f->vertexColors->count, 8);

    f->setShadow(0x000000, 0.5f, 1, -1);
    ASSERT_EQ(f->vertexColors->count, 48);
    EXPECT_EQ(vertexTextFieldColor(*f, 23), (std::array<uint8_t, 4>{0, 0, 0, 127}));
    EXPECT_EQ(vertexTextFieldColor(*f, 24), (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 255}));
    EXPECT_EQ(vertexTextFieldColor(*f, 31), (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 255}));
    EXPECT_EQ(vertexTextFieldColor(*f, 32), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(vertexTextFieldColor(*f, 47), (std::array<uint8_t, 4>{255, 255, 255, 255}));

    // Clearing from an array shorter than two halves keeps what it holds.
    f->vertexColors->truncate(30);
    f->clearShadow();
    EXPECT_EQ(f->vertexColors->count, 0);  // no character colours: released
}

TEST_F(TextFieldTest, ClearingTheShadowKeepsTheGlyphHalfThatExists) {
    TextField* f = textField("abc");
    f->setColorHex(0x445566);
    f->hasCharColors = true;
    f->setShadow(0x000000, 0.5f, 1, -1);
    f->fillTextColors();
    ASSERT_EQ(f->vertexColors->count, 24);
    f->vertexColors->truncate(16);  // half the glyph colours are gone
    f->clearShadow();
    ASSERT_EQ(f->vertexColors->count, 12);
    EXPECT_EQ(vertexTextFieldColor(*f, 3), (std::array<uint8_t, 4>{0x44, 0x55, 0x66, 255}));
    EXPECT_EQ(vertexTextFieldColor(*f, 4), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST_F(TextFieldTest, SettingTheTextAgainDoesNothingAndDrawsTheQuadsThroughIndices) {
    TextField* f = textField("abc");
    const uint64_t layouts = f->textLayout.layoutCount();
    f->setText("abc");
    EXPECT_EQ(f->textLayout.layoutCount(), layouts);
    EXPECT_EQ(f->getText(), "abc");
    EXPECT_TRUE(f->flags & kFlagDrawable);

    const DrawRange* range = f->primaryRecord->drawRange.get();
    ASSERT_NE(range->indexBuffer, nullptr);
    EXPECT_EQ(range->count, 18u);
    const auto* indices = static_cast<const uint16_t*>(range->indexBuffer->data());
    const uint16_t expected[12] = {0, 1, 2, 3, 0, 2, 4, 5, 6, 7, 4, 6};
    EXPECT_EQ(std::memcmp(indices, expected, sizeof expected), 0);

    f->setText("");
    EXPECT_FALSE(f->flags & kFlagDrawable);
    EXPECT_EQ(f->primaryRecord->drawRange->count, 0u);
}

TEST_F(TextFieldTest, QuadIndicesTurnWithTheFlippedFlag) {
    uint16_t out[12];
    TextField::fillQuadIndices(out, 2, 8, false);
    const uint16_t plain[12] = {8, 9, 10, 11, 8, 10, 12, 13, 14, 15, 12, 14};
    EXPECT_EQ(std::memcmp(out, plain, sizeof out), 0);
    TextField::fillQuadIndices(out, 1, 4, true);
    const uint16_t flipped[6] = {6, 4, 7, 6, 5, 4};
    EXPECT_EQ(std::memcmp(out, flipped, sizeof flipped), 0);
}

TEST_F(TextFieldTest, SubmissionLaysOutAgainOnlyWhenAnInputChanged) {
    TextField* f = textField("hello world", 200, 100);
    RenderRecord* record = f->primaryRecord;
    f->submitRenderRecord(record);
    EXPECT_EQ(record->vertexCount, 40);
    const uint64_t settled = f->textLayout.layoutCount();
    f->submitRenderRecord(record);
    EXPECT_EQ(f->textLayout.layoutCount(), settled);

    f->setPosition(30, 40, 0);
    DisplayObject::flushInvalidations();
    f->submitRenderRecord(record);
    EXPECT_EQ(f->textLayout.layoutCount(), settled);

    f->setWordWrap(true);
    const uint64_t wrapped = f->textLayout.layoutCount();
    f->width = 60;
    f->submitRenderRecord(record);
    EXPECT_GT(f->textLayout.layoutCount(), wrapped);
    EXPECT_EQ(f->textLayout.lineCount(), 2);

    f->setShadow(0, 0.5f, 1, -1);
    f->submitRenderRecord(record);
    EXPECT_EQ(record->vertexCount, 80);
}

TEST_F(TextFieldTest, AWidthChangeLaysOutAgainThroughTheFlush) {
    TextField* f = textField("hello world", 200, 100);
    f->setWordWrap(true);
    DisplayObject::flushInvalidations();
    const uint64_t before = f->textLayout.layoutCount();
    f->width = 60;
    DisplayObject::dimensionsInvalidatedList.append(f);
    DisplayObject::flushInvalidations();
    EXPECT_GT(f->textLayout.layoutCount(), before);
    EXPECT_EQ(f->textLayout.lineCount(), 2);
    EXPECT_FLOAT_EQ(f->builtWidth, 60.0f);
}

TEST_F(TextFieldTest, TheEndPositionOfAnEmptyTextFollowsTheAlignment) {
    TextField* f = textField("", 100, 50);
    struct Row {
        uint8_t x, y;
        float endX, endY;
    } rows[] = {{2, 1, 0, 0}, {3, 1, 100, 0}, {6, 0, 50, 30}};
    for (const Row& row : rows) {
        f->alignX = row.x;
        f->alignY = row.y;
        const Vector2 end = f->getEndPosition();
        EXPECT_FLOAT_EQ(end.x, row.endX);
        EXPECT_FLOAT_EQ(end.y, row.endY);
    }
    f->setText("ab");
    EXPECT_FLOAT_EQ(f->getEndPosition().x, f->endX);
    EXPECT_GT(f->endX, 0.0f);
    // The hit tests read the field's own box and alignment.
    f->alignX = 3;
    EXPECT_EQ(f->charAtPoint(-1, 95, 40), 1);
    EXPECT_FLOAT_EQ(f->caretRect(0).x, 80.0f);
    EXPECT_FLOAT_EQ(f->caretRect(1).x, 90.0f);
}

TEST_F(TextFieldTest, MissingCharactersShareOneOverlayThatTakesTheColourOpaque) {
    TextField* f = textField("a\xE6\x97\xA5");  // a 日: the ideograph is missing
    TextField* overlay = f->glyphOverlay.get();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isGlyphOverlay);
    EXPECT_EQ(overlay->getText(), f->getText());
    // Two more missing characters reuse the one overlay child.
    f->setText("\xE6\x9C\xAC\xE8\xAA\x9E");  // 本語
    EXPECT_EQ(f->glyphOverlay.get(), overlay);
    EXPECT_EQ(f->getNumChildren(), 1);
    EXPECT_EQ(overlay->getText(), f->getText());
    f->setColorHex(0x203040, 0.5f);
    EXPECT_EQ(overlay->color[2], 0x20);
    EXPECT_EQ(overlay->color[0], 0x40);
    EXPECT_FLOAT_EQ(overlay->alpha, 1.0f);
}

TEST_F(TextFieldTest, ALanguageSwitchHandsDefaultFontsOverAndKeepsTheLabel) {
    TextField* plain = textField("ab");
    TextField* labelled = textField("old words");
    labelled->labelId = 12;
    TextField* unnamed = field("", 0);

    GlobalEvents::dispatchEvent(GlobalEventIds::LANGUAGE_CHANGED);
    EXPECT_EQ(plain->font(), nullptr);
    EXPECT_EQ(plain->fontName, "");
    EXPECT_EQ(plain->savedFontKind, 3);
    EXPECT_EQ(plain->savedFontSize, 20);

    setDefaultFonts("cyrillic.ttf", "cyrillic.ttf", "", "");
    GlobalEvents::dispatchEvent(GlobalEventIds::LANGUAGE_FONTS_CHANGED_LATE);
    EXPECT_EQ(plain->fontName, "cyrillic.ttf");
    EXPECT_EQ(plain->fontSize, 20);
    EXPECT_NE(plain->font(), nullptr);
    EXPECT_EQ(plain->getText(), "ab");
    EXPECT_EQ(plain->textLayout.charCount(), 2);
    // The label's text in the new language replaces the old, and the label is kept.
    EXPECT_EQ(labelled->getText(), getLabel(12));
    EXPECT_EQ(labelled->labelId, 12);
    EXPECT_EQ(unnamed->font(), nullptr);
}

// A layer whose camera is a fixed orthographic view of 640 × 480 units from
// (0, 0) with depths 0 (near) to 100 (far) in front of it.
class CameraLayer : public Layer {
public:
    CameraLayer() {
        float* m = camera_.viewProjection;
        std::fill(m, m + 16, 0.0f);
        m[0] = 2.0f / 640.0f;
        m[5] = 2.0f / 480.0f;
        m[10] = -2.0f / 100.0f;  // z = -100 is the far plane
        m[12] = -1.0f;
        m[13] = -1.0f;
        m[14] = -1.0f;
        m[15] = 1.0f;
    }
    RenderCamera* renderCamera() override { return &camera_; }

private:
    RenderCamera camera_;
};

TEST_F(TextFieldTest, FieldsBehindTheFarPlaneOrOffScreenAreCulled) {
    auto* layer = new CameraLayer();
    struct Row {
        const char* name;
        float x, y, z;
        bool culled;
    } rows[] = {
        {"on screen", 100, 100, -10, false},
        {"behind the far plane", 100, 100, -150, true},
        {"right of the screen", 700, 100, -10, true},
        {"below the screen", 100, -200, -10, true},
        {"across the right edge", 600, 100, -10, false},
        {"across the bottom edge", 100, -10, -10, false},
    };
    for (const Row& row : rows) {
        TextField* f = textField("hello", 200, 50);
        layer->addChild(f);
        f->setPosition(row.x, row.y, row.z);
        f->updateWorldMatrix();
        EXPECT_EQ(f->isCulled(), row.culled) << row.name;
        layer->removeChild(f);
    }
    delete layer;
}

}  // namespace
}  // namespace keld::testing
