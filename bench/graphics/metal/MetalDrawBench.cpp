// The back end's cost per draw: a frame of 10,000 sprites in 100 materials,
// one draw per sprite (applyState, its vertex buffers, the uniforms the draw
// binds, the indexed draw), a texture bound at each material change. The same
// calls run on the Metal back end over the fake with its log off and on the
// GL back end over the no-op GL, in the same run; the flat loop writes the
// same draw records into a command array, the least a back end can do.
// Aim: Metal within 1.5x of GL, in ns per draw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/recording/NoopGl.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/metal/recording/MetalGraphics.h"
#include "engine/graphics/metal/recording/RecordingMetal.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace {

using namespace keld;

constexpr int kDrawBenchSprites = 10000;
constexpr int kDrawBenchMaterials = 100;
constexpr int kDrawBenchWidth = 480, kDrawBenchHeight = 270;
// Four vertices of the widest stride a sprite program reads, and 256 bytes
// of transform block per sprite.
constexpr uint32_t kDrawBenchVertexBytes = 4 * 64;
constexpr uint32_t kDrawBenchBlockBytes = 256;

enum class DrawBenchApi { Metal, Gl };

// Any renderer left running by an earlier benchmark stops first.
void drawBenchStopGraphics() {
    if (!graphicsInstance()) return;
    shutdownGraphics();
    resetGraphicsContext();
    resetScreenMetrics();
}

// The back end, the sprites' program and buffers, and the frame's draws.
struct SpriteDrawFrame {
    DrawBenchApi api;
    MtlRef<RecordingMetal> metal;
    std::unique_ptr<NoopGl> noop;
    std::unique_ptr<KdShader> shader;
    KdShaderPipeline* pipeline = nullptr;
    std::vector<std::unique_ptr<KdTexture>> textures;
    std::vector<RenderStateRecord> states;
    std::vector<std::unique_ptr<KdBuffer>> vertices;
    std::unique_ptr<KdIndexBuffer> indices;
    std::unique_ptr<KdUniformBuffer> transforms;
    std::unique_ptr<KdRenderableObject> renderable;
    bool ready = false;

    explicit SpriteDrawFrame(DrawBenchApi which) : api(which) {
        drawBenchStopGraphics();
        resetDeviceValues();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        if (api == DrawBenchApi::Metal) {
            metal = RecordingMetal::make();
            metal->logging = false;
            startMetalGraphics(*metal, kDrawBenchWidth, kDrawBenchHeight);
        } else {
            noop = std::make_unique<NoopGl>();
            noop->install();
            setDeviceScreenSize(kDrawBenchWidth, kDrawBenchHeight, true);
            setPendingScreenSize(kDrawBenchWidth, kDrawBenchHeight);
            setForceScreenResize(true);
            commitScreenSize();
            setGraphicsApi(kGraphicsApiOpenGlEs, 30);
            initGraphics(1, 9, 61);
        }
        GraphicsFactory* factory = graphicsFactory();
        KdGraphicsDriver* driver = graphicsDriver();
        if (!factory || !driver || !driver->currentScreenFramebuffer()) return;
        shader.reset(factory->createShader("FL_PBR", ShaderStateKey{uint64_t(1) << 7, 0}));
        shader->build(1);
        if (!shader->isLinked) return;
        KdFramebuffer* screen = driver->currentScreenFramebuffer();
        pipeline = shader->pipeline(uint32_t(screen->formatClass()) << kVariantFormatClassShift | 1);
        if (!pipeline) return;
        for (int m = 0; m < kDrawBenchMaterials; ++m) {
            textures.emplace_back(factory->createTexture());
            textures.back()->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 4, 4, 1, 0);
            const std::vector<uint8_t> texels(64, uint8_t(m));
            textures.back()->upload(texels.data(), 0, 0, 0, 0);
            // Materials differ in their texture and scissor.
            RenderStateRecord state(kRenderStateDefault | uint64_t(1) << 7);
            state.scissorX = int16_t(m);
            state.scissorY = 0;
            state.scissorWidth = 200;
            state.scissorHeight = 200;
            states.push_back(state);
        }
        const std::vector<uint8_t> bytes(size_t(kDrawBenchSprites) * kDrawBenchVertexBytes, 1);
        for (size_t i = 0; i < pipeline->attributes.size(); ++i) {
            vertices.emplace_back(factory->createBuffer(0));
            vertices.back()->upload(uint32_t(bytes.size()), bytes.data());
        }
        indices.reset(factory->createIndexBuffer(0));
        std::vector<uint16_t> quads(size_t(kDrawBenchSprites) * 6);
        for (size_t i = 0; i < quads.size(); ++i) quads[i] = uint16_t(i % 4);
        std::memcpy(indices->allocateData(uint32_t(quads.size() * 2), false), quads.data(), quads.size() * 2);
        transforms.reset(factory->createUniformBuffer(0));
        const std::vector<uint8_t> block(size_t(kDrawBenchSprites) * kDrawBenchBlockBytes, 0);
        transforms->setData(block.data(), uint32_t(block.size()));
        renderable.reset(factory->createRenderable());
        frame();
        ready = true;
    }
    ~SpriteDrawFrame() {
        renderable.reset();
        transforms.reset();
        indices.reset();
        vertices.clear();
        textures.clear();
        shader.reset();
        KdShader::deleteAllShaders();
        if (metal) metal->letCompletionsRun();
        if (api == DrawBenchApi::Metal) stopMetalGraphics();
        else drawBenchStopGraphics();
        File::setResourceRoot("");
    }

    void frame() {
        KdGraphicsDriver& driver = *graphicsDriver();
        IGraphics& graphics = *graphicsInstance();
        driver.beginFrame();
        driver.beginCommands();
        driver.currentScreenFramebuffer()->bindForDrawing();
        const int perMaterial = kDrawBenchSprites / kDrawBenchMaterials;
        for (int m = 0; m < kDrawBenchMaterials; ++m) {
            driver.bindTexture(shader.get(), 0, textures[size_t(m)].get());
            for (int s = m * perMaterial; s < (m + 1) * perMaterial; ++s) {
                graphics.setBlockBinding(kBlockTransform, transforms.get(), uint32_t(s) * kDrawBenchBlockBytes);
                renderable->applyState(states[size_t(m)], pipeline);
                for (size_t i = 0; i < pipeline->attributes.size(); ++i) {
                    renderable->bindVertexBuffer(int(i), pipeline->attributes[i], vertices[i].get(),
                                                 uint32_t(s) * kDrawBenchVertexBytes);
                }
                renderable->drawIndexed(kPrimitiveTriangles, kIndexFormat16, 6, indices.get(), uint64_t(s) * 12, 1);
            }
        }
        driver.endFrame();
    }
};

void BM_SpriteDrawsPerBackEnd(benchmark::State& state) {
    SpriteDrawFrame frame(state.range(0) == 0 ? DrawBenchApi::Metal : DrawBenchApi::Gl);
    if (!frame.ready) {
        state.SkipWithError("the back end did not start or the program did not build");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame.frame();
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations() * kDrawBenchSprites);
    state.counters["ns_per_draw"] = total * 1e9 / (double(state.iterations()) * kDrawBenchSprites);
    if (frame.metal) state.counters["breaches"] = double(frame.metal->errors().size());
}
// Argument 0: Metal on the fake; 1: GL on the no-op GL.
BENCHMARK(BM_SpriteDrawsPerBackEnd)->ArgName("gl")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The flat loop: each draw's record (state word, scissor, pipeline, buffer
// offsets, index offset and count) written into a command array.
void BM_SpriteDrawsFlatLoop(benchmark::State& state) {
    struct Command {
        uint64_t word;
        uint64_t scissor;
        const void* pipeline;
        const void* texture;
        uint32_t vertexOffset, blockOffset;
        uint64_t indexOffset;
        uint32_t count, instances;
    };
    std::vector<Command> commands(kDrawBenchSprites);
    std::vector<uint64_t> words(kDrawBenchMaterials);
    for (int m = 0; m < kDrawBenchMaterials; ++m) words[size_t(m)] = kRenderStateDefault | uint64_t(m) << 32;
    const int perMaterial = kDrawBenchSprites / kDrawBenchMaterials;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int m = 0; m < kDrawBenchMaterials; ++m) {
            for (int s = m * perMaterial; s < (m + 1) * perMaterial; ++s) {
                commands[size_t(s)] = {words[size_t(m)], uint64_t(m) << 16, &words, &commands,
                                       uint32_t(s) * kDrawBenchVertexBytes, uint32_t(s) * kDrawBenchBlockBytes,
                                       uint64_t(s) * 12, 6, 1};
            }
        }
        benchmark::DoNotOptimize(commands.data());
        benchmark::ClobberMemory();
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations() * kDrawBenchSprites);
    state.counters["ns_per_draw"] = total * 1e9 / (double(state.iterations()) * kDrawBenchSprites);
}
BENCHMARK(BM_SpriteDrawsFlatLoop)->Unit(benchmark::kMillisecond);

}  // namespace
