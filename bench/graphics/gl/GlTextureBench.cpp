// GL textures, renderables and framebuffers on Mesa (llvmpipe, headless),
// each against the raw GL calls that do the same job: a 1024 x 1024 RGBA8
// upload through KdTexture against glTexSubImage2D (both copy the image
// before they return); 1,000 indexed draws of a
// renderable whose layout does not change against a glDrawElements loop; a
// full-screen read-back with the RGB pack against one glReadPixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/graphics/gl/MesaBenchContext.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/textures/KdTexture_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "tests/engine/graphics/gl/GlBackEndRun.h"
#include "tests/engine/graphics/gl/KeptReadbackTarget.h"

namespace {

using namespace keld;

constexpr int kUploadSide = 1024;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kDrawCount = 1000;

// The back end on Mesa for one benchmark run.
struct MesaRun {
    MesaRun() : ok(bench::mesaContext() && test::startGlBackEnd(30)) {}
    ~MesaRun() {
        if (ok) test::stopGlBackEnd();
    }
    bool ok;
};

void BM_GlTextureUploadKdTexture(benchmark::State& state) {
    MesaRun run;
    if (!run.ok) return state.SkipWithError("no OpenGL ES context");
    const std::vector<uint8_t> image(size_t(kUploadSide) * kUploadSide * 4, 0x5A);
    std::unique_ptr<KdTexture> texture(graphicsFactory()->createTexture());
    texture->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, kFormatRgba8888, kUploadSide, kUploadSide, 1, 0);
    for (auto _ : state) {
        texture->upload(image.data(), 0, 0, 0, 0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_GlTextureUploadKdTexture)->Unit(benchmark::kMicrosecond);

void BM_GlTextureUploadRawGl(benchmark::State& state) {
    MesaRun run;
    if (!run.ok) return state.SkipWithError("no OpenGL ES context");
    const std::vector<uint8_t> image(size_t(kUploadSide) * kUploadSide * 4, 0x5A);
    GLuint name = 0;
    gl().glGenTextures(1, &name);
    gl().glBindTexture(GL_TEXTURE_2D, name);
    gl().glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kUploadSide, kUploadSide);
    for (auto _ : state) {
        gl().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kUploadSide, kUploadSide, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    }
    gl().glBindTexture(GL_TEXTURE_2D, 0);
    gl().glDeleteTextures(1, &name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_GlTextureUploadRawGl)->Unit(benchmark::kMicrosecond);

// A one-pixel target, a program that writes a constant, and one triangle:
// the figures are the cost of the calls, not of the pixels.
struct DrawScene {
    DrawScene() {
        target.reset(graphicsFactory()->createTexture());
        target->setup(KdTexture::kUsageRenderTarget, KdTexture::kKind2D, kFormatRgba8888, 1, 1, 1, 0);
        framebuffer.reset(static_cast<KdFramebuffer_Gl*>(graphicsFactory()->createFramebuffer(3)));
        framebuffer->setColorAttachment(0, target.get());
        framebuffer->bindForDrawing();
        program = gl().glCreateProgram();
        for (const GLuint stage :
             {bench::compileStage(GL_VERTEX_SHADER, "#version 300 es\nlayout(location = 0) in vec4 position;\n"
                                                    "void main() { gl_Position = position; }\n"),
              bench::compileStage(GL_FRAGMENT_SHADER, "#version 300 es\nprecision mediump float;\nout vec4 o;\n"
                                                      "void main() { o = vec4(1.0); }\n")}) {
            gl().glAttachShader(program, stage);
            gl().glDeleteShader(stage);
        }
        gl().glLinkProgram(program);
        const float triangle[] = {-1, -1, 0, 1, 1, -1, 0, 1, 0, 1, 0, 1};
        vertices.reset(graphicsFactory()->createBuffer(0));
        vertices->upload(sizeof triangle, triangle);
        indices.reset(graphicsFactory()->createIndexBuffer(0));
        const uint16_t order[] = {0, 1, 2};
        std::memcpy(indices->allocateData(sizeof order, false), order, sizeof order);
    }
    // Reading the target's pixel waits for the draws before it.
    void waitForGl() {
        uint8_t pixel[4];
        gl().glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
    }
    ~DrawScene() {
        framebuffer->finish();
        KdFramebuffer::setCurrent(nullptr);
        gl().glDeleteProgram(program);
    }
    std::unique_ptr<KdTexture> target;
    std::unique_ptr<KdFramebuffer_Gl> framebuffer;
    std::unique_ptr<KdBuffer> vertices;
    std::unique_ptr<KdIndexBuffer> indices;
    GLuint program = 0;
};

void BM_GlIndexedDrawsRenderable(benchmark::State& state) {
    MesaRun run;
    if (!run.ok) return state.SkipWithError("no OpenGL ES context");
    DrawScene scene;
    std::unique_ptr<KdShader_Gl> shader(
        static_cast<KdShader_Gl*>(graphicsFactory()->createShader("Bench", ShaderStateKey())));
    shader->program = scene.program;
    shader->beginAttributes();
    shader->addAttribute(kAttribPosition, 0, 0);
    shader->endAttributes();
    std::unique_ptr<KdShaderPipeline> pipeline(graphicsFactory()->createPipeline());
    pipeline->variant = 1;
    pipeline->buildAttributeTable(shader.get());
    std::unique_ptr<KdRenderableObject> renderable(graphicsFactory()->createRenderable());
    GraphicsDriver_Gl::instance()->useProgram(scene.program);
    const RenderStateRecord record;
    for (auto _ : state) {
        for (int i = 0; i < kDrawCount; ++i) {
            renderable->applyState(record, pipeline.get());
            renderable->bindVertexBuffer(0, pipeline->attributes[0], scene.vertices.get(), 0);
            renderable->drawIndexed(kPrimitiveTriangles, kIndexFormat16, 3, scene.indices.get(), 0, 1);
        }
        scene.waitForGl();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawCount);
    shader->program = 0;
}
BENCHMARK(BM_GlIndexedDrawsRenderable)->Unit(benchmark::kMicrosecond);

void BM_GlIndexedDrawsRawGl(benchmark::State& state) {
    MesaRun run;
    if (!run.ok) return state.SkipWithError("no OpenGL ES context");
    DrawScene scene;
    GLuint arrays = 0, buffers[2] = {};
    const float triangle[] = {-1, -1, 0, 1, 1, -1, 0, 1, 0, 1, 0, 1};
    const uint16_t order[] = {0, 1, 2};
    gl().glGenVertexArrays(1, &arrays);
    gl().glBindVertexArray(arrays);
    gl().glGenBuffers(2, buffers);
    gl().glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl().glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    gl().glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl().glEnableVertexAttribArray(0);
    gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl().glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof order, order, GL_STATIC_DRAW);
    gl().glUseProgram(scene.program);
    for (auto _ : state) {
        for (int i = 0; i < kDrawCount; ++i) gl().glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        scene.waitForGl();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawCount);
    gl().glBindVertexArray(0);
    gl().glDeleteVertexArrays(1, &arrays);
    gl().glDeleteBuffers(2, buffers);
    gl().glUseProgram(0);
}
BENCHMARK(BM_GlIndexedDrawsRawGl)->Unit(benchmark::kMicrosecond);

void BM_GlReadbackRgbFramebuffer(benchmark::State& state) {
    MesaRun run;
    if (!run.ok) return state.SkipWithError("no OpenGL ES context");
    std::unique_ptr<KdTexture> colour(graphicsFactory()->createTexture());
    colour->setup(KdTexture::kUsageRenderTarget, KdTexture::kKind2D, kFormatRgba8888, kScreenWidth, kScreenHeight, 1, 0);
    std::unique_ptr<KdFramebuffer_Gl> screen(static_cast<KdFramebuffer_Gl*>(graphicsFactory()->createFramebuffer(3)));
    screen->setColorAttachment(0, colour.get());
    screen->bindForDrawing();
    test::KeptReadbackTarget capture;
    for (auto _ : state) {
        screen->requestReadback({0, {0, 0, kScreenWidth, kScreenHeight}, 3, &capture});
        screen->finish();
    }
    KdFramebuffer::setCurrent(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * kScreenWidth * kScreenHeight * 4);
}
BENCHMARK(BM_GlReadbackRgbFramebuffer)->Unit(benchmark::kMicrosecond);

void BM_GlReadbackRawGl(benchmark::State& state) {
    MesaRun run;
    if (!run.ok) return state.SkipWithError("no OpenGL ES context");
    GLuint framebuffer = 0, colour = 0;
    gl().glGenRenderbuffers(1, &colour);
    gl().glBindRenderbuffer(GL_RENDERBUFFER, colour);
    gl().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kScreenWidth, kScreenHeight);
    gl().glGenFramebuffers(1, &framebuffer);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixels(size_t(kScreenWidth) * kScreenHeight * 4);
    for (auto _ : state) {
        gl().glReadPixels(0, 0, kScreenWidth, kScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl().glDeleteFramebuffers(1, &framebuffer);
    gl().glDeleteRenderbuffers(1, &colour);
    state.SetBytesProcessed(int64_t(state.iterations()) * kScreenWidth * kScreenHeight * 4);
}
BENCHMARK(BM_GlReadbackRawGl)->Unit(benchmark::kMicrosecond);

}  // namespace
