// The stand-in models as the bundle holds them: what the build wrote, read
// back through the model file reader and the model cache with their side
// files and textures, on the recording back end and on Mesa.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "Rkm2TestSupport.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/resources/model/ModelData.h"
#include "engine/resources/texture/TextureData.h"
#include "tools/stand_in_models/StandInModels.h"

namespace keld::testing {
namespace {

Bytes asStandInModelBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TextureData* diffuseTexture(const KeldModelCollection& c) {
    if (c.materials.empty()) return nullptr;
    return c.materials[0]->maps[KeldModelMaterial::kDiffuseMap]->textureForSet(0).texture;
}

class StandInModelTest : public Rkm2Test {
protected:
    void SetUp() override {
        Rkm2Test::SetUp();
        std::map<std::string, Bytes> files;
        for (const auto& [name, bytes] : standin::standInFiles()) files[name] = asStandInModelBytes(bytes);
        // The box again under the names the cache cases use.
        for (const char* castle : {"evil_castle", "main_castle"}) {
            files[std::string(castle) + ".rkm2"] = files["box.rkm2"];
            files[std::string(castle) + ".xml"] = files["box.xml"];
        }
        useBundle(files);
    }
    void TearDown() override {
        File::defaultVariantTags = 0;
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        Rkm2Test::TearDown();
    }
    static std::unique_ptr<Rkm2Collection> load(const std::string& name) {
        auto c = std::make_unique<Rkm2Collection>();
        EXPECT_TRUE(c->load(name)) << name;
        return c;
    }
};

TEST_F(StandInModelTest, TheBundleHoldsWhatTheBuildersMake) {
    for (const auto& [name, bytes] : standin::standInFiles()) {
        EXPECT_EQ(test::readBytes(std::string(KELD_TEST_BUNDLE_DIR) + name), bytes) << name;
    }
}

TEST_F(StandInModelTest, TheBoxReadsBackWithItsSideFile) {
    auto box = load("box.rkm2");
    ASSERT_EQ(box->meshes.size(), 1u);
    const KeldModel& m = *box->meshes[0];
    EXPECT_EQ(m.vertexCount, 24);
    EXPECT_EQ(m.drawRange->elementCount, 12u);
    ASSERT_EQ(box->materials.size(), 1u);
    EXPECT_EQ(m.material, box->materials[0]);
    EXPECT_EQ(box->materials[0]->name, "crate");
    EXPECT_EQ(box->materials[0]->maps[KeldModelMaterial::kDiffuseMap]->textureForSet(0).name, "box.png");
    EXPECT_TRUE(box->cullBackFaces);
    const VertexAttributeArray& normals = m.attributes[KeldModel::kSlotNormal];
    EXPECT_EQ(normals.componentType(), 0);
    ASSERT_NE(m.attributes[KeldModel::kSlotUv].data, nullptr) << "the diffuse map's channel";
    EXPECT_EQ(m.attributes[KeldModel::kSlotPosition].componentType(), 2);
    // Every stored position lies on the box's surface.
    const int16_t* p = positions(m);
    for (int v = 0; v < m.vertexCount; ++v) {
        const float largest = std::max({std::abs(p[v * 3]), std::abs(p[v * 3 + 1]), std::abs(p[v * 3 + 2])});
        EXPECT_FLOAT_EQ(largest * box->positionScaleInverse, 1.0f) << v;
    }
    float rotation[3] = {};
    EXPECT_EQ(box->dummyTransform("lid", rotation, 15.0f), (std::array<float, 3>{0, 1, 0}));
    EXPECT_FLOAT_EQ(rotation[1], 45.0f);
    EXPECT_TRUE(box->hasAttachment("lid"));
    float lo[3], hi[3];
    box->boundsAtFrame(lo, hi, 0, 1);
    EXPECT_FLOAT_EQ(lo[1], -1.0f);
    EXPECT_FLOAT_EQ(hi[2], 1.0f);
}

TEST_F(StandInModelTest, TheTubeReadsBackSkinnedWithItsRanges) {
    auto tube = load("tube.rkm2");
    ASSERT_EQ(tube->meshes.size(), 1u);
    const KeldModel& m = *tube->meshes[0];
    EXPECT_EQ(m.vertexCount, 9 * 13);
    ASSERT_EQ(tube->bones.size(), 2u);
    EXPECT_EQ(tube->bones[1].parent, 0);
    EXPECT_EQ(m.boneBinding, -1);
    const auto* weights = reinterpret_cast<const uint16_t*>(m.attributes[KeldModel::kSlotBoneWeights].data);
    ASSERT_NE(weights, nullptr);
    for (int v = 0; v < m.vertexCount; ++v) {
        EXPECT_EQ(weights[v * 4] + weights[v * 4 + 1] + weights[v * 4 + 2] + weights[v * 4 + 3], 65535) << v;
    }
    EXPECT_TRUE(tube->hasAttachment("muzzle"));
    EXPECT_EQ(tube->pointPosition("muzzle"), (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(tube->pointBones, std::vector<int32_t>{1});
    EXPECT_EQ(tube->animationRange("walk"), (20u << 16) | 0u);
    EXPECT_EQ(tube->animationRange("walk_reverse"), (0u << 16) | 20u);
    EXPECT_EQ(tube->animationRange("attack"), (60u << 16) | 41u);
}

TEST_F(StandInModelTest, UsesAndPersistence) {
    ModelData* evil = ModelData::acquire("evil_castle.rkm2");
    ASSERT_NE(evil, nullptr);
    EXPECT_EQ(ModelData::acquire("evil_castle.rkm2"), evil);
    evil->releaseUse();
    EXPECT_TRUE(evil->loaded);
    evil->releaseUse();
    EXPECT_FALSE(evil->loaded);
    EXPECT_EQ(evil->collection, nullptr);
    EXPECT_EQ(ModelData::find("evil_castle.rkm2"), evil) << "cached";

    ModelData* main = ModelData::preload("main_castle.rkm2");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ModelData::acquire("main_castle.rkm2"), main);
    main->releaseUse();
    EXPECT_TRUE(main->loaded);
    ModelData::unpersist("main_castle.rkm2");
    EXPECT_FALSE(main->loaded);
    EXPECT_EQ(main->collection, nullptr);
}

TEST_F(StandInModelTest, QualityAndPickingVariants) {
    ModelData* box = ModelData::acquire("box.rkm2");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->collectionCount, 2);
    ASSERT_NE(box->mediumCollection, nullptr);
    EXPECT_EQ(box->mediumCollection->meshes.size(), 2u);
    EXPECT_EQ(box->maxMeshCount, 2) << "the medium level has more meshes";
    ASSERT_NE(box->hitCollection, nullptr);
    auto& hit = static_cast<Rkm2Model&>(*box->hitCollection->meshes.at(0));
    EXPECT_EQ(hit.pickingTriangles, 12);
    EXPECT_EQ(hit.attributes[KeldModel::kSlotPosition].data, nullptr);
    EXPECT_EQ(hit.vertexBuffer, nullptr);
}

TEST_F(StandInModelTest, NamedAnimationsOfTheSideFile) {
    ModelData* tube = ModelData::acquire("tube.rkm2");
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->animationNames, (std::vector<std::string>{"attack", "idle", "walk"}));
    EXPECT_EQ(tube->animationRanges, (std::vector<int32_t>{(60 << 16) | 41, (40 << 16) | 21, (20 << 16) | 0}));
}

TEST_F(StandInModelTest, AnLqVariantLoadsWithItsAnimationSource) {
    File::defaultVariantTags = File::kTagLq;
    ModelData* tube = ModelData::acquire("tube.rkm2");
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->fileName, "tube@lq.rkm2");
    EXPECT_EQ(tube->collection->meshes.at(0)->vertexCount, 5 * 7);
    ASSERT_NE(tube->animationSource, nullptr);
    EXPECT_EQ(tube->animationCollection, tube->animationSource.get());
    const KeldModelCollection& source = *tube->animationSource;
    EXPECT_EQ(source.name, "tube.rkm2");
    EXPECT_EQ(source.bones.size(), 2u);
    EXPECT_EQ(source.keyCount(), 4);
    EXPECT_EQ(source.meshes.at(0)->attributes[KeldModel::kSlotPosition].data, nullptr) << "no geometry";
    EXPECT_TRUE(source.materials.empty());
}

TEST_F(StandInModelTest, ResourceEvents) {
    ModelData* held = ModelData::acquire("evil_castle.rkm2");
    ModelData* kept = ModelData::preload("main_castle.rkm2");
    ModelData* idle = ModelData::getOrLoad("tube.rkm2");
    ASSERT_TRUE(held && kept && idle);
    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_GPU_RESOURCES);
    for (ModelData* m : {held, kept, idle}) EXPECT_FALSE(m->loaded) << m->name;
    GlobalEvents::dispatchEvent(GlobalEvents::RESTORE_GPU_RESOURCES);
    EXPECT_TRUE(held->loaded);
    EXPECT_TRUE(kept->loaded);
    EXPECT_FALSE(idle->loaded);
    EXPECT_NE(held->collection->meshes.at(0)->vertexBuffer, nullptr) << "uploaded again";
    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
    EXPECT_EQ(ModelData::find("evil_castle.rkm2"), nullptr);
    EXPECT_EQ(ModelData::find("main_castle.rkm2"), nullptr);
}

TEST_F(StandInModelTest, LoadedWithTheirTexturesOnTheRecordingBackEnd) {
    File::setResourceRoot("");
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    for (const char* name : {"box.rkm2", "tube.rkm2"}) {
        ModelData* model = ModelData::acquire(name);
        ASSERT_NE(model, nullptr) << name;
        TextureData* texture = diffuseTexture(*model->collection);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_TRUE(texture->isReady()) << name;
        EXPECT_EQ(texture->imageWidth, 64) << name;
        for (const KeldModel* mesh : model->collection->meshes) EXPECT_NE(mesh->vertexBuffer, nullptr) << name;
        model->releaseUse();
    }
}

// --- Mesa ------------------------------------------------------------------------

class StandInModelMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        test::clearFileState();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    }
    void releaseResources() override {
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    }
    void afterGraphics() override { test::clearFileState(); }
};

INSTANTIATE_TEST_SUITE_P(Versions, StandInModelMesaTest, ::testing::Values(30), versionName);

TEST_P(StandInModelMesaTest, TheBoxAndTheTubeLoadWithTheirTextures) {
    // The texel at (12, 20) of each picture: the box's dark checker square,
    // the tube's blue band.
    const std::pair<const char*, std::array<uint8_t, 4>> rows[] = {{"box.rkm2", {150, 80, 30, 255}},
                                                                    {"tube.rkm2", {50, 90, 200, 255}}};
    for (const auto& [name, colour] : rows) {
        SCOPED_TRACE(name);
        ModelData* model = ModelData::acquire(name);
        ASSERT_NE(model, nullptr);
        for (const KeldModel* mesh : model->collection->meshes) EXPECT_NE(mesh->vertexBuffer, nullptr);
        TextureData* texture = diffuseTexture(*model->collection);
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(texture->isReady());
        const Bytes drawn = sampled(*texture->texture());
        ASSERT_EQ(drawn.size(), size_t(64 * 64 * 4));
        // Pictures go up bottom row first.
        const uint8_t* texel = &drawn[size_t((63 - 20) * 64 + 12) * 4];
        EXPECT_EQ((std::array<uint8_t, 4>{texel[0], texel[1], texel[2], texel[3]}), colour);
    }
}

}  // namespace
}  // namespace keld::testing
