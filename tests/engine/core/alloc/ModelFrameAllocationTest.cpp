// What a model does every frame must not touch the heap: skinning matrices,
// the key of a frame, the animation rows, the bound sphere and a built
// material state.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/resources/model/ModelTestSupport.h"

namespace keld::testing {
namespace {

struct StillController : BoneController {
    uint32_t poseSlotCount() const override { return 300; }
    void evaluatePose(const BoneControllerEntry&, float (*pose)[4], uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i) pose[i][3] = 1.0f;
    }
    void boneRotation(uint32_t, float out[4]) const override {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
    }
    void rootOffset(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
};

struct OneNode : BoneControllerTree {
    std::vector<BoneController*> controllers;
    std::vector<BoneControllerEntry> entries;
    const BoneControllerTree* child() const override { return nullptr; }
    int controllerCount() const override { return int(controllers.size()); }
    BoneController* controller(int i) const override { return controllers[size_t(i)]; }
    const BoneControllerEntry* findEntry(const BoneController* c) const override {
        for (const BoneControllerEntry& e : entries) {
            if (e.controller == c) return &e;
        }
        return nullptr;
    }
};

TEST(ModelFrameAllocation, PerFrameModelCallsDoNotAllocate) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    {
        TestCollection c;
        c.name = "frame_allocation_model";
        c.addBones(60);
        for (int i = 0; i < 60; ++i) c.boneControllerIndex.push_back(uint32_t(200 + i));
        StillController a, b;
        OneNode tree;
        tree.controllers = {&a, &b};
        BoneControllerEntry first{&a, 0, {}}, second{&b, 30, {}};
        for (int i = 1; i < 30; ++i) first.furtherBones.push_back(i);
        for (int i = 31; i < 60; ++i) second.furtherBones.push_back(i);
        tree.entries = {first, second};
        std::vector<float> matrices(60 * 16, 0.0f);

        c.setTimeline(12, 12);
        for (uint16_t i = 0; i < 12; ++i) c.timeline.keyOfFrame[i] = c.timeline.frameOfKey[i] = i;
        TestMesh& m = c.addMesh(3);
        VertexAttributeArray& p = m.setAttribute<int16_t>(KeldModel::kSlotPosition, 2, 3, 2,
                                                          [](int f, int v, int16_t* e) { e[0] = e[1] = e[2] = int16_t(f + v); });
        p.keyBlocks = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
        m.attachTimeline(&c.timeline);
        ASSERT_TRUE(m.buildAnimationTexture());
        m.setBoundsCount(2);
        m.allocateKeyBounds();
        m.allocateBounds();
        m.resetMaterialStates(false);
        m.materialState(0, 1);

        float sink = 0.0f;
        const long allocations = countAllocations([&] {
            c.computeSkinMatrices(tree, matrices.data());
            for (float frame = -1.0f; frame < 13.0f; frame += 0.75f) {
                sink += c.frameKeyAt(frame);
                sink += m.animationSample(frame).blend;
                sink += m.boundSphereAtFrame(frame, 2.0f)[3];
            }
            sink += float(m.materialState(0, 1)->drawableFlags);
        });
        EXPECT_EQ(allocations, 0);
        EXPECT_GE(sink, 0.0f);
    }
    stopRecordingGraphics();
    resetDeviceValues();
}

}  // namespace
}  // namespace keld::testing
