// The models' part of a steady frame must not touch the heap: the render
// walk's cull tests, the records' preparation (tint, lights) and submission
// (sort depths, silhouettes), a 2D layer's blended parts, and picking.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AllocationCounter.h"

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/resources/model/Rkm2TestSupport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "tools/stand_in_models/StandInModels.h"
#include "tools/stand_in_models/StandInProps.h"

namespace keld::testing {
namespace {

class ModelRenderAllocation : public Rkm2Test {
protected:
    void SetUp() override {
        Rkm2Test::SetUp();
        std::map<std::string, Bytes> files;
        for (const auto& [name, bytes] : standin::standInFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        for (const auto& [name, bytes] : standin::propFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        useBundle(files);
    }
    void TearDown() override {
        deleteDeferredObjects();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        Rkm2Test::TearDown();
    }
};

TEST_F(ModelRenderAllocation, TheWalkAndTheSubmissionsDoNotAllocate) {
    {
        Layer3D world;
        world.camera->setPortraitFieldOfView(false);
        world.camera->setViewSize(640.0f, 480.0f, 0.0f, 0.0f);
        for (int i = 0; i < 4; ++i) {
            auto* light = new Light(Light::Point);
            light->setPosition(float(i) * 200.0f, 240.0f, 100.0f);
            world.addLight(light);
        }
        // Half of them off screen; some blended, some with a silhouette.
        for (int i = 0; i < 40; ++i) {
            auto* model = new Model(i % 3 == 0 ? "box.rkm2" : "prop.rkm2");
            world.addChild(model);
            model->setScale(20.0f, 20.0f, 20.0f);
            model->setPosition(i % 2 ? float(i) * 15.0f : -3000.0f, 240.0f, 0.0f);
            if (i % 5 == 0) model->renderRecords[0]->material.addQueueFlags(kQueueBlended);
            if (i % 7 == 0) model->setObscuredColor(0xFF0000, false);
            for (RenderRecord* record : model->renderRecords) record->material.flags |= kMatLighting;
        }
        Layer2D ui;
        auto* flat = new Model("prop.rkm2");
        ui.addChild(flat);
        flat->setScale(40.0f, 40.0f, 40.0f);
        flat->setPosition(100.0f, 100.0f, 0.0f);
        flat->renderRecords[2]->material.addQueueFlags(kQueueBlended);
        DisplayObject::flushInvalidations();

        int frameNumber = 500;
        auto frame = [&] {
            setRenderFrameNumber(++frameNumber);
            world.render();
            ui.render();
            world.clearRenderQueues();
            ui.clearRenderQueues();
        };
        for (int i = 0; i < 3; ++i) frame();
        setRenderFrameNumber(++frameNumber);
        world.render();
        ui.render();
        EXPECT_FALSE(world.queue(Layer3D::kOpaque)->isEmpty());
        EXPECT_FALSE(world.queue(Layer3D::kAlpha)->isEmpty());
        EXPECT_FALSE(world.queue(Layer3D::kOpaqueObscured)->isEmpty());
        EXPECT_FALSE(ui.queue(Layer2D::kMain)->isEmpty());
        world.clearRenderQueues();
        ui.clearRenderQueues();
        EXPECT_EQ(countAllocations(frame), 0);

        float sink = 0.0f;
        Model* picked = static_cast<Model*>(world.getChildAt(1));
        const long picking = countAllocations([&] {
            const float start[3] = {picked->x, 240.0f, 200.0f}, direction[3] = {0.0f, 0.0f, -1.0f};
            float hit[3];
            sink += picked->raycast(start, direction, hit, false, nullptr, -1, false);
            sink += picked->raycast(start, direction, hit, false, nullptr, -1, true);
            sink += picked->raycast(start, direction, hit, true, nullptr, -1, true);
        });
        EXPECT_EQ(picking, 0);
        EXPECT_GT(sink, 0.0f);
    }
    deleteDeferredObjects();
}

TEST_F(ModelRenderAllocation, CullSlotsOfMovingModelsAndThoseClaimedAgainAfterRepackingDoNotAllocate) {
    {
        Layer3D world;
        world.camera->setPortraitFieldOfView(false);
        world.camera->setViewSize(640.0f, 480.0f, 0.0f, 0.0f);
        std::vector<Model*> models;
        for (int i = 0; i < 30; ++i) {
            auto* model = new Model("prop.rkm2");
            world.addChild(model);
            model->setScale(20.0f, 20.0f, 20.0f);
            model->setPosition(float(i) * 30.0f - 100.0f, 240.0f, 0.0f);
            models.push_back(model);
        }
        DisplayObject::flushInvalidations();
        int frameNumber = 700;
        float t = 0.0f;
        auto frame = [&] {
            setRenderFrameNumber(++frameNumber);
            t += 7.0f;
            for (size_t i = 0; i < models.size(); i += 4) models[i]->setPosition(t, 240.0f, 0.0f);
            world.render();
            world.clearRenderQueues();
        };
        for (int i = 0; i < 3; ++i) frame();
        const int32_t slots = world.frameStore().cullSlotCount();
        EXPECT_GT(slots, 0);
        EXPECT_EQ(countAllocations(frame), 0);
        // Packed again with a model gone and back: the slots are kept.
        models[5]->setVisible(0);
        EXPECT_EQ(countAllocations(frame), 0);
        models[5]->setVisible(1);
        EXPECT_EQ(countAllocations(frame), 0);
        EXPECT_EQ(world.frameStore().cullSlotCount(), slots);
        // Most of them gone and back: every slot freed and claimed again in
        // the same memory.
        const uint64_t generation = world.frameStore().cullSlotGeneration();
        for (size_t i = 0; i < 20; ++i) models[i]->setVisible(0);
        EXPECT_EQ(countAllocations(frame), 0);
        for (size_t i = 0; i < 20; ++i) models[i]->setVisible(1);
        EXPECT_EQ(countAllocations(frame), 0);
        EXPECT_EQ(countAllocations(frame), 0);
        EXPECT_NE(world.frameStore().cullSlotGeneration(), generation);
        EXPECT_EQ(world.frameStore().cullSlotCount(), slots);
    }
    deleteDeferredObjects();
}

TEST_F(ModelRenderAllocation, FramesThatSkipTheVisitsOfModelsCulledWholeDoNotAllocate) {
    {
        Layer3D world;
        world.camera->setPortraitFieldOfView(false);
        world.camera->setViewSize(640.0f, 480.0f, 0.0f, 0.0f);
        // Half in the view, half far to its left; one of those moving there.
        std::vector<Model*> models;
        for (int i = 0; i < 12; ++i) {
            auto* model = new Model("prop.rkm2");
            world.addChild(model);
            model->setScale(20.0f, 20.0f, 20.0f);
            model->setPosition(float(i / 2) * 90.0f + (i % 2 ? 60.0f : -3000.0f), 240.0f, 0.0f);
            models.push_back(model);
        }
        DisplayObject::flushInvalidations();
        int frameNumber = 900;
        float t = 0.0f;
        auto frame = [&] {
            setRenderFrameNumber(++frameNumber);
            t += 5.0f;
            models[0]->setPosition(-3000.0f + t, 240.0f, 0.0f);
            world.render();
            world.clearRenderQueues();
        };
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(countAllocations(frame, 10), 0);
        // Five a frame: the moving one is visited.
        const uint64_t skipped = world.frameStore().culledVisitsSkipped();
        frame();
        EXPECT_EQ(world.frameStore().culledVisitsSkipped() - skipped, 5u);
    }
    deleteDeferredObjects();
}

}  // namespace
}  // namespace keld::testing
