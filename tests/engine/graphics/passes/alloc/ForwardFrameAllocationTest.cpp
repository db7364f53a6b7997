// A steady-state frame of the forward pass with fog, bloom and multisampling
// allocates nothing: binds, the 3D and user-interface lists, the bloom
// stage's draws and the final blend, on the recording back end.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/graphics/passes/RenderPassForwardLighting.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

struct ForwardFrameAllocationFilledQueue : RenderQueueOrderedBatch {
    ForwardFrameAllocationFilledQueue() : RenderQueueOrderedBatch("l3dOpaque", 0) { empty = 0; }
    void render(bool, bool) override { recordingLog().add(RecOp::DriverDrawCommand, {0, 0}); }
};

class ForwardFrameAllocation : public RecordingGraphicsTest {};

TEST_F(ForwardFrameAllocation, ASteadyFrameWithBloomAndMultisamplingAllocatesNothing) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    RecordingShaderDescription blur;
    blur.attributes = {kAttribPosition};
    blur.samplers = {{0, 0}, {7, 1}};
    registerRecordingShader("Blur", blur);
    graphics().renderSettings()->fogEnabled = true;
    ForwardFrameAllocationFilledQueue scene, ui;
    auto pass = std::make_unique<RenderPassForwardLighting>();
    pass->addQueue(0, &scene);
    pass->addQueue(3, &ui);
    pass->enableBloom();
    pass->enableMultisampling();
    pass->bloomBlurIterations = 2;
    auto frame = [&] {
        recordingLog().clear();
        pass->prepare();
        pass->render();
    };
    frame();
    EXPECT_EQ(countAllocations(frame), 0);
    pass.reset();
}

}  // namespace
}  // namespace keld::testing
