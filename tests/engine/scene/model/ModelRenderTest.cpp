// A Model in the layers' render walk on the recording back end: per-entry
// culling with the three cull modes and stored results, drawing through an
// owner, the clip-rectangle test, the blended parts of a model in a 2D
// layer, the silhouette records and the culled state of a mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/display/LayerFrameStore.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderStateController.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/Rkm2TestSupport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "tools/stand_in_models/StandInModels.h"
#include "tools/stand_in_models/StandInProps.h"
#include "tools/stand_in_models/StandInRigs.h"

namespace keld::testing {
namespace {

// The records a queue holds this frame, in its drawing order.
std::vector<RenderRecord*> queued(RenderQueue* queue) {
    std::vector<RenderRecord*> records;
    if (!queue || queue->isEmpty()) return records;
    RenderQueueIterator& it = queue->createIterator();
    while (queue->advanceIterator(it)) records.push_back(it.current);
    return records;
}

// The stand-in meshes share the whole box as their bounds: mesh i gets a
// cube of half size 0.25 about x = (i - 1) * 0.7 instead (model units).
void spreadMeshes(Model& model) {
    for (KeldModel* mesh : model.getCollection()->meshes) {
        const float cx = float(mesh->index - 1) * 0.7f, h = 0.25f;
        for (int32_t r = 0; r < mesh->boundsCount; ++r) {
            float* sphere = mesh->boundSpheres.data + size_t(r) * 4;
            float* lo = mesh->boundMins.data + size_t(r) * 3;
            float* hi = mesh->boundMaxs.data + size_t(r) * 3;
            sphere[0] = cx;
            sphere[1] = sphere[2] = 0.0f;
            sphere[3] = h * 1.7320508f;
            lo[0] = cx - h, lo[1] = -h, lo[2] = -h;
            hi[0] = cx + h, hi[1] = h, hi[2] = h;
        }
    }
    model.updateCullVolumes(model.boundsKeyForFrame(model.frameTime));
}

class ModelRenderTest : public Rkm2Test {
protected:
    void SetUp() override {
        Rkm2Test::SetUp();
        std::map<std::string, Bytes> files;
        for (const auto& [name, bytes] : standin::standInFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        for (const auto& [name, bytes] : standin::standInRigFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        for (const auto& [name, bytes] : standin::propFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        useBundle(files);
        animation::resetAnimationSets();
        animation::loadAnimationSets();
        // The camera shows the plane z = 0 one unit to a pixel.
        layer = std::make_unique<Layer3D>();
        layer->camera->setPortraitFieldOfView(false);
        layer->camera->setViewSize(640.0f, 480.0f, 0.0f, 0.0f);
        layer->camera->updateMatrices();
    }
    void TearDown() override {
        layer.reset();
        deleteDeferredObjects();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        animation::resetAnimationSets();
        Rkm2Test::TearDown();
    }
    // A model of the layer, 40 units to a model unit, at (x, y, 0).
    Model* place(const std::string& name, float x, float y, DisplayObject* parent = nullptr) {
        auto* model = new Model(name);
        (parent ? parent : static_cast<DisplayObject*>(layer.get()))->addChild(model);
        model->setScale(40.0f, 40.0f, 40.0f);
        model->setPosition(x, y, 0.0f);
        DisplayObject::flushInvalidations();
        return model;
    }
    // Walks the layer in a new frame; the queues keep what it submitted.
    void frame() {
        setRenderFrameNumber(++frameNumber);
        layer->clearRenderQueues();
        layer->render();
    }
    std::vector<RenderRecord*> allQueued() const {
        std::vector<RenderRecord*> all;
        for (const auto& q : layer->getRenderQueues()) {
            for (RenderRecord* r : queued(q.get())) all.push_back(r);
        }
        return all;
    }
    static bool holds(const std::vector<RenderRecord*>& records, const RenderRecord* record) {
        return std::find(records.begin(), records.end(), record) != records.end();
    }

    std::unique_ptr<Layer3D> layer;
    int frameNumber = 1000;
};

// Counts its visits as the walk's child.
struct Child : DisplayObject {
    int visits = 0;
    bool renderVisit() override {
        ++visits;
        return true;
    }
};

TEST_F(ModelRenderTest, AModelOutsideTheViewSubmitsNothingAndTakesItsChildrenByTheSubtreeBit) {
    struct Row {
        const char* name;
        uint8_t subtree;
        int childVisits;
    };
    for (const Row& row : {Row{"children entered", 0x2, 1}, Row{"subtree taken", 0x3, 0}}) {
        SCOPED_TRACE(row.name);
        Model* model = place("prop.rkm2", -2000.0f, 240.0f);
        auto* child = new Child();
        model->addChild(child);
        model->cullSubtree = row.subtree;
        DisplayObject::flushInvalidations();
        frame();
        EXPECT_EQ(model->culledThisFrame, 1);
        EXPECT_EQ(model->cullFrame, frameNumber);
        for (const DrawEntry& entry : model->drawEntries) EXPECT_EQ(entry.culled, 1) << entry.mesh->name;
        EXPECT_TRUE(allQueued().empty());
        EXPECT_EQ(child->visits, row.childVisits);
        EXPECT_TRUE(model->isMeshCulled(0));
        model->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(ModelRenderTest, EveryVisibleEntryIsSubmittedWithItsTint) {
    Model* model = place("prop.rkm2", 320.0f, 240.0f);
    model->setColor(0x10, 0x20, 0x30);
    model->setMeshColor("body", 0xABCDEF);
    frame();
    EXPECT_EQ(model->culledThisFrame, 0);
    EXPECT_EQ(model->lastRenderFrame, frameNumber) << "queued entry by entry: drawn this frame";
    const std::vector<RenderRecord*> all = allQueued();
    ASSERT_EQ(model->drawEntries.size(), 3u);
    for (const DrawEntry& entry : model->drawEntries) {
        EXPECT_EQ(entry.culled, 0);
        EXPECT_TRUE(holds(all, entry.record)) << entry.mesh->name;
        EXPECT_EQ(entry.record->material.color, model->tintWord(entry.settings)) << entry.mesh->name;
    }
    EXPECT_FALSE(model->isMeshCulled(0));
}

TEST_F(ModelRenderTest, OnlyTheEntriesInsideTheViewAreDrawn) {
    // At the view's left edge: the left mesh is out, the others in.
    Model* model = place("prop.rkm2", 0.0f, 240.0f);
    spreadMeshes(*model);
    frame();
    int culled = 0;
    const std::vector<RenderRecord*> all = allQueued();
    for (const DrawEntry& entry : model->drawEntries) {
        culled += entry.culled;
        EXPECT_EQ(holds(all, entry.record), entry.culled == 0) << entry.mesh->name;
        EXPECT_EQ(model->isMeshCulled(entry.mesh->index), entry.culled != 0) << entry.mesh->name;
    }
    EXPECT_EQ(culled, 1);
    EXPECT_EQ(model->drawEntries[0].culled, 1);
    EXPECT_EQ(model->culledThisFrame, 0);
}

TEST_F(ModelRenderTest, ARigidMeshsSphereRidesItsBoneAndTheSphereAloneCullsASkeleton) {
    Model* model = place("rig.rkm2", 320.0f, 240.0f);
    ASSERT_TRUE(model->hasSkeletalAnimation());
    model->playAnimation("attack", 0.5f);
    setRenderFrameNumber(++frameNumber);
    model->updateSkinning();
    model->onFrameChanged();
    const float* tip = model->boneMatrices() + 16;
    const int32_t key = model->boundsKeyForFrame(-1.0f);
    int rigid = 0;
    for (const DrawEntry& entry : model->drawEntries) {
        SCOPED_TRACE(entry.mesh->name);
        EXPECT_EQ(entry.boxTest, 0);
        const std::array<float, 4> sphere = entry.mesh->boundSphereAtKey(key, model->modelScale);
        float c[3];
        for (int a = 0; a < 3; ++a) c[a] = sphere[size_t(a)] * model->inverseUnitScale - model->unitOffset;
        if (entry.record->instanceIndex == 1) {
            ++rigid;
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(entry.sphereCenter[a], tip[a] * c[0] + tip[4 + a] * c[1] + tip[8 + a] * c[2] + tip[12 + a],
                            1e-2f);
            }
        } else {
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(entry.sphereCenter[a], c[a], 1e-3f) << "skinned per vertex";
        }
    }
    EXPECT_EQ(rigid, 1);
    model->setPosition(-2000.0f, 240.0f, 0.0f);
    frame();
    EXPECT_EQ(model->culledThisFrame, 1);
    EXPECT_TRUE(allQueued().empty());
}

TEST_F(ModelRenderTest, CullModesAndStoredResults) {
    struct Row {
        const char* name;
        int mode;
        float x;
        bool drawn;
        uint8_t culledThisFrame;
    };
    const Row rows[] = {
        {"never culled, off screen", 1, -2000.0f, true, 0},
        {"always culled, on screen", 2, 320.0f, false, 1},
        {"tested, off screen", 0, -2000.0f, false, 1},
        {"tested, on screen", 0, 320.0f, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Model* model = place("prop.rkm2", row.x, 240.0f);
        model->setCullMode(row.mode, false);
        DisplayObject::flushInvalidations();
        frame();
        EXPECT_EQ(holds(allQueued(), model->renderRecords[0]), row.drawn);
        EXPECT_EQ(model->culledThisFrame, row.culledThisFrame);
        // Stamped when queued for drawing, whole or entry by entry (the
        // fortify outline reads it).
        if (row.drawn) EXPECT_EQ(model->lastRenderFrame, frameNumber);
        else EXPECT_NE(model->lastRenderFrame, frameNumber);
        model->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(ModelRenderTest, AResultStoredForTheFrameIsReusedOnASecondVisit) {
    Model* model = place("prop.rkm2", 320.0f, 240.0f);
    model->setCullMode(1, false);
    DisplayObject::flushInvalidations();
    frame();
    ASSERT_TRUE(holds(allQueued(), model->renderRecords[0]));
    // Culled by hand for this frame: the second visit keeps the stored result.
    model->cullFrame = frameNumber;
    model->culledThisFrame = 1;
    layer->clearRenderQueues();
    EXPECT_TRUE(model->renderVisit()) << "bit 0 of the subtree byte is clear";
    EXPECT_TRUE(allQueued().empty());
    // A later frame draws again without a test.
    layer->clearRenderQueues();
    model->cullFrame = frameNumber;
    setRenderFrameNumber(++frameNumber);
    model->renderVisit();
    EXPECT_TRUE(holds(allQueued(), model->renderRecords[0]));
    EXPECT_EQ(model->culledThisFrame, 0);
}

TEST_F(ModelRenderTest, AnOwnedModelIsDrawnOnlyThroughItsOwner) {
    Model* model = place("prop.rkm2", 320.0f, 240.0f);
    auto* child = new Child();
    model->addChild(child);
    DisplayObject owner;
    model->drawOwner = Reference(&owner);
    DisplayObject::flushInvalidations();
    frame();
    EXPECT_TRUE(allQueued().empty());
    EXPECT_EQ(child->visits, 0) << "the walk does not enter its children";
    model->renderThroughOwner();
    EXPECT_EQ(model->renderingThroughOwner, 0);
    const std::vector<RenderRecord*> all = allQueued();
    for (const DrawEntry& entry : model->drawEntries) EXPECT_TRUE(holds(all, entry.record)) << entry.mesh->name;
}

TEST_F(ModelRenderTest, AClipRectangleTheSphereMissesCullsTheEntries) {
    struct Row {
        const char* name;
        float clip[4];  // pixels: x, y, width, height
        bool culled;
    };
    const Row rows[] = {
        {"around the model", {270, 190, 100, 100}, false},
        {"beside the model", {450, 190, 100, 100}, true},
        {"below the model", {270, 20, 100, 100}, true},
        {"a corner of its box", {345, 265, 40, 40}, false},
        {"in the sphere's square, beside the box", {370, 270, 15, 15}, true},
    };
    const ViewportRect viewport = renderViewport();
    ASSERT_EQ(viewport.width, 640);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Model* model = place("box.rkm2", 320.0f, 240.0f);
        model->effectiveClipRect = ClipRect{int16_t(row.clip[0]), int16_t(row.clip[1]), uint16_t(row.clip[2]),
                                            uint16_t(row.clip[3])};
        model->flags |= kFlagClip;
        model->updateWorldMatrix();
        ASSERT_FALSE(model->drawEntries.empty());
        EXPECT_EQ(model->cullTestEntry(model->drawEntries[0]), row.culled);
        model->destroy();
        deleteDeferredObjects();
    }
}

// The entry's cull answer made afresh through the world matrix.
bool culledThroughTheMatrix(const Model& model, const DrawEntry& entry, const Camera& camera) {
    const float* world = model.worldMatrix();
    const float radius = entry.sphereRadius * model.cumulativeScale;
    const Camera::SphereSide side = camera.sphereSide(world, entry.sphereCenter[0], entry.sphereCenter[1],
                                                      entry.sphereCenter[2], radius, model.farDistance);
    if (side == Camera::SphereSide::Outside) return true;
    if (!entry.boxTest || side != Camera::SphereSide::Crossing) return false;
    return !camera.worldSpaceVolume().intersectsBox(world, entry.boundsMin[0], entry.boundsMin[1], entry.boundsMin[2],
                                                     entry.boundsMax[0], entry.boundsMax[1], entry.boundsMax[2]);
}

TEST_F(ModelRenderTest, CullAnswersFollowEveryMoveOfTheModelItsParentAndItsSpheres) {
    // Models under a moving group, across the view's edges, each frame one
    // random change: the answers kept between frames must be the ones made
    // afresh from the matrices and spheres as they are now.
    auto* group = new DisplayObject();
    layer->addChild(group);
    std::vector<Model*> models;
    for (int k = 0; k < 6; ++k) models.push_back(place("prop.rkm2", 40.0f + 110.0f * float(k), 240.0f, group));
    uint32_t seed = 119u;
    const auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    int flips = 0;
    std::vector<uint8_t> before(models.size() * 3, 0);
    for (int f = 0; f < 120; ++f) {
        SCOPED_TRACE(f);
        Model* model = models[size_t(next(0.0f, 5.999f))];
        switch (f % 5) {
        case 0: model->setPosition(next(-150.0f, 790.0f), next(-150.0f, 630.0f), next(-300.0f, 300.0f)); break;
        case 1: model->setScale(next(5.0f, 120.0f), next(5.0f, 120.0f), next(5.0f, 120.0f)); break;
        case 2: model->setRotation(next(-180.0f, 180.0f), next(-180.0f, 180.0f), next(-180.0f, 180.0f)); break;
        case 3: group->setPosition(next(-400.0f, 400.0f), next(-300.0f, 300.0f), 0.0f); break;
        default: {
            // The spheres move in the model that stays put (as bounds keyed
            // by the animation frame do).
            const float shift = next(-8.0f, 8.0f);
            for (KeldModel* mesh : model->getCollection()->meshes) {
                for (int32_t r = 0; r < mesh->boundsCount; ++r) mesh->boundSpheres.data[size_t(r) * 4] = shift;
            }
            model->updateCullVolumes(model->boundsKeyForFrame(model->frameTime));
        }
        }
        frame();
        for (size_t m = 0; m < models.size(); ++m) {
            for (size_t e = 0; e < models[m]->drawEntries.size(); ++e) {
                const DrawEntry& entry = models[m]->drawEntries[e];
                ASSERT_EQ(entry.culled != 0, culledThroughTheMatrix(*models[m], entry, *layer->camera))
                    << "model " << m << " entry " << e;
                flips += entry.culled != before[m * 3 + e];
                before[m * 3 + e] = entry.culled;
            }
        }
    }
    EXPECT_GT(flips, 20) << "the changes crossed the view's edges";
}

// Moves a model of the layer when the walk reaches it (before the model).
struct Mover : DisplayObject {
    Model* target = nullptr;
    float nextX = 0.0f;
    bool renderVisit() override {
        if (target) target->setPosition(nextX, target->y, target->z);
        return true;
    }
};

TEST_F(ModelRenderTest, TheLayerTestsEverySphereOnceAFrameAndTheAnswersFollowTheCamera) {
    // Models across the view and beyond its edges; between frames the camera
    // moves, turns and shortens its far distance, a model's far distance
    // changes, and a visit moves a later model: each answer must be the one
    // made afresh, whether it came from the layer's test or not.
    auto* mover = new Mover();
    layer->addChild(mover);
    std::vector<Model*> models;
    for (int k = 0; k < 8; ++k) models.push_back(place("box.rkm2", -200.0f + 150.0f * float(k), 240.0f));
    mover->target = models[3];
    const Vector3 home = layer->camera->getPosition();
    const float far = layer->camera->farDistance();
    struct Step {
        float dx, dz, turn, far, modelFar, moverX;
    };
    const Step steps[] = {
        {0, 0, 0, 0, 0, 250.0f},     {120, 0, 0, 0, 0, 250.0f},   {-300, 0, 0, 0, 0, 900.0f},
        {0, 200, 0, 0, 0, 900.0f},   {0, 0, 25, 0, 0, -500.0f},   {0, 0, -40, 0, 0, 300.0f},
        {0, 0, 0, 300, 0, 300.0f},   {0, 0, 0, 0, 200, 300.0f},   {60, -100, 10, 0, 0, 310.0f},
        {0, 0, 0, 0, 0, 310.0f},     {0, 0, 0, 0, 0, 310.0f},
    };
    const uint64_t testsBefore = layer->frameStore().cullTestCount();
    const uint64_t answersBefore = layer->frameStore().cullAnswersGiven();
    int frames = 0, culledAnswers = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(frames);
        layer->camera->setPosition(home.x + step.dx, home.y, home.z + step.dz);
        layer->camera->setRotation(0.0f, step.turn, 0.0f);
        if (step.far > 0) layer->camera->setFarDistance(step.far);
        layer->camera->updateMatrices();
        if (step.modelFar > 0) models[5]->farDistance = step.modelFar;
        mover->nextX = step.moverX;
        frame();
        ++frames;
        for (size_t m = 0; m < models.size(); ++m) {
            const DrawEntry& entry = models[m]->drawEntries.at(0);
            ASSERT_EQ(entry.culled != 0, culledThroughTheMatrix(*models[m], entry, *layer->camera)) << "model " << m;
            culledAnswers += entry.culled;
        }
    }
    EXPECT_GT(culledAnswers, 10);
    // One slot a model, tested once a frame from the second frame on.
    EXPECT_EQ(layer->frameStore().cullSlotCount(), int32_t(models.size()));
    EXPECT_EQ(layer->frameStore().cullTestCount() - testsBefore, uint64_t(frames - 1));
    // Most answers came from those tests: every model that stayed put
    // between two frames (the camera moving or not).
    EXPECT_GT(layer->frameStore().cullAnswersGiven() - answersBefore, uint64_t(models.size() * (frames - 1) / 2));
    layer->camera->setFarDistance(far);
    layer->camera->updateMatrices();
    frame();
    // Packing again keeps the slots while most are used...
    const uint64_t generation = layer->frameStore().cullSlotGeneration();
    models[7]->setVisible(0);
    frame();
    EXPECT_EQ(layer->frameStore().cullSlotGeneration(), generation);
    EXPECT_EQ(layer->frameStore().cullSlotCount(), int32_t(models.size()));
    // ...and frees them once fewer than half were: the models left claim new ones.
    for (int m = 1; m < 6; ++m) models[size_t(m)]->setVisible(0);
    frame();
    // Moved into the view while hidden: drawn on the first frame shown.
    models[7]->setPosition(320.0f, 240.0f, 0.0f);
    models[7]->setVisible(1);
    frame();
    EXPECT_EQ(models[7]->drawEntries.at(0).culled, 0);
    EXPECT_NE(layer->frameStore().cullSlotGeneration(), generation);
    EXPECT_EQ(layer->frameStore().cullSlotCount(), 3);
    frame();
    for (size_t m = 0; m < models.size(); ++m) {
        if (m >= 1 && m < 6) continue;
        const DrawEntry& entry = models[m]->drawEntries.at(0);
        EXPECT_EQ(entry.culled != 0, culledThroughTheMatrix(*models[m], entry, *layer->camera)) << "model " << m;
    }
}

TEST_F(ModelRenderTest, AModelCulledWholeIsNotVisitedAgainUntilWhatItsVisitReadsChanges) {
    // Each row: a model culled whole for two frames (the second skips its
    // visit), then one change before a third frame. The answer must be the
    // fresh one every frame, and the visit skipped only when nothing it reads
    // changed.
    struct Row {
        const char* name;
        float x, far;  // the model's place and far distance (0: none)
        void (*change)(Model&, Layer3D&);
        bool skipped;  // the third frame's visit
        bool spread = false;  // spreadMeshes first
    };
    const Row rows[] = {
        {"nothing", -2000.0f, 0.0f, [](Model&, Layer3D&) {}, true},
        {"children entered", -2000.0f, 0.0f, [](Model& m, Layer3D&) { m.cullSubtree = 0x2; }, true},
        {"moved into the view", -2000.0f, 0.0f, [](Model& m, Layer3D&) { m.setPosition(320.0f, 240.0f, 0.0f); },
         false},
        {"the camera turned to it", -2000.0f, 0.0f,
         [](Model&, Layer3D& l) {
             const Vector3 at = l.camera->getPosition();
             l.camera->setPosition(at.x - 2320.0f, at.y, at.z);
             l.camera->updateMatrices();
         },
         false},
        {"far distance written by hand", 320.0f, 1.0f, [](Model& m, Layer3D&) { m.farDistance = 0.0f; }, false},
        {"a parent scaled", -2000.0f, 0.0f, [](Model& m, Layer3D&) { m.parent->setScale(2.0f, 2.0f, 2.0f); },
         false},
        {"cull mode set", -2000.0f, 0.0f, [](Model& m, Layer3D&) { m.setCullMode(1, false); }, false},
        {"hidden and shown", -2000.0f, 0.0f,
         [](Model& m, Layer3D&) {
             m.setVisible(0);
             m.setVisible(1);
         },
         false},
        {"shadow casters handed over", -2000.0f, 0.0f,
         [](Model&, Layer3D&) { graphicsInstance()->skipCulledShadowCasters = 0; }, false},
        // Last: the meshes' bounds are shared with every later model.
        {"cull volumes grown", -2000.0f, 0.0f,
         [](Model& m, Layer3D&) {
             for (KeldModel* mesh : m.getCollection()->meshes) {
                 for (int32_t r = 0; r < mesh->boundsCount; ++r) mesh->boundSpheres.data[size_t(r) * 4 + 3] = 80.0f;
             }
             m.updateCullVolumes(m.boundsKeyForFrame(m.frameTime));
         },
         false},
        // Its left meshes stay out: every slot decides, not the first.
        {"its right mesh brought into the view", -60.0f, 0.0f,
         [](Model&, Layer3D& l) {
             const Vector3 at = l.camera->getPosition();
             l.camera->setPosition(at.x - 40.0f, at.y, at.z);
             l.camera->updateMatrices();
         },
         false, true},
    };
    const Vector3 home = layer->camera->getPosition();
    const uint8_t skipCasters = graphicsInstance()->skipCulledShadowCasters;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* group = new DisplayObject();
        layer->addChild(group);
        Model* model = place("prop.rkm2", row.x, 240.0f, group);
        if (row.far > 0.0f) model->farDistance = row.far;
        if (row.spread) spreadMeshes(*model);
        auto* child = new Child();
        model->addChild(child);
        DisplayObject::flushInvalidations();
        const uint64_t before = layer->frameStore().culledVisitsSkipped();
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            if (f == 2) {
                row.change(*model, *layer);
                DisplayObject::flushInvalidations();
            }
            const int childVisits = child->visits;
            const uint64_t skipped = layer->frameStore().culledVisitsSkipped();
            frame();
            const bool skippedNow = layer->frameStore().culledVisitsSkipped() != skipped;
            EXPECT_EQ(skippedNow, f == 1 || (f == 2 && row.skipped));
            const std::vector<RenderRecord*> all = allQueued();
            bool allCulled = true;
            for (const DrawEntry& entry : model->drawEntries) {
                const bool culled = model->cullMode == 0 ? culledThroughTheMatrix(*model, entry, *layer->camera)
                                                         : entry.culled != 0;
                ASSERT_EQ(entry.culled != 0, culled) << entry.mesh->name;
                EXPECT_EQ(holds(all, entry.record), !culled) << entry.mesh->name;
                allCulled = allCulled && culled;
            }
            EXPECT_EQ(model->culledThisFrame, allCulled ? 1 : 0);
            EXPECT_EQ(model->cullFrame, frameNumber);
            EXPECT_EQ(child->visits - childVisits, allCulled && (model->cullSubtree & 1) ? 0 : 1);
        }
        EXPECT_GE(layer->frameStore().culledVisitsSkipped() - before, 1u);
        if (row.spread) EXPECT_EQ(model->drawEntries.at(0).culled + model->drawEntries.at(2).culled, 1);
        group->destroy();
        deleteDeferredObjects();
        graphicsInstance()->skipCulledShadowCasters = skipCasters;
        layer->camera->setPosition(home.x, home.y, home.z);
        layer->camera->updateMatrices();
    }
}

TEST_F(ModelRenderTest, AModelDrawnWholeIsQueuedAgainWithWhatItsVisitWouldQueue) {
    // Each row: a model drawn whole for two frames (the second queued again
    // without its visit), then one change before a third frame. The kept
    // steps run as they do outside the checking builds. Every frame the
    // queues must hold the records a visit would queue, with the tint the
    // visit would give, and the model's culled state and frame the visit's.
    struct Row {
        const char* name;
        void (*change)(Model&, Layer3D&);
        bool requeued;  // the third frame
        bool drawn = true;  // the third frame draws the model
    };
    const Row rows[] = {
        {"nothing", [](Model&, Layer3D&) {}, true},
        {"tinted", [](Model& m, Layer3D&) { m.setColorHex(0x4080C0); }, true},
        {"a mesh tinted", [](Model& m, Layer3D&) { m.setMeshColor(m.getMeshSettingsName(0), 0x20E040); }, true},
        {"moved in the view", [](Model& m, Layer3D&) { m.setPosition(300.0f, 220.0f, 0.0f); }, false},
        {"moved out of the view", [](Model& m, Layer3D&) { m.setPosition(-2000.0f, 240.0f, 0.0f); }, false, false},
        {"the camera turned to its edge",
         [](Model&, Layer3D& l) {
             const Vector3 at = l.camera->getPosition();
             l.camera->setPosition(at.x + 320.0f, at.y, at.z);
             l.camera->updateMatrices();
         },
         false},
        {"held by an owner", [](Model& m, Layer3D&) { m.drawOwner = Reference(m.parent); }, false, false},
        {"a state hook set",
         [](Model& m, Layer3D&) {
             m.subclassStateValue = 1;
             m.subclassStateHook = [](ShaderStateKey&, Model&) {};
         },
         false},
        {"silhouette on", [](Model& m, Layer3D&) { m.setObscuredColor(0x00FF00, false); }, false},
        {"hidden and shown",
         [](Model& m, Layer3D&) {
             m.setVisible(0);
             m.setVisible(1);
         },
         false},
    };
    LayerFrameStore::setChecksKeptVisits(false);
    const Vector3 home = layer->camera->getPosition();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* group = new DisplayObject();
        layer->addChild(group);
        Model* model = place("prop.rkm2", 320.0f, 240.0f, group);
        auto* child = new Child();
        model->addChild(child);
        DisplayObject::flushInvalidations();
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            if (f == 2) {
                row.change(*model, *layer);
                DisplayObject::flushInvalidations();
            }
            const int childVisits = child->visits;
            const uint64_t requeued = layer->frameStore().drawnVisitsRequeued();
            frame();
            EXPECT_EQ(layer->frameStore().drawnVisitsRequeued() != requeued, f == 1 || (f == 2 && row.requeued));
            const std::vector<RenderRecord*> all = allQueued();
            const bool drawn = f < 2 || row.drawn;
            for (const DrawEntry& entry : model->drawEntries) {
                EXPECT_EQ(holds(all, entry.record), drawn) << entry.mesh->name;
                if (!drawn) continue;
                EXPECT_EQ(entry.culled, 0) << entry.mesh->name;
                EXPECT_EQ(entry.record->material.color, model->tintWord(entry.settings)) << entry.mesh->name;
            }
            if (model->heldForOwner()) {
                EXPECT_EQ(child->visits, childVisits) << "the walk does not enter its children";
                continue;
            }
            EXPECT_EQ(model->culledThisFrame, drawn ? 0 : 1);
            EXPECT_EQ(model->cullFrame, frameNumber);
            EXPECT_EQ(child->visits - childVisits, drawn ? 1 : 0);
        }
        model->drawOwner = Reference();
        group->destroy();
        deleteDeferredObjects();
        layer->camera->setPosition(home.x, home.y, home.z);
        layer->camera->updateMatrices();
    }
    LayerFrameStore::setChecksKeptVisits(true);
}

TEST_F(ModelRenderTest, AModelCulledWholeAndThenHeldByAnOwnerIsLeftToItsOwner) {
    // Its note saw no owner; the walk's kept step must see the one it has
    // now, as the visit does: nothing stamped, the children not entered.
    LayerFrameStore::setChecksKeptVisits(false);
    Model* model = place("prop.rkm2", -2000.0f, 240.0f);
    model->cullSubtree = 0x2;
    auto* child = new Child();
    model->addChild(child);
    DisplayObject::flushInvalidations();
    frame();
    frame();
    const uint64_t skipped = layer->frameStore().culledVisitsSkipped();
    DisplayObject owner;
    model->drawOwner = Reference(&owner);
    const int32_t stamped = model->cullFrame;
    const int childVisits = child->visits;
    frame();
    EXPECT_EQ(layer->frameStore().culledVisitsSkipped(), skipped);
    EXPECT_EQ(model->cullFrame, stamped);
    EXPECT_EQ(child->visits, childVisits);
    model->drawOwner = Reference();
    LayerFrameStore::setChecksKeptVisits(true);
}

// A model class whose visit does more than Model's.
struct CountingModel : Model {
    using Model::Model;
    int visits = 0;
    bool renderVisit() override {
        ++visits;
        return Model::renderVisit();
    }
};

TEST_F(ModelRenderTest, AModelClassWithItsOwnVisitIsVisitedEveryFrameWhenCulled) {
    auto* model = new CountingModel("prop.rkm2");
    layer->addChild(model);
    model->setScale(40.0f, 40.0f, 40.0f);
    model->setPosition(-2000.0f, 240.0f, 0.0f);
    Model* plain = place("prop.rkm2", -2400.0f, 240.0f);
    DisplayObject::flushInvalidations();
    const uint64_t skipped = layer->frameStore().culledVisitsSkipped();
    for (int f = 0; f < 4; ++f) frame();
    EXPECT_EQ(model->visits, 4);
    EXPECT_EQ(model->culledThisFrame, 1);
    EXPECT_EQ(plain->culledThisFrame, 1);
    // Only the plain one beside it is skipped, from its second frame on.
    EXPECT_EQ(layer->frameStore().culledVisitsSkipped() - skipped, 3u);
}

TEST_F(ModelRenderTest, TheObscuredSilhouetteIsSubmittedBesideTheRecord) {
    Model* model = place("prop.rkm2", 320.0f, 240.0f);
    model->setObscuredColor(0x00FF00, false);
    ASSERT_EQ(model->obscuredRecords.size(), 3u);
    for (RenderRecord* silhouette : model->obscuredRecords) {
        EXPECT_EQ(silhouette->material.renderState & kStateDepthFunction, 0x10u);
        EXPECT_NE(silhouette->material.queueWord & kQueueObscured, 0u);
    }
    frame();
    const std::vector<RenderRecord*> all = allQueued();
    for (const DrawEntry& entry : model->drawEntries) {
        EXPECT_TRUE(holds(all, entry.record));
        EXPECT_TRUE(holds(all, model->obscuredRecords[size_t(entry.mesh->index)])) << entry.mesh->name;
    }
    model->clearObscured(false);
    EXPECT_TRUE(model->obscuredRecords.empty());
    frame();
    EXPECT_EQ(allQueued().size(), 3u);
}

TEST_F(ModelRenderTest, SilhouettesDrawTheShadowGeometryOfTheCurrentMeshes) {
    struct Row {
        const char* name;
        bool maskedBefore;  // mask records keep the collection's shadow data
        void (*change)(Model&);
    } rows[] = {
        {"shadows switched off", false, [](Model&) {
             graphicsInstance()->shadowsMode = 0;
             graphicsInstance()->dispatchEvent(IGraphics::EVENT_SHADOWS_CHANGED);
         }},
        {"a level of detail with as many meshes", true, [](Model& model) { model.setLevelOfDetail(1); }},
    };
    // The second level is the first again: three meshes each.
    for (const auto& [name, bytes] : standin::propFiles()) {
        if (name == "prop.rkm2") useBundle({{"mq_prop.rkm2", Bytes(bytes.begin(), bytes.end())}});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Model* model = place("prop.rkm2", 320.0f, 240.0f);
        model->setObscuredColor(0x00FF00, false);
        if (row.maskedBefore) model->onMaskIdAssigned(true);
        frame();
        row.change(*model);
        frame();
        // As a masked draw asks for them.
        model->onMaskIdAssigned(true);
        const KeldModelCollection* shown = model->getCollection();
        ASSERT_EQ(model->obscuredRecords.size(), shown->meshes.size());
        ASSERT_EQ(model->maskRecords.size(), shown->meshes.size());
        for (size_t i = 0; i < shown->meshes.size(); ++i) {
            const Geometry* geometry = shown->meshes[i]->shadowGeometry;
            ASSERT_NE(geometry, nullptr) << i;
            EXPECT_EQ(model->obscuredRecords[i]->geometry.get(), geometry) << i;
            EXPECT_EQ(model->maskRecords[i]->geometry.get(), geometry) << i;
            // What the silhouette draws from is still there.
            EXPECT_EQ(model->obscuredRecords[i]->geometry->arrayCount(), geometry->arrayCount());
        }
        model->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(ModelRenderTest, TheMaskRecordsFollowTheMaskId) {
    Model* model = place("prop.rkm2", 320.0f, 240.0f);
    EXPECT_TRUE(model->maskRecords.empty());
    model->onMaskIdAssigned(true);
    EXPECT_EQ(model->maskRecords.size(), 3u);
    EXPECT_TRUE(model->getCollection()->keepShadowData);
    model->onMaskIdAssigned(false);
    EXPECT_TRUE(model->maskRecords.empty()) << "no mask id";
}

TEST_F(ModelRenderTest, AStencilOnlyMaskDrawsNothingAndMayTakeItsSubtree) {
    for (const bool skips : {false, true}) {
        SCOPED_TRACE(skips);
        Model* model = place("prop.rkm2", 320.0f, 240.0f);
        model->maskId = 7;
        model->maskStencilOnly = 1;
        model->maskSkipsSubtree = uint8_t(skips);
        frame();
        EXPECT_TRUE(allQueued().empty());
        EXPECT_EQ(model->renderVisit(), !skips);
        model->maskId = 0;
        model->destroy();
        deleteDeferredObjects();
    }
}

class ModelIn2DLayerTest : public ModelRenderTest {};

TEST_F(ModelIn2DLayerTest, BlendedMeshesFollowTheOtherPartsSortedAmongThemselves) {
    Layer2D ui;
    auto* model = new Model("prop.rkm2");
    ui.addChild(model);
    model->setScale(40.0f, 40.0f, 40.0f);
    model->setPosition(200.0f, 200.0f, 0.0f);
    model->setRotation(0.0f, 40.0f, 0.0f);
    DisplayObject::flushInvalidations();
    spreadMeshes(*model);
    ASSERT_EQ(model->flags & kFlagIn3DLayer, 0u);
    // Meshes 0 and 2 blended: the layer's selection gathers them apart.
    for (size_t i : {size_t(0), size_t(2)}) model->renderRecords[i]->material.addQueueFlags(kQueueBlended);
    ASSERT_EQ(model->renderRecords[0]->material.queue(), ui.queue(Layer2D::kTempAlpha));
    ASSERT_EQ(model->renderRecords[1]->material.queue(), ui.queue(Layer2D::kMain));
    setRenderFrameNumber(3000);
    ui.render();
    EXPECT_TRUE(ui.queue(Layer2D::kTempAlpha)->isEmpty());
    const std::vector<RenderRecord*> drawn = queued(ui.queue(Layer2D::kMain));
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], model->renderRecords[1]);
    RenderRecord* a = model->renderRecords[0];
    RenderRecord* b = model->renderRecords[2];
    ASSERT_NE(a->sortDepth, b->sortDepth);
    RenderRecord* far = a->sortDepth > b->sortDepth ? a : b;
    EXPECT_EQ(drawn[1], far) << "larger depth first";
    EXPECT_EQ(drawn[2], far == a ? b : a);
    ui.clearRenderQueues();
}

TEST_F(ModelRenderTest, BlendedRecordsSortByTheirSphereCentre) {
    Model* model = place("prop.rkm2", 320.0f, 240.0f);
    model->setRotation(0.0f, 90.0f, 0.0f);
    DisplayObject::flushInvalidations();
    for (RenderRecord* record : model->renderRecords) record->material.addQueueFlags(kQueueBlended);
    frame();
    const Vector3 eye = layer->camera->getPosition();
    for (const DrawEntry& entry : model->drawEntries) {
        const float* m = model->worldMatrix();
        const float* c = entry.sphereCenter;
        const Vector3 world{m[0] * c[0] + m[4] * c[1] + m[8] * c[2] + m[12],
                            m[1] * c[0] + m[5] * c[1] + m[9] * c[2] + m[13],
                            m[2] * c[0] + m[6] * c[1] + m[10] * c[2] + m[14]};
        const Vector3 d = world - eye;
        EXPECT_NEAR(entry.record->sortDepth, std::sqrt(d.dot(d)), 1e-2f) << entry.mesh->name;
    }
    EXPECT_EQ(model->sortDepthFrame, frameNumber);
}

}  // namespace
}  // namespace keld::testing

namespace keld::testing {
namespace {

// What the record's draw key and unit texture ids must be now, derived afresh.
void expectDrawKeyOfNow(const RenderRecord& record, const char* what) {
    const MaterialState& m = record.material;
    ASSERT_NE(m.shader.get(), nullptr) << what;
    ShaderStateKey key;
    if (m.shaderType) {
        key = m.shaderType->computeDrawKey(m);
    } else {
        // Without a shader type: (lit or state key) | queue key.
        key = m.hasLitKey() ? m.litKey : m.stateKey;
        key.word0 |= m.queueKey.word0 & ShaderStateKey::kFeatureMask;
        key.word1 |= m.queueKey.word1;
    }
    EXPECT_EQ(m.passKeyCache, key) << what;
    KdShader* expected = key.isFamilyOnly() ? m.shader.get() : getShaderPermutation(m.shader.get(), key);
    EXPECT_EQ(m.passProgram.get(), expected) << what;
    const KdShader* program = m.resolvedProgram.get();
    ASSERT_NE(program, nullptr) << what;
    EXPECT_EQ(uint16_t(m.programId), program->registryId) << what;
    for (int unit = 0; unit < MaterialState::kTextureUnits; ++unit) {
        const int slot = program->textureSlotOfUnit[size_t(unit)];
        if (slot < 0) continue;
        const KdTexture* t = m.texture(slot);
        EXPECT_EQ(m.unitTextureIds[unit], t ? t->registryId : 0) << what << ", unit " << unit;
    }
}

}  // namespace

// A model drawn frame after frame re-queues its records; whatever changed
// between two frames (a texture or flag written straight into the record,
// another shader, a light of the layer) is in the key the next frame uses.
TEST_F(ModelRenderTest, EveryInputOfTheDrawKeyChangedBetweenFramesIsInTheNextFramesKey) {
    Model* model = place("box.rkm2", 320.0f, 240.0f);
    frame();
    ASSERT_FALSE(model->drawEntries.empty());
    RenderRecord* record = model->drawEntries.front().record;
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(holds(allQueued(), record));
    MaterialState& m = record->material;
    expectDrawKeyOfNow(*record, "first frame");
    // The shader type turns flags and lights into key bits.
    const bool typesMadeHere = shaderTypeTable[0] == nullptr;
    createShaderTypes();
    m.bindShader(m.shader.get(), shaderTypeTable[0], m.queueKey);
    m.rebuildStateKey();
    frame();
    expectDrawKeyOfNow(*record, "with its shader type");
    frame();
    expectDrawKeyOfNow(*record, "unchanged");

    // A texture written straight into its slot, and the slot the program samples.
    const KdShader* program = m.resolvedProgram.get();
    ASSERT_NE(program, nullptr);
    int sampledSlot = -1;
    for (int unit = 0; unit < MaterialState::kTextureUnits && sampledSlot < 0; ++unit) {
        sampledSlot = program->textureSlotOfUnit[size_t(unit)];
    }
    KdTexture* other = graphicsFactory()->createTexture();
    if (sampledSlot >= 0 && !m.textureSet) {
        KdTexture* before = m.textures[sampledSlot];
        m.textures[sampledSlot] = other;
        frame();
        expectDrawKeyOfNow(*record, "texture written into its slot");
        m.textures[sampledSlot] = before;
        frame();
        expectDrawKeyOfNow(*record, "texture put back");
    }

    // A flag of the draw key written straight into the flag word.
    const ShaderStateKey plain = m.passKeyCache;
    m.flags |= kMatUniformNormal;
    frame();
    expectDrawKeyOfNow(*record, "flag word");
    EXPECT_NE(m.passKeyCache, plain);
    m.flags &= ~kMatUniformNormal;
    frame();
    expectDrawKeyOfNow(*record, "flag cleared");
    EXPECT_EQ(m.passKeyCache, plain);

    // Another shader bound between frames.
    KdShader* first = m.shader.get();
    for (int index = 0; index < kBuiltinShaderCount; ++index) {
        KdShader* candidate = getBuiltinShader(index);
        if (!candidate || candidate == first) continue;
        m.bindShader(candidate, m.shaderType, m.queueKey);
        frame();
        expectDrawKeyOfNow(*record, "other shader");
        EXPECT_EQ(m.shader.get(), candidate);
        break;
    }
    m.bindShader(first, m.shaderType, m.queueKey);
    frame();
    expectDrawKeyOfNow(*record, "first shader again");

    // A light of the layer: a lit material's key takes it the next frame.
    m.setLightingEnabled(true);
    frame();
    expectDrawKeyOfNow(*record, "lit");
    {
        const ShaderStateKey unlit = m.passKeyCache;
        auto* light = new Light(Light::Point);
        light->setPosition(320.0f, 240.0f, 100.0f);
        light->setFadeRange(1000.0f, 2000.0f);
        layer->addLight(light);
        frame();
        expectDrawKeyOfNow(*record, "light added");
        EXPECT_NE(m.passKeyCache, unlit) << "the light reaches the model";
        delete layer->removeLight(light);
        frame();
        expectDrawKeyOfNow(*record, "light gone");
        EXPECT_EQ(m.passKeyCache, unlit);
    }
    graphicsInstance()->releaseTexture(other);
    m.bindShader(m.shader.get(), nullptr, m.queueKey);
    if (typesMadeHere) releaseShaderTypes();
}

}  // namespace keld::testing

namespace keld::testing {
namespace {

// What a record's preparation and submission leave, compared between two
// walks of one scene: where it is queued and what its material will draw.
struct QueuedState {
    int queue = -1;     // index among the layer's queues, -1 none
    int position = -1;  // in that queue's order
    uint32_t color = 0;
    uint64_t flags = 0;
    uint32_t queueWord = 0;
    uint16_t programId = 0;
    uint16_t batchVertexLimit = 0;
    uint8_t mainLight = 0;
    std::array<uint16_t, MaterialState::kLightSlots> lights{};
    std::array<uint16_t, MaterialState::kTextureUnits> units{};
    ShaderStateKey passKey;
    const KdShader* passProgram = nullptr;
    bool operator==(const QueuedState&) const = default;
};

}  // namespace

// A model drawn whole is queued again from what its layer's store packed for
// its records while their materials stand as packed. Each row changes one
// input of that between two frames (the model's tint, its material, a texture
// or flag written straight into the record, its queue, its lights, its mesh,
// its visibility, its draw order); the frame after must leave every record
// as a walk that prepares every record every frame leaves it.
TEST_F(ModelRenderTest, ARecordQueuedFromItsPackedDataIsQueuedAsItsPreparationWouldQueueIt) {
    struct Row {
        const char* name;
        void (*change)(Model&, Layer3D&, KdTexture* other);
        bool packedAfter;  // the third frame still queues from packed data
    };
    const Row rows[] = {
        {"nothing", [](Model&, Layer3D&, KdTexture*) {}, true},
        {"a mesh tinted", [](Model& m, Layer3D&, KdTexture*) { m.setMeshColor(m.getMeshSettingsName(0), 0x20E040); },
         false},
        {"the model tinted", [](Model& m, Layer3D&, KdTexture*) { m.setColorHex(0x4080C0); }, false},
        {"a flag through its setter",
         [](Model& m, Layer3D&, KdTexture*) { m.drawEntries.at(0).record->material.setFogEnabled(true); }, false},
        {"world space through its setter (the draw key, no flag)",
         [](Model& m, Layer3D&, KdTexture*) { m.drawEntries.at(0).record->material.setWorldSpace(true); }, false},
        {"a flag written straight",
         [](Model& m, Layer3D&, KdTexture*) { m.drawEntries.at(0).record->material.flags |= kMatUniformNormal; },
         false},
        {"a texture through its setter",
         [](Model& m, Layer3D&, KdTexture* other) {
             m.drawEntries.at(0).record->material.setTexture(MaterialState::kSlotDiffuse, other);
         },
         false},
        {"a texture written straight",
         [](Model& m, Layer3D&, KdTexture* other) {
             MaterialState& material = m.drawEntries.at(0).record->material;
             const KdShader* resolved = material.resolvedProgram.get();
             if (!resolved || resolved->samplerSlots.empty()) ADD_FAILURE() << "the record's program samples nothing";
             if (const KdShader* program = resolved) {
                 for (const KdShader::SamplerSlot& sampler : program->samplerSlots) {
                     material.textures[sampler.textureSlot] = other;
                 }
             }
         },
         false},
        {"another queue", [](Model& m, Layer3D&, KdTexture*) { m.drawEntries.at(0).record->material.setTop(true); },
         false},
        {"never batched",
         [](Model& m, Layer3D&, KdTexture*) { m.drawEntries.at(0).record->material.drawableFlags |= 1; }, false},
        {"lit under a light of the layer",
         [](Model& m, Layer3D& l, KdTexture*) {
             for (DrawEntry& entry : m.drawEntries) entry.record->material.setLightingEnabled(true);
             auto* light = new Light(Light::Point);
             light->setPosition(320.0f, 240.0f, 100.0f);
             light->setFadeRange(1000.0f, 2000.0f);
             l.addLight(light);
         },
         false},
        {"a mesh hidden", [](Model& m, Layer3D&, KdTexture*) { m.setMeshVisible(m.getMeshSettingsName(0), false); },
         false},
        {"another mesh loaded", [](Model& m, Layer3D&, KdTexture*) { m.loadModel("box.rkm2"); }, false},
        // An unordered queue takes no nested queues: a draw order changes nothing.
        {"a draw order", [](Model& m, Layer3D&, KdTexture*) { m.drawOrder = 3; }, true},
    };
    KdTexture* other = graphicsFactory()->createTexture();
    // The walks the records are compared across: the packed one takes its
    // kept steps as builds that do not verify the marks do.
    auto run = [&](const Row& row, bool requeues, std::vector<QueuedState>& out, uint64_t& packedInLastFrame) {
        LayerFrameStore::setRequeuesDrawnVisits(requeues);
        LayerFrameStore::setChecksKeptVisits(false);
        Model* model = place("prop.rkm2", 320.0f, 240.0f);
        for (int f = 0; f < 3; ++f) {
            if (f == 2) {
                row.change(*model, *layer, other);
                DisplayObject::flushInvalidations();
            }
            const uint64_t packed = layer->frameStore().packedRequeueCount();
            frame();
            packedInLastFrame = layer->frameStore().packedRequeueCount() - packed;
            if (requeues && f == 1) EXPECT_EQ(packedInLastFrame, model->drawEntries.size()) << "the second frame";
        }
        const auto& queues = layer->getRenderQueues();
        for (RenderRecord* record : model->renderRecords) {
            QueuedState s;
            for (size_t q = 0; q < queues.size() && s.queue < 0; ++q) {
                const std::vector<RenderRecord*> records = queued(queues[q].get());
                const auto at = std::find(records.begin(), records.end(), record);
                if (at != records.end()) s.queue = int(q), s.position = int(at - records.begin());
            }
            const MaterialState& m = record->material;
            s.color = m.color;
            s.flags = m.flags;
            s.queueWord = m.queueWord;
            s.programId = m.programId;
            s.batchVertexLimit = m.batchVertexLimit;
            s.mainLight = m.mainLightId;
            std::copy(m.secondaryLights.begin(), m.secondaryLights.end(), s.lights.begin());
            std::copy(m.unitTextureIds.begin(), m.unitTextureIds.end(), s.units.begin());
            s.passKey = m.passKeyCache;
            s.passProgram = m.passProgram.get();
            out.push_back(s);
        }
        for (DrawEntry& entry : model->drawEntries) entry.record->material.setLightingEnabled(false);
        layer->destroyAllLights();
        model->destroy();
        deleteDeferredObjects();
        LayerFrameStore::setRequeuesDrawnVisits(true);
        LayerFrameStore::setChecksKeptVisits(true);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<QueuedState> packed, prepared;
        uint64_t packedAfter = 0, none = 0;
        run(row, true, packed, packedAfter);
        run(row, false, prepared, none);
        EXPECT_EQ(none, 0u);
        ASSERT_EQ(packed.size(), prepared.size());
        for (size_t k = 0; k < packed.size(); ++k) {
            SCOPED_TRACE(k);
            // Queued in both walks (but the hidden mesh's record).
            if (std::string(row.name) != "a mesh hidden" || k != 0) EXPECT_GE(prepared[k].queue, 0);
            EXPECT_TRUE(packed[k] == prepared[k]);
        }
        if (row.packedAfter) {
            EXPECT_EQ(packedAfter, packed.size());
        } else {
            EXPECT_LT(packedAfter, packed.size());
        }
    }
    graphicsInstance()->releaseTexture(other);
}

}  // namespace keld::testing
