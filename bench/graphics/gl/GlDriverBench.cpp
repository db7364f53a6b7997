// The GL driver. On Mesa (llvmpipe, headless): one sequence of draws with
// the state changes of a frame (opaque, alpha and additive materials, two
// programs, two textures, a matrix and a uniform range per draw) through the
// driver's cached setters and through a hand-written loop that makes the
// minimal GL calls itself; 1 MiB streamed through a transient vertex buffer
// against memcpy. On the no-op GL: applyRenderState with an unchanged word
// and with one field changed, and setValue of an unchanged mat4.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/graphics/gl/MesaBenchContext.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/gl/recording/NoopGl.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/KdTexture.h"
#include "tests/engine/graphics/gl/GlBackEndRun.h"
#include "tests/engine/graphics/gl/GlTestTexture.h"

namespace {

using keld::gl;

using keld::bench::mesaContext;

GLuint compile(GLenum stage, const char* source) { return keld::bench::compileStage(stage, source); }

GLuint program(const char* colour) {
    const std::string fragment = std::string("#version 300 es\nprecision mediump float;\nuniform sampler2D tex;\n"
                                             "out vec4 o;\nvoid main() { o = texture(tex, vec2(0.5)) * ") +
                                 colour + "; }\n";
    const GLuint p = gl().glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER,
                              "#version 300 es\nuniform mat4 world;\n"
                              "layout(std140) uniform Transform { vec4 tint; };\nin vec4 position;\n"
                              "void main() { gl_Position = world * position + tint * 0.0; }\n");
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment.c_str());
    gl().glAttachShader(p, vs);
    gl().glAttachShader(p, fs);
    gl().glLinkProgram(p);
    gl().glDeleteShader(vs);
    gl().glDeleteShader(fs);
    gl().glUniformBlockBinding(p, gl().glGetUniformBlockIndex(p, "Transform"), 1);
    return p;
}

// One draw of the sequence.
struct Draw {
    bool depthTest, depthWrites, blend;
    uint8_t blendMode;
    int program;  // 0 or 1
    int texture;  // 0 or 1
    float world[16];
    GLintptr uniformOffset;
};

constexpr int kDraws = 64;

// Opaque draws first, then alpha and additive ones, as a sorted frame has
// them; textures change every 8 draws, the matrix and uniform range every
// draw.
std::vector<Draw> drawSequence() {
    std::vector<Draw> draws(kDraws);
    for (int i = 0; i < kDraws; ++i) {
        Draw& d = draws[size_t(i)];
        const bool opaque = i < 32;
        d.depthTest = i < 48;
        d.depthWrites = opaque;
        d.blend = !opaque;
        d.blendMode = i < 48 ? 0 : 1;
        d.program = i < 48 ? 0 : 1;
        d.texture = (i / 8) % 2;
        for (int k = 0; k < 16; ++k) d.world[k] = k % 5 == 0 ? 1.0f : 0.0f;
        d.world[12] = float(i) * 0.01f;
        d.uniformOffset = GLintptr(i) * 256;
    }
    return draws;
}

// The render-state word of a draw: depth writes (bit 0), depth test with
// function 3 (bits 1-4), the scissor rectangle (bit 7).
uint64_t stateWord(const Draw& d) {
    return (d.depthWrites ? 1ull : 0ull) | (d.depthTest ? (1ull << 1 | 3ull << 2) : 0ull) | 1ull << 7;
}

// The GL objects both loops draw with.
struct GlDriverBenchScene {
    GLuint programs[2];
    GLint worldLocations[2];
    GLuint textures[2];
    GLuint vertexBuffer, uniformBuffer;
    std::vector<Draw> draws = drawSequence();

    GlDriverBenchScene() {
        keld::GlFunctions& g = gl();
        programs[0] = program("vec4(1.0)");
        programs[1] = program("vec4(0.5)");
        for (int i = 0; i < 2; ++i) worldLocations[i] = g.glGetUniformLocation(programs[i], "world");
        g.glGenTextures(2, textures);
        const uint8_t texel[4] = {200, 100, 50, 255};
        for (GLuint t : textures) {
            g.glBindTexture(GL_TEXTURE_2D, t);
            g.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
            g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        }
        g.glBindTexture(GL_TEXTURE_2D, 0);
        const float triangle[12] = {-1, -1, 0, 1, 1, -1, 0, 1, 0, 1, 0, 1};
        g.glGenBuffers(1, &vertexBuffer);
        g.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        g.glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
        g.glEnableVertexAttribArray(0);
        g.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        g.glGenBuffers(1, &uniformBuffer);
        g.glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer);
        g.glBufferData(GL_UNIFORM_BUFFER, kDraws * 256, nullptr, GL_DYNAMIC_DRAW);
        g.glBindBuffer(GL_UNIFORM_BUFFER, 0);
    }
    ~GlDriverBenchScene() {
        keld::GlFunctions& g = gl();
        g.glUseProgram(0);
        for (GLuint p : programs) g.glDeleteProgram(p);
        g.glDeleteTextures(2, textures);
        g.glDeleteBuffers(1, &vertexBuffer);
        g.glDeleteBuffers(1, &uniformBuffer);
    }
};

void BM_GlDrawSequenceDriver(benchmark::State& state) {
    if (!mesaContext()) return state.SkipWithError("no OpenGL ES context");
    keld::GraphicsDriver_Gl* driver = keld::test::startGlBackEnd(30);
    {
        GlDriverBenchScene scene;
        keld::test::GlTestTexture textures[2] = {{keld::KdTexture::kKind2D, scene.textures[0], true},
                                                 {keld::KdTexture::kKind2D, scene.textures[1], true}};
        std::unique_ptr<keld::KdShaderUniformLinker> worlds[2];
        for (int i = 0; i < 2; ++i) {
            worlds[i].reset(keld::graphicsFactory()->createUniformLinker(8));
            worlds[i]->typeCode = 8;
            worlds[i]->location = scene.worldLocations[i];
            worlds[i]->allocateValueCache();
        }
        const uint64_t scissor = 1ull << 32 | 1ull << 48;
        const auto drawAll = [&] {
            for (const Draw& d : scene.draws) {
                driver->applyRenderState(scissor, stateWord(d));
                if (d.blend) {
                    driver->enableBlending();
                    driver->setBlendMode(d.blendMode);
                } else {
                    driver->disableBlending();
                }
                driver->enableColorWrites();
                driver->useProgram(scene.programs[d.program]);
                driver->bindTexture(nullptr, 0, &textures[d.texture]);
                worlds[d.program]->setValue(d.world, false, false);
                driver->bindUniformBufferRange(1, scene.uniformBuffer, d.uniformOffset, 16);
                gl().glDrawArrays(GL_TRIANGLES, 0, 3);
            }
        };
        drawAll();  // Mesa builds its shader variants on the first draws
        for (auto _ : state) drawAll();
        state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
        driver->useProgram(0);
    }
    keld::test::stopGlBackEnd();
}
BENCHMARK(BM_GlDrawSequenceDriver)->Unit(benchmark::kMicrosecond);

// The same draws with the GL calls written out: each field compared with the
// draw before, the calls made only on a change.
void BM_GlDrawSequenceRawGl(benchmark::State& state) {
    if (!mesaContext()) return state.SkipWithError("no OpenGL ES context");
    GlDriverBenchScene scene;
    keld::GlFunctions& g = gl();
    g.glEnable(GL_SCISSOR_TEST);
    g.glScissor(0, 0, 1, 1);
    g.glDepthFunc(GL_LEQUAL);
    g.glActiveTexture(GL_TEXTURE0);
    const Draw* previous = nullptr;
    const auto drawAll = [&] {
        for (const Draw& d : scene.draws) {
            if (!previous || previous->depthTest != d.depthTest) {
                if (d.depthTest) g.glEnable(GL_DEPTH_TEST);
                else g.glDisable(GL_DEPTH_TEST);
            }
            if (!previous || previous->depthWrites != d.depthWrites) g.glDepthMask(d.depthWrites ? GL_TRUE : GL_FALSE);
            if (!previous || previous->blend != d.blend) {
                if (d.blend) g.glEnable(GL_BLEND);
                else g.glDisable(GL_BLEND);
            }
            if (d.blend && (!previous || previous->blendMode != d.blendMode)) {
                if (d.blendMode == 0) g.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                else g.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            }
            if (!previous || previous->program != d.program) g.glUseProgram(scene.programs[d.program]);
            if (!previous || previous->texture != d.texture) g.glBindTexture(GL_TEXTURE_2D, scene.textures[d.texture]);
            g.glUniformMatrix4fv(scene.worldLocations[d.program], 1, GL_FALSE, d.world);
            g.glBindBufferRange(GL_UNIFORM_BUFFER, 1, scene.uniformBuffer, d.uniformOffset, 16);
            g.glDrawArrays(GL_TRIANGLES, 0, 3);
            previous = &d;
        }
    };
    drawAll();  // Mesa builds its shader variants on the first draws
    for (auto _ : state) drawAll();
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
    g.glDisable(GL_SCISSOR_TEST);
    g.glDisable(GL_BLEND);
    g.glDisable(GL_DEPTH_TEST);
    g.glDepthMask(GL_TRUE);
}
BENCHMARK(BM_GlDrawSequenceRawGl)->Unit(benchmark::kMicrosecond);

constexpr uint32_t kStreamBytes = 1u << 20;

void BM_GlStreamTransientBuffer(benchmark::State& state) {
    if (!mesaContext()) return state.SkipWithError("no OpenGL ES context");
    keld::test::startGlBackEnd(30);
    {
        std::vector<uint8_t> source(kStreamBytes, 7);
        std::unique_ptr<keld::KdBuffer> buffer(keld::graphicsFactory()->createBuffer(5));
        for (auto _ : state) {
            void* memory = buffer->map(kStreamBytes);
            std::memcpy(memory, source.data(), kStreamBytes);
            buffer->unmap();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * kStreamBytes);
    }
    keld::test::stopGlBackEnd();
}
BENCHMARK(BM_GlStreamTransientBuffer);

void BM_GlStreamMemcpy(benchmark::State& state) {
    std::vector<uint8_t> source(kStreamBytes, 7), target(kStreamBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kStreamBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kStreamBytes);
}
BENCHMARK(BM_GlStreamMemcpy);

// The render-state word of a draw whose depth writes flip when `flip` is set.
void applyRenderState(benchmark::State& state, bool flip) {
    keld::NoopGl noop;
    noop.install();
    keld::GraphicsDriver_Gl* driver = keld::test::startGlBackEnd(30);
    const uint64_t word = 0x07FFFF0007FFFF5Full;
    uint64_t bit = 0;
    for (auto _ : state) {
        driver->applyRenderState(0, word ^ bit);
        if (flip) bit ^= 1;
        benchmark::ClobberMemory();
    }
    keld::test::stopGlBackEnd();
}

void BM_GlApplyRenderStateUnchanged(benchmark::State& state) { applyRenderState(state, false); }
BENCHMARK(BM_GlApplyRenderStateUnchanged);

void BM_GlApplyRenderStateOneField(benchmark::State& state) { applyRenderState(state, true); }
BENCHMARK(BM_GlApplyRenderStateOneField);

void BM_GlMat4SetValueUnchanged(benchmark::State& state) {
    keld::NoopGl noop;
    noop.install();
    keld::test::startGlBackEnd(30);
    {
        std::unique_ptr<keld::KdShaderUniformLinker> linker(keld::graphicsFactory()->createUniformLinker(8));
        linker->typeCode = 8;
        linker->allocateValueCache();
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
        linker->setValue(matrix, false, false);
        for (auto _ : state) {
            linker->setValue(matrix, false, false);
            benchmark::ClobberMemory();
        }
    }
    keld::test::stopGlBackEnd();
}
BENCHMARK(BM_GlMat4SetValueUnchanged);

}  // namespace
