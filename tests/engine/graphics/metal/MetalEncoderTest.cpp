// The Metal encoder state on the fake: viewports, scissors and depth range
// through the driver's caches, texture binding, uniform bytes, uniform
// blocks, the framebuffers' attachments and cached setters, and the
// renderables' state and draws.

#include <gtest/gtest.h>

#include <cstring>

#include "MetalFrameTestSupport.h"
#include "engine/graphics/metal/buffers/KdBuffer_Mtl.h"
#include "engine/graphics/metal/buffers/KdIndexBuffer_Mtl.h"
#include "engine/graphics/metal/buffers/KdUniformBuffer_Mtl.h"
#include "engine/graphics/metal/objects/KdRenderableObject_Mtl.h"
#include "engine/graphics/metal/objects/KdShaderPipeline_Mtl.h"
#include "engine/graphics/metal/objects/KdShaderUniformLinker_Mtl.h"
#include "engine/graphics/metal/shader/KdShader_Mtl.h"
#include "engine/graphics/metal/textures/KdTexture_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

using test::names;

class MetalEncoderTest : public ::testing::Test {
protected:
    test::MetalFrame frame{64, 64};
    std::vector<std::unique_ptr<KdTexture>> textures;
    std::vector<std::unique_ptr<KdFramebuffer>> framebuffers;

    KdTexture_Mtl* texture(uint32_t usage, uint8_t format, uint16_t w = 64, uint16_t h = 64) {
        textures.emplace_back(graphicsFactory()->createTexture());
        textures.back()->setup(usage, KdTexture::kKind2D, format, w, h, 1, 0);
        return static_cast<KdTexture_Mtl*>(textures.back().get());
    }
    KdFramebuffer_Mtl* target(uint8_t depthFormat = 0, uint8_t load = 1, uint8_t store = 1) {
        framebuffers.emplace_back(graphicsFactory()->createFramebuffer(3));
        KdFramebuffer* f = framebuffers.back().get();
        f->setColorAttachment(0, texture(KdTexture::kUsageRenderTarget | KdTexture::kUsageSampled, 9), load, store);
        if (depthFormat) f->setDepthAttachment(texture(KdTexture::kUsageRenderTarget | KdTexture::kUsageSampled, depthFormat));
        return static_cast<KdFramebuffer_Mtl*>(f);
    }
    // Opens a frame with a pass on a fresh 64 x 64 target; the log cleared.
    KdFramebuffer_Mtl* pass(uint8_t depthFormat = 62) {
        frame.begin();
        KdFramebuffer_Mtl* f = target(depthFormat);
        f->bindForDrawing();
        frame.metal->clearLog();
        return f;
    }
    void TearDown() override {
        frame.end();
        EXPECT_TRUE(frame.metal->errors().empty()) << ::testing::PrintToString(frame.metal->errors());
    }
};

TEST_F(MetalEncoderTest, ViewportsThroughTheCache) {
    pass();
    GraphicsDriver_Mtl& d = frame.driver();
    d.setViewport(1, 2, 30, 40, 0.0f, 1.0f);
    EXPECT_EQ(frame.calls({"setViewport("}), std::vector<std::string>{"setViewport(1, 2, 30, 40, 0, 1)"});
    d.setViewport(1, 2, 30, 40, 0.0f, 1.0f);
    EXPECT_EQ(frame.calls({"setViewport("}).size(), 1u) << "the cached values: no call";
    const ViewportRect three[3] = {{0, 0, 32, 32}, {32, 0, 32, 32}, {0, 32, 32, 32}};
    d.setViewports(three, 3);
    EXPECT_EQ(d.getViewport(), (ViewportRect{222222, 333333, 0, 0}));
    EXPECT_EQ(d.getScissor(), 0u);
    d.setViewport(1, 2, 30, 40, 0.0f, 1.0f);
    EXPECT_EQ(frame.calls({"setViewport("}).size(), 2u) << "sent again after several viewports";
    d.viewportLocked = true;
    d.setViewport(5, 5, 5, 5, 0.0f, 1.0f);
    d.viewportLocked = false;
    EXPECT_EQ(frame.calls({"setViewport("}).size(), 2u) << "nothing while locked";
    frame.metal->clearLog();
    d.setDepthRange(0.0f, 0.5f);
    EXPECT_EQ(frame.calls({"setViewport("}), std::vector<std::string>{"setViewport(1, 2, 30, 40, 0, 0.5)"});
}

TEST_F(MetalEncoderTest, ScissorsWithinTheTarget) {
    pass();
    GraphicsDriver_Mtl& d = frame.driver();
    RenderStateRecord r;
    r.scissorX = -10, r.scissorY = 5, r.scissorWidth = 100, r.scissorHeight = 50;
    d.setScissor(r.packedScissor());
    EXPECT_EQ(frame.encoder().scissor(), (MtlScissorRect{0, 5, 64, 50}));
    d.setScissor(r.packedScissor());
    EXPECT_EQ(frame.calls({"setScissorRect("}).size(), 1u);
    r.scissorX = 70;  // wholly outside: empty
    d.setScissor(r.packedScissor());
    EXPECT_EQ(frame.encoder().scissor(), (MtlScissorRect{0, 0, 0, 0}));
}

TEST(MetalEncoderDeathTest, SixteenViewportsStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            test::MetalFrame frame;
            const ViewportRect rects[16] = {};
            frame.driver().setViewports(rects, 16);
        },
        "");
}

TEST_F(MetalEncoderTest, TexturesAndTheirSamplers) {
    pass();
    test::ShaderBundle::use();
    std::unique_ptr<KdShader> shader(graphicsFactory()->createShader("msl_golden", ShaderStateKey()));
    shader->build(1);
    // A null texture binds the default texture with the sampler state of
    // its key.
    auto* fallback = static_cast<KdTexture_Mtl*>(frame.driver().defaultTexture());
    fallback->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 1, 1, 1, 0);
    const uint8_t white[4] = {255, 255, 255, 255};
    fallback->upload(white, 0, 0, 0, 0);
    frame.driver().bindTexture(shader.get(), 0, nullptr);
    const std::string name =
        fallback->texture() ? static_cast<RecordingMetal::Texture*>(fallback->texture())->name() : "null";
    EXPECT_EQ(frame.calls({"setFragmentTexture"}), std::vector<std::string>{"setFragmentTexture(" + name + ", 0)"});
    const auto* sampler =
        static_cast<RecordingMetalSamplerState*>(frame.driver().samplerState(fallback->samplerKey()));
    EXPECT_EQ(frame.calls({"setFragmentSamplerState"}),
              std::vector<std::string>{"setFragmentSamplerState(" + sampler->name() + ", 0)"});
    frame.metal->clearLog();
    KdTexture_Mtl* keyframes = texture(KdTexture::kUsageSampled, 9, 4, 4);
    const std::vector<uint8_t> pixels(64, 9);
    keyframes->upload(pixels.data(), 0, 0, 0, 0);
    ASSERT_EQ(shader->textureSlotOfUnit[15], 19);
    frame.driver().bindTexture(shader.get(), 15, keyframes);
    EXPECT_EQ(names(frame.calls({"setVertexTexture", "setFragment"})), std::vector<std::string>{"setVertexTexture"});
    EXPECT_NE(frame.calls({"setVertexTexture"})[0].find(", 15)"), std::string::npos);
}

TEST_F(MetalEncoderTest, UniformValuesAsBytes) {
    pass();
    KdShaderUniformLinker_Mtl linker;
    linker.bindingIndex = 11;
    linker.typeCode = 3;
    linker.elementCount = 4;
    linker.vertexStage = 0;
    float vectors[12];
    for (int i = 0; i < 12; ++i) vectors[i] = float(i + 1);
    linker.setValue(vectors, false, false);
    ASSERT_EQ(frame.calls({"setFragmentBytes"}).size(), 1u);
    const float packed[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    EXPECT_EQ(frame.calls({"setFragmentBytes"})[0],
              "setFragmentBytes(" + RecordingMetal::describeBytes(packed, 64) + ", 64, 11)");
    linker.typeCode = 7;
    linker.elementCount = 1;
    linker.setValue(vectors, false, false);
    EXPECT_NE(frame.calls({"setFragmentBytes"}).back().find(", 48, 11)"), std::string::npos);
    linker.setValue(vectors, true, false);
    EXPECT_EQ(frame.calls({"setFragmentBytes"}).size(), 2u) << "colour writes off: no fragment bytes";
    linker.vertexStage = 1;
    linker.setValue(vectors, true, false);
    EXPECT_NE(frame.calls({"setVertexBytes"}).back().find(", 48, 11)"), std::string::npos);
    // A loose bones palette declared float3x3 overruns the scratch: nothing
    // is sent, one log line.
    test::LogCapture log;
    std::vector<float> bones(68 * 9, 1.0f);
    linker.elementCount = 68;
    frame.metal->clearLog();
    linker.setValue(bones.data(), false, false);
    linker.setValue(bones.data(), false, false);
    EXPECT_TRUE(frame.calls({"setVertexBytes", "setFragmentBytes"}).empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(MetalEncoderTest, AttachmentsByDepthFormat) {
    struct Case {
        uint8_t format;
        bool depth, stencil;
    };
    for (const Case c : {Case{61, true, true}, Case{62, true, false}, Case{63, false, true}}) {
        SCOPED_TRACE(int(c.format));
        frame.begin();
        target(c.format)->bindForDrawing();
        const MtlRenderPassDescriptor& d = frame.encoder().pass();
        EXPECT_EQ(bool(d.depthAttachment.texture), c.depth);
        EXPECT_EQ(bool(d.stencilAttachment.texture), c.stencil);
        if (c.depth && c.stencil) EXPECT_EQ(d.depthAttachment.texture, d.stencilAttachment.texture);
        frame.end();
    }
    frame.begin();
}

TEST_F(MetalEncoderTest, TheScreensMemorylessDepthIsMadeAgainInMemoryOnce) {
    frame.begin();
    test::LogCapture log;
    frame.screen().bindForDrawing();
    auto* depth = static_cast<KdTexture_Mtl*>(frame.screen().depthAttachment());
    EXPECT_FALSE(depth->isMemoryless());
    EXPECT_EQ(frame.encoder().pass().depthAttachment.storeAction, mtl::kStoreActionStore);
    frame.screen().bindForDrawing();
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(MetalEncoderTest, KeepDepthCopiesThePreviousDepthAndResolvesIntoTheTargetsFirstColour) {
    frame.begin();
    KdFramebuffer_Mtl* first = target(62);
    first->bindForDrawing();
    KdFramebuffer_Mtl* resolve = target();
    KdFramebuffer_Mtl* second = target(62, 1, KdFramebuffer::kStoreResolve);
    second->setResolveFramebuffer(0, resolve);
    frame.metal->clearLog();
    second->bindKeepingDepth();
    const std::vector<std::string> order =
        names(frame.calls({"blitCommandEncoder", "copyFromTexture", "endEncoding", "renderCommandEncoder"}));
    EXPECT_EQ(order, (std::vector<std::string>{"endEncoding", "blitCommandEncoder", "copyFromTexture", "endEncoding",
                                               "renderCommandEncoder"}));
    const MtlRenderPassDescriptor& d = frame.encoder().pass();
    EXPECT_EQ(d.depthAttachment.loadAction, mtl::kLoadActionLoad);
    ASSERT_TRUE(d.colorAttachments[0].resolveTexture);
    EXPECT_EQ(d.colorAttachments[0].resolveTexture.get(),
              static_cast<KdTexture_Mtl*>(resolve->colorAttachment(0))->texture());
}

}  // namespace
}  // namespace keld
