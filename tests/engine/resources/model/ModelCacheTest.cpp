// Model resources and the model cache over JSON model files in a temporary
// bundle: uses and persistence, quality and picking variants, the "@lq"
// animation source, named animations, users, the process-wide events and the
// lighting switch.
#include <string>
#include <vector>

#include "Rkm2TestSupport.h"
#include "engine/data/Data.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/ModelData.h"
#include "engine/resources/model/ModelUser.h"

namespace keld::testing {
namespace {

// A model document of `meshes` one-triangle objects; the first uses a
// material with a normal map.
Bytes modelFile(int meshes) {
    std::string json = R"({"materials": [{"name": "m", "maps": [{"type": "normal", "texture": "a.png"}]}],
        "objects": [)";
    for (int i = 0; i < meshes; ++i) {
        json += std::string(i ? "," : "") + R"({"name": "o)" + std::to_string(i) + R"(", "material": "m",
            "faces": [0, 1, 2], "channels": [{"name": "position", "data": [0, 0, 0, 1, 0, 0, 0, 1, 0]}]})";
    }
    json += "]}";
    return Bytes(json.begin(), json.end());
}

// A user that writes what it heard into a journal, and what the model held then.
struct JournalUser : ModelUser {
    JournalUser(std::string name, std::vector<std::string>& journal, ModelData*& model)
        : name(std::move(name)), journal(journal), model(model) {}
    void onModelDataLoaded() override {
        journal.push_back(name + ".loaded" + (model && model->collection ? "+collection" : ""));
    }
    void onModelDataUnloaded() override {
        journal.push_back(name + ".unloaded" + (model && model->collection ? "+collection" : ""));
    }
    std::string name;
    std::vector<std::string>& journal;
    ModelData*& model;
};

// Writes the LOADED and UNLOADED events of a resource into a journal.
struct EventJournal : ReferenceObject {
    void onLoaded() { journal->push_back("LOADED"); }
    void onUnloaded() { journal->push_back("UNLOADED"); }
    std::vector<std::string>* journal = nullptr;
};

class ModelCacheTest : public Rkm2Test {
protected:
    void SetUp() override {
        Rkm2Test::SetUp();
        useBundle({{"a.png", pngFile(4, 4)},
                   {"evil_castle.rkm2json", modelFile(1)},
                   {"main_castle.rkm2json", modelFile(1)},
                   {"tower.rkm2json", modelFile(1)},
                   {"mq_tower.rkm2json", modelFile(2)},
                   {"hit_tower.rkm2json", modelFile(1)},
                   {"tube.rkm2json", modelFile(1)},
                   {"tube@lq.rkm2json", modelFile(1)},
                   {"picture.png", pngFile(4, 4)},
                   {"picture.rkm2json.txt", modelFile(1)}});
    }
    void TearDown() override {
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        if (IGraphics* graphics = graphicsInstance()) graphics->renderSettings()->fullLighting = true;
        Rkm2Test::TearDown();
    }
    static bool normalMapResident(const ModelData& model) {
        return model.collection->materials.at(0)->maps[KeldModelMaterial::kNormalMap]->resident;
    }
};

TEST_F(ModelCacheTest, UsesUnloadAtTheLastReleaseAndTheModelStaysCached) {
    ModelData* first = ModelData::acquire("evil_castle.rkm2json");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ModelData::acquire("evil_castle.rkm2json"), first);
    EXPECT_EQ(first->useCount, 2);
    first->releaseUse();
    EXPECT_TRUE(first->loaded);
    EXPECT_NE(first->collection, nullptr);
    first->releaseUse();
    EXPECT_FALSE(first->loaded);
    EXPECT_EQ(first->collection, nullptr);
    EXPECT_EQ(first->collectionCount, 0);
    EXPECT_EQ(first->animationCollection, nullptr);
    EXPECT_EQ(ModelData::find("evil_castle.rkm2json"), first);
    // Acquired again, the cached model loads again.
    EXPECT_EQ(ModelData::acquire("evil_castle.rkm2json"), first);
    EXPECT_TRUE(first->loaded);
}

TEST_F(ModelCacheTest, PersistenceKeepsAModelUntilUnpersisted) {
    ModelData* castle = ModelData::preload("main_castle.rkm2json");
    ASSERT_NE(castle, nullptr);
    EXPECT_TRUE(castle->persistent);
    EXPECT_EQ(ModelData::acquire("main_castle.rkm2json"), castle);
    castle->releaseUse();
    EXPECT_TRUE(castle->loaded);
    ModelData::unpersist("main_castle.rkm2json");
    EXPECT_FALSE(castle->persistent);
    EXPECT_FALSE(castle->loaded);
    EXPECT_EQ(castle->collection, nullptr);

    // Still in use: unpersist leaves it loaded.
    ModelData::preload("main_castle.rkm2json");
    ModelData::acquire("main_castle.rkm2json");
    ModelData::unpersist("main_castle.rkm2json");
    EXPECT_TRUE(castle->loaded);

    requestQuit();
    EXPECT_EQ(ModelData::preload("evil_castle.rkm2json"), nullptr);
    EXPECT_EQ(ModelData::find("evil_castle.rkm2json"), nullptr);
}

TEST_F(ModelCacheTest, NamesThatGiveNoModel) {
    struct Row {
        const char* name;
        const char* model;
    } rows[] = {
        {"empty", ""},
        {"not in the bundle", "missing.rkm2json"},
        {"not a model file", "picture.png"},
        {"model text under another extension", "picture.rkm2json.txt"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ModelData::acquire(row.model), nullptr) << row.name;
        EXPECT_EQ(ModelData::getOrLoad(row.model), nullptr) << row.name;
        EXPECT_EQ(ModelData::find(row.model), nullptr) << row.name << ": nothing cached";
    }
    ModelData picture("picture.png");
    EXPECT_EQ(picture.format, -1);
    EXPECT_EQ(ModelData("CASTLE.RKM2").format, 0);
    EXPECT_FALSE(picture.load());
    EXPECT_FALSE(ModelData::emptyModel()->load());
    EXPECT_TRUE(ModelData::emptyModel()->name.empty());
}

TEST_F(ModelCacheTest, QualityAndPickingVariants) {
    ModelData* tower = ModelData::acquire("tower.rkm2json");
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->fileName, "tower.rkm2json");
    EXPECT_EQ(tower->collectionCount, 2);
    EXPECT_EQ(tower->collections[0], tower->collection.get());
    EXPECT_EQ(tower->collections[1], tower->mediumCollection.get());
    EXPECT_EQ(tower->collections[2], nullptr);
    EXPECT_EQ(tower->lowCollection, nullptr);
    EXPECT_EQ(tower->maxMeshCount, 2);
    EXPECT_EQ(tower->animationCollection, tower->collection.get());
    ASSERT_NE(tower->hitCollection, nullptr);
    KeldModel& hit = *tower->hitCollection->meshes.at(0);
    EXPECT_FALSE(static_cast<Rkm2Model&>(hit).pickingCache.empty()) << "picking-only";
    EXPECT_EQ(hit.vertexBuffer, nullptr);
    EXPECT_EQ(hit.attributes[KeldModel::kSlotPosition].data, nullptr);
    EXPECT_NE(tower->collection->meshes.at(0)->vertexBuffer, nullptr) << "the drawn levels are uploaded";
    EXPECT_NE(tower->mediumCollection->meshes.at(0)->vertexBuffer, nullptr);
}

TEST_F(ModelCacheTest, AnLqVariantLoadsWithTheUntaggedFileAsItsAnimationSource) {
    File::defaultVariantTags = File::kTagLq;
    ModelData* tube = ModelData::acquire("tube.rkm2json");
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->fileName, "tube@lq.rkm2json");
    EXPECT_TRUE(tube->chosenTags & File::kTagLq);
    ASSERT_NE(tube->animationSource, nullptr);
    EXPECT_EQ(tube->animationCollection, tube->animationSource.get());
    EXPECT_EQ(tube->animationSource->name, "tube.rkm2json");
    EXPECT_FALSE(tube->animationSource->loadGeometry);
    EXPECT_FALSE(tube->animationSource->loadMaterials);
    EXPECT_EQ(tube->collectionCount, 1) << "the source is not drawn";
    tube->releaseUse();
    EXPECT_EQ(tube->animationSource, nullptr);

    File::defaultVariantTags = 0;
    ModelData::getOrLoad("tube.rkm2json");
    EXPECT_EQ(tube->fileName, "tube.rkm2json");
    EXPECT_EQ(tube->animationSource, nullptr);
    EXPECT_EQ(tube->animationCollection, tube->collection.get());
}

TEST_F(ModelCacheTest, NamedAnimationsInByteOrderOfTheirNames) {
    Data side;
    ASSERT_TRUE(side.parseMarkup(R"(<model><animations>
        <walk><start>0</start><end>20</end></walk>
        <idle><start>21</start><end>40</end></idle>
        <attack><start>-1</start><end>70000</end></attack>
        </animations></model>)"));
    ModelData model("named.rkm2json");
    model.readAnimations(side);
    EXPECT_EQ(model.animationNames, (std::vector<std::string>{"attack", "idle", "walk"}));
    EXPECT_EQ(model.animationRanges,
              (std::vector<int32_t>{int32_t((70000u << 16) | 0xffffu), (40 << 16) | 21, (20 << 16) | 0}));
    ModelData none("none.rkm2json");
    none.readAnimations(Data());
    EXPECT_TRUE(none.animationNames.empty());
}

TEST_F(ModelCacheTest, UsersHearLoadsAndUnloadsInListOrder) {
    std::vector<std::string> journal;
    ModelData* model = nullptr;
    JournalUser a("a", journal, model), b("b", journal, model), c("c", journal, model);
    model = ModelData::preload("evil_castle.rkm2json");
    ASSERT_NE(model, nullptr);
    for (ModelUser* user : {static_cast<ModelUser*>(&a), static_cast<ModelUser*>(&b), static_cast<ModelUser*>(&c)}) {
        model->addUser(user);
    }
    model->addUser(&c);
    model->addUser(&a);
    EXPECT_EQ(model->users().count, 3) << "listed once";
    model->removeUser(&b);
    model->removeUser(&b);
    EXPECT_EQ(model->users().count, 2);
    EXPECT_EQ(a.nextModelUser, &c);
    EXPECT_EQ(c.previousModelUser, &a);
    EXPECT_EQ(b.nextModelUser, nullptr);

    EventJournal events;
    events.journal = &journal;
    model->addEventListener(ResourceFile::LOADED, SpecificFunctor(&events, &EventJournal::onLoaded));
    model->addEventListener(ResourceFile::UNLOADED, SpecificFunctor(&events, &EventJournal::onUnloaded));
    model->unload();
    EXPECT_TRUE(model->load());
    EXPECT_EQ(journal, (std::vector<std::string>{"a.unloaded+collection", "c.unloaded+collection", "UNLOADED",
                                                 "a.loaded+collection", "c.loaded+collection", "LOADED"}));
    EXPECT_FALSE(model->load()) << "loaded already";

    // Deleted with the cache: the users are let go, not left linked.
    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
    EXPECT_EQ(a.nextModelUser, nullptr);
    EXPECT_EQ(c.previousModelUser, nullptr);
}

TEST_F(ModelCacheTest, GpuLossUnloadsEverythingAndRestoresWhatIsHeld) {
    ModelData* held = ModelData::acquire("evil_castle.rkm2json");
    ModelData* kept = ModelData::preload("main_castle.rkm2json");
    ModelData* idle = ModelData::getOrLoad("tower.rkm2json");
    ASSERT_TRUE(held && kept && idle);
    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_GPU_RESOURCES);
    for (ModelData* m : {held, kept, idle}) {
        EXPECT_FALSE(m->loaded) << m->name;
        EXPECT_EQ(m->collection, nullptr) << m->name;
    }
    GlobalEvents::dispatchEvent(GlobalEvents::RESTORE_GPU_RESOURCES);
    EXPECT_TRUE(held->loaded);
    EXPECT_TRUE(kept->loaded);
    EXPECT_FALSE(idle->loaded) << "neither used nor persistent";
    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
    EXPECT_EQ(ModelData::find("evil_castle.rkm2json"), nullptr);
    EXPECT_EQ(ModelData::find("tower.rkm2json"), nullptr);
}

TEST_F(ModelCacheTest, TheLightingSwitchReachesEveryCachedModel) {
    ModelData* castle = ModelData::acquire("evil_castle.rkm2json");
    ASSERT_NE(castle, nullptr);
    EXPECT_TRUE(normalMapResident(*castle));
    RenderSettings& settings = *graphicsInstance()->renderSettings();
    settings.fullLighting = false;
    runModelLightingHook();
    EXPECT_FALSE(normalMapResident(*castle));
    ModelData::resumeAllGraphics();
    EXPECT_FALSE(normalMapResident(*castle)) << "no resume while lighting is off";
    settings.fullLighting = true;
    runModelLightingHook();
    EXPECT_TRUE(normalMapResident(*castle));

    // Loaded while lighting is off, detail maps start off.
    settings.fullLighting = false;
    ModelData* tower = ModelData::acquire("tower.rkm2json");
    ASSERT_NE(tower, nullptr);
    EXPECT_FALSE(tower->collection->texturesResident);
    EXPECT_FALSE(tower->mediumCollection->texturesResident);
}

}  // namespace
}  // namespace keld::testing
