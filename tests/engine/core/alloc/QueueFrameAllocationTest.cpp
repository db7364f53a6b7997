// A steady frame with drawables in every kind of render queue must not touch
// the heap: the layer adds its records, the pass prepares, fills and renders
// the queues (sub-batches from their pool), the end of draw clears them.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/KeldApplication.h"
#include "engine/graphics/QueueDoubles.h"

namespace keld::testing {
namespace {

constexpr int kSlot = 6;

// A layer that submits its records to its queues each frame.
struct SubmittingLayer : TestLayer {
    std::vector<std::pair<RenderQueue*, RenderRecord*>> submissions;
    void fillQueues() override {
        TestLayer::fillQueues();
        for (auto& [queue, record] : submissions) queue->add(*record);
    }
};

struct MaskOnlyWalker : TestWalker {
    ReferenceObject* mask = nullptr;
    ReferenceObject* findById(uint16_t id) override { return id == 40 ? mask : nullptr; }
};

TEST(QueueFrameAllocation, ASteadyFrameOfQueuesDoesNotAllocate) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    createShaderTypes();
    {
        RenderQueueUnorderedBatch unordered("unordered", 0);
        RenderQueueOrderedBatch ordered("ordered", 0x40);
        RenderQueueSortedBatch sorted("sorted", 0x20);
        RenderQueueObscuredObjects obscured("obscured", 0x400);
        RenderQueueMaskedTopObjects masked("masked", 0x2000);
        RenderQueue* all[] = {&unordered, &ordered, &sorted, &obscured, &masked};
        QueuePass pass;
        for (int i = 0; i < 5; ++i) {
            all[i]->setShader(0, 0);
            registerRenderQueue(kSlot, all[i]);
            pass.addQueue(i % 4, all[i]);
        }
        TestOwner owners[4];
        TestOwner maskOwner;
        MaskOnlyWalker walker;
        walker.mask = &maskOwner;
        setDisplayObjectWalker(&walker);
        owners[1].group = &owners[0];
        std::vector<std::unique_ptr<RenderRecord>> records;
        SubmittingLayer layer;
        TestCamera camera;
        layer.camera = &camera;
        for (int i = 0; i < 40; ++i) {
            auto record = std::make_unique<RenderRecord>();
            TestOwner& owner = owners[i % 4];
            owner.adopt(*record);
            record->material.setLayerSlot(kSlot);
            record->sortDepth = float(i % 7);
            RenderQueue* queue = all[i % 5];
            if (queue == &masked) record->material.setStencilMask(40, false, true);
            if (i % 3 == 0) record->material.setScissorRect(int16_t(i), 0, 100, 100);
            layer.submissions.push_back({queue, record.get()});
            records.push_back(std::move(record));
        }
        KeldApplication app;
        app.set3DLayer(&layer);
        graphicsInstance()->passChain().append(&pass);
        graphicsInstance()->setMainPass(&pass);

        for (int i = 0; i < 6; ++i) app.draw();
        EXPECT_GT(owners[0].written.size(), 0u);
        for (TestOwner& owner : owners) {
            owner.written.clear();
            owner.written.shrink_to_fit();
            owner.written.reserve(5000);
        }
        EXPECT_EQ(countAllocations([&] { app.draw(); }), 0);
        EXPECT_EQ(renderQueueSubBatchPool().inUse(), 0);
        graphicsInstance()->setMainPass(nullptr);
        graphicsInstance()->passChain().remove(&pass);
        clearRenderQueueSlot(kSlot);
        setDisplayObjectWalker(nullptr);
    }
    releaseShaderTypes();
    stopRecordingGraphics();
    recordingLog().clear();
}

}  // namespace
}  // namespace keld::testing
