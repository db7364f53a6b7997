// Every shader of the library in representative permutations, written as
// Metal shading language with the cascade viewports and raster order groups
// off and on, passes clang's syntax and type check against our stand-in for
// Metal's standard header. No Metal compiler has seen these texts.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "MslShimCheck.h"
#include "MslTestSupport.h"
#include "engine/graphics/gl/GlslTestSupport.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "support/ShaderLibraryMatrix.h"

namespace keld {
namespace {

TEST(MslLibraryTest, EveryPermutationPassesTheShimCheck) {
    if (!test::MslShimCheck::available()) GTEST_SKIP() << test::MslShimCheck::unavailableReason();
    test::shaderLibraryBundle();
    setDeferredLightShaderName("DL_DefaultLight");
    // Identical texts are checked once.
    std::map<std::string, std::vector<std::string>> texts;
    for (const test::LibraryPermutation& p : test::shaderLibraryMatrix()) {
        for (const bool on : {false, true}) {
            MslSourceOptions options;
            options.cascadeViewports = options.rasterOrderGroups = on;
            char key[48];
            std::snprintf(key, sizeof key, "%016llx %016llx", (unsigned long long)p.key.word0,
                          (unsigned long long)p.key.word1);
            texts[test::mslText(p.shader, p.key, options)].push_back(p.shader + " " + key + " (" + p.feature +
                                                                     (on ? ", inputs on)" : ", inputs off)"));
        }
    }
    setDeferredLightShaderName("");
    resetGraphicsContext();
    std::vector<std::string> unique;
    for (const auto& [text, names] : texts) unique.push_back(text);
    const std::vector<std::string> results = test::MslShimCheck::check(unique);
    size_t failed = 0;
    for (size_t i = 0; i < unique.size(); ++i) {
        if (results[i].empty()) continue;
        // The first few failures in full; the rest by name.
        ADD_FAILURE() << ::testing::PrintToString(texts[unique[i]]) << "\n"
                      << (++failed <= 3 ? results[i] : std::string());
    }
}

}  // namespace
}  // namespace keld
