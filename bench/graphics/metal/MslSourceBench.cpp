// The Metal writer over every permutation of the library matrix, against
// the GLSL writer on the same parse results and against the permutations'
// preprocessing and parse, in one run: writing the text should cost about
// what the GLSL text costs and a small share of the parse.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/shader/GlslSource.h"
#include "engine/graphics/metal/shader/MslSource.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "tests/engine/graphics/metal/MslTestSupport.h"
#include "tests/support/ShaderLibraryMatrix.h"

namespace {

using keld::test::ParsedShader;

// Every permutation, prepared once under Metal.
const std::vector<std::unique_ptr<ParsedShader>>& prepared() {
    static const auto* shaders = [] {
        keld::File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        keld::setDeferredLightShaderName("DL_DefaultLight");
        keld::setGraphicsApi(keld::kGraphicsApiMetal, 10);
        auto* list = new std::vector<std::unique_ptr<ParsedShader>>();
        for (const keld::test::LibraryPermutation& p : keld::test::shaderLibraryMatrix()) {
            list->push_back(std::make_unique<ParsedShader>(p.shader, p.key));
            list->back()->prepareSource();
        }
        return list;
    }();
    return *shaders;
}

void BM_MslSource_LibraryMatrix(benchmark::State& state) {
    const auto& shaders = prepared();
    for (auto _ : state) {
        for (const auto& s : shaders) {
            std::string out;
            keld::appendMslSource(out, s->parsed, {});
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * shaders.size()));
}
BENCHMARK(BM_MslSource_LibraryMatrix)->Unit(benchmark::kMicrosecond);

void BM_GlslSource_LibraryMatrix(benchmark::State& state) {
    const auto& shaders = prepared();
    for (auto _ : state) {
        for (const auto& s : shaders) {
            keld::GlslSourceOptions options;
            options.name = s->name;
            options.key = s->stateKey;
            options.glslVersion = 300;
            options.apiVersion = 30;
            std::string out;
            keld::appendGlslSource(out, s->parsed, options);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * shaders.size()));
}
BENCHMARK(BM_GlslSource_LibraryMatrix)->Unit(benchmark::kMicrosecond);

void BM_ShaderPrepareAndParse_LibraryMatrix(benchmark::State& state) {
    const auto& shaders = prepared();
    for (auto _ : state) {
        for (const auto& s : shaders) {
            s->prepareSource();
            benchmark::DoNotOptimize(s->parsed.globalText.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * shaders.size()));
}
BENCHMARK(BM_ShaderPrepareAndParse_LibraryMatrix)->Unit(benchmark::kMicrosecond);

}  // namespace
