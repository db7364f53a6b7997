// The model display object over the stand-in figure and box: loading, levels
// of detail, mesh settings, render records and draw entries, material
// frames, tint, scale shape, bounds and cull volumes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderSettings.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelData.h"
#include "engine/resources/model/ModelTestSupport.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/scene/animation/BoneControllerCollection.h"
#include "engine/scene/model/Model.h"
#include "StandInRigFixture.h"

namespace keld::testing {
namespace {

class ModelDisplayTest : public StandInRigFixture {
protected:
    static std::vector<std::string> drawnMeshes(const Model& model) {
        std::vector<std::string> names;
        for (const DrawEntry& entry : model.drawEntries) names.push_back(entry.mesh->name);
        return names;
    }
};

TEST_F(ModelDisplayTest, AnEmptyNameGivesAnEmptyModel) {
    Model model("");
    EXPECT_EQ(model.getCollection(), nullptr);
    EXPECT_EQ(model.modelData, ModelData::emptyModel());
    EXPECT_TRUE(model.renderRecords.empty());
    const float start[3] = {0, 0, -5}, direction[3] = {0, 0, 1};
    float hit[3];
    EXPECT_EQ(model.raycast(start, direction, hit, false, nullptr, -1, false), -1.0f);
    EXPECT_EQ(model.getMaterialFrameCount(), 0);
    EXPECT_FALSE(model.hasMesh("body"));
    model.loadModel("missing.rkm2");
    EXPECT_EQ(model.modelData, ModelData::emptyModel()) << "a name that cannot load leaves it empty";
    EXPECT_EQ(model.getCollection(), nullptr);
    EXPECT_TRUE(model.modelName.empty());
}

TEST_F(ModelDisplayTest, ModelsJoinTheListOfAllModelsInOrder) {
    const int32_t before = Model::allModels.count();
    auto a = std::make_unique<Model>();
    auto b = std::make_unique<Model>();
    EXPECT_EQ(Model::allModels.count(), before + 2);
    EXPECT_EQ(Model::allModels.tail(), b.get());
    b.reset();
    EXPECT_EQ(Model::allModels.tail(), a.get());
}

TEST_F(ModelDisplayTest, LoadingTheLoadedNameAgainChangesNothing) {
    Model model("figure.rkm2");
    ASSERT_NE(model.getCollection(), nullptr);
    EXPECT_EQ(model.renderRecords.size(), 3u);
    EXPECT_EQ(model.primaryRecord, model.renderRecords[0]);
    model.setMeshVisible("crate", false);
    const int32_t builds = model.recordBuilds;
    model.loadModel("figure.rkm2");
    EXPECT_EQ(model.recordBuilds, builds) << "no reload";
    ASSERT_NE(model.findMeshSettings("crate"), nullptr);
    EXPECT_EQ(model.findMeshSettings("crate")->visible, 0) << "settings stay";
    model.loadModel("box.rkm2");
    EXPECT_EQ(model.findMeshSettings("crate"), nullptr) << "a new load starts new settings";
    model.unloadModel();
    EXPECT_EQ(model.getCollection(), nullptr);
    EXPECT_TRUE(model.renderRecords.empty());
    EXPECT_EQ(model.flags & kFlagDrawable, 0u);
}

TEST_F(ModelDisplayTest, AResourceIsSharedAndCountedPerUser) {
    auto a = std::make_unique<Model>("figure.rkm2");
    auto b = std::make_unique<Model>("figure.rkm2");
    ModelData* data = a->modelData;
    ASSERT_EQ(data, b->modelData);
    EXPECT_EQ(data->users().count, 2);
    b.reset();
    EXPECT_EQ(data->users().count, 1);
    EXPECT_EQ(a->getCollection(), data->collection.get());
}

TEST_F(ModelDisplayTest, HidingMeshesRemovesTheirDrawEntries) {
    Model model("figure.rkm2");
    EXPECT_EQ(drawnMeshes(model), (std::vector<std::string>{"armour_left", "left_arm", "crate"}));
    EXPECT_NE(model.flags & kFlagDrawable, 0u);
    model.setMeshVisible("left_arm", false);
    EXPECT_EQ(drawnMeshes(model), (std::vector<std::string>{"armour_left", "crate"}));
    EXPECT_EQ(model.drawEntryByMesh[1], nullptr);
    ASSERT_NE(model.drawEntryByMesh[2], nullptr);
    EXPECT_EQ(model.drawEntryByMesh[2]->mesh->name, "crate");
    EXPECT_EQ(model.drawEntryByMesh[2]->record, model.renderRecords[2]);
    model.setAllMeshesVisible(false);
    EXPECT_TRUE(model.drawEntries.empty());
    EXPECT_EQ(model.flags & kFlagDrawable, 0u);
    model.setAllMeshesVisible(true);
    EXPECT_EQ(model.drawEntries.size(), 3u);
}

TEST_F(ModelDisplayTest, PrefixesMatchTheStartOfMeshNames) {
    struct Row {
        const char* prefix;
        std::vector<std::string> hidden;
    };
    for (const Row& row : {Row{"arm", {"armour_left"}}, Row{"left", {"left_arm"}}, Row{"", {"armour_left", "left_arm", "crate"}}}) {
        Model model("figure.rkm2");
        model.setMeshesVisibleByPrefix(row.prefix, false);
        std::vector<std::string> hidden;
        for (const auto& [name, settings] : model.meshSettings) {
            if (!settings.visible) hidden.push_back(name);
        }
        std::sort(hidden.begin(), hidden.end());
        std::vector<std::string> expected = row.hidden;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(hidden, expected) << "prefix '" << row.prefix << "'";
        EXPECT_EQ(model.drawEntries.size(), 3u - expected.size()) << row.prefix;
    }
}

TEST_F(ModelDisplayTest, ColourNeedsASeenNameWhileVisibilityCreatesOne) {
    Model model("figure.rkm2");
    model.setMeshColor("cape", 0xFF0000);
    EXPECT_EQ(model.findMeshSettings("cape"), nullptr);
    model.setMeshVisible("cape", false);
    ASSERT_NE(model.findMeshSettings("cape"), nullptr);
    EXPECT_EQ(model.getMeshSettingsName(0), "armour_left");
    EXPECT_EQ(model.getMeshSettingsName(1), "cape");
    EXPECT_EQ(model.getMeshSettingsName(9), "");
}

TEST_F(ModelDisplayTest, AMissingLevelShowsTheNextFinerOne) {
    Model model("figure.rkm2");
    ASSERT_NE(model.modelData->mediumCollection, nullptr);
    ASSERT_EQ(model.modelData->lowCollection, nullptr);
    model.setMeshVisible("crate", false);
    model.setLevelOfDetail(2);
    EXPECT_EQ(model.levelOfDetail, 1);
    EXPECT_EQ(model.requestedLevelOfDetail, 2);
    EXPECT_EQ(model.getCollection(), model.modelData->mediumCollection.get());
    EXPECT_EQ(model.renderRecords.size(), 2u);
    EXPECT_EQ(drawnMeshes(model), (std::vector<std::string>{"armour_left"})) << "settings are kept by name";
    const int32_t builds = model.recordBuilds;
    model.setLevelOfDetail(2);
    EXPECT_EQ(model.recordBuilds, builds);
    model.setLevelOfDetail(5);
    EXPECT_EQ(model.requestedLevelOfDetail, 2) << "out of range is ignored";
    model.setLevelOfDetail(0);
    EXPECT_EQ(model.renderRecords.size(), 3u);
}

TEST_F(ModelDisplayTest, RecordsFollowTheMeshes) {
    Model model("tube.rkm2");
    ASSERT_NE(model.getCollection(), nullptr);
    const KeldModelCollection& c = *model.getCollection();
    ASSERT_EQ(model.renderRecords.size(), c.meshes.size());
    for (size_t i = 0; i < c.meshes.size(); ++i) {
        EXPECT_EQ(model.renderRecords[i]->owner, &model);
        EXPECT_EQ(model.renderRecords[i]->instanceIndex, c.meshes[i]->boneBinding);
        EXPECT_EQ(model.renderRecords[i]->vertexCount, c.meshes[i]->vertexCount);
    }
    EXPECT_EQ(model.meshRings.size(), c.meshes.size());
    EXPECT_EQ(model.shadowGeometryRings.size(), c.meshes.size());
}

TEST_F(ModelDisplayTest, RingsHoldTwoBuffersOnlyWithMemoryToSpare) {
    Device device;
    Device::setInstance(&device);
    for (const auto& [ram, buffers] : {std::pair{800, 1}, std::pair{801, 2}}) {
        device.ramMB = ram;
        Model model("figure.rkm2");
        ASSERT_FALSE(model.meshRings.empty());
        EXPECT_EQ(model.meshRings[0]->requestedCount, buffers) << ram;
    }
    Device::setInstance(nullptr);
}

TEST_F(ModelDisplayTest, MaterialFramesAreClampedToTheCount) {
    Model model("figure.rkm2");
    const int32_t count = model.getMaterialFrameCount();
    ASSERT_EQ(count, 3);
    model.setMaterialFrame(1);
    model.setMaterialFrame(-1);
    EXPECT_EQ(model.getMaterialFrame(), 1) << "ignored";
    model.setMaterialFrame(count + 3);
    EXPECT_EQ(model.getMaterialFrame(), count - 1);
}

TEST_F(ModelDisplayTest, ScaleShapeIsUniformWithinAThird) {
    struct Row {
        float sx, sy, sz;
        bool nonUniform;
    };
    for (const Row& row : {Row{1, 1.33f, 1, false}, Row{1, 1.34f, 1, true}, Row{1, 0.75f, 1, true},
                           Row{1, 1, 1.34f, true}, Row{2, 2, 2, false}}) {
        EXPECT_EQ(Model::isNonUniformScale(row.sx, row.sy, row.sz), row.nonUniform)
            << row.sx << " " << row.sy << " " << row.sz;
    }
    Model model("figure.rkm2");
    model.setScale(1, 1.34f, 1);
    model.updateCumulative();
    EXPECT_EQ(model.nonUniformScale, 1);
}

TEST_F(ModelDisplayTest, StoredPositionsReachTheWorldWithoutTheirOffset) {
    Model model("figure.rkm2");
    KeldModelCollection& c = *model.getCollection();
    c.positionOffset = 800.0f;
    model.applyUnitScale();
    model.updateWorldMatrix();
    // Model point (1, 2, 3) as the file stores it.
    const float stored[3] = {1 * c.positionScale + 800, 2 * c.positionScale + 800, 3 * c.positionScale + 800};
    const float* w = model.worldMatrix();
    for (int r = 0; r < 3; ++r) {
        const float world = w[r] * stored[0] + w[4 + r] * stored[1] + w[8 + r] * stored[2] + w[12 + r];
        EXPECT_NEAR(world, float(r + 1), 1e-3f) << r;
    }
}

TEST_F(ModelDisplayTest, TheRecordFlagReachesDescendantModels) {
    Model parent("figure.rkm2");
    auto* middle = new DisplayObject();
    auto* child = new Model("box.rkm2");
    parent.addChild(middle);
    middle->addChild(child);
    parent.setRecordFlagRecursive(true);
    for (Model* model : {&parent, child}) {
        EXPECT_EQ(model->recordFlag, 1);
        for (RenderRecord* record : model->renderRecords) EXPECT_EQ(record->material.drawableFlags & 1, 1);
    }
    parent.setRecordFlagRecursive(false);
    for (RenderRecord* record : child->renderRecords) EXPECT_EQ(record->material.drawableFlags & 1, 0);
}

TEST_F(ModelDisplayTest, TintIsColourAndAlphaWithTheMeshColourFirst) {
    Model model("figure.rkm2");
    model.setColor(0x11, 0x22, 0x33, 0.5f);
    model.setMeshColor("crate", 0xABCDEF);
    const uint8_t alpha = model.alphaByte;
    EXPECT_EQ(model.tintWord(model.findMeshSettings("left_arm")), (0x112233u << 8) | alpha);
    EXPECT_EQ(model.tintWord(model.findMeshSettings("crate")), (0xABCDEFu << 8) | alpha);
    // The records take it, and a closed mesh its culling, when their
    // material is applied.
    model.getCollection()->meshes[2]->geometry->cullBackFaces = 1;
    model.setMaterialFrame(1);
    EXPECT_EQ(model.renderRecords[2]->material.color, (0xABCDEFu << 8) | alpha);
    EXPECT_EQ(model.renderRecords[0]->material.color, (0x112233u << 8) | alpha);
    EXPECT_TRUE(model.renderRecords[2]->material.has(kMatCullingRequested));
    EXPECT_FALSE(model.renderRecords[0]->material.has(kMatCullingRequested));
}

TEST_F(ModelDisplayTest, BoundsCoverTheVisibleMeshes) {
    Model model("figure.rkm2");
    float lo[3], hi[3];
    model.getBounds(lo, hi);
    // From left_arm's left side to the crate's right, the floor to the arms' top.
    const float low[3] = {-1.6f, 0.0f, -0.5f}, high[3] = {0.5f, 1.5f, 0.5f};
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(lo[a], low[a], 1e-3f) << a;
        EXPECT_NEAR(hi[a], high[a], 1e-3f) << a;
    }
    EXPECT_NEAR(model.width, 2.1f, 1e-3f);
    model.setMeshVisible("left_arm", false);
    model.modelScale = 2.0f;
    model.getBounds(lo, hi);
    EXPECT_NEAR(lo[0], -2.5f, 1e-3f) << "armour_left's side, scaled";
    model.axisFactorX = -1.0f;
    model.getBounds(lo, hi);
    EXPECT_NEAR(lo[0], -1.0f, 1e-3f) << "mirrored";
    EXPECT_NEAR(hi[0], 2.5f, 1e-3f);
    model.setAllMeshesVisible(false);
    model.getBounds(lo, hi);
    EXPECT_GT(lo[0], hi[0]) << "nothing visible";
}

TEST_F(ModelDisplayTest, CullBoxesNeverTurnInsideOut) {
    Model model("figure.rkm2");
    ASSERT_FALSE(model.drawEntries.empty());
    // A flat first mesh (a plane in y), scaled down.
    KeldModel* flat = model.getCollection()->meshes[0];
    ASSERT_NE(flat->keyBounds.data, nullptr);
    const size_t record = flat->keyBounds.data[0];
    flat->boundMaxs.data[record * 3 + 1] = flat->boundMins.data[record * 3 + 1];
    model.modelScale = 0.01f;
    model.applyUnitScale();
    model.updateCullVolumes(0);
    for (const DrawEntry& entry : model.drawEntries) {
        for (int a = 0; a < 3; ++a) EXPECT_LE(entry.boundsMin[a], entry.boundsMax[a]) << entry.mesh->name << a;
        EXPECT_EQ(entry.boxTest, 1);
    }
}

TEST_F(ModelDisplayTest, ACloneIsAFreshLoadWithTheSourcesFrame) {
    Model source("figure.rkm2");
    source.setMeshVisible("crate", false);
    source.playAnimation("walk", 0.2f);
    ASSERT_FLOAT_EQ(source.frameTime, 12.0f);
    auto* clone = cloneModelAs("figure.rkm2", &source);
    ASSERT_NE(clone, nullptr);
    source.addChild(clone);
    EXPECT_FLOAT_EQ(clone->frameTime, 12.0f);
    EXPECT_EQ(clone->followAncestorLevel, 1);
    EXPECT_EQ(clone->playing, 1);
    EXPECT_EQ(clone->drawEntries.size(), 3u) << "default mesh settings";
    // Frame by frame it takes its parent's frame.
    source.setFrame(17.0f);
    clone->onFrameEnd();
    EXPECT_FLOAT_EQ(clone->frameTime, 17.0f);
}

TEST_F(ModelDisplayTest, ASkeletalCloneFollowsItsParentsSkeleton) {
    Model body("rig.rkm2");
    auto* armour = cloneModelAs("rig.rkm2", &body);
    body.addChild(armour);
    body.playAnimation("attack", 0.5f);
    setRenderFrameNumber(900);
    body.updateSkinning();
    armour->updateSkinning();
    EXPECT_EQ(armour->followedBoneController, body.boneControllers.get());
    for (int i = 16; i < 32; ++i) EXPECT_NEAR(armour->boneMatrices()[i], body.boneMatrices()[i], 1e-4f) << i;
}

TEST_F(ModelDisplayTest, RecordsAreRebuiltOnlyWhenSomethingChanges) {
    Model model("figure.rkm2");
    const int32_t records = model.recordBuilds, lists = model.drawListBuilds;
    model.setFrame(5.0f);
    model.setMeshVisible("crate", true);
    model.setLevelOfDetail(0);
    EXPECT_EQ(model.recordBuilds, records);
    EXPECT_EQ(model.drawListBuilds, lists);
    model.setMeshVisible("crate", false);
    EXPECT_EQ(model.drawListBuilds, lists + 1);
    EXPECT_EQ(model.recordBuilds, records);
}

TEST_F(ModelDisplayTest, AReloadKeepsTheLabelAndFrame) {
    Model model("figure.rkm2");
    model.playAnimation("walk", 0.5f);
    model.setMeshVisible("crate", false);
    ASSERT_FLOAT_EQ(model.frameTime, 15.0f);
    ModelData* data = model.modelData;
    data->unload();
    EXPECT_EQ(model.getCollection(), nullptr);
    EXPECT_TRUE(model.drawEntries.empty());
    ASSERT_TRUE(data->load());
    ASSERT_NE(model.getCollection(), nullptr);
    EXPECT_EQ(model.animationLabel, "walk");
    EXPECT_FLOAT_EQ(model.frameTime, 15.0f);
    EXPECT_EQ(model.firstFrame, 10);
    EXPECT_EQ(model.lastFrame, 20);
    EXPECT_EQ(drawnMeshes(model), (std::vector<std::string>{"armour_left", "left_arm"})) << "settings kept";
}

TEST_F(ModelDisplayTest, ASkeletalReloadKeepsItsAnimationAndLoop) {
    Model model("rig.rkm2");
    model.setStopAtEnd(true);
    model.playAnimation("attack", 0.0f);
    model.onModelDataLoaded();
    ASSERT_NE(model.leafTrack(), nullptr);
    EXPECT_EQ(model.leafTrack()->getCurrentAnimationName(), "attack");
    EXPECT_FALSE(model.leafTrack()->loop);
    // Unloaded, the skeleton goes and the reload starts a fresh one.
    animation::BoneControllerCollection* old = model.boneControllers.get();
    model.modelData->unload();
    EXPECT_EQ(model.boneControllers, nullptr);
    EXPECT_TRUE(old->isReleased()) << "freed later, not under a caller";
    ASSERT_TRUE(model.modelData->load());
    ASSERT_NE(model.leafTrack(), nullptr);
    EXPECT_FALSE(model.leafTrack()->loop) << "stopAtEnd still holds";
}

TEST_F(ModelDisplayTest, DroppedBoneControllersLetGoOfTheirFollowers) {
    Model body("rig.rkm2");
    auto* armour = new Model("rig.rkm2");
    body.addChild(armour);
    armour->followAncestorLevel = 1;
    setRenderFrameNumber(910);
    armour->updateSkinning();
    animation::BoneControllerCollection* followed = body.boneControllers.get();
    ASSERT_EQ(armour->boneControllers->parent, followed);
    body.unloadModel();
    EXPECT_EQ(armour->boneControllers->parent, nullptr) << "at once";
    EXPECT_EQ(followed->firstFollower, nullptr);
    EXPECT_GE(deleteDeferredObjects(), 1);
    setRenderFrameNumber(911);
    armour->updateSkinning();
    EXPECT_EQ(armour->followedBoneController, nullptr);
}

TEST_F(ModelDisplayTest, ReflectingModelsTakeTheEnvironmentCube) {
    Model plain("box.rkm2");
    Model shiny("figure.rkm2");
    for (KeldModel* mesh : shiny.getCollection()->meshes) mesh->materialState(0, 0)->setReflectionMapEnabled(true);
    IGraphics* graphics = graphicsInstance();
    KdTexture* cube = TextureData::getOrCreate("tube.png")->texture();
    ASSERT_NE(cube, nullptr);
    KdTexture* const plainSlot = plain.renderRecords[0]->material.textures[MaterialState::kSlotReflectionMap];
    ASSERT_NE(plainSlot, cube);
    graphics->environmentCubeTexture = cube;
    graphics->environmentMapCount = 0;
    // Applies every mesh material again, from the changed set 0.
    shiny.setMaterialFrame(1);
    shiny.setMaterialFrame(0);
    EXPECT_EQ(shiny.usesEnvironmentReflection, 1);
    EXPECT_EQ(plain.usesEnvironmentReflection, 0);
    EXPECT_NE(shiny.renderRecords[0]->material.textures[MaterialState::kSlotReflectionMap], cube)
        << "no environment map yet";
    graphics->environmentMapCount = 1;
    runEnvironmentReflectionHook();
    for (RenderRecord* record : shiny.renderRecords) {
        EXPECT_EQ(record->material.textures[MaterialState::kSlotReflectionMap], cube);
    }
    EXPECT_EQ(plain.renderRecords[0]->material.textures[MaterialState::kSlotReflectionMap], plainSlot);
    graphics->environmentMapCount = 0;
    runEnvironmentReflectionHook();
    EXPECT_EQ(shiny.renderRecords[0]->material.textures[MaterialState::kSlotReflectionMap], nullptr);
    graphics->environmentCubeTexture = nullptr;
}

TEST_F(ModelDisplayTest, UnloadedTexturesTakeTheEnvironmentCubeWithThem) {
    IGraphics* graphics = graphicsInstance();
    graphics->setReflectionMap("tube.png");
    const KdTexture* const cube = graphics->environmentCubeTexture;
    ASSERT_NE(cube, nullptr);
    // Every texture goes (a scene change), and the frames in flight end:
    // the renderer texture of the map is freed.
    GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    for (int i = 0; i < 3; ++i) graphics->endFrame();
    EXPECT_EQ(graphics->environmentCubeTexture, nullptr);
    EXPECT_EQ(graphics->environmentMapCount, 0);
    EXPECT_EQ(graphics->reflectionMapName(), "") << "the name loads again when set again";

    // A reflecting model made afterwards takes the renderer's map into its
    // materials and resolves its programs: nothing reads the freed texture.
    Model shiny("figure.rkm2");
    for (KeldModel* mesh : shiny.getCollection()->meshes) mesh->materialState(0, 0)->setReflectionMapEnabled(true);
    shiny.setMaterialFrame(1);
    shiny.setMaterialFrame(0);
    ASSERT_EQ(shiny.usesEnvironmentReflection, 1);
    for (RenderRecord* record : shiny.renderRecords) {
        EXPECT_NE(record->material.textures[MaterialState::kSlotReflectionMap], cube);
        record->material.prepareProgram();
    }
}

TEST_F(ModelDisplayTest, ModelAndRendererSwitchesTurnMapsOff) {
    Model model("figure.rkm2");
    for (KeldModel* mesh : model.getCollection()->meshes) {
        MaterialState* md = mesh->materialState(0, 0);
        md->setReflectionMapEnabled(true);
        md->setSpecularEnabled(true);
    }
    model.setMaterialFrame(1);
    model.setMaterialFrame(0);
    MaterialState& m = model.renderRecords[0]->material;
    EXPECT_TRUE(m.has(kMatReflectionMap));
    EXPECT_TRUE(m.has(kMatSpecular));
    model.setReflectionDisabled(true);
    EXPECT_FALSE(m.has(kMatReflectionMap));
    EXPECT_TRUE(m.has(kMatSpecular));
    model.setReflectionDisabled(false);
    EXPECT_TRUE(m.has(kMatReflectionMap));
    model.setSpecularDisabled(true);
    EXPECT_FALSE(m.has(kMatSpecular));
    model.setSpecularDisabled(false);
    // The renderer's switches: reflections at level 0, specular with low lighting 4.
    RenderSettings* settings = graphicsInstance()->renderSettings();
    settings->reflectionLevel = 0;
    settings->lowLighting4 = true;
    model.onMaterialRefresh();
    EXPECT_FALSE(m.has(kMatReflectionMap));
    EXPECT_FALSE(m.has(kMatSpecular));
    settings->reflectionLevel = 2;
    settings->lowLighting4 = false;
    model.onMaterialRefresh();
    EXPECT_TRUE(m.has(kMatReflectionMap));
    EXPECT_TRUE(m.has(kMatSpecular));
}

TEST_F(ModelDisplayTest, TheRenderersSpecularLevelAndAGlossMapShapeTheRecords) {
    Model model("figure.rkm2");
    for (KeldModel* mesh : model.getCollection()->meshes) {
        MaterialState* md = mesh->materialState(0, 0);
        md->setSpecularIntensity(1.0f);
        md->setBrightnessPercent(80);
    }
    model.getCollection()->meshes[1]->materialState(0, 0)->setGlossMapEnabled(true);
    IGraphics* graphics = graphicsInstance();
    graphics->globalSpecularIntensity = 0.5f;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        model.setMaterialFrame(1);
        model.setMaterialFrame(0);
        // Each application starts from the template: never halved twice.
        EXPECT_EQ(model.renderRecords[0]->material.specularIntensity, 5);
        EXPECT_EQ(model.renderRecords[0]->material.brightnessPercent, 80);
        EXPECT_EQ(model.renderRecords[1]->material.brightnessPercent, 0) << "the gloss map replaces the scalar";
    }
    graphics->globalSpecularIntensity = 1.0f;
}

TEST_F(ModelDisplayTest, SpecularAndGlossReachEveryDrawEntry) {
    Model model("figure.rkm2");
    model.setMeshVisible("crate", false);
    for (DrawEntry& entry : model.drawEntries) entry.meshMaterial->specularIntensity = 0.5f;
    DisplayObject& asDisplayObject = model;
    asDisplayObject.applySpecular(2.0f);
    EXPECT_EQ(model.renderRecords[0]->material.specularIntensity, MaterialState::kSpecularIntensityOne);
    EXPECT_EQ(model.renderRecords[1]->material.specularIntensity, MaterialState::kSpecularIntensityOne);
    asDisplayObject.applyGloss(1.5f, 0.2f);
    EXPECT_TRUE(model.renderRecords[0]->material.has(kMatGlossMultiply));
    EXPECT_TRUE(model.renderRecords[0]->material.has(kMatGlossAdd));
    EXPECT_FALSE(model.renderRecords[2]->material.has(kMatGlossMultiply)) << "a hidden mesh has no entry";
    asDisplayObject.applyGloss(0.0f, 0.2f);
    EXPECT_FALSE(model.renderRecords[0]->material.has(kMatGlossAdd));
}

}  // namespace
}  // namespace keld::testing
