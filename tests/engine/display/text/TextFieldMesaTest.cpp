// A text field in DejaVu Sans on Mesa, drawn by the engine itself: the
// renderer runs on the GL back end (recorded as version 30 and 20), the field
// sits in a 3D layer of the application frame whose camera shows z = 0 one
// unit per pixel, and the screen pass clears to grey and renders the layer's
// queues with the material's own shader. The outline font's atlas is
// alpha-only, so the shader reads coverage where the back end keeps it (red
// where RG textures exist, as on ES 3 and Mesa's ES 2). The screen read back
// must show white coverage inside the glyph boxes, the background between the
// strokes, and the background elsewhere; a black
// shadow at (+1, -1) darkens pixels right of and below the glyphs only. The
// pictures are written as PNG to the test temporary folder for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/display/text/TextField.h"
#include "engine/files/BundleIndex.h"
#include "support/GlTestSupport.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/scene/Camera.h"

namespace keld::testing {
namespace {

constexpr int kTextFieldMesaWidth = 192, kTextFieldMesaHeight = 48;
constexpr uint8_t kGrey = 100;

struct Box {
    float left, bottom, right, top;
};

class TextFieldMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        FontFace::clearCache();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().clear();
        languageCharacters().addAscii();
        test::useDrawableSize(kTextFieldMesaWidth, kTextFieldMesaHeight);
    }
    void releaseResources() override {
        ScreenQueuesPass::uninstall(pass);
        // Releases the layer with the field, then stops the renderer.
        delete app;
        app = nullptr;
        field = nullptr;
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
    }
    void afterGraphics() override {
        faceLists().clear();
        FontData::setScreenPixelScale(0.0f);
        languageCharacters().clear();
        FontFace::clearCache();
        File::setResourceRoot("");
    }

    // The field alone in the frame's 3D layer, drawn by the screen pass.
    void makeScene() {
        // The program's start-up makes the shader types; the queues take
        // theirs as they are made.
        createShaderTypes();
        app = new KeldApplication();
        auto* layer = new Layer3D();
        layer->camera->setPortraitFieldOfView(false);
        layer->followScreenSize();
        field = new TextField("cyrillic.ttf", 12);
        field->setIgnoreLighting(true);
        layer->addChild(field);
        app->set3DLayer(layer);
        pass = ScreenQueuesPass::install();
        ASSERT_NE(pass, nullptr);
        pass->setClearColor(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f, 1.0f);
    }

    // "Keld Hq" across the frame, centred vertically: six drawn glyphs.
    void showKeldHq() {
        makeScene();
        ASSERT_NE(field->font(), nullptr);
        field->width = kTextFieldMesaWidth;
        field->height = kTextFieldMesaHeight;
        field->setAlign(2, 6);
        field->setText("Keld Hq");
        ASSERT_EQ(field->drawnGlyphCount, 6);
    }

    // One frame of the application, the screen read back bottom row first.
    Bytes drawFrame() {
        app->runFrame();
        if (KdFramebuffer* screen = driver->currentScreenFramebuffer())
            EXPECT_EQ(screen->size(), uint32_t(kTextFieldMesaWidth) | uint32_t(kTextFieldMesaHeight) << 16);
        return readScreen(kTextFieldMesaWidth, kTextFieldMesaHeight);
    }

    // The glyph quads' boxes in field units (the last drawnGlyphCount quads).
    std::vector<Box> glyphBoxes() const {
        std::vector<Box> boxes;
        const auto* p = reinterpret_cast<const float*>(field->positions->data);
        const int32_t first = field->quadCapacity - field->drawnGlyphCount;
        for (int32_t q = first; q < field->quadCapacity; ++q) {
            const float* c = p + size_t(q) * 12;
            boxes.push_back({c[0], c[1], c[6], c[4]});
        }
        return boxes;
    }
    static bool inside(const std::vector<Box>& boxes, int x, int y, float dx = 0, float dy = 0) {
        const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
        for (const Box& b : boxes) {
            if (cx >= b.left + dx && cx <= b.right + dx && cy >= b.bottom + dy && cy <= b.top + dy) return true;
        }
        return false;
    }
    static int red(const Bytes& pixels, int x, int y) { return pixels[(size_t(y) * kTextFieldMesaWidth + size_t(x)) * 4]; }

    void writePicture(const Bytes& pixels, const std::string& name) const {
        keld::test::writeReadBackPng(pixels, kTextFieldMesaWidth, kTextFieldMesaHeight,
                                     ::testing::TempDir() + name + "_Es" + std::to_string(GetParam()) + ".png");
    }

    KeldApplication* app = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass;
    // Owned by the layer.
    TextField* field = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, TextFieldMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(TextFieldMesaTest, GlyphsCoverTheirBoxesAndTheShadowFallsRightAndBelow) {
    showKeldHq();
    if (HasFatalFailure()) return;
    // Outline fonts keep coverage only: the material says so.
    ASSERT_NE(field->primaryRecord, nullptr);
    EXPECT_TRUE(field->primaryRecord->material.has(kMatDiffuseAlphaOnly));

    const Bytes plain = drawFrame();
    writePicture(plain, "text_field");
    const std::vector<Box> boxes = glyphBoxes();
    for (const Box& b : boxes) {
        // Coverage, not the quad: some pixels of the box keep the background.
        int covered = 0, bare = 0;
        for (int y = int(b.bottom); y < int(b.top) + 1 && y < kTextFieldMesaHeight; ++y) {
            for (int x = int(b.left); x < int(b.right) + 1 && x < kTextFieldMesaWidth; ++x) {
                if (x < 0 || y < 0) continue;
                if (red(plain, x, y) > kGrey + 40) ++covered;
                const bool interior = float(x) >= b.left && float(x + 1) <= b.right && float(y) >= b.bottom &&
                                      float(y + 1) <= b.top;
                if (interior && red(plain, x, y) == kGrey) ++bare;
            }
        }
        EXPECT_GT(covered, 4) << "glyph box at " << b.left << ", " << b.bottom;
        EXPECT_GT(bare, 0) << "glyph box at " << b.left << ", " << b.bottom;
    }
    // White over grey stays grey: a channel read as colour would tint it.
    int tinted = 0;
    for (size_t i = 0; i < plain.size(); i += 4) {
        if (std::abs(plain[i] - plain[i + 1]) > 2 || std::abs(plain[i] - plain[i + 2]) > 2) ++tinted;
    }
    EXPECT_EQ(tinted, 0);
    int outsideChanged = 0;
    for (int y = 0; y < kTextFieldMesaHeight; ++y) {
        for (int x = 0; x < kTextFieldMesaWidth; ++x) {
            if (inside(boxes, x, y)) continue;
            const uint8_t* px = &plain[(size_t(y) * kTextFieldMesaWidth + size_t(x)) * 4];
            if (px[0] != kGrey || px[1] != kGrey || px[2] != kGrey) ++outsideChanged;
        }
    }
    EXPECT_EQ(outsideChanged, 0);

    field->setShadow(0x000000, 1.0f, 1.0f, -1.0f);
    field->fillTextColors();
    const Bytes shadowed = drawFrame();
    writePicture(shadowed, "text_field_shadow");
    int darkened = 0, misplaced = 0;
    for (int y = 0; y < kTextFieldMesaHeight; ++y) {
        for (int x = 0; x < kTextFieldMesaWidth; ++x) {
            if (red(shadowed, x, y) >= red(plain, x, y)) continue;
            ++darkened;
            // Only the shadow boxes, one unit right and one down, darken.
            if (!inside(boxes, x, y, 1.0f, -1.0f)) ++misplaced;
        }
    }
    EXPECT_GT(darkened, 20);
    EXPECT_EQ(misplaced, 0);
    // The shadow shows outside the glyphs: right of and below them.
    int besideGlyphs = 0;
    for (int y = 0; y < kTextFieldMesaHeight; ++y) {
        for (int x = 0; x < kTextFieldMesaWidth; ++x) {
            if (red(plain, x, y) == kGrey && red(shadowed, x, y) < kGrey) ++besideGlyphs;
        }
    }
    EXPECT_GT(besideGlyphs, 10);
}

TEST_P(TextFieldMesaTest, AColourSpanTintsOnlyItsGlyphs) {
    showKeldHq();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(field->setSubstringColor("Hq", 0xFF0000, 0));
    const Bytes pixels = drawFrame();
    writePicture(pixels, "text_field_colour_span");
    // Glyphs 4 and 5 ("H", "q") are the span; the first four stay white.
    const std::vector<Box> boxes = glyphBoxes();
    ASSERT_EQ(boxes.size(), 6u);
    for (size_t g = 0; g < boxes.size(); ++g) {
        const std::vector<Box> one{boxes[g]};
        int reddish = 0, whitish = 0;
        for (int y = 0; y < kTextFieldMesaHeight; ++y) {
            for (int x = 0; x < kTextFieldMesaWidth; ++x) {
                if (!inside(one, x, y)) continue;
                const uint8_t* px = &pixels[(size_t(y) * kTextFieldMesaWidth + size_t(x)) * 4];
                if (px[0] > kGrey + 40 && px[1] < kGrey - 20) ++reddish;
                if (px[0] > kGrey + 40 && px[1] > kGrey + 40) ++whitish;
            }
        }
        SCOPED_TRACE("glyph " + std::to_string(g));
        if (g >= 4) {
            EXPECT_GT(reddish, 4);
            EXPECT_EQ(whitish, 0);
        } else {
            EXPECT_GT(whitish, 4);
            EXPECT_EQ(reddish, 0);
        }
    }
}

TEST_P(TextFieldMesaTest, RichTextDrawsInTheFieldsColourLikePlainText) {
    showKeldHq();
    if (HasFatalFailure()) return;
    field->setColorHex(0xFFC040);
    const Bytes plain = drawFrame();
    field->enableRichText();
    field->setText("Keld Hq");
    ASSERT_EQ(field->drawnGlyphCount, 6);
    const Bytes rich = drawFrame();
    writePicture(rich, "text_field_rich");
    // Amber coverage over grey, and the very same pixels as the plain field.
    int amber = 0, differ = 0;
    for (size_t i = 0; i < rich.size(); i += 4) {
        if (rich[i] > kGrey + 40 && rich[i + 2] < kGrey - 10) ++amber;
        for (int c = 0; c < 3; ++c) differ += std::abs(int(rich[i + c]) - int(plain[i + c])) > 1 ? 1 : 0;
    }
    EXPECT_GT(amber, 30);
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace keld::testing
