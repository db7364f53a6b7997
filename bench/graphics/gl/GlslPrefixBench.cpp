// The dialect prefix rewrite over the text of a program build: FL_PBR's
// dense permutation as GLSL 200 (the block prefixes rewritten too), with the
// dialect source appended so that the rewrites themselves happen as well.
// The one-pass rewrite against the plain pass that compares every pattern
// at every byte, in one run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/shader/GlslSource.h"
#include "tests/engine/graphics/gl/GlslPrefixReference.h"

namespace {

std::string readBundleFile(const char* name) {
    std::ifstream in(std::string(KELD_TEST_BUNDLE_DIR) + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& benchGlslPrefixBenchText() {
    static const std::string text = [] {
        keld::File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        keld::setGraphicsApi(keld::kGraphicsApiOpenGlEs, 20);
        keld::ShaderStateKey key;
        for (int bit : {6, 7, 8, 41, 52, 55, 56}) key.word0 |= uint64_t(1) << bit;
        key.word1 = uint64_t(1) << 12;
        keld::KdShader_Gl shader("FL_PBR", key);
        shader.generateSource();
        std::string s = shader.glslText + readBundleFile("UniformBlocks.vsh") + readBundleFile("FL_PBR.vsh");
        keld::resetGraphicsContext();
        keld::File::setResourceRoot("");
        return s;
    }();
    return text;
}

template <void (*Strip)(char*, char*, int)>
void run(benchmark::State& state) {
    const std::string& text = benchGlslPrefixBenchText();
    std::string copy;
    for (auto _ : state) {
        copy = text;
        Strip(copy.data(), copy.data() + copy.size(), 200);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_GlslPrefixes_OnePass(benchmark::State& state) { run<keld::stripDialectPrefixes>(state); }
BENCHMARK(BM_GlslPrefixes_OnePass)->Unit(benchmark::kMicrosecond);

void BM_GlslPrefixes_EveryPatternAtEveryByte(benchmark::State& state) {
    run<keld::test::referenceStripDialectPrefixes>(state);
}
BENCHMARK(BM_GlslPrefixes_EveryPatternAtEveryByte)->Unit(benchmark::kMicrosecond);

}  // namespace
