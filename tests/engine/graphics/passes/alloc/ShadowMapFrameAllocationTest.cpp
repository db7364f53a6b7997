// A steady-state frame of the shadow-map pass with four cascades allocates
// nothing: prepare, the binds, the four cascades' draws and the release of
// both caster queues' batches, on the recording back end.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/graphics/passes/RenderPassShadowMap.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

struct CasterQueue : RenderQueueUnorderedBatch {
    explicit CasterQueue(const char* name) : RenderQueueUnorderedBatch(name, 0) { empty = 0; }
    void render(bool, bool) override { recordingLog().add(RecOp::DriverDrawCommand, {0, 0}); }
};

TestLight* light = nullptr;
RenderLight* mainLight() { return light; }

class ShadowMapFrameAllocation : public RecordingGraphicsTest {};

TEST_F(ShadowMapFrameAllocation, ASteadyCascadedFrameAllocatesNothing) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    TestLight sun;
    light = &sun;
    setMainLightFinder(&mainLight);
    graphics().shadowsMode = RenderPassShadowMap::kShadowMapMode;
    graphics().cascadedShadows = true;
    CasterQueue casters("shadow_map0"), alphaTested("shadow_map0_da");
    auto pass = std::make_unique<RenderPassShadowMap>();
    pass->addQueue(0, &casters);
    pass->addQueue(1, &alphaTested);
    auto frame = [&] {
        recordingLog().clear();
        pass->prepare();
        pass->render();
        pass->finish();
    };
    frame();
    EXPECT_EQ(countAllocations(frame), 0);
    EXPECT_EQ(recordingLog().count(RecOp::DriverDrawCommand), 8u) << "both queues in four cascades";
    pass.reset();
    light = nullptr;
}

}  // namespace
}  // namespace keld::testing
