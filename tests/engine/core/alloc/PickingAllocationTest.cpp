// A cached ray test and the model box of a frame must not touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/data/Data2.h"
#include "engine/resources/model/ModelTestSupport.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Model.h"

namespace keld::testing {
namespace {

TEST(PickingAllocation, CachedRaysAndModelBoxesDoNotAllocate) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    {
        Rkm2Collection c;
        c.name = "picking_allocation_model";
        Data2 document;
        ASSERT_TRUE(document.parse(R"({"objects": [{"shape": {"type": "plane", "width": 4, "height": 4}}]})"));
        c.loadJson(document);
        c.finishLoad();
        auto& mesh = *static_cast<Rkm2Model*>(c.meshes[0]);
        mesh.buildPickingCache();
        ASSERT_FALSE(mesh.pickingCache.empty());

        float sink = 0.0f;
        const long allocations = countAllocations([&] {
            float hit[3], lo[3], hi[3];
            int32_t triangle = 0;
            for (float x = 0.5f; x < 4.0f; x += 1.0f) {
                sink += mesh.raycast(hit, &triangle, -1, 0.0f, x, 1.0f, 5.0f, 0.0f, 0.0f, -1.0f, 1.0f, 1, 1, 1);
                c.boundsAtFrame(lo, hi, x, 2.0f);
                sink += hi[0];
            }
        });
        EXPECT_EQ(allocations, 0);
        EXPECT_GT(sink, 0.0f);
    }
    stopRecordingGraphics();
    resetDeviceValues();
}

}  // namespace
}  // namespace keld::testing
