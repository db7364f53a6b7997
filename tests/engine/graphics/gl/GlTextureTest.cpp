// The GL texture on the recording GL, which reads every byte GL would: the
// format tables by version and device, the PVRTC fallback and the stencil
// companion, level sizes and cube faces, immutable storage, the sampler
// caches, render-target storage and its platform hooks, and the refusal of
// uploads whose byte count is not the level's.

#include <cstring>
#include <string>
#include <vector>

#include "GlObjectTestSupport.h"
#include "engine/app/OSPlugin.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/recording/GlCallText.h"

namespace keld {
namespace {

using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

class GlTextureTest : public test::GlObjectsTest {};

std::vector<uint8_t> bytes(size_t count, uint8_t seed = 1) {
    std::vector<uint8_t> b(count);
    for (size_t i = 0; i < count; ++i) b[i] = uint8_t(seed + i * 7);
    return b;
}

// --- Formats ---------------------------------------------------------------------

TEST_F(GlTextureTest, EntriesFollowTheVersionAndTheDevice) {
    start(30);
    KdTexture_Gl& alpha = texture(1, 0, 2, 4, 4);
    EXPECT_EQ(alpha.glFormat().internalFormat, GLenum(GL_R8));
    EXPECT_EQ(alpha.glFormat().format, GLenum(GL_RED));
    stop();

    GlDeviceProfile noRg = GlDeviceProfile::es20();
    noRg.removeExtension("GL_EXT_texture_rg");
    start(20, noRg);
    KdTexture_Gl& red = texture(1, 0, 1, 3, 2);
    EXPECT_EQ(red.glFormat().internalFormat, GLenum(GL_RGB));
    // Without RG textures the shaders read coverage from alpha.
    KdTexture_Gl& coverage = texture(1, 0, 2, 4, 4);
    EXPECT_EQ(coverage.glFormat().internalFormat, GLenum(GL_ALPHA));
    // One byte a pixel goes to GL as RGB: widened, never read past.
    const std::vector<uint8_t> image = bytes(6);
    red.upload(image.data(), 0, 0, 0, 0);
    std::vector<uint8_t> widened;
    for (uint8_t r : image) widened.insert(widened.end(), {r, 0, 0});
    EXPECT_THAT(calls(), Contains("glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, " +
                                  glBytesText(widened.data(), 18) + ")"));
    stop();

    GlDeviceProfile nonlinear = GlDeviceProfile::es20();
    nonlinear.addExtensions({"GL_NV_depth_nonlinear"});
    start(20, nonlinear);
    KdTexture_Gl& depth = texture(2, 0, 62, 8, 8);
    framebuffer().setDepthAttachment(&depth);
    EXPECT_THAT(calls(), Contains("glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16_NONLINEAR_NV, 8, 8)"));
}

// Each code's storage, upload format and upload type, by version: ES 3
// stores sized formats and uploads sub-images, ES 2 uploads whole images
// whose internal format is the upload format.
TEST_F(GlTextureTest, EachCodeUploadsWithItsFormatAndType) {
    const struct Row {
        int version;
        uint8_t code;
        const char* storage;  // internal format
        const char* format;
        const char* type;
        int pixelBytes;
    } rows[] = {
        {30, 1, "GL_R8", "GL_RED", "GL_UNSIGNED_BYTE", 1},
        {30, 2, "GL_R8", "GL_RED", "GL_UNSIGNED_BYTE", 1},
        {30, 4, "GL_R16F", "GL_RED", "GL_HALF_FLOAT", 2},
        {30, 6, "GL_RGB565", "GL_RGB", "GL_UNSIGNED_SHORT_5_6_5", 2},
        {30, 7, "GL_RGBA4", "GL_RGBA", "GL_UNSIGNED_SHORT_4_4_4_4", 2},
        {30, 8, "GL_RGB8", "GL_RGB", "GL_UNSIGNED_BYTE", 3},
        {30, 9, "GL_RGBA8", "GL_RGBA", "GL_UNSIGNED_BYTE", 4},
        {30, 10, "GL_RGBA8UI", "GL_RGBA_INTEGER", "GL_UNSIGNED_BYTE", 4},
        {30, 11, "GL_RGB10_A2", "GL_RGBA", "GL_UNSIGNED_INT_2_10_10_10_REV", 4},
        {30, 12, "GL_RG16F", "GL_RG", "GL_HALF_FLOAT", 4},
        {30, 13, "GL_RG32UI", "GL_RG_INTEGER", "GL_UNSIGNED_INT", 8},
        {20, 1, "GL_RED", "GL_RED", "GL_UNSIGNED_BYTE", 1},  // GL_RED_EXT
        {20, 2, "GL_RED", "GL_RED", "GL_UNSIGNED_BYTE", 1},  // red where RG textures exist
        {20, 3, "GL_LUMINANCE", "GL_LUMINANCE", "GL_UNSIGNED_BYTE", 1},
        {20, 5, "GL_LUMINANCE_ALPHA", "GL_LUMINANCE_ALPHA", "GL_UNSIGNED_BYTE", 2},
        {20, 6, "GL_RGB", "GL_RGB", "GL_UNSIGNED_SHORT_5_6_5", 2},
        {20, 7, "GL_RGBA", "GL_RGBA", "GL_UNSIGNED_SHORT_4_4_4_4", 2},
        {20, 8, "GL_RGB", "GL_RGB", "GL_UNSIGNED_BYTE", 3},
        {20, 9, "GL_RGBA", "GL_RGBA", "GL_UNSIGNED_BYTE", 4},
    };
    int running = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "code " << int(row.code) << " on version " << row.version);
        if (row.version != running) {
            stop();
            start(row.version);
            running = row.version;
        }
        KdTexture_Gl& t = texture(1, 0, row.code, 2, 2);
        const std::vector<uint8_t> image = bytes(size_t(4 * row.pixelBytes));
        t.upload(image.data(), 0, 0, 0, 0);
        EXPECT_TRUE(t.isReady());
        const std::string pixels = glBytesText(image.data(), int64_t(image.size()));
        const std::vector<std::string> log = calls();
        if (row.version >= 30) {
            EXPECT_THAT(log, Contains(std::string("glTexStorage2D(GL_TEXTURE_2D, 1, ") + row.storage + ", 2, 2)"));
            EXPECT_THAT(log, Contains(std::string("glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, ") + row.format +
                                      ", " + row.type + ", " + pixels + ")"));
        } else {
            EXPECT_THAT(log, Contains(std::string("glTexImage2D(GL_TEXTURE_2D, 0, ") + row.storage + ", 2, 2, 0, " +
                                      row.format + ", " + row.type + ", " + pixels + ")"));
        }
    }
}

// What GL cannot hold is refused at set-up, logged: nothing of it reaches GL,
// its uploads are refused and it never becomes ready.
TEST_F(GlTextureTest, SetUpsGlCannotHoldAreRefused) {
    const struct Row {
        const char* name;
        int version;
        uint32_t usage;
        uint8_t kind, format;
        uint16_t width, height, layers;
        const char* why;
    } rows[] = {
        {"cube of 6 x 5 faces", 30, 1, 2, 9, 6, 5, 0, "cube map are square"},
        {"cube of 6 x 5 faces on ES 2", 20, 1, 2, 9, 6, 5, 0, "cube map are square"},
        {"compressed cube of 8 x 4 faces", 20, 1, 2, 18, 8, 4, 0, "cube map are square"},
        {"luminance array", 30, 1, 1, 3, 4, 4, 2, "luminance has no 2D array form"},
        {"luminance-alpha array", 30, 1, 1, 5, 4, 4, 2, "luminance has no 2D array form"},
        {"ES 3 format 10 on ES 2", 20, 1, 0, 10, 4, 4, 0, "no GL form on this version"},
        {"ES 3 format 11 on ES 2", 20, 1, 0, 11, 4, 4, 0, "no GL form on this version"},
        {"ES 3 format 12 on ES 2", 20, 1, 0, 12, 4, 4, 0, "no GL form on this version"},
        {"ES 3 format 13 on ES 2", 20, 1, 0, 13, 4, 4, 0, "no GL form on this version"},
        {"format 0", 30, 1, 0, 0, 4, 4, 0, "no GL form on this version"},
        {"ES 3 format 12 as an ES 2 render target", 20, 3, 0, 12, 4, 4, 0, "no GL form on this version"},
    };
    const std::vector<uint8_t> image = bytes(6 * 5 * 8);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GlDeviceProfile profile = row.version >= 30 ? GlDeviceProfile::es30() : GlDeviceProfile::es20();
        profile.addExtensions({"GL_EXT_texture_compression_s3tc"});
        start(row.version, profile);
        test::LogCapture log;
        KdTexture_Gl& t = texture(row.usage, row.kind, row.format, row.width, row.height, 1, row.layers);
        EXPECT_THAT(log.take(), ElementsAre(AllOf(HasSubstr("refused"), HasSubstr(row.why))));
        EXPECT_EQ(t.kind, KdTexture::kKindUnset);
        EXPECT_EQ(t.levels, 0);
        const uint32_t byteCount = isCompressedUploadCode(row.format) ? 16 : 0;
        for (int face = 0; face < t.faceCount(); ++face) t.upload(image.data(), 0, face, 0, byteCount);
        if (row.usage & KdTexture::kUsageRenderTarget) framebuffer().setColorAttachment(0, &t);
        EXPECT_FALSE(t.isReady());
        EXPECT_EQ(t.uploadedImages, 0);
        EXPECT_THAT(calls(), Not(Contains(AnyOf(StartsWith("glTex"), StartsWith("glCompressedTex"),
                                                StartsWith("glRenderbufferStorage")))));
        // Set up again the way GL holds it, the texture is usable.
        t.setup(KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 4, 4, 1, 0);
        t.upload(image.data(), 0, 0, 0, 0);
        EXPECT_TRUE(t.isReady());
        stop();
    }
    // A cube map resized to faces that are not square takes no uploads.
    start(30);
    KdTexture_Gl& cube = texture(1, 2, 9, 4, 4);
    cube.resize(4, 2);
    test::LogCapture log;
    cube.upload(image.data(), 0, 0, 0, 0);
    EXPECT_EQ(cube.uploadedImages, 0);
    EXPECT_THAT(log.take(), ElementsAre(HasSubstr("the faces of a cube map are square")));
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(GlTextureTest, PvrtcThatIsNotASquarePowerOfTwoBecomesWhite) {
    for (const int version : {20, 30}) {
        GlDeviceProfile profile = version >= 30 ? GlDeviceProfile::es30() : GlDeviceProfile::es20();
        profile.addExtensions({"GL_IMG_texture_compression_pvrtc"});
        start(version, profile);
        KdTexture_Gl& wide = texture(1, 0, 17, 256, 128, 9);
        EXPECT_TRUE(wide.usesWhiteFallback());
        EXPECT_EQ(wide.width, 16);
        EXPECT_EQ(wide.height, 16);
        EXPECT_EQ(wide.levels, 1);
        EXPECT_EQ(wide.format, 9);
        const std::vector<uint8_t> file = bytes(256 * 128 / 2);
        wide.upload(file.data(), 0, 0, 0, uint32_t(file.size()));
        wide.upload(file.data(), 1, 0, 0, uint32_t(file.size() / 4));
        EXPECT_TRUE(wide.isReady()) << "the later levels are not counted";
        const std::vector<uint8_t> white(16 * 16 * 4, 255);
        const std::string image = glBytesText(white.data(), int64_t(white.size()));
        const std::vector<std::string> log = calls();
        if (version >= 30) {
            EXPECT_THAT(log, Contains("glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 16, 16)"));
            EXPECT_THAT(log, Contains("glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, " +
                                      image + ")"));
        } else {
            EXPECT_THAT(log, Contains("glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, " +
                                      image + ")"));
        }
        KdTexture_Gl& square = texture(1, 0, 17, 256, 256, 1);
        EXPECT_FALSE(square.usesWhiteFallback());
        EXPECT_EQ(square.format, 17);
        const std::vector<uint8_t> level = bytes(256 * 256 / 2);
        square.upload(level.data(), 0, 0, 0, uint32_t(level.size()));
        EXPECT_TRUE(square.isReady());
        EXPECT_THAT(calls(), Contains(HasSubstr("GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG"))) << version;
        stop();
    }
}

TEST_F(GlTextureTest, DepthStencilWithoutPackedDepthStencilHasAStencilCompanion) {
    GlDeviceProfile profile = GlDeviceProfile::es20();
    profile.removeExtension("GL_OES_packed_depth_stencil");
    start(20, profile);
    KdTexture_Gl& depth = texture(2, 0, 61, 32, 16);
    EXPECT_EQ(depth.glFormat().renderbufferFormat, glFormatTableEs2()[62].renderbufferFormat);
    ASSERT_TRUE(depth.hasStencilCompanion());
    KdTexture_Gl* companion = KdTexture_Gl::stencilCompanionAt(depth.registryId);
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion, depth.stencilCompanion());
    EXPECT_EQ(companion->format, 63);
    EXPECT_EQ(companion->width, 32);
    EXPECT_EQ(companion->height, 16);
    EXPECT_EQ(KdTexture_Gl::stencilCompanionAt(60000), nullptr);
    KdFramebuffer_Gl& target = framebuffer();
    target.setDepthAttachment(&depth);
    target.attachTextures();
    EXPECT_EQ(target.attachmentState(KdFramebuffer_Gl::kDepthPoint).name, depth.glName());
    EXPECT_EQ(target.attachmentState(KdFramebuffer_Gl::kStencilPoint).name, companion->glName());
    EXPECT_THAT(calls(), Contains("glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, 32, 16)"));
    const uint16_t index = depth.registryId;
    textures_.clear();
    EXPECT_EQ(KdTexture_Gl::stencilCompanionAt(index), nullptr);
}

// --- Uploads -----------------------------------------------------------------------

TEST_F(GlTextureTest, LevelsAndFacesUploadAtTheirSizeAndTarget) {
    for (const int version : {20, 30}) {
        start(version);
        KdTexture_Gl& strip = texture(1, 0, 9, 100, 20, 6);
        const std::vector<uint8_t> level3 = bytes(12 * 2 * 4);
        const std::vector<uint8_t> level5 = bytes(3 * 1 * 4);
        strip.upload(level3.data(), 3, 0, 0, 0);
        strip.upload(level5.data(), 5, 0, 0, 0);
        const std::vector<std::string> log = calls();
        if (version >= 30) {
            EXPECT_THAT(log, Contains("glTexStorage2D(GL_TEXTURE_2D, 6, GL_RGBA8, 100, 20)"));
            EXPECT_THAT(log, Contains("glTexSubImage2D(GL_TEXTURE_2D, 3, 0, 0, 12, 2, GL_RGBA, GL_UNSIGNED_BYTE, " +
                                      glBytesText(level3.data(), 96) + ")"));
            EXPECT_THAT(log, Contains(StartsWith("glTexSubImage2D(GL_TEXTURE_2D, 5, 0, 0, 3, 1,")));
        } else {
            EXPECT_THAT(log, Contains(StartsWith("glTexImage2D(GL_TEXTURE_2D, 3, GL_RGBA, 12, 2, 0,")));
            EXPECT_THAT(log, Contains(StartsWith("glTexImage2D(GL_TEXTURE_2D, 5, GL_RGBA, 3, 1, 0,")));
        }
        KdTexture_Gl& cube = texture(1, 2, 9, 4, 4);
        const std::vector<uint8_t> face = bytes(64);
        for (int f = 0; f < 6; ++f) cube.upload(face.data(), 0, f, 0, 0);
        EXPECT_TRUE(cube.isReady());
        EXPECT_THAT(calls(), Contains(StartsWith(version >= 30 ? "glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0,"
                                                               : "glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0,")));
        stop();
    }
    EXPECT_EQ(glCubeFaceTarget(3), GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X));
}

TEST_F(GlTextureTest, Es3StorageIsImmutableExceptForLuminance) {
    start(30);
    KdTexture_Gl& layered = texture(1, 1, 9, 4, 4, 2, 3);
    const std::vector<uint8_t> image = bytes(64);
    layered.upload(image.data(), 0, 0, 2, 0);
    EXPECT_THAT(calls(), ElementsAre("glGenTextures(1, [1])", "glBindTexture(GL_TEXTURE_2D_ARRAY, 1)",
                                     "glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT)",
                                     "glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT)",
                                     "glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, "
                                     "GL_LINEAR_MIPMAP_NEAREST)",
                                     "glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                                     "glTexStorage3D(GL_TEXTURE_2D_ARRAY, 2, GL_RGBA8, 4, 4, 3)",
                                     "glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 2, 4, 4, 1, GL_RGBA, "
                                     "GL_UNSIGNED_BYTE, " + glBytesText(image.data(), 64) + ")"));
    for (const uint8_t luminance : {3, 5}) {
        KdTexture_Gl& plain = texture(1, 0, luminance, 2, 2);
        plain.upload(image.data(), 0, 0, 0, 0);
        const std::vector<std::string> log = calls();
        EXPECT_THAT(log, Not(Contains(StartsWith("glTexStorage"))));
        EXPECT_THAT(log, Contains(StartsWith("glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE")));
    }
}

TEST_F(GlTextureTest, UploadsOfTheWrongShapeAreRefusedAndNotCounted) {
    GlDeviceProfile profile = GlDeviceProfile::es30();
    profile.addExtensions({"GL_EXT_texture_compression_s3tc", "GL_KHR_texture_compression_astc_ldr",
                           "GL_IMG_texture_compression_pvrtc"});
    start(30, profile);
    struct Row {
        uint8_t format, kind;
        uint16_t width, height;
        int level, face, layer;
        uint32_t byteCount;
        bool accepted;
    } rows[] = {
        {18, 0, 8, 8, 0, 0, 0, 32, true},     // DXT1: 2 x 2 blocks of 8 bytes
        {18, 0, 8, 8, 0, 0, 0, 31, false},
        {18, 0, 8, 8, 0, 0, 0, 33, false},
        {21, 0, 6, 5, 0, 0, 0, 64, true},     // DXT5: whole blocks of 16 bytes
        {21, 0, 6, 5, 0, 0, 0, 48, false},
        {24, 0, 10, 10, 0, 0, 0, 96, true},   // ASTC 5x4: 2 x 3 blocks
        {24, 0, 10, 10, 0, 0, 0, 64, false},
        {25, 0, 10, 10, 0, 0, 0, 64, true},   // ASTC 5x5: 2 x 2 blocks
        {17, 0, 4, 4, 0, 0, 0, 32, true},     // PVRTC 4 bpp: at least 8 x 8
        {17, 0, 4, 4, 0, 0, 0, 8, false},
        {15, 0, 8, 8, 0, 0, 0, 32, true},     // PVRTC 2 bpp: at least 16 x 8
        {15, 0, 8, 8, 0, 0, 0, 16, false},
        {9, 0, 4, 4, 0, 0, 0, 63, false},     // fewer bytes than the pixels
        {9, 0, 4, 4, 0, 0, 0, 64, true},
        {9, 0, 4, 4, 1, 0, 0, 64, false},     // no such level
        {9, 0, 4, 4, 0, 1, 0, 64, false},     // no such face
        {9, 2, 4, 4, 0, 6, 0, 64, false},
        {9, 1, 4, 4, 0, 0, 2, 64, false},     // two layers: 0 and 1
        {22, 0, 4, 4, 0, 0, 0, 16, false},    // BPTC: not on this device
        {62, 0, 4, 4, 0, 0, 0, 32, false},    // depth is never uploaded
        {0, 0, 4, 4, 0, 0, 0, 0, false},
    };
    const std::vector<uint8_t> data = bytes(256);
    test::LogCapture log;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "format " << int(row.format) << ", " << row.byteCount << " bytes");
        KdTexture_Gl& t = texture(1, row.kind, row.format, row.width, row.height, 1, row.kind == 1 ? 2 : 0);
        t.upload(data.data(), row.level, row.face, row.layer, row.byteCount);
        EXPECT_EQ(t.uploadedImages, row.accepted ? 1 : 0);
        const std::vector<std::string> made = calls();
        const std::vector<std::string> errors = log.take();
        if (row.accepted) {
            EXPECT_THAT(errors, IsEmpty());
            EXPECT_FALSE(made.empty());
        } else {
            EXPECT_THAT(made, IsEmpty());
            // Format 0 is refused at set-up already, then at the upload.
            EXPECT_THAT(errors, AllOf(Not(IsEmpty()), Each(HasSubstr("refused"))));
        }
    }
    KdTexture_Gl& none = texture(1, 0, 9, 4, 4);
    none.upload(nullptr, 0, 0, 0, 0);
    EXPECT_FALSE(none.isReady());
    EXPECT_THAT(log.take(), ElementsAre(HasSubstr("no image")));
}

TEST_F(GlTextureTest, ArraysAreReadyWithTheirLastLayerAndLevelsStopAtOnePixel) {
    const std::vector<uint8_t> data = bytes(64);
    start(30);
    KdTexture_Gl& array = texture(1, 1, 9, 4, 4, 1, 3);
    for (int layer = 0; layer < 3; ++layer) {
        EXPECT_FALSE(array.isReady()) << layer;
        array.upload(data.data(), 0, 0, layer, 0);
    }
    EXPECT_TRUE(array.isReady());
    // 3 x 3 has two levels, 3 x 3 and 1 x 1.
    KdTexture_Gl& small = texture(1, 0, 9, 3, 3, 12);
    EXPECT_EQ(small.levels, 2);
    calls();
    small.upload(data.data(), 0, 0, 0, 0);
    EXPECT_THAT(calls(), Contains("glTexStorage2D(GL_TEXTURE_2D, 2, GL_RGBA8, 3, 3)"));
    stop();
    // ES 2 has no 2D arrays.
    start(20);
    test::LogCapture log;
    KdTexture_Gl& es2Array = texture(1, 1, 9, 4, 4, 1, 2);
    es2Array.upload(data.data(), 0, 0, 0, 0);
    EXPECT_EQ(es2Array.uploadedImages, 0);
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_THAT(log.take(), ElementsAre(HasSubstr("2D arrays need OpenGL ES 3")));
}

// --- Sampler state -----------------------------------------------------------------

TEST_F(GlTextureTest, SamplerParametersAreCachedAndSetOnTheTexturesTarget) {
    start(30);
    KdTexture_Gl& single = texture(1, 0, 9, 64, 48);
    const std::vector<uint8_t> image = bytes(64 * 48 * 4);
    single.upload(image.data(), 0, 0, 0, 0);
    const std::vector<std::string> made = calls();
    EXPECT_THAT(made, Contains("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT)"));
    EXPECT_THAT(made, Contains("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)"));
    single.setWrapMode(KdTexture::kWrapClamp);
    EXPECT_THAT(calls(), ElementsAre("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)"));
    single.setFilterMode(KdTexture::kFilterTrilinear);
    single.setFilterMode(KdTexture::kFilterAnisotropic);
    EXPECT_THAT(calls(), IsEmpty()) << "one level: linear for both, cache 2";

    // Anisotropy goes to the texture's own target, with the device's limit.
    KdTexture_Gl& layered = texture(1, 1, 9, 4, 4, 3, 1);
    const std::vector<uint8_t> layer = bytes(64);
    layered.upload(layer.data(), 0, 0, 0, 0);
    calls();
    layered.setFilterMode(KdTexture::kFilterAnisotropic);
    EXPECT_THAT(calls(), ElementsAre("glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, "
                                     "GL_LINEAR_MIPMAP_LINEAR)",
                                     "glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                                     "glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, [16])",
                                     "glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16)"));
    stop();

    // Without the extension anisotropic filtering is trilinear.
    GlDeviceProfile plain = GlDeviceProfile::es30();
    plain.removeExtension("GL_EXT_texture_filter_anisotropic");
    start(30, plain);
    KdTexture_Gl& mipped = texture(1, 0, 9, 4, 4, 3);
    mipped.upload(layer.data(), 0, 0, 0, 0);
    mipped.setFilterMode(KdTexture::kFilterAnisotropic);
    const std::vector<std::string> log = calls();
    EXPECT_THAT(log, Contains("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR)"));
    EXPECT_THAT(log, Not(Contains(HasSubstr("ANISOTROPY"))));
}

// --- Render targets ------------------------------------------------------------------

TEST_F(GlTextureTest, RenderTargetsAreTexturesOrRenderBuffers) {
    for (const int version : {20, 30}) {
        start(version);
        KdFramebuffer_Gl& target = framebuffer();
        KdTexture_Gl& sampled = texture(3, 0, 9, 8, 4);
        KdTexture_Gl& drawnOnly = texture(2, 0, 9, 8, 4);
        drawnOnly.enableMultisample();
        target.setColorAttachment(0, &sampled);
        target.setDepthAttachment(&drawnOnly);
        EXPECT_FALSE(sampled.isRenderBuffer());
        EXPECT_TRUE(drawnOnly.isRenderBuffer());
        EXPECT_TRUE(sampled.isReady() && drawnOnly.isReady());
        const std::vector<std::string> log = calls();
        EXPECT_THAT(log, Contains(version >= 30 ? "glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 8, 4)"
                                                : "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 4, 0, GL_RGBA, "
                                                  "GL_UNSIGNED_BYTE, null)"));
        // ES 2 has no multisampled render buffers: one sample, one log line.
        EXPECT_THAT(log, Contains(version >= 30
                                      ? "glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, 8, 4)"
                                      : "glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 8, 4)"));
        // A render buffer without framebuffers is deleted.
        const std::string name = std::to_string(drawnOnly.glName());
        target.setDepthAttachment(nullptr);
        EXPECT_THAT(calls(), Contains("glDeleteRenderbuffers(1, [" + name + "])"));
        EXPECT_EQ(drawnOnly.glName(), 0u);
        stop();
    }
}

// A platform whose answers the test sets, counting the calls.
struct StoragePlatform : OSPlugin {
    bool owns = false;
    bool attaches = false;
    int notices = 0, attached = 0, detached = 0;
    bool ownsTextureStorage(const KdTexture*) override { return owns; }
    void willAllocateScreenStorage(KdTexture*) override { ++notices; }
    bool attachDrawableStorage(KdTexture*) override {
        ++attached;
        return attaches;
    }
    void detachDrawableStorage(KdTexture*) override { ++detached; }
};

TEST_F(GlTextureTest, ScreenTexturesAskThePlatformForStorage) {
    start(30);
    {
        StoragePlatform platform;
        platform.attaches = true;
        KdTexture_Gl& color = texture(2, 0, 9, 8, 8);
        color.useScreenStorage();
        EXPECT_TRUE(color.hasScreenColor());
        EXPECT_EQ(color.screenStorage, 1);
        KdFramebuffer_Gl& screen = framebuffer();
        screen.setColorAttachment(0, &color);
        EXPECT_EQ(platform.notices, 1);
        EXPECT_EQ(platform.attached, 1);
        EXPECT_THAT(calls(), ElementsAre("glGenRenderbuffers(1, [1])", "glBindRenderbuffer(GL_RENDERBUFFER, 1)"))
            << "the drawable is the storage";
        color.release();
        EXPECT_EQ(platform.detached, 1);
        EXPECT_THAT(calls(), Contains("glDeleteRenderbuffers(1, [1])"));

        platform.owns = true;
        KdTexture_Gl& owned = texture(2, 0, 9, 8, 8);
        owned.useScreenStorage();
        EXPECT_TRUE(owned.hasExternalStorage());
        screen.setColorAttachment(0, &owned);
        owned.release();
        EXPECT_THAT(calls(), IsEmpty());
        stop();
    }
    // Without a platform of its own (as on Linux) the screen's textures are
    // render buffers of the back end: RGBA8 and D24S8.
    start(30);
    setPendingScreenSize(64, 32);
    commitScreenSize();
    GraphicsDriver_Gl& driver = *GraphicsDriver_Gl::instance();
    calls();
    driver.createScreenFramebuffers(1, 9, 61);
    auto& screen = static_cast<KdFramebuffer_Gl&>(*driver.screenFramebuffer(0));
    EXPECT_EQ(screen.platformDrawable, 0);
    EXPECT_EQ(screen.colorAttachment(0)->screenStorage, 1);
    EXPECT_EQ(screen.formatClass(), 5);
    screen.attachTextures();
    const std::vector<std::string> log = calls();
    EXPECT_THAT(log, Contains("glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 32)"));
    EXPECT_THAT(log, Contains("glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 64, 32)"));
    stop();
    resetScreenMetrics();
}

TEST_F(GlTextureTest, ShadowCompareIsSetOnDepthTexturesOnly) {
    start(30);
    KdTexture_Gl& shadow = texture(3, 0, 62, 16, 16);
    framebuffer().setDepthAttachment(&shadow);
    EXPECT_THAT(calls(), Contains("glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE)"));
    shadow.applyCompareModeOnce();
    shadow.applyCompareModeOnce();
    EXPECT_THAT(calls(), ElementsAre("glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, "
                                     "GL_COMPARE_REF_TO_TEXTURE)"));
}

}  // namespace
}  // namespace keld
