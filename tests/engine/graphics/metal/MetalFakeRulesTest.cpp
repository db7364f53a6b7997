// The recording fake of Metal catches each breach of Metal's rules for the
// command side (the frame tests' "no breach" means something only if it
// does), clears attachments to their clear colour and copies blit bytes only
// when the command buffer is committed.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/metal/recording/RecordingMetalCommands.h"

namespace keld {
namespace {

// A device, its queue and a command buffer, with textures and a pipeline
// state made for the rows.
struct FakeRulesRig {
    MtlRef<RecordingMetal> metal = RecordingMetal::make();
    MtlRef<MtlCommandQueue> queue = metal->newCommandQueue();
    MtlRef<MtlCommandBuffer> commands = queue->commandBuffer();
    std::shared_ptr<RecordingMetal::Counters> counters = std::make_shared<RecordingMetal::Counters>();

    MtlRef<MtlTexture> texture(uint32_t width, uint32_t height, uint32_t format = mtl::kPixelFormatRGBA8Unorm,
                               uint32_t storage = mtl::kStorageModePrivate) {
        MtlTextureDescriptor d = MtlTextureDescriptor::texture2D(format, width, height, false);
        d.usage = mtl::kTextureUsageRenderTarget | mtl::kTextureUsageShaderRead;
        d.storageMode = storage;
        return metal->newTexture(d);
    }
    // A colour pass of one RGBA8 attachment of the size.
    MtlRenderPassDescriptor pass(uint32_t width = 8, uint32_t height = 8) {
        MtlRenderPassDescriptor d;
        d.colorAttachments[0].texture = texture(width, height);
        d.colorAttachments[0].loadAction = mtl::kLoadActionClear;
        d.colorAttachments[0].storeAction = mtl::kStoreActionStore;
        return d;
    }
    // A pipeline drawing RGBA8 colour that reads a float3 from buffer 20.
    MtlRef<MtlRenderPipelineState> pipeline(uint32_t colorFormat = mtl::kPixelFormatRGBA8Unorm) {
        MtlRenderPipelineDescriptor d;
        d.colorAttachments[0].pixelFormat = colorFormat;
        d.vertexDescriptor.attributes[0] = {mtl::kVertexFormatFloat3, 0, 20};
        return MtlRef<MtlRenderPipelineState>::adopt(new RecordingMetalPipelineState(counters, "pipeline", d));
    }
};

TEST(MetalFakeRulesTest, EachBreachIsRecorded) {
    struct Row {
        const char* name;
        std::function<void(FakeRulesRig&)> breach;
        const char* says;
    };
    const std::vector<Row> rows = {
        {"two open encoders",
         [](FakeRulesRig& r) {
             r.commands->renderCommandEncoder(r.pass());
             r.commands->blitCommandEncoder();
         },
         "while another encoder is open"},
        {"commit with an open encoder",
         [](FakeRulesRig& r) {
             r.commands->renderCommandEncoder(r.pass());
             r.commands->commit();
         },
         "commit with an open encoder"},
        {"a call on an ended encoder",
         [](FakeRulesRig& r) {
             MtlRef<MtlRenderCommandEncoder> e = r.commands->renderCommandEncoder(r.pass());
             e->endEncoding();
             e->setCullMode(mtl::kCullModeBack);
         },
         "on an ended render encoder"},
        {"present after commit",
         [](FakeRulesRig& r) {
             r.commands->commit();
             r.commands->presentDrawable(nullptr);
         },
         "presentDrawable after commit"},
        {"attachments of two sizes",
         [](FakeRulesRig& r) {
             MtlRenderPassDescriptor d = r.pass(8, 8);
             d.depthAttachment.texture = r.texture(16, 8, mtl::kPixelFormatDepth32Float);
             r.commands->renderCommandEncoder(d)->endEncoding();
         },
         "the depth attachment is 16 x 8"},
        {"a scissor past the target",
         [](FakeRulesRig& r) {
             MtlRef<MtlRenderCommandEncoder> e = r.commands->renderCommandEncoder(r.pass(8, 8));
             e->setScissorRect({4, 0, 5, 8});
             e->endEncoding();
         },
         "outside the 8 x 8 target"},
        {"inline bytes past 4096",
         [](FakeRulesRig& r) {
             MtlRef<MtlRenderCommandEncoder> e = r.commands->renderCommandEncoder(r.pass());
             const std::vector<uint8_t> bytes(4097);
             e->setFragmentBytes(bytes.data(), bytes.size(), 0);
             e->endEncoding();
         },
         "past 4096"},
        {"a buffer index past 30",
         [](FakeRulesRig& r) {
             MtlRef<MtlRenderCommandEncoder> e = r.commands->renderCommandEncoder(r.pass());
             e->setVertexBuffer(nullptr, 0, 31);
             e->endEncoding();
         },
         "at index 31, past 30"},
        {"a sampler index past 15",
         [](FakeRulesRig& r) {
             MtlRef<MtlRenderCommandEncoder> e = r.commands->renderCommandEncoder(r.pass());
             e->setFragmentSamplerState(nullptr, 16);
             e->endEncoding();
         },
         "at index 16, past 15"},
        {"a pipeline of another colour format",
         [](FakeRulesRig& r) {
             MtlRef<MtlRenderCommandEncoder> e = r.commands->renderCommandEncoder(r.pass());
             MtlRef<MtlRenderPipelineState> p = r.pipeline(mtl::kPixelFormatBGRA8Unorm);
             MtlRef<MtlBuffer> b = r.metal->newBuffer(64, 0);
             e->setRenderPipelineState(p.get());
             e->setVertexBuffer(b.get(), 0, 20);
             e->drawPrimitives(mtl::kPrimitiveTypeTriangle, 0, 3, 1);
             e->endEncoding();
         },
         "pipeline colour 0 format"},
        {"no vertex buffer where the descriptor reads",
         [](FakeRulesRig& r) {
             MtlRef<MtlRenderCommandEncoder> e = r.commands->renderCommandEncoder(r.pass());
             MtlRef<MtlRenderPipelineState> p = r.pipeline();
             e->setRenderPipelineState(p.get());
             e->drawPrimitives(mtl::kPrimitiveTypeTriangle, 0, 3, 1);
             e->endEncoding();
         },
         "no vertex buffer at 20"},
        {"a memoryless attachment stored",
         [](FakeRulesRig& r) {
             MtlRenderPassDescriptor d = r.pass();
             d.depthAttachment.texture = r.texture(8, 8, mtl::kPixelFormatDepth32Float, mtl::kStorageModeMemoryless);
             d.depthAttachment.storeAction = mtl::kStoreActionStore;
             r.commands->renderCommandEncoder(d)->endEncoding();
         },
         "memoryless depth attachment"},
        {"a blit leaving the texture",
         [](FakeRulesRig& r) {
             MtlRef<MtlTexture> t = r.texture(8, 8);
             MtlRef<MtlBuffer> b = r.metal->newBuffer(1024, 0);
             MtlRef<MtlBlitCommandEncoder> e = r.commands->blitCommandEncoder();
             e->copyFromTexture(t.get(), 0, 0, {4, 4, 0}, {5, 4, 1}, b.get(), 0, 32, 160);
             e->endEncoding();
         },
         "the region leaves the texture"},
        {"a blit from a memoryless texture",
         [](FakeRulesRig& r) {
             MtlRef<MtlTexture> from = r.texture(8, 8, mtl::kPixelFormatRGBA8Unorm, mtl::kStorageModeMemoryless);
             MtlRef<MtlTexture> to = r.texture(8, 8);
             MtlRef<MtlBlitCommandEncoder> e = r.commands->blitCommandEncoder();
             e->copyFromTexture(from.get(), to.get());
             e->endEncoding();
         },
         "from a framebuffer-only or memoryless texture"},
        {"a blit from a drawable's framebuffer-only texture",
         [](FakeRulesRig& r) {
             MtlRef<MtlLayer> layer = r.metal->makeLayer();
             layer->setDrawableSize(8, 8);
             MtlRef<MtlDrawable> drawable = layer->nextDrawable();
             MtlRef<MtlBuffer> b = r.metal->newBuffer(256, 0);
             MtlRef<MtlBlitCommandEncoder> e = r.commands->blitCommandEncoder();
             e->copyFromTexture(drawable->texture(), 0, 0, {0, 0, 0}, {8, 8, 1}, b.get(), 0, 32, 256);
             e->endEncoding();
         },
         "from a framebuffer-only or memoryless texture"},
        {"rows shorter than the pixels",
         [](FakeRulesRig& r) {
             MtlRef<MtlTexture> t = r.texture(8, 8);
             MtlRef<MtlBuffer> b = r.metal->newBuffer(1024, 0);
             MtlRef<MtlBlitCommandEncoder> e = r.commands->blitCommandEncoder();
             e->copyFromTexture(t.get(), 0, 0, {0, 0, 0}, {8, 2, 1}, b.get(), 0, 31, 62);
             e->endEncoding();
         },
         "rows shorter than the texture's pixels"},
        {"a blit leaving the buffer",
         [](FakeRulesRig& r) {
             MtlRef<MtlTexture> t = r.texture(8, 8);
             MtlRef<MtlBuffer> b = r.metal->newBuffer(63, 0);
             MtlRef<MtlBlitCommandEncoder> e = r.commands->blitCommandEncoder();
             e->copyFromTexture(t.get(), 0, 0, {0, 0, 0}, {8, 2, 1}, b.get(), 0, 32, 64);
             e->endEncoding();
         },
         "the copy leaves the buffer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeRulesRig rig;
        row.breach(rig);
        ASSERT_EQ(rig.metal->errors().size(), 1u) << ::testing::PrintToString(rig.metal->errors());
        EXPECT_NE(rig.metal->errors()[0].find(row.says), std::string::npos) << rig.metal->errors()[0];
    }
}

TEST(MetalFakeRulesTest, ClearsFillTheAttachmentAndBlitsCopyAtCommit) {
    FakeRulesRig rig;
    MtlRenderPassDescriptor d = rig.pass(4, 2);
    d.clearColors[0] = {1.0, 0.5, 0.0, 1.0};
    MtlRef<MtlTexture> target = d.colorAttachments[0].texture;
    rig.commands->renderCommandEncoder(d)->endEncoding();
    MtlRef<MtlBuffer> out = rig.metal->newBuffer(32, 0);
    std::memset(out->contents(), 7, 32);
    MtlRef<MtlBlitCommandEncoder> blit = rig.commands->blitCommandEncoder();
    blit->copyFromTexture(target.get(), 0, 0, {0, 0, 0}, {4, 2, 1}, out.get(), 0, 16, 32);
    blit->endEncoding();
    const auto* bytes = static_cast<const uint8_t*>(out->contents());
    EXPECT_EQ(bytes[0], 7) << "before the commit the buffer holds its old bytes";
    rig.commands->commit();
    rig.commands->waitUntilCompleted();
    for (int pixel = 0; pixel < 8; ++pixel) {
        SCOPED_TRACE(pixel);
        EXPECT_EQ(bytes[pixel * 4 + 0], 255);
        EXPECT_NEAR(bytes[pixel * 4 + 1], 128, 1);
        EXPECT_EQ(bytes[pixel * 4 + 2], 0);
        EXPECT_EQ(bytes[pixel * 4 + 3], 255);
    }
    EXPECT_TRUE(rig.metal->errors().empty()) << ::testing::PrintToString(rig.metal->errors());
}

}  // namespace
}  // namespace keld
