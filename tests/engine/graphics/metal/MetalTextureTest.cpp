// Metal textures on the fake: the format table, the conversions Metal lacks,
// the white fallback, slices and bytes per row, the descriptors of render
// targets, cube maps and arrays, sampler keys, and the uploads both back
// ends refuse.

#include <gtest/gtest.h>

#include <vector>

#include "MetalTestSupport.h"
#include "engine/graphics/metal/objects/KdFramebuffer_Mtl.h"
#include "engine/graphics/metal/textures/KdTexture_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

class MetalTextureTest : public ::testing::Test {
protected:
    test::MetalOnFake metal;
    std::vector<std::unique_ptr<KdTexture_Mtl>> made;

    KdTexture_Mtl* texture(uint32_t usage, uint8_t kind, uint8_t format, uint16_t w, uint16_t h, uint8_t levels = 1,
                           uint16_t layers = 0) {
        auto* t = static_cast<KdTexture_Mtl*>(graphicsFactory()->createTexture());
        t->setup(usage, kind, format, w, h, levels, layers);
        made.emplace_back(t);
        return t;
    }
    static RecordingMetal::Texture& fake(KdTexture_Mtl* t) { return static_cast<RecordingMetal::Texture&>(*t->texture()); }
};

TEST_F(MetalTextureTest, FormatTable) {
    const int codes[] = {1, 2, 6, 7, 9, 10, 11, 12, 13, 28, 42, 55, 61, 62, 63};
    const uint32_t formats[] = {10, 1, 40, 42, 70, 73, 90, 65, 103, 210, 192, 180, 260, 252, 253};
    for (size_t i = 0; i < std::size(codes); ++i) EXPECT_EQ(metalPixelFormat(codes[i]), formats[i]) << codes[i];
    // The ASTC rows skip Metal's unused numbers; ETC1 as ETC2 RGB8, BPTC as BC7.
    EXPECT_EQ(metalPixelFormat(23), 204u);
    EXPECT_EQ(metalPixelFormat(36), 218u);
    EXPECT_EQ(metalPixelFormat(37), 186u);
    EXPECT_EQ(metalPixelFormat(50), 200u);
    EXPECT_EQ(metalPixelFormat(54), 180u);
    EXPECT_EQ(metalPixelFormat(22), 152u);
    for (const int none : {0, 3, 5, 8, 18, 21, 51, 53, 64, 255}) EXPECT_EQ(metalPixelFormat(none), 0u) << none;
}

TEST_F(MetalTextureTest, ConversionsAndTheWhiteFallback) {
    struct Case {
        const char* name;
        uint8_t code;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {"luminance-alpha", 5, {0x40, 0x80}, {0x40, 0x40, 0x40, 0x80}},
        {"luminance", 3, {0x40}, {0x40, 0x40, 0x40, 0xFF}},
        {"RGB", 8, {1, 2, 3}, {1, 2, 3, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KdTexture_Mtl* t = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, c.code, 1, 1);
        t->upload(c.in.data(), 0, 0, 0, 0);
        ASSERT_TRUE(t->texture());
        EXPECT_EQ(t->texture()->descriptor().pixelFormat, mtl::kPixelFormatRGBA8Unorm);
        EXPECT_EQ(fake(t).image(0, 0), c.out);
        EXPECT_TRUE(t->isReady());
    }
    // PVRTC that is not a square power of two, and codes without a Metal
    // format: 16 x 16 opaque white RGBA8, further levels ignored.
    for (const uint8_t code : {uint8_t(16), uint8_t(0), uint8_t(19), uint8_t(52), uint8_t(70)}) {
        SCOPED_TRACE(int(code));
        test::LogCapture log;
        KdTexture_Mtl* t = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, code, 256, 128, 8);
        EXPECT_TRUE(t->usesWhiteFallback());
        EXPECT_EQ(t->width, 16);
        EXPECT_EQ(t->levels, 1);
        const std::vector<uint8_t> any(256 * 128 * 4, 7);
        t->upload(any.data(), 0, 0, 0, 16384);
        t->upload(any.data(), 1, 0, 0, 4096);
        ASSERT_TRUE(t->texture());
        EXPECT_EQ(fake(t).image(0, 0), std::vector<uint8_t>(16 * 16 * 4, 255));
        EXPECT_TRUE(fake(t).image(1, 0).empty());
        EXPECT_TRUE(t->isReady());
        EXPECT_EQ(metal.metal->errors().size(), 0u);
        if (code != 16) EXPECT_EQ(log.lines().size(), 1u) << "logged once";
    }
}

TEST_F(MetalTextureTest, SlicesAndBytesPerRow) {
    EXPECT_EQ(metalCubeSlice(0), 3u);
    EXPECT_EQ(metalCubeSlice(3), 0u);
    EXPECT_EQ(metalCubeSlice(5), 5u);
    EXPECT_EQ(metalBytesPerRow(9, 100 >> 2), 100u);
    EXPECT_EQ(metalBytesPerRow(27, 100), 272u);
    EXPECT_EQ(metalBytesPerRow(14, 100), 0u);
    EXPECT_EQ(metalBytesPerRow(55, 100), 200u);
    EXPECT_EQ(metalBytesPerRow(59, 100), 400u);
    KdTexture_Mtl* cube = texture(KdTexture::kUsageSampled, KdTexture::kKindCube, 9, 4, 4);
    const std::vector<uint8_t> face(4 * 4 * 4, 3);
    cube->upload(face.data(), 0, 0, 0, 0);
    EXPECT_EQ(fake(cube).image(0, 3), face);
    KdTexture_Mtl* array = texture(KdTexture::kUsageSampled, KdTexture::kKind2DArray, 9, 4, 4, 1, 3);
    array->upload(face.data(), 0, 0, 0, 0);
    array->upload(face.data(), 0, 0, 1, 0);
    EXPECT_FALSE(array->isReady()) << "a 2D array's level counts with its last layer";
    array->upload(face.data(), 0, 0, 2, 0);
    EXPECT_EQ(fake(array).image(0, 2), face);
    EXPECT_EQ(array->texture()->descriptor().textureType, mtl::kTextureType2DArray);
    EXPECT_EQ(array->texture()->descriptor().arrayLength, 3u);
    EXPECT_TRUE(array->isReady());
    // ETC2 rows of blocks reach Metal with their pitch.
    KdTexture_Mtl* etc = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, 55, 8, 8);
    const std::vector<uint8_t> blocks(32, 5);
    etc->upload(blocks.data(), 0, 0, 0, 32);
    EXPECT_EQ(fake(etc).image(0, 0), blocks);
    EXPECT_EQ(metal.metal->errors().size(), 0u);
}

TEST_F(MetalTextureTest, RenderTargetsCubesAndMipmaps) {
    KdTexture_Mtl* onlyTarget = texture(KdTexture::kUsageRenderTarget, KdTexture::kKind2D, 61, 64, 64);
    KdTexture_Mtl* sampledTarget =
        texture(KdTexture::kUsageRenderTarget | KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 64, 64);
    KdTexture_Mtl* cube = texture(KdTexture::kUsageSampled, KdTexture::kKindCube, 9, 32, 32, 5);
    auto framebuffer = std::make_unique<KdFramebuffer_Mtl>(3);
    framebuffer->setColorAttachment(0, sampledTarget);
    framebuffer->setDepthAttachment(onlyTarget);
    framebuffer->attachTextures();
    ASSERT_TRUE(onlyTarget->texture() && sampledTarget->texture());
    EXPECT_EQ(onlyTarget->texture()->descriptor().storageMode, mtl::kStorageModeMemoryless);
    EXPECT_EQ(onlyTarget->texture()->descriptor().usage, mtl::kTextureUsageRenderTarget);
    EXPECT_EQ(sampledTarget->texture()->descriptor().usage, 5u);
    EXPECT_EQ(sampledTarget->texture()->descriptor().storageMode, mtl::kStorageModeShared);
    cube->allocateStorage();
    ASSERT_TRUE(cube->texture());
    EXPECT_EQ(cube->texture()->descriptor().textureType, mtl::kTextureTypeCube);
    EXPECT_EQ(cube->texture()->descriptor().mipmapLevelCount, 5u);
    // The render-target-only texture goes with its last user.
    framebuffer->detachTextures();
    EXPECT_FALSE(onlyTarget->texture() == nullptr) << "the depth attachment is not detached";
    onlyTarget->removeFramebufferUser(framebuffer.get());
    EXPECT_EQ(onlyTarget->texture(), nullptr);
    EXPECT_TRUE(sampledTarget->texture());
}

TEST_F(MetalTextureTest, SamplerKeys) {
    struct Case {
        const char* name;
        uint8_t format, filter, wrap, levels;
        uint16_t w, h;
        bool compare;
        uint32_t key;
    };
    const Case cases[] = {
        {"nearest, 5 levels: linear by the mipmaps", 9, 1, 1, 5, 64, 64, false, 0x3 | 0x8},
        {"anisotropic, 5 levels", 9, 4, 1, 5, 64, 64, false, 0x3 | 0x8 | (16u << 18)},
        {"nearest, one level", 9, 1, 1, 1, 64, 64, false, 0},
        {"repeat at 100 x 64: S clamped, T repeated", 9, 2, 2, 1, 100, 64, false, 0x3 | (2u << 10)},
        {"compare on depth", 62, 2, 1, 1, 64, 64, true, 0x3 | (3u << 13)},
        {"compare asked on colour", 9, 2, 1, 1, 64, 64, true, 0x3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KdTexture_Mtl* t = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, c.format, c.w, c.h, c.levels);
        t->setFilterMode(c.filter);
        t->setWrapMode(c.wrap);
        if (c.compare) t->applyCompareModeOnce();
        EXPECT_EQ(t->samplerKey(), c.key);
    }
    const MtlSamplerDescriptor d = samplerDescriptor(0x3 | (2u << 10) | (3u << 13));
    EXPECT_EQ(d.sAddressMode, mtl::kSamplerAddressClampToEdge);
    EXPECT_EQ(d.tAddressMode, mtl::kSamplerAddressRepeat);
    EXPECT_EQ(d.compareFunction, 3u);
    EXPECT_EQ(d.minFilter, 1u);
}

TEST_F(MetalTextureTest, UploadsTheBaseRefuses) {
    test::LogCapture log;
    KdTexture_Mtl* t = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 8, 8, 2);
    const std::vector<uint8_t> data(8 * 8 * 4, 1);
    t->upload(data.data(), 2, 0, 0, 0);     // no such level
    t->upload(data.data(), 0, 1, 0, 0);     // no such face
    t->upload(data.data(), 0, 0, 1, 0);     // no such layer
    t->upload(data.data(), 0, 0, 0, 100);   // fewer bytes than the level has
    t->upload(nullptr, 0, 0, 0, 0);         // no image
    KdTexture_Mtl* astc = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, 23, 8, 8);
    astc->upload(data.data(), 0, 0, 0, 63);  // not the level's byte count
    EXPECT_EQ(log.lines().size(), 6u);
    EXPECT_EQ(t->uploadedImages, 0);
    EXPECT_EQ(astc->uploadedImages, 0);
    EXPECT_EQ(metal.metal->linesStartingWith("replaceRegion").size(), 0u);
    EXPECT_EQ(metal.metal->errors().size(), 0u);
}

}  // namespace
}  // namespace keld
