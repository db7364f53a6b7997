// Writing a Metal text reserves the output once and allocates nothing per
// line: one allocation per text, whatever the shader holds.
#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/metal/shader/MslSource.h"
#include "engine/graphics/shader/ShaderTestSupport.h"
#include "engine/graphics/metal/MslTestSupport.h"

namespace keld::testing {
namespace {

TEST(MslSourceAllocation, OneAllocationPerText) {
    test::ShaderBundle::use();
    setGraphicsApi(kGraphicsApiMetal, 10);
    test::ParsedShader shader("msl_golden", ShaderStateKey());
    shader.prepareSource();
    resetGraphicsContext();
    for (const bool on : {false, true}) {
        MslSourceOptions options;
        options.cascadeViewports = options.rasterOrderGroups = on;
        EXPECT_EQ(countAllocations([&] {
                      std::string out;
                      appendMslSource(out, shader.parsed, options);
                  }),
                  100);
    }
}

}  // namespace
}  // namespace keld::testing
