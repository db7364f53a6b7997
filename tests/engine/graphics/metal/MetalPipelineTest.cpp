// Metal pipelines and depth-stencil states on the fake: the attachment
// formats of each target kind, blending, the vertex descriptor, the
// fragment-function rule, the build states, and the depth-stencil key and
// its cache.

#include <gtest/gtest.h>

#include <set>

#include "support/LogCapture.h"

#include "MetalTestSupport.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/metal/objects/DepthStencilCache.h"
#include "engine/graphics/metal/objects/KdShaderPipeline_Mtl.h"
#include "engine/graphics/metal/shader/KdShader_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/RenderStateRecord.h"

namespace keld {
namespace {

constexpr uint32_t kind(int formatClass) { return uint32_t(formatClass) << kVariantFormatClassShift; }

class MetalPipelineTest : public ::testing::Test {
protected:
    test::MetalOnFake metal;

    KdShader_Mtl& shader(const std::string& name, const std::string& vertexIn, const std::string& fragmentOut,
                         const ShaderStateKey& key = ShaderStateKey()) {
        test::ShaderBundle::use().write(name + ".vsh", "struct VertexIn { " + vertexIn +
                                                           " };\nstruct Interpolated { float4 fragPosition; };\n"
                                                           "struct FragmentOut { " + fragmentOut + " };\n"
                                                           "Interpolated vertexFunction(VertexIn vin) {\n}\n"
                                                           "FragmentOut fragmentFunction(Interpolated interpolated) {\n}\n");
        shaders.emplace_back(static_cast<KdShader_Mtl*>(graphicsFactory()->createShader(name, key)));
        shaders.back()->build(1);
        EXPECT_TRUE(shaders.back()->isLinked);
        return *shaders.back();
    }
    static KdShaderPipeline_Mtl& pipeline(KdShader_Mtl& s, uint32_t variant) {
        return *static_cast<KdShaderPipeline_Mtl*>(s.pipeline(variant));
    }
    static const MtlRenderPipelineDescriptor& built(KdShaderPipeline_Mtl& p) {
        return static_cast<RecordingMetalPipelineState*>(p.pipelineState())->descriptor();
    }
    std::vector<std::unique_ptr<KdShader_Mtl>> shaders;
};

TEST_F(MetalPipelineTest, TargetKindsAndBlending) {
    KdShader_Mtl& one = shader("metal_pipe_single", "float3 position;", "float4 colorData [[color0]];");
    KdShader_Mtl& s = shader("metal_pipe_gbuffer", "float3 position;",
                             "float4 a [[color0]]; float4 b [[color1]]; float4 c [[color2]]; float4 d [[color3]];");
    struct Case {
        int kind;
        uint32_t colors[4];
        uint32_t depth, stencil;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}, 252, 0},
        {4, {70, 0, 0, 0}, 260, 260},
        {5, {80, 0, 0, 0}, 260, 260},
        {6, {70, 70, 70, 70}, 260, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        KdShaderPipeline_Mtl& p = pipeline(c.kind == 6 ? s : one, kind(c.kind));
        p.build();
        ASSERT_EQ(p.state(), KdShaderPipeline_Mtl::kReady);
        const MtlRenderPipelineDescriptor& d = built(p);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(d.colorAttachments[i].pixelFormat, c.colors[i]) << i;
        EXPECT_EQ(d.depthAttachmentPixelFormat, c.depth);
        EXPECT_EQ(d.stencilAttachmentPixelFormat, c.stencil);
    }
    KdShader_Mtl& packed = shader("metal_pipe_packed", "float3 position;",
                                  "uint4 a [[color0]]; float4 b [[color1]]; float4 c [[color2]]; float4 d [[color3]];");
    KdShaderPipeline_Mtl& nine = pipeline(packed, kind(9));
    nine.build();
    ASSERT_EQ(nine.state(), KdShaderPipeline_Mtl::kReady);
    EXPECT_EQ(built(nine).colorAttachments[0].pixelFormat, 73u);
    EXPECT_EQ(built(nine).colorAttachments[2].pixelFormat, 65u);

    // Blend modes 0-2 on kind 5's attachment 0 and kind 6's attachment 3.
    struct Blend {
        uint32_t mode, destination, operation;
    };
    const Blend blends[] = {{0, mtl::kBlendFactorOneMinusSourceAlpha, mtl::kBlendOperationAdd},
                            {1, mtl::kBlendFactorOne, mtl::kBlendOperationAdd},
                            {2, mtl::kBlendFactorOne, mtl::kBlendOperationReverseSubtract}};
    for (const Blend& b : blends) {
        for (const int k : {5, 6}) {
            SCOPED_TRACE(::testing::Message() << "mode " << b.mode << " kind " << k);
            MtlRenderPipelineDescriptor d;
            ASSERT_TRUE(pipeline(k == 6 ? s : one, kind(k) | kVariantBlending | (b.mode << kVariantBlendModeShift))
                            .describe(d));
            const MtlColorAttachmentDescriptor& c = d.colorAttachments[k == 6 ? 3 : 0];
            EXPECT_TRUE(c.blendingEnabled);
            EXPECT_EQ(c.sourceRgbBlendFactor, mtl::kBlendFactorSourceAlpha);
            EXPECT_EQ(c.sourceAlphaBlendFactor, mtl::kBlendFactorSourceAlpha);
            EXPECT_EQ(c.destinationRgbBlendFactor, b.destination);
            EXPECT_EQ(c.rgbBlendOperation, b.operation);
            EXPECT_EQ(c.alphaBlendOperation, b.operation);
            EXPECT_FALSE(d.colorAttachments[k == 6 ? 0 : 3].blendingEnabled);
        }
    }
}

TEST_F(MetalPipelineTest, ClassesWithoutAPipeline) {
    KdShader_Mtl& one = shader("metal_pipe_one", "float3 position;", "float4 colorData [[color0]];");
    // Four colour outputs do not fit a one-attachment target: not built, and
    // asked again without blocking.
    KdShader_Mtl& four = shader("metal_pipe_four", "float3 position;",
                                "float4 a [[color0]]; float4 b [[color1]]; float4 c [[color2]]; float4 d [[color3]];");
    KdShaderPipeline_Mtl& unfit = pipeline(four, kind(5));
    unfit.build();
    unfit.build();
    EXPECT_EQ(unfit.state(), KdShaderPipeline_Mtl::kNotBuilt);
    EXPECT_EQ(one.pipeline(kind(14)), nullptr) << "kinds 14 and 15 have no pipeline object";
    KdShaderPipeline_Mtl stray;
    stray.variant = uint16_t(kind(14));
    stray.buildAttributeTable(&one);
    stray.build();
    EXPECT_EQ(stray.state(), KdShaderPipeline_Mtl::kNotBuilt);
    EXPECT_EQ(metal.metal->linesStartingWith("newRenderPipelineState").size(), 0u);
}

TEST_F(MetalPipelineTest, VertexDescriptorAndFormats) {
    KdShader_Mtl& s = shader("metal_pipe_instanced",
                             "float3 position; float3 normal; float4 color; float2 textureCoordDiffuse; "
                             "float2 textureCoordLightMap; float4x4 instanceTransform; float4 instanceColor;",
                             "float4 colorData [[color0]];");
    MtlRenderPipelineDescriptor d;
    ASSERT_TRUE(pipeline(s, kind(5)).describe(d));
    const MtlVertexAttributeDescriptor* a = d.vertexDescriptor.attributes;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(a[5 + k].format, mtl::kVertexFormatFloat4) << k;
        EXPECT_EQ(a[5 + k].offset, uint32_t(16 * k));
        EXPECT_EQ(a[5 + k].bufferIndex, 25u);
    }
    EXPECT_NE(a[9].format, mtl::kVertexFormatInvalid) << "the next attribute, at its location + 3";
    EXPECT_EQ(a[9].bufferIndex, 26u);
    EXPECT_EQ(a[10].format, mtl::kVertexFormatInvalid);
    EXPECT_EQ(d.vertexDescriptor.layouts[25].stride, 64u);
    EXPECT_EQ(metalVertexFormat(1, 4, true), 9u);   // UChar4Normalized
    EXPECT_EQ(metalVertexFormat(6, 3, false), 30u);  // Float3
    EXPECT_EQ(metalVertexFormat(4, 1, false), 0u);   // an integer needs two or more
    EXPECT_EQ(metalVertexFormat(0, 2, false), 4u);   // Char2
    EXPECT_EQ(metalVertexFormat(3, 3, true), 20u);   // UShort3Normalized
    EXPECT_EQ(metalVertexFormat(5, 4, true), 39u);   // UInt4, normalisation ignored
    EXPECT_EQ(metalVertexFormat(6, 16, false), 31u);
}

TEST_F(MetalPipelineTest, DepthOnlyVariantsKeepTheFragmentFunctionOnlyForAlphaTesting) {
    const uint64_t texture = uint64_t(1) << 6, discrete = uint64_t(1) << 52;
    for (const bool alphaTested : {false, true}) {
        SCOPED_TRACE(alphaTested ? "texture and discrete alpha" : "texture only");
        KdShader_Mtl& s = shader(alphaTested ? "metal_pipe_alpha" : "metal_pipe_texture", "float3 position;",
                                 "float4 colorData [[color0]];",
                                 ShaderStateKey{texture | (alphaTested ? discrete : 0), 0});
        KdShaderPipeline_Mtl& p = pipeline(s, kind(0) | kVariantColorWritesOff);
        p.build();
        ASSERT_EQ(p.state(), KdShaderPipeline_Mtl::kReady);
        EXPECT_EQ(bool(built(p).fragmentFunction), alphaTested);
        EXPECT_TRUE(built(p).vertexFunction);
    }
}

TEST_F(MetalPipelineTest, AsynchronousBuildsAndRefusals) {
    KdShader_Mtl& s = shader("metal_pipe_async", "float3 position;", "float4 colorData [[color0]];");
    KdShaderPipeline_Mtl& p = pipeline(s, kind(5));
    p.buildAsync();
    EXPECT_EQ(p.state(), KdShaderPipeline_Mtl::kBuilding);
    EXPECT_EQ(p.pipelineState(), nullptr);
    metal.metal->letCompletionsRun();
    p.build();  // waits for the handler
    EXPECT_EQ(p.state(), KdShaderPipeline_Mtl::kReady);
    EXPECT_TRUE(p.pipelineState());
    // A vertex buffer past index 30 (an attribute at location 11) is refused.
    KdShader_Mtl& many = shader("metal_pipe_many",
                                "float3 position; float3 positionNext; float3 normal; float4 color; "
                                "float2 textureCoordDiffuse; float2 textureCoordLightMap; float3 binormal; "
                                "float3 tangent; float4 custom_att_1; float4 custom_att_2; float4 custom_att_3; float2 textureCoordMixMask;",
                                "float4 colorData [[color0]];");
    KdShaderPipeline_Mtl& refused = pipeline(many, kind(5));
    refused.build();
    EXPECT_EQ(refused.state(), KdShaderPipeline_Mtl::kFailed);
    EXPECT_EQ(refused.pipelineState(), nullptr);
    ASSERT_EQ(metal.metal->errors().size(), 1u);
    EXPECT_NE(metal.metal->errors()[0].find("above 30"), std::string::npos);
}

// --- Depth-stencil states -------------------------------------------------------

TEST(MetalDepthStencilTest, KeysOfRenderStateWords) {
    const uint64_t key = depthStencilKey(kRenderStateDefault);
    EXPECT_EQ(key, (uint64_t(7) << 1) | (uint64_t(0xFF) << 40) | (uint64_t(7) << 48));
    // With the stencil test off the function bits do not matter.
    const uint64_t otherFunction = (kRenderStateDefault & ~(uint64_t(0xFF) << 56)) | (uint64_t(2) << 56);
    EXPECT_EQ(depthStencilKey(otherFunction), key);
    // Depth writes and test (less or equal), stencil test with function 2,
    // front pass replace, back fail invert, masks.
    const uint64_t word = 1 | 2 | (uint64_t(3) << 2) | (uint64_t(1) << 8) | (uint64_t(1) << 15) |
                          (uint64_t(4) << 18) | (uint64_t(0x0F) << 40) | (uint64_t(0xF0) << 48) | (uint64_t(2) << 56);
    EXPECT_EQ(depthStencilKey(word), 1 | (uint64_t(3) << 1) | (uint64_t(1) << 10) | (uint64_t(4) << 13) |
                                         (uint64_t(0xF0) << 32) | (uint64_t(0x0F) << 40) | (uint64_t(2) << 48));
    const MtlDepthStencilDescriptor d = depthStencilDescriptor(word);
    EXPECT_TRUE(d.depthWriteEnabled);
    EXPECT_EQ(d.depthCompareFunction, 3u);
    EXPECT_EQ(d.frontFace.compareFunction, 2u);
    EXPECT_EQ(d.frontFace.depthStencilPass, mtl::kStencilOperationReplace);
    EXPECT_EQ(d.backFace.stencilFailure, mtl::kStencilOperationInvert);
    EXPECT_EQ(d.frontFace.readMask, 0xF0u);
    EXPECT_EQ(d.frontFace.writeMask, 0x0Fu);
    const MtlDepthStencilDescriptor off = depthStencilDescriptor(kRenderStateDefault);
    EXPECT_EQ(off.depthCompareFunction, mtl::kCompareFunctionAlways);
    EXPECT_EQ(off.frontFace.compareFunction, mtl::kCompareFunctionAlways);
}

TEST(MetalDepthStencilTest, TheCacheMakesAStateOncePerKeyAndGrows) {
    test::MetalOnFake metal;
    DepthStencilCache& cache = metal.driver().depthStencilCache();
    MtlDepthStencilState* first = cache.find(metal.metal.get(), kRenderStateDefault);
    const uint64_t otherFunction = (kRenderStateDefault & ~(uint64_t(0xFF) << 56)) | (uint64_t(2) << 56);
    EXPECT_EQ(cache.find(metal.metal.get(), otherFunction), first);
    EXPECT_EQ(metal.metal->live(MetalKind::DepthStencilState), 1);

    // Keys that all start their probes in one slot of 1009 run out of
    // probes: the table grows to 2503 and keeps every entry.
    MtlRef<RecordingMetal> device = RecordingMetal::make();
    device->logging = false;
    DepthStencilCache table;
    std::vector<std::pair<uint64_t, MtlDepthStencilState*>> kept;
    for (uint64_t i = 0; i < 2000 && table.capacity() == 1009; ++i) {
        const uint64_t key = 5 + i * 1009;
        MtlRef<MtlDepthStencilState> state = device->newDepthStencilState(MtlDepthStencilDescriptor());
        kept.emplace_back(key, state.get());
        ASSERT_TRUE(table.insert(key, std::move(state)));
    }
    EXPECT_EQ(table.capacity(), 2503u);
    for (const auto& [key, state] : kept) EXPECT_EQ(table.lookUp(key), state) << key;
    EXPECT_EQ(table.size(), kept.size());
}

// A table that cannot grow makes states it does not keep. An encoder of the
// frame may still hold the first when the second is asked for: each lives
// until three frame ends after the last frame that asked for it.
TEST(MetalDepthStencilTest, StatesPastAFullCacheLiveUntilTheirFramesHaveEnded) {
    test::MetalOnFake metal;
    DepthStencilCache& cache = metal.driver().depthStencilCache();
    MtlDevice* device = metal.metal.get();
    // Keys 0 .. 100002 take a slot of their own at every capacity, so the
    // largest table ends up full.
    MtlRef<MtlDepthStencilState> shared = device->newDepthStencilState(MtlDepthStencilDescriptor());
    for (uint64_t key = 0; key < 100003; ++key) ASSERT_TRUE(cache.insert(key, shared)) << key;
    ASSERT_EQ(cache.capacity(), 100003u);
    const int base = metal.metal->live(MetalKind::DepthStencilState);

    test::LogCapture log;
    const uint64_t writesDepth = kRenderStateDefault | 1;
    MtlDepthStencilState* first = cache.find(device, kRenderStateDefault);
    MtlDepthStencilState* second = cache.find(device, writesDepth);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(cache.find(device, kRenderStateDefault), first) << "asked again, the living state is reused";
    ASSERT_EQ(metal.metal->live(MetalKind::DepthStencilState), base + 2) << "the first state was freed early";
    EXPECT_EQ(log.matching("depth-stencil cache is full").size(), 1u);

    // Encoding with the first after the second was made reads a live state.
    MtlRef<MtlCommandQueue> queue = device->newCommandQueue();
    MtlRef<MtlCommandBuffer> commands = queue->commandBuffer();
    MtlTextureDescriptor target = MtlTextureDescriptor::texture2D(mtl::kPixelFormatRGBA8Unorm, 8, 8, false);
    target.usage = mtl::kTextureUsageRenderTarget;
    target.storageMode = mtl::kStorageModePrivate;
    MtlRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = device->newTexture(target);
    MtlRef<MtlRenderCommandEncoder> encoder = commands->renderCommandEncoder(pass);
    encoder->setDepthStencilState(second);
    encoder->setDepthStencilState(first);
    encoder->endEncoding();

    // The second frame asks for the first state again: it outlives the second.
    metal.driver().onEndFrame();
    EXPECT_EQ(cache.find(device, kRenderStateDefault), first);
    const int liveAfterEnds[] = {2, 1, 0};
    for (int ends = 0; ends < int(std::size(liveAfterEnds)); ++ends) {
        metal.driver().onEndFrame();
        EXPECT_EQ(metal.metal->live(MetalKind::DepthStencilState), base + liveAfterEnds[ends]) << ends + 2 << " ends";
    }
    EXPECT_EQ(cache.uncachedCount(), 0u);
    EXPECT_EQ(log.matching("depth-stencil cache is full").size(), 1u);
    cache.clear();
}

}  // namespace
}  // namespace keld
