// Metal draws on the fake: the renderable's state through the cached
// setters, vertex buffers, uniform blocks, the draw calls with their
// primitive and index types, the cascade modes of the shadow map, and
// draws skipped for a pipeline that is not ready.

#include <gtest/gtest.h>

#include <cstring>

#include "MetalFrameTestSupport.h"
#include "engine/graphics/frame/CameraBlock.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/metal/buffers/KdBuffer_Mtl.h"
#include "engine/graphics/metal/buffers/KdIndexBuffer_Mtl.h"
#include "engine/graphics/metal/buffers/KdUniformBuffer_Mtl.h"
#include "engine/graphics/metal/objects/KdRenderableObject_Mtl.h"
#include "engine/graphics/metal/objects/KdShaderPipeline_Mtl.h"
#include "engine/graphics/metal/shader/KdShader_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

using test::names;

class MetalDrawTest : public ::testing::Test {
protected:
    test::MetalFrame frame{64, 64};
    std::unique_ptr<KdShader_Mtl> shader;
    std::unique_ptr<KdRenderableObject_Mtl> renderable{
        static_cast<KdRenderableObject_Mtl*>(graphicsFactory()->createRenderable())};
    std::vector<std::unique_ptr<KdBuffer>> buffers;
    std::unique_ptr<KdIndexBuffer> indices{graphicsFactory()->createIndexBuffer(0)};
    KdShaderPipeline_Mtl* pipeline = nullptr;

    void SetUp() override {
        test::ShaderBundle::use().write("metal_draw.vsh",
                                        "struct Global { float4 a; };\n"
                                        "struct VertexIn { float3 position; float2 textureCoordDiffuse; };\n"
                                        "struct Interpolated { float4 fragPosition; };\n"
                                        "struct FragmentOut { float4 colorData [[color0]]; };\n"
                                        "Interpolated vertexFunction(VertexIn vin, Global uniGlobal) {\n}\n"
                                        "FragmentOut fragmentFunction(Interpolated interpolated, Global uniGlobal) {\n}\n");
        shader.reset(static_cast<KdShader_Mtl*>(graphicsFactory()->createShader("metal_draw", ShaderStateKey())));
        shader->build(1);
        ASSERT_TRUE(shader->isLinked);
        frame.begin();
        frame.screen().bindForDrawing();
        const int formatClass = frame.screen().formatClass();
        pipeline = static_cast<KdShaderPipeline_Mtl*>(shader->pipeline(uint32_t(formatClass) << kVariantFormatClassShift | 1));
        ASSERT_TRUE(pipeline);
        uint16_t index[3] = {0, 1, 2};
        std::memcpy(indices->allocateData(6, false), index, 6);
    }
    void TearDown() override {
        frame.end();
        EXPECT_TRUE(frame.metal->errors().empty()) << ::testing::PrintToString(frame.metal->errors());
    }
    // The state, then a vertex buffer for every attribute of the pipeline.
    void apply(const RenderStateRecord& state) {
        renderable->applyState(state, pipeline);
        for (size_t i = 0; i < pipeline->attributes.size(); ++i) {
            if (buffers.size() <= i) {
                buffers.emplace_back(graphicsFactory()->createBuffer(0));
                std::vector<uint8_t> data(256, 1);
                buffers.back()->upload(256, data.data());
            }
            renderable->bindVertexBuffer(int(i), pipeline->attributes[i], buffers[i].get(), 0);
        }
    }
};

TEST_F(MetalDrawTest, TheSecondOfTwoEqualDrawsSendsNoState) {
    const RenderStateRecord state(kRenderStateDefault);
    apply(state);
    renderable->drawIndexed(kPrimitiveTriangles, kIndexFormat16, 3, indices.get(), 0, 1);
    frame.metal->clearLog();
    apply(state);
    renderable->drawIndexed(kPrimitiveTriangles, kIndexFormat16, 3, indices.get(), 0, 1);
    const std::vector<std::string> calls = names(frame.metal->log());
    for (const std::string& call : calls) {
        EXPECT_TRUE(call == "drawIndexedPrimitives" || call == "setVertexBytes" || call == "setFragmentBytes") << call;
    }
    EXPECT_EQ(frame.calls({"drawIndexedPrimitives"}).size(), 1u);
}

TEST_F(MetalDrawTest, CullingDepthRangeAndScissorFromTheWord) {
    struct Case {
        const char* name;
        uint64_t bits;
        uint32_t cull;
    };
    const Case cases[] = {{"bits 5 and 6", 0x60, mtl::kCullModeBack},
                          {"bit 5", 0x20, mtl::kCullModeFront},
                          {"neither", 0, mtl::kCullModeNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.metal->clearLog();
        const RenderStateRecord state((kRenderStateDefault & ~uint64_t(0x60)) | c.bits);
        apply(state);
        apply(state);
        EXPECT_EQ(frame.encoder().cullMode(), c.cull);
        EXPECT_EQ(frame.calls({"setCullMode"}).size(), 1u) << "sent once";
    }
    // Bit 27: the far plane just short of 1; bit 7: the scissor from the
    // bottom of a 64-high viewport.
    RenderStateRecord scissored(kRenderStateDefault | (uint64_t(1) << 27) | (uint64_t(1) << 7));
    scissored.scissorX = 10, scissored.scissorY = 20, scissored.scissorWidth = 30, scissored.scissorHeight = 40;
    apply(scissored);
    EXPECT_FLOAT_EQ(float(frame.encoder().viewport().zfar), 0.99999f);
    EXPECT_EQ(frame.encoder().scissor(), (MtlScissorRect{10, 4, 30, 40}));
}

TEST_F(MetalDrawTest, BuffersBlocksAndInlineBytesThroughTheCache) {
    KdFramebuffer_Mtl& f = frame.screen();
    auto buffer = frame.metal->newBuffer(64, 0);
    frame.metal->clearLog();
    f.setVertexBuffer(buffer.get(), 0, 3);
    f.setVertexBuffer(buffer.get(), 16, 3);
    EXPECT_EQ(names(frame.metal->log()), (std::vector<std::string>{"setVertexBuffer", "setVertexBufferOffset"}));
    frame.metal->clearLog();
    const float value[4] = {};
    f.setFragmentBytes(value, 16, 2);
    f.setFragmentBuffer(buffer.get(), 0, 2);
    f.setFragmentBuffer(buffer.get(), 0, 2);
    EXPECT_EQ(names(frame.metal->log()), (std::vector<std::string>{"setFragmentBytes", "setFragmentBuffer"}));
    // A block bound only for the fragment function, and one whose vertex
    // index is -1.
    std::unique_ptr<KdUniformBuffer> block(graphicsFactory()->createUniformBuffer(0));
    const std::vector<uint8_t> data(160, 2);
    block->setData(data.data(), 160);
    ASSERT_EQ(shader->uniformBlockIndices[0][0], std::vector<int32_t>{0});
    shader->uniformBlockIndices[0][0].clear();
    frame.metal->clearLog();
    block->bind(0, shader.get(), 32);
    EXPECT_EQ(names(frame.metal->log()), std::vector<std::string>{"setFragmentBuffer"});
    shader->uniformBlockIndices[0][0] = {-1};
    shader->uniformBlockIndices[1][0] = {-1};
    frame.metal->clearLog();
    block->bind(0, shader.get(), 64);
    EXPECT_TRUE(frame.metal->log().empty());
}

TEST_F(MetalDrawTest, PrimitivesIndexTypesAndCascades) {
    EXPECT_EQ(metalPrimitiveType(2), mtl::kPrimitiveTypeTriangle);
    EXPECT_EQ(metalPrimitiveType(5), mtl::kPrimitiveTypeTriangleStrip);
    EXPECT_EQ(metalPrimitiveType(1), mtl::kPrimitiveTypeLine);
    EXPECT_EQ(metalIndexType(5), mtl::kIndexTypeUInt32);
    EXPECT_EQ(metalIndexType(3), mtl::kIndexTypeUInt16);
    apply(RenderStateRecord(kRenderStateDefault));
    GraphicsDriver_Mtl& d = frame.driver();
    d.cascadeInstancing = true;
    frame.metal->clearLog();
    renderable->drawIndexed(kPrimitiveTriangles, kIndexFormat16, 3, indices.get(), 0, 2);
    ASSERT_EQ(frame.calls({"drawIndexedPrimitives"}).size(), 1u);
    EXPECT_NE(frame.calls({"drawIndexedPrimitives"})[0].find(", 0, 8)"), std::string::npos);
    d.cascadeInstancing = false;
    IGraphics* g = graphicsInstance();
    g->cascadedShadows = true;
    g->shadowMapResolution = 1024;
    d.cascadeRepetition = true;
    d.viewportLocked = true;
    // The camera block with storage for the four cascades' entries.
    ASSERT_TRUE(g->cameraBlock().buffer);
    const std::vector<uint8_t> cameras(size_t(cameraBlockOffset(g->cameraBlock(), 4, nullptr, false)), 0);
    g->cameraBlock().buffer->setData(cameras.data(), uint32_t(cameras.size()));
    frame.metal->clearLog();
    renderable->drawIndexed(kPrimitiveTriangles, kIndexFormat16, 3, indices.get(), 0, 1);
    d.cascadeRepetition = false;
    const std::vector<std::string> log = frame.calls({"setVertexBuffer", "drawIndexedPrimitives"});
    EXPECT_TRUE(d.viewportLocked) << "the lock is restored";
    d.viewportLocked = false;
    g->cascadedShadows = false;
    EXPECT_EQ(frame.calls({"setViewport("}),
              (std::vector<std::string>{"setViewport(0, 0, 512, 512, 0, 1)", "setViewport(0, 512, 512, 512, 0, 1)",
                                        "setViewport(512, 512, 512, 512, 0, 1)", "setViewport(512, 0, 512, 512, 0, 1)"}));
    EXPECT_EQ(frame.calls({"drawIndexedPrimitives"}).size(), 4u);
    // Each cascade's draw sees block 0 (the camera block, vertex index 0)
    // at that cascade's offset.
    std::vector<size_t> offsets;
    size_t blockZero = ~size_t(0);
    for (const std::string& line : log) {
        if (line.rfind("drawIndexedPrimitives", 0) == 0) {
            offsets.push_back(blockZero);
        } else if (line.rfind("setVertexBuffer", 0) == 0 && line.size() > 4 &&
                   line.compare(line.size() - 4, 4, ", 0)") == 0) {
            const size_t comma = line.rfind(", ", line.size() - 5);
            blockZero = std::stoul(line.substr(comma == std::string::npos ? line.find('(') + 1 : comma + 2));
        }
    }
    std::vector<size_t> cascades;
    for (int tile = 0; tile < 4; ++tile) cascades.push_back(cameraBlockOffset(g->cameraBlock(), tile, nullptr, false));
    EXPECT_EQ(offsets, cascades);
}

TEST_F(MetalDrawTest, APipelineThatIsNotReadySkipsItsDraws) {
    apply(RenderStateRecord(kRenderStateDefault));
    renderable->drawArrays(kPrimitiveTriangles, 3, 1);
    ASSERT_EQ(frame.calls({"drawPrimitives"}).size(), 1u);
    // Four colour outputs do not fit the screen: never built.
    test::ShaderBundle::use().write("metal_draw_four.vsh",
                                    "struct VertexIn { float3 position; };\n"
                                    "struct Interpolated { float4 fragPosition; };\n"
                                    "struct FragmentOut { float4 a [[color0]]; float4 b [[color1]]; float4 c [[color2]]; "
                                    "float4 d [[color3]]; };\n"
                                    "Interpolated vertexFunction(VertexIn vin) {\n}\n"
                                    "FragmentOut fragmentFunction(Interpolated interpolated) {\n}\n");
    std::unique_ptr<KdShader> four(graphicsFactory()->createShader("metal_draw_four", ShaderStateKey()));
    four->build(1);
    auto* unfit = four->pipeline(uint32_t(frame.screen().formatClass()) << kVariantFormatClassShift | 1);
    test::LogCapture log;
    frame.metal->clearLog();
    for (int i = 0; i < 2; ++i) {
        renderable->applyState(RenderStateRecord(kRenderStateDefault), unfit);
        renderable->drawArrays(kPrimitiveTriangles, 3, 1);
    }
    EXPECT_EQ(frame.calls({"drawPrimitives", "setRenderPipelineState"}).size(), 0u);
    EXPECT_EQ(log.lines().size(), 1u) << "logged once per pipeline";
}

}  // namespace
}  // namespace keld
