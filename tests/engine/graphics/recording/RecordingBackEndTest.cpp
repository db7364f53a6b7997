// The recording back end: its log, the bytes its buffers and textures keep,
// its shaders' interfaces and failures, and its device profiles.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/recording/RecordingBuffers.h"
#include "engine/graphics/recording/RecordingDriver.h"
#include "engine/graphics/recording/RecordingTextures.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

TEST(RecordingLog, OneLinePerCallAndACountOfWhatDidNotFit) {
    RecordingLog log(2);
    log.add(RecOp::BufferMap, {3, 216});
    log.add(RecOp::DriverBeginFrame);
    log.add(RecOp::BufferUnmap, {3});
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(log.dropped(), 1u);
    EXPECT_EQ(log.text(0), "buffer.map id=3 size=216");
    EXPECT_EQ(log.lines("driver."), std::vector<std::string>{"driver.beginFrame"});
    EXPECT_EQ(log.count(RecOp::BufferMap), 1u);
    log.clear();
    EXPECT_EQ(log.size(), 0u);
}

class RecordingBackEnd : public RecordingGraphicsTest {};

TEST_F(RecordingBackEnd, BuffersKeepWhatWasWrittenAndMapExactlyTheSize) {
    auto* buffer = static_cast<KdBuffer_Rec*>(graphicsFactory()->createBuffer(1));
    EXPECT_FALSE(buffer->isCreated());
    auto* bytes = static_cast<uint8_t*>(buffer->map(100));
    std::memset(bytes, 7, 100);
    buffer->unmap();
    EXPECT_TRUE(buffer->isCreated());
    ASSERT_EQ(buffer->bytes.size(), 100u);
    EXPECT_EQ(buffer->bytes.data()[99], 7);
    // Under the default policy a smaller map makes the storage again, so the
    // map ends exactly where the memory ends.
    buffer->map(40);
    EXPECT_EQ(buffer->bytes.capacity(), 40u);
    buffer->policy.mode = BufferReallocPolicy::kNeverShrink;
    buffer->map(10);
    EXPECT_EQ(buffer->bytes.capacity(), 40u);
    EXPECT_EQ(buffer->bytes.size(), 10u);
    const uint8_t data[3] = {1, 2, 3};
    buffer->upload(3, data);
    EXPECT_EQ(buffer->byteSize, 3u);
    EXPECT_EQ(buffer->bytes.data()[2], 3);
    graphics().releaseVertexBuffer(buffer);
}

TEST_F(RecordingBackEnd, UniformRingEntriesKeepTheirOwnBytes) {
    auto* buffer = static_cast<KdUniformBuffer_Rec*>(graphicsFactory()->createUniformBuffer(0));
    buffer->setRingSize(5);
    EXPECT_EQ(buffer->ringSize, 3);
    const uint32_t a = 0xAAAAAAAA, b = 0xBBBBBBBB;
    buffer->setData(&a, 4);
    buffer->advanceRing();
    buffer->setData(&b, 4);
    buffer->advanceRing();
    buffer->advanceRing();
    EXPECT_EQ(buffer->current, 0);
    EXPECT_EQ(std::memcmp(buffer->entryBytes(0).data(), &a, 4), 0);
    EXPECT_EQ(std::memcmp(buffer->entryBytes(1).data(), &b, 4), 0);
    buffer->setMinimumSize(64);
    buffer->setData(&b, 4);
    EXPECT_EQ(buffer->entryBytes().size(), 64u);
    graphics().releaseUniformBuffer(buffer);
}

TEST_F(RecordingBackEnd, TexturesKeepEveryLevelAndDriversReadLevelZero) {
    auto* texture = static_cast<KdTexture_Rec*>(graphicsFactory()->createTexture());
    texture->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 4, 2, 2, 0);
    uint8_t level0[32], level1[8];
    for (int i = 0; i < 32; ++i) level0[i] = uint8_t(i);
    std::memset(level1, 9, sizeof level1);
    texture->upload(level0, 0, 0, 0, 0);
    texture->upload(level1, 1, 0, 0, 0);
    EXPECT_TRUE(texture->isReady());
    EXPECT_EQ(texture->image(1).size(), 8u);  // 2 x 1 pixels of 4 bytes
    EXPECT_EQ(graphicsDriver()->readTexturePixels(texture), std::vector<uint8_t>(level0, level0 + 32));
    // A compressed level keeps the bytes it was given.
    texture->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, 18, 4, 4, 1, 0);
    EXPECT_FALSE(texture->isReady());
    texture->upload(level0, 0, 0, 0, 8);
    EXPECT_EQ(texture->image(0).size(), 8u);
    EXPECT_TRUE(texture->image(3).empty());
    texture->release();
    EXPECT_TRUE(texture->image(0).empty());
    graphics().releaseTexture(texture);
}

TEST_F(RecordingBackEnd, ShadersBuildFromTheirDescription) {
    RecordingShaderDescription d;
    d.attributes = {kAttribPosition, kAttribNormal};
    d.uniforms = {{0, 8}, {45, 10}};
    d.blocks = {kBlockLight};
    d.samplers = {{13, 3}};
    registerRecordingShader("Described", d);
    KdShader* shader = getShaderByName("Described");
    recordingLog().clear();
    shader->build(1);
    shader->build(1);  // linked: nothing more
    EXPECT_EQ(log("shader."), (std::vector<std::string>{
                                  "shader.pipelines id=" + std::to_string(shader->registryId) + " count=896",
                                  "shader.build id=" + std::to_string(shader->registryId) + " linked=1"}));
    EXPECT_EQ(shader->attributeCount, 2);
    EXPECT_EQ(shader->vertexStride, 16);
    EXPECT_EQ(shader->uniformLinkers.size(), 1u);  // the shadow sampler takes a unit
    EXPECT_EQ(shader->textureUnitOfSlot[13], 3);
    EXPECT_EQ(shader->uniformBlockIndices[0][kBlockLight].size(), 1u);
    // The built-in shaders have a default interface.
    KdShaderPipeline* pipeline = getBuiltinShaderPipeline(0, ShaderStateKey(), 1);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->attributeIndexForSlot(kAttribTextureCoordDiffuse), 1);
}

TEST_F(RecordingBackEnd, TheMesaProfileMatchesItsDriver) {
    const GraphicsCapabilities& c = graphicsCapabilities;
    EXPECT_TRUE(c.hasStencilBuffer && c.hasDepthTextures && c.hasRgTextures && c.hasFramebufferFetch &&
                c.hasDiscardFramebuffer && c.hasManyTextureUnits && c.hasVertexTextures);
    EXPECT_FALSE(c.hasNonlinearDepth);
    EXPECT_FALSE(c.hasVersion31);
    KdGraphicsDriver* driver = graphicsDriver();
    EXPECT_TRUE(driver->isGlDriver());
    EXPECT_TRUE(driver->supportsVersion3Features());
    EXPECT_TRUE(driver->supportsBptc() && driver->supportsAstc() && driver->supportsS3tc() && driver->supportsEtc2());
    EXPECT_FALSE(driver->supportsPvrtc() || driver->supportsAtc());
    EXPECT_EQ(driver->maxTextureSize, 16384);
    EXPECT_EQ(gpuVendorString(), "Mesa");
}

class RecordingMetal : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        profile = RecordingProfile::Metal;
        RecordingGraphicsTest::SetUp();
    }
};

TEST_F(RecordingMetal, MetalRecordsItsOwnInterfaceAndFields) {
    EXPECT_EQ(graphicsApi(), kGraphicsApiMetal);
    EXPECT_EQ(graphicsApiVersion(), 10);
    EXPECT_FALSE(graphicsDriver()->isGlDriver());
    EXPECT_TRUE(graphicsDriver()->hasMultipleViewports);
    EXPECT_TRUE(graphicsDriver()->hasShadowSamplers && graphicsDriver()->hasShadowSamplerCompanion);
    EXPECT_EQ(graphicsDriver()->frameHandoverMode, 2);
    EXPECT_TRUE(graphicsCapabilities.hasVersion31);
    EXPECT_TRUE(graphicsCapabilities.hasVertexTextures);
    EXPECT_FALSE(recordingProfileValues(RecordingProfile::Es2NoDepthTextures).capabilities.hasVertexTextures);
}

}  // namespace
}  // namespace keld::testing
