// The Metal driver on the fake: what it answers by GPU family and OS
// version, its agreement with the recording back end's Metal profile, its
// sampler states by key, and the listeners that make nothing without a
// platform device.

#include <gtest/gtest.h>

#include "MetalTestSupport.h"
#include "engine/graphics/metal/textures/KdTexture_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/recording/RecordingProfiles.h"

namespace keld {
namespace {

TEST(MetalDriverTest, AnswersByFamilyAndVersion) {
    struct Case {
        const char* name;
        MetalDeviceProfile profile;
        int32_t maxTextureSize;
        bool multipleViewports;
        bool rasterOrderGroups;
    };
    const Case cases[] = {
        {"family 7 on version 13", MetalDeviceProfile::family7(), 16384, true, true},
        {"family 2 on version 13", MetalDeviceProfile::family2(), 8192, false, false},
        {"before version 13", MetalDeviceProfile::beforeVersion13(), 4096, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MetalOnFake metal(c.profile);
        const GraphicsDriver_Mtl& d = metal.driver();
        EXPECT_EQ(d.maxTextureSize, c.maxTextureSize);
        EXPECT_EQ(d.hasMultipleViewports, c.multipleViewports);
        EXPECT_EQ(d.rasterOrderGroupsSupported(), c.rasterOrderGroups);
        EXPECT_EQ(d.uniformOffsetAlignment, 32);
        const int32_t aligned[kUniformBlockCount] = {160, 128, 96, 4352, 288, 256, 96, 160, 32};
        for (int i = 0; i < kUniformBlockCount; ++i) EXPECT_EQ(d.alignedUniformBlockSize(i), aligned[i]) << i;
        EXPECT_TRUE(d.hasShadowSamplers && d.hasShadowSamplerCompanion && d.hasLayeredDrawing);
        EXPECT_EQ(d.frameHandoverMode, 2);
        EXPECT_FALSE(d.isGlDriver());
    }
    // The compressed formats by feature set: ASTC from family 2, PVRTC and
    // ETC from family 1, BC by the device, never ATC or S3TC.
    MetalDeviceProfile bc = MetalDeviceProfile::family2();
    bc.featureSets = 0x02;
    bc.bcTextureCompression = true;
    test::MetalOnFake metal(bc);
    const GraphicsDriver_Mtl& d = metal.driver();
    EXPECT_TRUE(d.supportsBptc() && d.supportsPvrtc() && d.supportsEtc1() && d.supportsEtc2());
    EXPECT_FALSE(d.supportsAstc() || d.supportsAtc() || d.supportsS3tc());
}

TEST(MetalDriverTest, AgreesWithTheRecordingProfileOfMetal) {
    test::MetalOnFake metal(MetalDeviceProfile::family7());
    const GraphicsDriver_Mtl& d = metal.driver();
    const RecordingProfileValues& p = recordingProfileValues(RecordingProfile::Metal);
    EXPECT_EQ(graphicsApi(), p.api);
    EXPECT_EQ(graphicsApiVersion(), p.version);
    const GraphicsCapabilities& c = graphicsCapabilities;
    const GraphicsCapabilities& e = p.capabilities;
    EXPECT_EQ(c.hasStencilBuffer, e.hasStencilBuffer);
    EXPECT_EQ(c.hasDepthTextures, e.hasDepthTextures);
    EXPECT_EQ(c.hasManyTextureUnits, e.hasManyTextureUnits);
    EXPECT_EQ(c.hasShaderTextureLod, e.hasShaderTextureLod);
    EXPECT_EQ(c.hasRgTextures, e.hasRgTextures);
    EXPECT_EQ(c.hasPackedDepthStencil, e.hasPackedDepthStencil);
    EXPECT_EQ(c.hasFramebufferFetch, e.hasFramebufferFetch);
    EXPECT_EQ(c.hasDiscardFramebuffer, e.hasDiscardFramebuffer);
    EXPECT_EQ(c.hasNonlinearDepth, e.hasNonlinearDepth);
    EXPECT_EQ(c.hasVersion31, e.hasVersion31);
    EXPECT_EQ(c.hasVertexTextures, e.hasVertexTextures);
    EXPECT_EQ(d.maxTextureSize, p.maxTextureSize);
    EXPECT_EQ(d.uniformOffsetAlignment, p.uniformOffsetAlignment);
    EXPECT_EQ(d.hasShadowSamplers, p.shadowSamplers);
    EXPECT_EQ(d.hasShadowSamplerCompanion, p.shadowSamplerCompanion);
    EXPECT_EQ(d.hasMultipleViewports, p.multipleViewports);
}

TEST(MetalDriverTest, SamplerStatesAreMadeOncePerKey) {
    test::MetalOnFake metal;
    GraphicsFactory* factory = graphicsFactory();
    auto texture = [&](uint8_t filter) {
        auto* t = static_cast<KdTexture_Mtl*>(factory->createTexture());
        t->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 64, 64, 1, 0);
        t->setFilterMode(filter);
        return std::unique_ptr<KdTexture_Mtl>(t);
    };
    auto a = texture(KdTexture::kFilterLinear), b = texture(KdTexture::kFilterLinear);
    const size_t before = metal.driver().samplerStateCount();
    MtlSamplerState* first = metal.driver().samplerState(a->samplerKey());
    EXPECT_EQ(metal.driver().samplerState(b->samplerKey()), first);
    EXPECT_EQ(metal.driver().samplerStateCount(), before + 1);
    // Anisotropy (a mipmapped texture filtered anisotropically) is a new key.
    auto* c = static_cast<KdTexture_Mtl*>(factory->createTexture());
    c->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 64, 64, 5, 0);
    c->setFilterMode(KdTexture::kFilterAnisotropic);
    MtlSamplerState* other = metal.driver().samplerState(c->samplerKey());
    EXPECT_NE(other, first);
    const auto& descriptor = static_cast<RecordingMetalSamplerState*>(other)->descriptor();
    EXPECT_EQ(descriptor.maxAnisotropy, 16u);
    EXPECT_EQ(descriptor.mipFilter, mtl::kSamplerMipFilterLinear);
    delete c;
}

TEST(MetalDriverTest, WithoutAPlatformDeviceNothingIsMade) {
    setPlatformMetalDevice(nullptr);
    setGraphicsApi(kGraphicsApiMetal, 10);
    graphicsBootEvents().dispatchEvent(GraphicsBootEvents::GRAPHICS_CREATE_FACTORY);
    graphicsBootEvents().dispatchEvent(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER);
    EXPECT_EQ(graphicsFactory(), nullptr);
    EXPECT_EQ(graphicsDriver(), nullptr);
    EXPECT_EQ(GraphicsDriver_Mtl::instance(), nullptr);
    resetGraphicsContext();
}

}  // namespace
}  // namespace keld
