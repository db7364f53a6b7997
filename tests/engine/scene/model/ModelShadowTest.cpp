// A model's shadows against the recording back end: the off, shadow-map and
// volumetric states, the caster jobs and records, the hand-over to the
// renderer's lists and queues, the static casters of a listening model, and
// the shadow cascade of a draw entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/passes/RenderPassVolumetricShadows.h"
#include "engine/graphics/passes/ShadowVolumeBuilder.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelTestSupport.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/model/ShadowCasterJob.h"
#include "tools/stand_in_models/StandInModels.h"
#include "tools/stand_in_models/StandInProps.h"
#include "tools/stand_in_models/StandInRigs.h"

namespace keld::testing {
namespace {

Bytes asBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

int queuedCount(RenderQueue* queue) {
    int n = 0;
    RenderQueueIterator& it = queue->createIterator();
    while (queue->next(it)) ++n;
    return n;
}

bool queueHolds(RenderQueue* queue, const RenderRecord* record) {
    RenderQueueIterator& it = queue->createIterator();
    while (queue->next(it)) {
        if (it.current == record) return true;
    }
    return false;
}

bool listHolds(const ShadowCasterList& list, const ShadowCasterRecord* record) {
    for (const ShadowCasterRecord* r = list.first(); r; r = r->next) {
        if (r == record) return true;
    }
    return false;
}

class ModelShadowTest : public ModelTest {
public:
    void SetUp() override {
        ModelTest::SetUp();
        for (const auto& [name, bytes] : standin::standInFiles()) files[name] = asBytes(bytes);
        for (const auto& [name, bytes] : standin::propFiles()) files[name] = asBytes(bytes);
        for (const auto& [name, bytes] : standin::standInRigFiles()) files[name] = asBytes(bytes);
        useBundle(files);
        graphics = graphicsInstance();
        ASSERT_NE(graphics, nullptr);
        scene.flags |= kFlagIn3DLayer;
        scene.camera = &camera;
    }
    void TearDown() override {
        graphics->afterFrame();
        clearScene();
        scene.camera = nullptr;
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        ModelTest::TearDown();
    }
    // A model of the 3D layer with the switches given.
    Model* addModel(const char* name, bool casts, bool receives) {
        auto* model = new Model(name);
        scene.addChild(model);
        model->flags |= kFlagIn3DLayer;
        model->setCastsShadows(casts, false);
        model->setReceivesShadows(receives, false);
        return model;
    }
    void clearScene() {
        scene.destroyAllChildren();
        deleteDeferredObjects();
    }
    // The renderer's mode, told to every listening object.
    void setMode(int mode) {
        graphics->shadowsMode = mode;
        graphics->dispatchEvent(IGraphics::EVENT_SHADOWS_CHANGED);
    }
    // The shadow step of the walk for every draw entry.
    static void submitAll(Model& model) {
        for (DrawEntry& entry : model.drawEntries) {
            model.currentDrawEntry = &entry;
            model.submitRecordShadows(entry.record);
        }
    }
    // A directional shadow caster in the layer, so that shadow-map casters are drawn.
    Light* addSun() {
        auto* sun = new Light(Light::Directional);
        scene.addLight(sun);
        sun->setCastsShadows(true);
        return sun;
    }
    static ShadowCasterJob* jobOf(Model& model, const char* mesh) {
        for (KeldModel* m : model.getCollection()->meshes) {
            if (m->name == mesh) return model.casterJobs[size_t(m->index)];
        }
        return nullptr;
    }

    std::map<std::string, Bytes> files;
    IGraphics* graphics = nullptr;
    Layer scene;
    Camera camera{&scene};
};

TEST_F(ModelShadowTest, ShadowMapReceivingOnlyHasNoCasterRecords) {
    KdTexture* map = TextureData::getOrCreate("box.png")->texture();
    graphics->setShadowMapTexture(map);
    Model& model = *addModel("prop.rkm2", false, true);
    model.setMeshReceivesNoShadow("left_arm", true);
    setMode(2);
    for (size_t i = 0; i < model.renderRecords.size(); ++i) {
        const MaterialState& m = model.renderRecords[i]->material;
        const bool excluded = model.getCollection()->meshes[i]->name == "left_arm";
        EXPECT_EQ(m.has(kMatReceivesShadows), !excluded) << i;
        EXPECT_EQ(m.textures[MaterialState::kSlotFourth], map) << i;
        EXPECT_EQ(m.textures[MaterialState::kSlotRenderer], nullptr) << i;
    }
    for (const auto& records : model.shadowRecords) EXPECT_TRUE(records.empty());
    EXPECT_EQ(model.shadowMapCascadesBuilt, 0);
    // Off again: nothing receives, both slots empty.
    setMode(0);
    for (RenderRecord* record : model.renderRecords) {
        EXPECT_FALSE(record->material.has(kMatReceivesShadows));
        EXPECT_EQ(record->material.textures[MaterialState::kSlotFourth], nullptr);
    }
    graphics->setShadowMapTexture(nullptr);
}

TEST_F(ModelShadowTest, VolumetricReceiversFollowTheSwitch) {
    KdTexture* result = TextureData::getOrCreate("box.png")->texture();
    graphics->setVolumetricShadowTexture(result);
    Model& model = *addModel("prop.rkm2", true, true);
    setMode(1);
    const size_t meshes = model.getCollection()->meshes.size();
    EXPECT_EQ(model.shadowRecords[0].size(), meshes);
    EXPECT_EQ(model.casterJobs.size(), meshes);
    EXPECT_EQ(model.renderRecords[0]->material.textures[MaterialState::kSlotRenderer], result);
    EXPECT_EQ(model.renderRecords[0]->material.textures[MaterialState::kSlotFourth], nullptr);
    model.setReceivesShadows(false, false);
    for (const auto& records : model.shadowRecords) EXPECT_TRUE(records.empty());
    EXPECT_EQ(model.casterJobs.size(), meshes) << "still casting";
    EXPECT_FALSE(model.renderRecords[0]->material.has(kMatReceivesShadows));
    model.setReceivesShadows(true, false);
    ASSERT_EQ(model.shadowRecords[0].size(), meshes);
    for (RenderRecord* record : model.shadowRecords[0]) {
        EXPECT_NE(record->geometry.get(), nullptr);
        EXPECT_EQ(record->owner, &model);
    }
    graphics->setVolumetricShadowTexture(nullptr);
}

TEST_F(ModelShadowTest, TheOffStateDropsEverything) {
    struct Row {
        const char* name;
        void (*turnOff)(ModelShadowTest&, Model&);
    };
    const Row rows[] = {
        {"mode 0", [](ModelShadowTest& t, Model&) { t.setMode(0); }},
        {"both switches off",
         [](ModelShadowTest&, Model& m) {
             m.setCastsShadows(false, false);
             m.setReceivesShadows(false, false);
         }},
        {"out of the 3D layer",
         [](ModelShadowTest&, Model& m) {
             m.flags &= ~uint32_t(kFlagIn3DLayer);
             m.updateShadowSettings();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setMode(1);
        Model& model = *addModel("prop.rkm2", true, true);
        ASSERT_FALSE(model.casterJobs.empty());
        submitAll(model);
        ASSERT_FALSE(graphics->frameCasters.empty());
        row.turnOff(*this, model);
        EXPECT_TRUE(model.casterJobs.empty());
        for (const auto& records : model.shadowRecords) EXPECT_TRUE(records.empty());
        EXPECT_EQ(model.casterJobsBuilt, 0);
        EXPECT_EQ(model.receiverRecordsBuilt, 0);
        EXPECT_TRUE(graphics->frameCasters.empty()) << "deleted jobs leave the list";
        clearScene();
    }
}

TEST_F(ModelShadowTest, VolumetricHandOverPerMesh) {
    setMode(1);
    Model& model = *addModel("prop.rkm2", true, true);
    model.setMeshCastsNoShadow("left_arm", true);
    for (RenderRecord* record : model.renderRecords) record->material.litKey = {kKeyShadowVolumetric, 0};
    model.setFrame(12.0f);
    submitAll(model);
    EXPECT_EQ(graphics->frameCasters.count(), 2);
    EXPECT_FALSE(listHolds(graphics->frameCasters, jobOf(model, "left_arm")));
    ShadowCasterJob* body = jobOf(model, "body");
    ASSERT_TRUE(listHolds(graphics->frameCasters, body));
    EXPECT_EQ(body->owner, &model);
    EXPECT_FLOAT_EQ(body->frame, 12.0f);
    EXPECT_NE(body->vertexData, nullptr);
    EXPECT_GT(body->triangleCount, 0);
    EXPECT_NE(body->adjacency, nullptr);
    EXPECT_EQ(queuedCount(graphics->receiverQueue()), 3) << "receiving is not touched by castsNoShadow";
    for (const RenderRecord* receiver : model.shadowRecords[0]) {
        // The volumes are tested against the depth the receivers lay down.
        EXPECT_EQ(receiver->material.renderState & (kStateDepthTest | kStateDepthWrite),
                  kStateDepthTest | kStateDepthWrite);
    }
    graphics->afterFrame();
    EXPECT_TRUE(graphics->frameCasters.empty());
    EXPECT_TRUE(graphics->receiverQueue()->isEmpty());
    EXPECT_FALSE(body->isListed());
}

TEST_F(ModelShadowTest, ReceiversNeedTheirRowOrTheLightKeyOrDeferredLighting) {
    struct Row {
        const char* name;
        int32_t row;
        uint64_t litKey;
        bool perLight;
        int lightingMode;
        bool queued;
    };
    const Row rows[] = {
        {"row 0, key unset", 0, MaterialState::kNoKey, false, 0, false},
        {"row 0, key without the bit", 0, 0x1, false, 0, false},
        {"row 0, key with the bit", 0, kKeyShadowVolumetric, false, 0, true},
        {"row 1", 1, MaterialState::kNoKey, false, 0, true},
        {"row 1, per-light volumes forward", 1, MaterialState::kNoKey, true, 0, true},
        {"row 1, per-light volumes deferred", 1, MaterialState::kNoKey, true, 1, false},
        // The deferred lights read the mask everywhere and set no light key.
        {"row 0, deferred", 0, MaterialState::kNoKey, false, 1, true},
        {"row 0, per-light volumes deferred", 0, MaterialState::kNoKey, true, 1, false},
    };
    setMode(1);
    Model& model = *addModel("box.rkm2", false, true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model.materialRows[0] = row.row;
        model.renderRecords[0]->material.litKey = {row.litKey, 0};
        graphics->perLightShadowVolumes = row.perLight;
        setLightingMode(row.lightingMode);
        submitAll(model);
        EXPECT_EQ(queuedCount(graphics->receiverQueue()), row.queued ? 1 : 0);
        graphics->afterFrame();
    }
    setLightingMode(0);
    graphics->perLightShadowVolumes = false;
}

TEST_F(ModelShadowTest, ShadowMapCastersGoToTheirQueue) {
    setMode(2);
    Model& model = *addModel("prop.rkm2", true, false);
    RenderQueueUnorderedBatch* casters = IGraphics::shadowCasterQueue(0);
    ASSERT_NE(casters, nullptr);
    submitAll(model);
    EXPECT_TRUE(casters->isEmpty()) << "no main light";
    addSun();
    model.setMeshCastsNoShadow("body", true);
    submitAll(model);
    EXPECT_EQ(queuedCount(casters), 2);
    ASSERT_EQ(model.shadowRecords[0].size(), 3u);
    for (RenderRecord* record : model.shadowRecords[0]) {
        EXPECT_EQ(record->material.queueWord & kQueueManualShader, kQueueManualShader);
    }
    EXPECT_TRUE(model.shadowRecords[0][0]->material.has(kMatCascadedShadowMap)) << "drawn as a caster";
    EXPECT_FALSE(queueHolds(casters, model.shadowRecords[0][2]));
    // Blended materials never cast.
    graphics->afterFrame();
    for (RenderRecord* record : model.renderRecords) record->material.queueWord |= kQueueBlended;
    submitAll(model);
    EXPECT_TRUE(casters->isEmpty());
}

TEST_F(ModelShadowTest, AlphaTestedMeshesCastThroughTheirTexture) {
    Model probe("box.rkm2");
    KeldModel* mesh = probe.getCollection()->meshes[0];
    MaterialState* source = mesh->materialState(0, 0);
    ASSERT_NE(source, nullptr);
    KdTexture* diffuse = TextureData::getOrCreate("tube.png")->texture();
    diffuse->discreteAlpha = true;
    source->setTexture(MaterialState::kSlotDiffuse, diffuse);
    source->queueWord |= kQueueDiscreteAlpha;

    addSun();
    setMode(2);
    Model& mapped = *addModel("box.rkm2", true, false);
    submitAll(mapped);
    ASSERT_EQ(mapped.shadowRecords[0].size(), 1u);
    RenderRecord* caster = mapped.shadowRecords[0][0];
    EXPECT_EQ(caster->geometry.get(), mesh->geometry) << "the main geometry";
    EXPECT_EQ(caster->material.texture(MaterialState::kSlotDiffuse), diffuse);
    EXPECT_TRUE(caster->material.has(kMatTexturing));
    EXPECT_TRUE(queueHolds(IGraphics::shadowCasterQueue(1), caster)) << "the alpha-tested queue";
    EXPECT_TRUE(IGraphics::shadowCasterQueue(0)->isEmpty());
    graphics->afterFrame();

    setMode(1);
    Model& volumetric = *addModel("box.rkm2", true, false);
    volumetric.renderRecords[0]->material.queueWord |= kQueueDiscreteAlpha;
    submitAll(volumetric);
    EXPECT_TRUE(graphics->frameCasters.empty()) << "never a volumetric caster";
    volumetric.enablePreRenderCallback();
    graphics->beginFrame(0.0f);
    EXPECT_TRUE(graphics->staticCasters.empty()) << "nor a static one";
    volumetric.disablePreRenderCallback();
    diffuse->discreteAlpha = false;
}

TEST_F(ModelShadowTest, SkeletalModelsCastAtTheirPose) {
    addSun();
    setMode(2);
    Model& mapped = *addModel("rig.rkm2", true, false);
    ASSERT_TRUE(mapped.hasSkeletalAnimation());
    for (KeldModel* mesh : mapped.getCollection()->meshes) {
        RenderRecord* caster = mapped.shadowRecords[0][size_t(mesh->index)];
        SCOPED_TRACE(mesh->name);
        EXPECT_EQ(caster->geometry.get(), mesh->geometry) << "the main geometry";
        EXPECT_EQ(caster->material.has(kMatBones), mesh->boneBinding == -1);
        EXPECT_EQ(caster->instanceIndex, mesh->boneBinding);
    }
    setMode(1);
    Model& volumetric = *addModel("rig.rkm2", true, false);
    volumetric.setFrame(7.0f);
    submitAll(volumetric);
    ASSERT_FALSE(graphics->frameCasters.empty());
    for (const ShadowCasterRecord* r = graphics->frameCasters.first(); r; r = r->next) {
        EXPECT_EQ(static_cast<const ShadowCasterJob*>(r)->frame, -1.0f);
    }
}

TEST_F(ModelShadowTest, AListeningModelCastsThroughTheStaticList) {
    setMode(1);
    Model& model = *addModel("prop.rkm2", true, false);
    model.enablePreRenderCallback();
    submitAll(model);
    EXPECT_TRUE(graphics->frameCasters.empty()) << "not handed over in the walk";
    EXPECT_TRUE(graphics->staticCasters.empty()) << "before the next frame";
    graphics->beginFrame(0.0f);
    EXPECT_EQ(graphics->staticCasters.count(), 3);
    EXPECT_EQ(model.casterJobsSubmitted, 1);
    graphics->afterFrame();
    graphics->beginFrame(0.0f);
    EXPECT_TRUE(graphics->staticCasters.empty()) << "no request, no hand-over";
    model.setMeshCastsNoShadow("body", true);
    graphics->beginFrame(0.0f);
    EXPECT_EQ(graphics->staticCasters.count(), 2);
    EXPECT_FALSE(listHolds(graphics->staticCasters, jobOf(model, "body")));
    model.disablePreRenderCallback();
    graphics->beginFrame(0.0f);
    EXPECT_TRUE(graphics->staticCasters.empty());
    submitAll(model);
    EXPECT_EQ(graphics->frameCasters.count(), 2) << "the walk hands them over again";
}

// Its meshes were culled this frame.
struct CulledModel : Model {
    using Model::Model;
    bool isMeshCulled(int32_t) const override { return true; }
};

TEST_F(ModelShadowTest, CulledEntriesCastUnlessTheRendererSkipsThem) {
    setMode(1);
    camera.setPosition(0.0f, 0.0f, 0.0f);
    camera.updateMatrices();
    auto* culled = new CulledModel("box.rkm2");
    scene.addChild(culled);
    culled->flags |= kFlagIn3DLayer;
    culled->setCastsShadows(true, false);
    Model& model = *culled;
    DrawEntry& entry = model.drawEntries[0];
    entry.culled = 1;
    struct Row {
        const char* name;
        uint8_t skip;
        float z;
        bool handed;
        uint8_t outside;
    };
    const Row rows[] = {
        {"skipped", 1, 5000.0f, false, 0},
        {"behind the camera", 0, 5000.0f, true, 1},
        {"in view", 0, -50.0f, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        graphics->skipCulledShadowCasters = row.skip;
        model.setPosition(0.0f, 0.0f, row.z);
        model.updateWorldMatrix();
        model.currentDrawEntry = &entry;
        model.submitShadowVolumeCaster(entry.record);
        ShadowCasterJob* job = model.casterJobs[0];
        EXPECT_EQ(job->isListed(), row.handed);
        if (row.handed) {
            EXPECT_EQ(job->outsideView, row.outside);
        }
        graphics->afterFrame();
    }
    graphics->skipCulledShadowCasters = 1;
}

TEST_F(ModelShadowTest, ASecondVisitInTheFramePushesNothingAgain) {
    setMode(1);
    Model& model = *addModel("prop.rkm2", true, false);
    model.enablePreRenderCallback();
    graphics->beginFrame(0.0f);
    for (int pass = 0; pass < 2; ++pass) {
        submitAll(model);
        model.onPreRender();
    }
    EXPECT_EQ(graphics->staticCasters.count(), 3);
    model.disablePreRenderCallback();
    graphics->afterFrame();
    for (int pass = 0; pass < 2; ++pass) submitAll(model);
    EXPECT_EQ(graphics->frameCasters.count(), 3) << "each job once, and the list ends";
}

TEST_F(ModelShadowTest, DeletedJobsLeaveTheLists) {
    struct Row {
        const char* name;
        void (*drop)(Model*&);
    };
    const Row rows[] = {
        {"destroyed", [](Model*& m) { m->destroy(); m = nullptr; }},
        {"unloaded", [](Model*& m) { m->unloadModel(); }},
        {"fewer jobs", [](Model*& m) { m->resizeCasterJobs(1); }},
        {"smaller level", [](Model*& m) { m->setLevelOfDetail(1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setMode(1);
        Model* walked = addModel("prop.rkm2", true, false);
        Model* listening = addModel("prop.rkm2", true, false);
        listening->enablePreRenderCallback();
        graphics->beginFrame(0.0f);
        submitAll(*walked);
        ASSERT_EQ(graphics->frameCasters.count(), 3);
        ASSERT_EQ(graphics->staticCasters.count(), 3);
        row.drop(walked);
        row.drop(listening);
        // Walking what is left reads only live jobs (ASan).
        for (const ShadowCasterList* list : {&graphics->frameCasters, &graphics->staticCasters}) {
            EXPECT_LE(list->count(), 2);
            for (const ShadowCasterRecord* r = list->first(); r; r = r->next) EXPECT_NE(r->vertexData, nullptr);
        }
        graphics->afterFrame();
        clearScene();
    }
}

TEST_F(ModelShadowTest, MeshesWithoutShadowDataGetNothing) {
    setMode(0);
    Model& model = *addModel("box.rkm2", true, true);
    KeldModel* mesh = model.getCollection()->meshes[0];
    // No processor copy and no file to read it from again.
    std::filesystem::remove(bundle.dir() + "/box.rkm2");
    mesh->freeShadowData();
    mesh->indexBuffer->freeData();
    ASSERT_FALSE(mesh->hasCpuGeometry());
    const size_t errorsBefore = quiet.lines().size();
    setMode(1);
    EXPECT_EQ(model.casterJobs.size(), 1u);
    EXPECT_EQ(model.casterJobs[0], nullptr) << "no job";
    ASSERT_EQ(model.shadowRecords[0].size(), 1u);
    EXPECT_EQ(model.shadowRecords[0][0]->geometry.get(), nullptr) << "no record to draw";
    model.renderRecords[0]->material.litKey = {kKeyShadowVolumetric, 0};
    submitAll(model);
    EXPECT_TRUE(graphics->frameCasters.empty());
    EXPECT_TRUE(graphics->receiverQueue()->isEmpty());
    addSun();
    setMode(2);
    submitAll(model);
    EXPECT_TRUE(IGraphics::shadowCasterQueue(0)->isEmpty());
    const std::vector<std::string> lines = quiet.lines();
    EXPECT_EQ(std::count_if(lines.begin() + std::ptrdiff_t(errorsBefore), lines.end(),
                            [](const std::string& line) { return line.find("no shadow data") != std::string::npos; }),
              1)
        << "one error for the mesh";
}

TEST_F(ModelShadowTest, ModeChangesRebuildTheCasterRecords) {
    addSun();
    setMode(2);
    Model& model = *addModel("box.rkm2", true, true);
    ASSERT_EQ(model.shadowMapCascadesBuilt, 1);
    setMode(1);
    EXPECT_EQ(model.receiverRecordsBuilt, 1);
    setMode(2);
    ASSERT_EQ(model.shadowRecords[0].size(), 1u);
    EXPECT_EQ(model.shadowMapCascadesBuilt, 1);
    // Caster records again, not the receivers of the volumetric mode.
    EXPECT_EQ(model.shadowRecords[0][0]->material.shader.get(), getBuiltinShader(3));
}

TEST_F(ModelShadowTest, TheCascadeOfADrawEntry) {
    Model& model = *addModel("box.rkm2", true, true);
    model.updateWorldMatrix();
    DrawEntry& entry = model.drawEntries[0];
    model.currentDrawEntry = &entry;
    EXPECT_EQ(model.getLightingBounds(), 0) << "no directional shadow light";
    auto* point = new Light(Light::Point);
    scene.addLight(point);
    point->setCastsShadows(true);
    EXPECT_EQ(model.getLightingBounds(), 0) << "a point light does not count";
    Light* sun = addSun();
    camera.setPosition(0.0f, 0.0f, 100.0f);
    camera.updateMatrices();
    entry.sphereCenter[0] = entry.sphereCenter[1] = entry.sphereCenter[2] = 0.0f;
    entry.sphereRadius = 1.0f;
    const float ranges[4][2] = {{0, 50}, {50, 150}, {150, 400}, {400, 1000}};
    for (int i = 0; i < 4; ++i) {
        sun->setCascadeRange(i, ranges[i][0], ranges[i][1]);
        sun->cascades()[i].centreX = 1000.0f;  // light-space squares away from the model
    }
    EXPECT_EQ(model.getLightingBounds(), 2) << "100 ahead: within cascade 1's depth";
    sun->setCascadeRange(0, 0, 120);
    EXPECT_EQ(model.getLightingBounds(), 1) << "within cascade 0's depth";
    sun->setCascadeRange(0, 0, 100.5f);
    sun->setCascadeRange(1, 100.5f, 300);
    EXPECT_EQ(model.getLightingBounds(), 0) << "straddles the boundary, no cascade wholly";
    // Inside cascade 2's light-space square, touching none before.
    ShadowCascade& c = sun->cascades()[2];
    c.centreX = 0.0f;
    c.halfWidth = c.halfHeight = 10.0f;
    EXPECT_EQ(model.getLightingBounds(), 3);
}

}  // namespace
}  // namespace keld::testing

namespace keld::testing {
namespace {

// The volumes pass reads each listed job through the scene's reader: the
// frame's positions as floats (16-bit quantised ones widened, the world
// matrix takes off the quantisation), the job's indices and adjacency and
// the model's world matrix; a sun then gets a volume out of them.
TEST_F(ModelShadowTest, TheVolumesPassReadsEveryListedJob) {
    setMode(1);
    const RenderPassVolumetricShadows::CasterMeshReader reader = RenderPassVolumetricShadows::casterMeshReader();
    ASSERT_NE(reader, nullptr);
    for (const char* name : {"prop.rkm2", "rig.rkm2"}) {
        SCOPED_TRACE(name);
        Model& model = *addModel(name, true, false);
        model.setPosition(3.0f, 0.0f, -2.0f);
        model.updateWorldMatrix();
        submitAll(model);
        ASSERT_FALSE(graphics->frameCasters.empty());
        std::vector<uint8_t> scratch;
        std::vector<float> stored;
        bool sawQuantised = false;
        int32_t volumeTriangles = 0;
        for (const ShadowCasterRecord* r = graphics->frameCasters.first(); r; r = r->next) {
            const auto& job = *static_cast<const ShadowCasterJob*>(r);
            const VertexAttributeArray& positions = *job.vertexData;
            ShadowVolumeMesh mesh;
            ASSERT_TRUE(reader(*r, mesh, scratch));
            EXPECT_EQ(mesh.vertexCount, positions.count);
            EXPECT_EQ(mesh.triangleCount, job.triangleCount);
            EXPECT_EQ(mesh.adjacency, job.adjacency);
            EXPECT_EQ(mesh.worldMatrix, model.worldMatrix());
            if (positions.componentType() == kComponentShort && !positions.isAnimated()) {
                sawQuantised = true;
                for (int32_t i = 0; i < positions.count; ++i) {
                    for (int k = 0; k < 3; ++k) {
                        int16_t value;
                        std::memcpy(&value, positions.data + size_t(i) * positions.elementSize + 2 * size_t(k), 2);
                        ASSERT_EQ(mesh.positions[size_t(i) * size_t(mesh.positionStride) + size_t(k)], float(value))
                            << "vertex " << i;
                    }
                }
            }
            ShadowVolumeBuilder builder;
            std::vector<float> vertices(ShadowVolumeLimits::kVertexMapBytes / 4);
            std::vector<uint16_t> indices(ShadowVolumeLimits::kIndexMapBytes / 2);
            builder.begin(vertices.data(), ShadowVolumeLimits::kVertexMapBytes, indices.data(),
                          ShadowVolumeLimits::kIndexMapBytes);
            ShadowVolumeLight sun;
            sun.vector[0] = 0.5f;
            sun.vector[2] = -0.8f;
            EXPECT_TRUE(builder.addCaster(mesh, sun));
            volumeTriangles += builder.triangleCount();
        }
        EXPECT_GT(volumeTriangles, 0);
        EXPECT_TRUE(sawQuantised || std::string(name) != "prop.rkm2") << "the stand-ins keep 16-bit positions";
        graphics->afterFrame();
        clearScene();
    }
}

}  // namespace
}  // namespace keld::testing
