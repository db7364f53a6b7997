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
#include "engine/files/DxtDecoder.h"
#include "engine/files/Etc1Decoder.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/textures/KdTexture_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/ReadbackTarget.h"
#include "support/GlTestSupport.h"

namespace keld {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kR8 = 1;
constexpr uint8_t kRgb565 = 6;
constexpr uint8_t kRgb8 = 8;
constexpr uint8_t kRgba8 = 9;
constexpr uint8_t kDxt1 = 18;
constexpr uint8_t kAstc4x4 = 23;
constexpr uint8_t kEtc1 = 54;
constexpr uint8_t kEtc2Rgb = 55;

// Collects what a framebuffer reads back.
struct CollectingTarget : ReadbackTarget {
    uint8_t* readbackBuffer(size_t size) override {
        pixels.assign(size, 0xCD);
        return pixels.data();
    }
    void finishCapture() override { ++captures; }
    Bytes pixels;
    int captures = 0;
};

GLuint compile(const char* vertex, const char* fragment) {
    GlFunctions& g = gl();
    auto stage = [&g](GLenum type, const char* source) {
        const GLuint shader = g.glCreateShader(type);
        g.glShaderSource(shader, 1, &source, nullptr);
        g.glCompileShader(shader);
        return shader;
    };
    const GLuint program = g.glCreateProgram();
    for (const GLuint shader : {stage(GL_VERTEX_SHADER, vertex), stage(GL_FRAGMENT_SHADER, fragment)}) {
        g.glAttachShader(program, shader);
        g.glDeleteShader(shader);
    }
    g.glLinkProgram(program);
    GLint linked = 0;
    g.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        g.glDeleteProgram(program);
        return 0;
    }
    return program;
}

constexpr const char* kQuadVertex = "attribute vec2 position;\n"
                                    "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";

class GlTextureMesaTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!test::glTestContext()) GTEST_SKIP() << test::contextFailure();
        driver = test::startGlBackEnd(GetParam());
        ASSERT_NE(driver, nullptr);
        // Pixel (x, y) samples texel (x, y) at its centre.
        sample2D = compile(kQuadVertex, "precision highp float;\n"
                                        "uniform sampler2D image;\n uniform vec2 size;\n"
                                        "void main() { gl_FragColor = texture2D(image, gl_FragCoord.xy / size); }\n");
        solid = compile(kQuadVertex, "precision highp float;\n uniform vec4 colour;\n"
                                     "void main() { gl_FragColor = colour; }\n");
        ASSERT_TRUE(sample2D && solid);
        gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    void TearDown() override {
        if (!driver) return;
        framebuffers.clear();
        textures.clear();
        driver->useProgram(0);
        for (const GLuint program : {sample2D, solid, extra}) {
            if (program) gl().glDeleteProgram(program);
        }
        test::stopGlBackEnd();
    }

    KdTexture_Gl& texture(uint32_t usage, uint8_t kind, uint8_t format, uint16_t width, uint16_t height,
                          uint16_t layers = 0) {
        textures.emplace_back(graphicsFactory()->createTexture());
        auto& made = static_cast<KdTexture_Gl&>(*textures.back());
        made.setup(usage, kind, format, width, height, 1, layers);
        if (usage & KdTexture::kUsageSampled) {
            made.setFilterMode(KdTexture::kFilterNearest);
            made.setWrapMode(KdTexture::kWrapClamp);
        }
        return made;
    }
    KdTexture_Gl& renderTarget(uint8_t format, uint16_t width, uint16_t height, bool sampled = false) {
        return texture(KdTexture::kUsageRenderTarget | (sampled ? KdTexture::kUsageSampled : 0), KdTexture::kKind2D,
                       format, width, height);
    }
    KdFramebuffer_Gl& framebuffer(KdTexture* colour, uint8_t load = 1, uint8_t store = 1) {
        framebuffers.emplace_back(graphicsFactory()->createFramebuffer(3));
        auto& made = static_cast<KdFramebuffer_Gl&>(*framebuffers.back());
        made.setColorAttachment(0, colour, load, store);
        return made;
    }

    // Draws the rectangle (normalised device coordinates) with the program,
    // whose uniforms the caller has set.
    void draw(GLuint program, float left = -1, float bottom = -1, float right = 1, float top = 1) {
        driver->useProgram(program);
        driver->disableBlending();
        const GLfloat quad[] = {left, bottom, right, bottom, left, top, right, top};
        const GLuint position = GLuint(gl().glGetAttribLocation(program, "position"));
        gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl().glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, quad);
        gl().glEnableVertexAttribArray(position);
        gl().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl().glDisableVertexAttribArray(position);
    }
    void drawSolid(const float (&colour)[4], float left = -1, float bottom = -1, float right = 1, float top = 1) {
        driver->useProgram(solid);
        gl().glUniform4fv(gl().glGetUniformLocation(solid, "colour"), 1, colour);
        draw(solid, left, bottom, right, top);
    }

    // The pixels the framebuffer reads back at the end of its pass.
    static Bytes readBack(KdFramebuffer_Gl& framebuffer, int channels) {
        CollectingTarget target;
        const uint32_t size = framebuffer.size();
        framebuffer.requestReadback({0, {0, 0, int32_t(size & 0xFFFF), int32_t(size >> 16)}, channels, &target});
        framebuffer.finish();
        EXPECT_EQ(target.captures, 1);
        return target.pixels;
    }

    // Binds the framebuffer and draws the 2D texture into it texel for pixel.
    void drawSampled(KdFramebuffer_Gl& into, KdTexture_Gl& image) {
        into.bindForDrawing();
        driver->bindTextureTarget(image.kind, 0, image.glName());
        driver->useProgram(sample2D);
        gl().glUniform1i(gl().glGetUniformLocation(sample2D, "image"), 0);
        const GLfloat size[] = {float(image.width), float(image.height)};
        gl().glUniform2fv(gl().glGetUniformLocation(sample2D, "size"), 1, size);
        draw(sample2D);
    }
    // The texture drawn texel for pixel into an RGBA8 target, read back.
    Bytes sampled(KdTexture_Gl& image) {
        KdFramebuffer_Gl& into = framebuffer(&renderTarget(kRgba8, image.width, image.height));
        drawSampled(into, image);
        return readBack(into, 4);
    }

    static void expectNear(const Bytes& ours, const Bytes& theirs, int tolerance) {
        ASSERT_EQ(ours.size(), theirs.size());
        int reported = 0;
        for (size_t i = 0; i < ours.size() && reported < 8; ++i) {
            if (std::abs(int(ours[i]) - int(theirs[i])) <= tolerance) continue;
            ADD_FAILURE() << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4 << "): expected "
                          << int(ours[i]) << ", read " << int(theirs[i]);
            ++reported;
        }
    }

    GraphicsDriver_Gl* driver = nullptr;
    GLuint sample2D = 0;
    GLuint solid = 0;
    GLuint extra = 0;
    std::vector<std::unique_ptr<KdFramebuffer>> framebuffers;
    std::vector<std::unique_ptr<KdTexture>> textures;
};

INSTANTIATE_TEST_SUITE_P(Versions, GlTextureMesaTest, testing::Values(30, 20),
                         [](const testing::TestParamInfo<int>& info) { return "Es" + std::to_string(info.param); });

TEST_P(GlTextureMesaTest, UncompressedTexturesAreSampledExactly) {
    constexpr int kWidth = 4, kHeight = 4;
    std::mt19937 random(7);
    struct Case {
        const char* name;
        uint8_t format;
        int tolerance;
    };
    for (const Case& c : {Case{"RGBA8", kRgba8, 0}, Case{"R8", kR8, 0}, Case{"565", kRgb565, 1}}) {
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
                expected.insert(expected.end(), {widen(v >> 11, 5), widen(v >> 5 & 63, 6), widen(v & 31, 5), 255});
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
    extra = compile(kQuadVertex, "precision highp float;\n uniform samplerCube image;\n uniform vec3 direction;\n"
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
    extra = compile("#version 300 es\n in vec2 position;\n"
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
