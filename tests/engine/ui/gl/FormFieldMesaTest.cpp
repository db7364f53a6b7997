// The editable form field drawn on Mesa (recorded as version 30 and 20): a
// 200 x 40 white field editing "hello" with characters 1 to 3 selected. The
// selection quad is 0xAAAAFF at half alpha over white, 0xD4D4FF (within 2)
// where no glyph covers it, and the glyphs over it draw dark. The frame is
// written as a PNG artifact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/text/InputTextFormField.h"
#include "engine/ui/text/TextFieldBridge.h"
#include "support/AsciiGlyphs.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kFormMesaWidth = 240, kFormMesaHeight = 60;
constexpr int kFormMesaLeft = 20, kFormMesaBottom = 10;

class FormFieldMesaTest : public UiMesaTest {
protected:
    FormFieldMesaTest() : UiMesaTest(kFormMesaWidth, kFormMesaHeight) {}
    void beforeGraphics() override {
        UiMesaTest::beforeGraphics();
        test::useAsciiGlyphs(1.0f);
    }
    void afterGraphics() override {
        test::releaseAsciiGlyphs();
        UiMesaTest::afterGraphics();
    }
    void releaseUiObjects() override {
        form = nullptr;
        field.reset();
        syncTextFields();
    }

    InputTextFormField* form = nullptr;
    std::unique_ptr<InputTextField> field;
};

INSTANTIATE_TEST_SUITE_P(Versions, FormFieldMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(FormFieldMesaTest, TheSelectionIsLightBlueAndTheGlyphsOverItDark) {
    makeLayerScene(60);
    field = std::make_unique<InputTextField>(0, 0.0f, 0.0f, 200.0f, 40.0f);
    form = new InputTextFormField(std::string(), std::string(), 200.0f, 40.0f);
    form->textFieldPart()->setFont("Arial.ttf", 16);
    form->setPosition(float(kFormMesaLeft), float(kFormMesaBottom), 0.0f);
    form->setTextField(field.get());
    layer->addChild(form);
    field->setText("hello");
    field->activate();
    field->setSelection(1, 2);
    for (int i = 0; i < 4; ++i) app->runFrame();
    ASSERT_EQ(form->getText(), "hello");
    ASSERT_EQ(form->visibleSelectionQuads(), 1);
    const Fill* quad = form->selectionQuad(0);
    const Bytes pixels = readScreen(kFormMesaWidth, kFormMesaHeight);
    keld::test::writeReadBackPng(pixels, kFormMesaWidth, kFormMesaHeight,
                                 freshTestArtifact("form_field_selection_Es" + std::to_string(GetParam()) + ".png"));
    // The quad's pixels, a pixel in from its edges.
    const int left = kFormMesaLeft + int(quad->x) + 1, right = kFormMesaLeft + int(quad->x + quad->width) - 1;
    const int bottom = kFormMesaBottom + int(quad->y) + 1, top = kFormMesaBottom + int(quad->y + quad->height) - 1;
    ASSERT_GT(right - left, 4);
    ASSERT_GT(top - bottom, 4);
    int light = 0, dark = 0, other = 0;
    for (int y = bottom; y < top; ++y) {
        for (int x = left; x < right; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * kFormMesaWidth + size_t(x)) * 4];
            if (std::abs(p[0] - 0xD4) <= 2 && std::abs(p[1] - 0xD4) <= 2 && std::abs(p[2] - 0xFF) <= 2) {
                ++light;
            } else if (p[0] < 0x80 && p[1] < 0x80) {
                ++dark;
            } else {
                ++other;
            }
        }
    }
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);
    // Glyph edges blend; most of the quad is one or the other.
    EXPECT_GT(light + dark, 2 * other) << light << " light, " << dark << " dark, " << other << " other";
    // Beside the selection the box stays white.
    const uint8_t* white = &pixels[(size_t(kFormMesaBottom + 3) * kFormMesaWidth + size_t(kFormMesaLeft + 190)) * 4];
    EXPECT_GE(white[0], 250);
    EXPECT_GE(white[2], 250);
}

}  // namespace
}  // namespace keld::testing
