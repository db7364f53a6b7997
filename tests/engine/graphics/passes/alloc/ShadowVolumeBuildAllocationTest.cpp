// Rebuilding shadow volumes every frame allocates nothing once the scratch
// has grown to the largest caster.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/graphics/passes/ShadowVolumeBuilder.h"

namespace keld {
namespace {

TEST(ShadowVolumeBuildAllocation, ASteadyRebuildAllocatesNothing) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    // A strip of 2 x 40 quads, open edges, lit from an oblique lamp.
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    for (int i = 0; i <= 40; ++i) {
        for (int j = 0; j < 2; ++j) {
            positions.insert(positions.end(), {float(i), float(j), 0.0f});
        }
    }
    for (uint16_t i = 0; i < 40; ++i) {
        const uint16_t a = uint16_t(i * 2);
        indices.insert(indices.end(), {a, uint16_t(a + 2), uint16_t(a + 3), a, uint16_t(a + 3), uint16_t(a + 1)});
    }
    ShadowVolumeMesh mesh;
    mesh.positions = positions.data();
    mesh.vertexCount = int32_t(positions.size() / 3);
    mesh.indices = indices.data();
    mesh.triangleCount = int32_t(indices.size() / 3);
    ShadowVolumeLight lamp;
    lamp.kind = 1;
    lamp.vector[0] = 5.0f, lamp.vector[1] = 1.0f, lamp.vector[2] = -6.0f;
    std::vector<float> vertexMap(ShadowVolumeLimits::kVertexMapBytes / 4);
    std::vector<uint16_t> indexMap(ShadowVolumeLimits::kIndexMapBytes / 2);
    ShadowVolumeBuilder builder;
    const long allocations = countAllocations([&] {
        builder.begin(vertexMap.data(), ShadowVolumeLimits::kVertexMapBytes, indexMap.data(),
                      ShadowVolumeLimits::kIndexMapBytes);
        builder.addCaster(mesh, lamp);
        builder.addCaster(mesh, lamp);
    });
    ASSERT_GT(builder.triangleCount(), 0);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace keld
