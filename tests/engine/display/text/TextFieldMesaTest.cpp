// A text field in DejaVu Sans on Mesa: the renderer runs on the GL back end
// (recorded as version 30 and 20), the field's atlas is uploaded through it,
// and the field's own quads, texture coordinates and vertex colours are drawn
// over a grey background by a small program of the test's that reads the
// coverage where the back end keeps it (red of the R8 texture on ES 3, alpha
// on ES 2). The pixels read back must show coverage inside the glyph boxes
// and the background elsewhere; a black shadow at (+1, -1) darkens pixels
// right of and below the glyphs only. The pictures are written as PNG to
// the test temporary folder for a look.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextField.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/PictureWriter.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/gl/textures/KdTexture_Gl.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"

namespace keld::testing {
namespace {

constexpr int kWidth = 192, kHeight = 48;
constexpr uint8_t kGrey = 100;

const char* const kTextVertex =
    "attribute vec3 position;\n attribute vec2 uv;\n attribute vec4 colour;\n"
    "uniform vec2 size;\n uniform float useColours;\n varying vec2 vUv;\n varying vec4 vColour;\n"
    "void main() { vUv = uv; vColour = mix(vec4(1.0), colour, useColours);\n"
    "  gl_Position = vec4(position.xy / size * 2.0 - 1.0, 0.0, 1.0); }\n";
const char* const kTextFragment =
    "precision highp float;\n uniform sampler2D atlas;\n uniform float fromRed;\n"
    "varying vec2 vUv;\n varying vec4 vColour;\n"
    "void main() { vec4 t = texture2D(atlas, vUv);\n"
    "  float coverage = mix(t.a, t.r, fromRed);\n"
    "  gl_FragColor = vec4(vColour.rgb, vColour.a * coverage); }\n";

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
    }
    void releaseResources() override {
        delete field;
        field = nullptr;
        deleteDeferredObjects();
        DisplayObject::flushInvalidations();
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
    }
    void afterGraphics() override {
        faceLists().clear();
        FontData::setScreenPixelScale(0.0f);
        languageCharacters().clear();
        FontFace::clearCache();
        File::setResourceRoot("");
    }

    // The field drawn over the grey background, read back bottom row first.
    Bytes drawField() {
        if (!extra) extra = test::compileProgram(kTextVertex, kTextFragment);
        EXPECT_NE(extra, 0u);
        KdFramebuffer_Gl& into = framebuffer(&renderTarget(kRgba8, kWidth, kHeight));
        into.bindForDrawing();
        const float grey[4] = {kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f, 1.0f};
        drawSolid(grey);

        GlFunctions& g = gl();
        auto* atlas = static_cast<KdTexture_Gl*>(field->font()->atlasTexture());
        driver->bindTextureTarget(atlas->kind, 0, atlas->glName());
        driver->useProgram(extra);
        g.glUniform1i(g.glGetUniformLocation(extra, "atlas"), 0);
        g.glUniform1f(g.glGetUniformLocation(extra, "fromRed"), GetParam() >= 30 ? 1.0f : 0.0f);
        const GLfloat size[] = {float(kWidth), float(kHeight)};
        g.glUniform2fv(g.glGetUniformLocation(extra, "size"), 1, size);
        driver->enableBlending();
        driver->setBlendMode(0);
        g.glBindBuffer(GL_ARRAY_BUFFER, 0);
        const GLuint position = GLuint(g.glGetAttribLocation(extra, "position"));
        const GLuint uv = GLuint(g.glGetAttribLocation(extra, "uv"));
        const GLuint colour = GLuint(g.glGetAttribLocation(extra, "colour"));
        g.glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, 0, field->positions->data);
        g.glEnableVertexAttribArray(position);
        g.glVertexAttribPointer(uv, 2, GL_FLOAT, GL_FALSE, 0, field->texCoords->data);
        g.glEnableVertexAttribArray(uv);
        const bool colours = field->shadowOn;
        g.glUniform1f(g.glGetUniformLocation(extra, "useColours"), colours ? 1.0f : 0.0f);
        if (colours) {
            g.glVertexAttribPointer(colour, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, field->vertexColors->data);
            g.glEnableVertexAttribArray(colour);
        }
        const int32_t quads = field->quadCapacity;
        std::vector<uint16_t> indices(size_t(quads) * 6);
        TextField::fillQuadIndices(indices.data(), quads, 0, false);
        g.glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        g.glDisableVertexAttribArray(position);
        g.glDisableVertexAttribArray(uv);
        if (colours) g.glDisableVertexAttribArray(colour);
        driver->disableBlending();
        return readBack(into, 4);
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
    static int red(const Bytes& pixels, int x, int y) { return pixels[(size_t(y) * kWidth + size_t(x)) * 4]; }

    void writePicture(const Bytes& pixels, const std::string& name) const {
        Bytes flipped(pixels.size());
        const size_t row = size_t(kWidth) * 4;
        for (int y = 0; y < kHeight; ++y) {
            std::copy_n(pixels.begin() + long(y * row), row, flipped.begin() + long((kHeight - 1 - y) * row));
        }
        const std::vector<uint8_t> png = encodePngPicture(flipped.data(), kWidth, kHeight);
        std::ofstream(::testing::TempDir() + name + "_Es" + std::to_string(GetParam()) + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }

    TextField* field = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, TextFieldMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(TextFieldMesaTest, GlyphsCoverTheirBoxesAndTheShadowFallsRightAndBelow) {
    field = new TextField("cyrillic.ttf", 12);
    ASSERT_NE(field->font(), nullptr);
    field->width = kWidth;
    field->height = kHeight;
    field->setAlign(2, 6);
    field->setText("Keld Hq");
    ASSERT_EQ(field->drawnGlyphCount, 6);

    const Bytes plain = drawField();
    writePicture(plain, "text_field");
    const std::vector<Box> boxes = glyphBoxes();
    for (const Box& b : boxes) {
        int covered = 0;
        for (int y = int(b.bottom); y < int(b.top) + 1 && y < kHeight; ++y) {
            for (int x = int(b.left); x < int(b.right) + 1 && x < kWidth; ++x) {
                if (x >= 0 && y >= 0 && red(plain, x, y) > kGrey + 40) ++covered;
            }
        }
        EXPECT_GT(covered, 4) << "glyph box at " << b.left << ", " << b.bottom;
    }
    int outsideChanged = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (inside(boxes, x, y)) continue;
            const uint8_t* px = &plain[(size_t(y) * kWidth + size_t(x)) * 4];
            if (px[0] != kGrey || px[1] != kGrey || px[2] != kGrey) ++outsideChanged;
        }
    }
    EXPECT_EQ(outsideChanged, 0);

    field->setShadow(0x000000, 1.0f, 1.0f, -1.0f);
    field->fillTextColors();
    const Bytes shadowed = drawField();
    writePicture(shadowed, "text_field_shadow");
    int darkened = 0, misplaced = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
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
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (red(plain, x, y) == kGrey && red(shadowed, x, y) < kGrey) ++besideGlyphs;
        }
    }
    EXPECT_GT(besideGlyphs, 10);
}

}  // namespace
}  // namespace keld::testing
