// GL textures and framebuffers on Mesa's software OpenGL ES through the
// headless context, recorded as version 30 and as version 20: textures made
// and uploaded by the back end, drawn texel for pixel into its framebuffers
// by a small program of the test's own, and read back through the
// framebuffer's read-back and readTexturePixels. Any GL error fails the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "GlBackEndRun.h"
#include "GlTextureDrawing.h"
#include "engine/files/DxtDecoder.h"
#include "engine/files/Etc1Decoder.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/textures/KdTexture_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "support/GlTestSupport.h"

namespace keld {
namespace {

using Bytes = std::vector<uint8_t>;
using test::kQuadVertex;

constexpr uint8_t kR8 = 1;
constexpr uint8_t kRgb565 = 6;
constexpr uint8_t kRgba4444 = 7;
constexpr uint8_t kRgb8 = 8;
constexpr uint8_t kRgba8 = 9;
constexpr uint8_t kDxt1 = 18;
constexpr uint8_t kAstc4x4 = 23;
constexpr uint8_t kEtc1 = 54;
constexpr uint8_t kEtc2Rgb = 55;

class GlTextureMesaTest : public ::testing::TestWithParam<int>, protected test::GlTextureDrawing {
protected:
    void SetUp() override {
        if (!test::glTestContext()) GTEST_SKIP() << test::contextFailure();
        GraphicsDriver_Gl* started = test::startGlBackEnd(GetParam());
        ASSERT_NE(started, nullptr);
        ASSERT_TRUE(startDrawing(started));
    }
    void TearDown() override {
        if (!driver) return;
        stopDrawing();
        test::stopGlBackEnd();
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, GlTextureMesaTest, ::testing::Values(30, 20),
                         [](const ::testing::TestParamInfo<int>& info) { return "Es" + std::to_string(info.param); });

TEST_P(GlTextureMesaTest, UncompressedTexturesAreSampledExactly) {
    constexpr int kWidth = 4, kHeight = 4;
    std::mt19937 random(7);
    struct Case {
        const char* name;
        uint8_t format;
        int tolerance;
    };
    for (const Case& c :
         {Case{"RGBA8", kRgba8, 0}, Case{"R8", kR8, 0}, Case{"565", kRgb565, 1}, Case{"4444", kRgba4444, 0}}) {
        SCOPED_TRACE(c.name);
        const int pixelBytes = c.format == kRgba8 ? 4 : c.format == kR8 ? 1 : 2;
        Bytes source(kWidth * kHeight * pixelBytes);
        for (uint8_t& byte : source) byte = uint8_t(random());
        Bytes expected;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const uint8_t* p = &source[size_t(i * pixelBytes)];
            if (c.format == kRgba8) {
                expected.insert(expected.end(), p, p + 4);
            } else if (c.format == kR8) {
                expected.insert(expected.end(), {p[0], 0, 0, 255});
            } else {
                const int v = p[0] | p[1] << 8;
                const auto widen = [](int value, int bits) {
                    const int most = (1 << bits) - 1;
                    return uint8_t((value * 255 + most / 2) / most);
                };
                if (c.format == kRgba4444) {
                    expected.insert(expected.end(),
                                    {widen(v >> 12, 4), widen(v >> 8 & 15, 4), widen(v >> 4 & 15, 4), widen(v & 15, 4)});
                } else {
                    expected.insert(expected.end(),
                                    {widen(v >> 11, 5), widen(v >> 5 & 63, 6), widen(v & 31, 5), 255});
                }
            }
        }
        KdTexture_Gl& image = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, c.format, kWidth, kHeight);
        image.upload(source.data(), 0, 0, 0, 0);
        ASSERT_TRUE(image.isReady());
        expectNear(expected, sampled(image), c.tolerance);
    }
}

TEST_P(GlTextureMesaTest, CompressedBlocksGiveWhatTheSoftwareDecodersGive) {
    constexpr int kSize = 8;
    std::mt19937 random(11);
    Bytes dxt1(size_t(kSize / 4 * kSize / 4 * 8));
    for (uint8_t& byte : dxt1) byte = uint8_t(random());
    // ETC1 blocks in individual mode (differential ones may leave ETC1's
    // range, which ETC2 reads as its other modes).
    Bytes etc1 = dxt1;
    for (size_t block = 0; block < etc1.size(); block += 8) etc1[block + 3] &= uint8_t(~2u);
    struct Case {
        const char* name;
        uint8_t format;
        bool supported;
        const Bytes& blocks;
        Bytes decoded;
        int tolerance;
    };
    const Case cases[] = {
        {"DXT1", kDxt1, driver->supportsS3tc(), dxt1, decodeDxt(kPixelFormatDxt1Rgb, dxt1.data(), int64_t(dxt1.size()), kSize, kSize), 1},
        {"ETC1", kEtc1, driver->supportsEtc1(), etc1, decodeEtc1(etc1.data(), int64_t(etc1.size()), kSize, kSize), 0},
        {"ETC1 as ETC2 RGB8", kEtc2Rgb, driver->supportsEtc2(), etc1,
         decodeEtc1(etc1.data(), int64_t(etc1.size()), kSize, kSize), 0},
    };
    int drawn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.supported) continue;
        KdTexture_Gl& image = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, c.format, kSize, kSize);
        image.upload(c.blocks.data(), 0, 0, 0, uint32_t(c.blocks.size()));
        ASSERT_TRUE(image.isReady());
        expectNear(c.decoded, sampled(image), c.tolerance);
        ++drawn;
    }
    EXPECT_GE(drawn, 2) << "Mesa samples DXT1 and ETC1 on both versions";
}

TEST_P(GlTextureMesaTest, ASolidAstcBlockGivesItsColour) {
    if (!driver->supportsAstc()) GTEST_SKIP() << "no ASTC";
    // A void-extent block: the marker 0x1FC, LDR, no extent, then R, G, B, A
    // as 16-bit values.
    const Bytes block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00, 0xFF, 0xFF};
    KdTexture_Gl& image = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, kAstc4x4, 4, 4);
    image.upload(block.data(), 0, 0, 0, uint32_t(block.size()));
    ASSERT_TRUE(image.isReady());
    Bytes expected;
    for (int i = 0; i < 16; ++i) expected.insert(expected.end(), {255, 128, 0, 255});
    expectNear(expected, sampled(image), 1);
}

TEST_P(GlTextureMesaTest, ACubeFaceAndAnArrayLayerAreSampled) {
    // Each face or layer a solid colour of its own.
    auto solidImage = [](int index, int pixels) {
        Bytes image;
        for (int i = 0; i < pixels; ++i) image.insert(image.end(), {uint8_t(40 * index), uint8_t(255 - 40 * index), 77, 255});
        return image;
    };
    KdTexture_Gl& cube = texture(KdTexture::kUsageSampled, KdTexture::kKindCube, kRgba8, 4, 4);
    for (int face = 0; face < 6; ++face) cube.upload(solidImage(face, 16).data(), 0, face, 0, 0);
    ASSERT_TRUE(cube.isReady());
    extra = test::compileProgram(kQuadVertex, "precision highp float;\n uniform samplerCube image;\n uniform vec3 direction;\n"
                                 "void main() { gl_FragColor = textureCube(image, direction); }\n");
    ASSERT_NE(extra, 0u);
    KdFramebuffer_Gl& into = framebuffer(&renderTarget(kRgba8, 2, 2));
    into.bindForDrawing();
    driver->bindTextureTarget(KdTexture::kKindCube, 0, cube.glName());
    driver->useProgram(extra);
    gl().glUniform1i(gl().glGetUniformLocation(extra, "image"), 0);
    const GLfloat direction[] = {1.0f, 0.0f, 0.0f};
    gl().glUniform3fv(gl().glGetUniformLocation(extra, "direction"), 1, direction);
    draw(extra);
    // Face 3 is +X.
    Bytes expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {120, 135, 77, 255});
    EXPECT_EQ(readBack(into, 4), expected);

    if (GetParam() < 30) return;  // 2D arrays are ES 3's
    KdTexture_Gl& array = texture(KdTexture::kUsageSampled, KdTexture::kKind2DArray, kRgba8, 4, 4, 3);
    for (int layer = 0; layer < 3; ++layer) array.upload(solidImage(layer + 1, 16).data(), 0, 0, layer, 0);
    ASSERT_TRUE(array.isReady());
    driver->useProgram(0);
    gl().glDeleteProgram(extra);
    extra = test::compileProgram("#version 300 es\n in vec2 position;\n"
                    "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n",
                    "#version 300 es\n precision highp float;\n precision highp sampler2DArray;\n"
                    "uniform sampler2DArray image;\n uniform float layer;\n out vec4 colour;\n"
                    "void main() { colour = texture(image, vec3(0.5, 0.5, layer)); }\n");
    ASSERT_NE(extra, 0u);
    into.bindForDrawing();
    driver->bindTextureTarget(KdTexture::kKind2DArray, 0, array.glName());
    driver->useProgram(extra);
    gl().glUniform1i(gl().glGetUniformLocation(extra, "image"), 0);
    gl().glUniform1f(gl().glGetUniformLocation(extra, "layer"), 2.0f);
    draw(extra);
    expected.clear();
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {120, 135, 77, 255});
    EXPECT_EQ(readBack(into, 4), expected);
}

TEST_P(GlTextureMesaTest, MultisamplingBlendsAnEdgeAfterTheResolve) {
    if (GetParam() < 30) GTEST_SKIP() << "the resolve is a blit of ES 3";
    constexpr int kSize = 16;
    const float white[4] = {1, 1, 1, 1};
    auto edgeValues = [&](bool multisampled) {
        KdTexture_Gl& resolved = renderTarget(kRgba8, kSize, kSize, true);
        KdFramebuffer_Gl& resolve = framebuffer(&resolved);
        KdTexture_Gl* colour = &resolved;
        KdFramebuffer_Gl* drawn = &resolve;
        if (multisampled) {
            colour = &renderTarget(kRgba8, kSize, kSize);
            colour->enableMultisample();
            drawn = &framebuffer(colour, 1, 2);
            drawn->setResolveFramebuffer(0, &resolve);
        }
        drawn->bindForDrawing();
        // The lower-right half of the target, cut by its diagonal.
        driver->useProgram(solid);
        gl().glUniform4fv(gl().glGetUniformLocation(solid, "colour"), 1, white);
        const GLfloat triangle[] = {-1, -1, 1, -1, 1, 1};
        gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
        const GLuint position = GLuint(gl().glGetAttribLocation(solid, "position"));
        gl().glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, triangle);
        gl().glEnableVertexAttribArray(position);
        gl().glDrawArrays(GL_TRIANGLES, 0, 3);
        gl().glDisableVertexAttribArray(position);
        drawn->finish();
        const Bytes pixels = driver->readTexturePixels(&resolved);
        std::vector<int> values;
        for (size_t i = 0; i < pixels.size(); i += 4) values.push_back(pixels[i]);
        return values;
    };
    auto blended = [](const std::vector<int>& values) {
        int count = 0;
        for (const int v : values) count += v > 0 && v < 255;
        return count;
    };
    const std::vector<int> single = edgeValues(false);
    ASSERT_EQ(single.size(), size_t(kSize * kSize));
    EXPECT_EQ(blended(single), 0) << "pure colours without multisampling";
    const std::vector<int> multi = edgeValues(true);
    ASSERT_EQ(multi.size(), size_t(kSize * kSize));
    EXPECT_GE(blended(multi), kSize / 2) << "the diagonal's pixels are blended";
}

TEST_P(GlTextureMesaTest, LoadActionKeepHoldsLastFramesColour) {
    KdTexture_Gl& colour = renderTarget(kRgba8, 4, 4);
    KdFramebuffer_Gl& target = framebuffer(&colour, 1, 1);
    target.setClearColor(1, 0, 0, 1);
    target.bindForDrawing();
    target.finish();
    target.setColorAttachment(0, &colour, 2, 1);
    target.setClearColor(0, 0, 1, 1);
    target.bindForDrawing();
    Bytes red;
    for (int i = 0; i < 16; ++i) red.insert(red.end(), {255, 0, 0, 255});
    EXPECT_EQ(readBack(target, 4), red);
    target.setColorAttachment(0, &colour, 1, 1);
    target.bindForDrawing();
    Bytes blue;
    for (int i = 0; i < 16; ++i) blue.insert(blue.end(), {0, 0, 255, 255});
    EXPECT_EQ(readBack(target, 4), blue) << "load action 1 clears";
}

TEST_P(GlTextureMesaTest, AThreeByteReadBackIsTheRgbaOneWithoutAlpha) {
    constexpr int kWidth = 7, kHeight = 5;  // rows of 21 bytes: no padding either way
    Bytes source(kWidth * kHeight * 4);
    std::mt19937 random(3);
    for (uint8_t& byte : source) byte = uint8_t(random());
    KdTexture_Gl& image = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, kRgba8, kWidth, kHeight);
    image.upload(source.data(), 0, 0, 0, 0);
    KdFramebuffer_Gl& into = framebuffer(&renderTarget(kRgb8, kWidth, kHeight));
    drawSampled(into, image);
    const Bytes rgba = readBack(into, 4);
    drawSampled(into, image);
    const Bytes rgb = readBack(into, 3);
    ASSERT_EQ(rgba.size(), size_t(kWidth * kHeight * 4));
    ASSERT_EQ(rgb.size(), size_t(kWidth * kHeight * 3));
    Bytes expected;
    for (size_t i = 0; i < rgba.size(); i += 4) expected.insert(expected.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    EXPECT_EQ(rgb, expected);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        ASSERT_EQ(rgba[i], source[i]) << "the RGB8 target holds the image";
    }
}

TEST_P(GlTextureMesaTest, ReadTexturePixelsGivesThePicturesTopRowFirst) {
    constexpr int kSize = 8;
    const float red[4] = {1, 0, 0, 1};
    for (const bool sampledTarget : {true, false}) {
        SCOPED_TRACE(sampledTarget ? "texture" : "render buffer");
        KdTexture_Gl& colour = renderTarget(kRgba8, kSize, kSize, sampledTarget);
        KdFramebuffer_Gl& target = framebuffer(&colour);
        target.setClearColor(0, 0, 1, 1);
        target.bindForDrawing();
        drawSolid(red, -1, 0, 1, 1);  // the upper half
        target.finish();
        const Bytes pixels = driver->readTexturePixels(&colour);
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
        for (int row = 0; row < kSize; ++row) {
            const uint8_t* first = &pixels[size_t(row * kSize * 4)];
            EXPECT_EQ(first[0], row < kSize / 2 ? 255 : 0) << "row " << row;
            EXPECT_EQ(first[2], row < kSize / 2 ? 0 : 255) << "row " << row;
        }
    }
    // A compressed texture cannot be attached: nothing to read.
    if (driver->supportsEtc1()) {
        const Bytes block(8, 0);
        KdTexture_Gl& compressed = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, kEtc1, 4, 4);
        compressed.upload(block.data(), 0, 0, 0, 8);
        EXPECT_TRUE(driver->readTexturePixels(&compressed).empty());
    }
}

}  // namespace
}  // namespace keld
