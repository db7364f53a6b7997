// Per permutation of FL_PBR (a dense unlit key): our side of a program build
// (preprocessing, parsing and writing the GLSL text) against Mesa's compile
// and link of that same text, in one run; the first figure should stay under
// a tenth of the second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "platform/linux/HeadlessEglContext.h"

namespace {

using keld::gl;

keld::ShaderStateKey denseKey() {
    keld::ShaderStateKey key;
    for (int bit : {6, 7, 8, 41, 52, 55, 56}) key.word0 |= uint64_t(1) << bit;
    key.word1 = uint64_t(1) << 12;
    return key;
}

// The generated text of the permutation on a context recorded as version 30.
std::string generate(keld::KdShader_Gl& shader) {
    shader.glslText.clear();
    shader.generateSource();
    return shader.glslText;
}

void BM_GlslProgram_OurText(benchmark::State& state) {
    keld::File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    keld::setGraphicsApi(keld::kGraphicsApiOpenGlEs, 30);
    keld::KdShader_Gl shader("FL_PBR", denseKey());
    for (auto _ : state) benchmark::DoNotOptimize(generate(shader).size());
    keld::resetGraphicsContext();
    keld::File::setResourceRoot("");
}
BENCHMARK(BM_GlslProgram_OurText)->Unit(benchmark::kMicrosecond);

void BM_GlslProgram_MesaCompileAndLink(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    keld::linux_platform::HeadlessEglContext* context = keld::linux_platform::HeadlessEglContext::get();
    if (!context || !context->makeCurrent()) return state.SkipWithError("no OpenGL ES context");
    context->loadFunctions();
    keld::File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    keld::setGraphicsApi(keld::kGraphicsApiOpenGlEs, 30);
    std::string text;
    std::string prefixes[2];
    {
        keld::KdShader_Gl shader("FL_PBR", denseKey());
        text = generate(shader);
        prefixes[0] = shader.stagePrefix(true);
        prefixes[1] = shader.stagePrefix(false);
    }
    for (auto _ : state) {
        const GLuint program = gl().glCreateProgram();
        for (int stage = 0; stage < 2; ++stage) {
            const GLuint s = gl().glCreateShader(stage == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
            const char* sources[2] = {prefixes[stage].c_str(), text.c_str()};
            const GLint lengths[2] = {GLint(prefixes[stage].size()), GLint(text.size())};
            gl().glShaderSource(s, 2, sources, lengths);
            gl().glCompileShader(s);
            gl().glAttachShader(program, s);
            gl().glDeleteShader(s);
        }
        gl().glLinkProgram(program);
        GLint linked = 0;
        gl().glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) state.SkipWithError("the text does not link");
        gl().glDeleteProgram(program);
    }
    keld::resetGraphicsContext();
    keld::File::setResourceRoot("");
}
BENCHMARK(BM_GlslProgram_MesaCompileAndLink)->Unit(benchmark::kMicrosecond);

}  // namespace
