// The side file of a model file: materials and their maps, texture sets,
// back-face culling, animation ranges and light maps, read from markup onto
// a collection, and through a whole load of a model file from the bundle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Rkm2TestSupport.h"
#include "engine/resources/model/BoneControllers.h"
#include "engine/resources/model/ModelData.h"

namespace keld::testing {
namespace {

class ModelSideFileTest : public Rkm2Test {
protected:
    void SetUp() override {
        Rkm2Test::SetUp();
        std::map<std::string, Bytes> files;
        for (const char* name : {"wall", "wall_snow", "wall_night", "n", "n_snow", "mask", "light"}) {
            files[std::string(name) + ".png"] = pngFile(4, 4);
        }
        useBundle(files);
    }
    void TearDown() override {
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        Rkm2Test::TearDown();
    }

    // A collection of `meshes` empty meshes that read the markup as its side
    // file; `before` runs before the readers.
    static std::unique_ptr<Rkm2Collection> readSide(const std::string& markup, int meshes = 0,
                                                    const std::function<void(Rkm2Collection&)>& before = {}) {
        auto c = std::make_unique<Rkm2Collection>();
        c->name = "side.rkm2";
        EXPECT_TRUE(c->sideData.parseMarkup(markup)) << markup;
        for (int i = 0; i < meshes; ++i) c->meshes.push_back(new Rkm2Model(c.get(), i));
        if (before) before(*c);
        c->readRenderObjects();
        c->readMaterialSets();
        return c;
    }
    // One material of these maps.
    static std::string withMaps(const std::string& maps) {
        return "<model><materialSets><material><name>m</name>" + maps + "</material></materialSets></model>";
    }
    static std::string map(const std::string& name, const std::string& texture, const std::string& more = "") {
        return "<maps><name>" + name + "</name><texture>" + texture + "</texture>" + more + "</maps>";
    }
    static KeldModelMaterialMap& slot(const Rkm2Collection& c, int slotIndex, size_t material = 0) {
        return *c.materials.at(material)->maps[size_t(slotIndex)];
    }
    static int uses(const char* texture) {
        const TextureData* t = TextureData::find(texture);
        return t ? t->useCount : -1;
    }
};

struct CountCase {
    const char* name;
    const char* markup;
    int32_t textureSetCount;
};

TEST_F(ModelSideFileTest, TextureSetCountIsTheFirstEntrysTexturesAtLeastOne) {
    const CountCase cases[] = {
        {"no texture sets", "<model/>", 1},
        {"three textures",
         "<model><textureSets><texture>a.png</texture><texture>b.png</texture><texture>c.png</texture>"
         "</textureSets></model>",
         3},
        {"only the first entry counts",
         "<model><textureSets><texture>a.png</texture><texture>b.png</texture></textureSets>"
         "<textureSets><texture>c.png</texture><texture>d.png</texture><texture>a.png</texture></textureSets></model>",
         2},
        {"a first entry without textures", "<model><textureSets><key>a</key></textureSets></model>", 1},
    };
    for (const CountCase& row : cases) {
        EXPECT_EQ(readSide(row.markup)->textureSetCount(), row.textureSetCount) << row.name;
    }
}

struct CullCase {
    const char* name;
    const char* markup;
    bool cull;
};

TEST_F(ModelSideFileTest, CullBackFacesOnlyForTheValueOne) {
    const CullCase cases[] = {
        {"1", "<model><properties><cullBackFaces>1</cullBackFaces></properties></model>", true},
        {"true", "<model><properties><cullBackFaces>true</cullBackFaces></properties></model>", true},
        {"2", "<model><properties><cullBackFaces>2</cullBackFaces></properties></model>", false},
        {"0", "<model><properties><cullBackFaces>0</cullBackFaces></properties></model>", false},
        {"absent", "<model><properties><other>1</other></properties></model>", false},
    };
    for (const CullCase& row : cases) EXPECT_EQ(readSide(row.markup)->cullBackFaces, row.cull) << row.name;
}

TEST_F(ModelSideFileTest, MaterialKeysAndTheirAbsentValues) {
    auto c = readSide(
        "<model><materialSets>"
        "<material><name>stone</name><shader>rock</shader><ambient><r>0.1</r><g>0.2</g><b>0.3</b></ambient>"
        "<diffuse><r>1</r><g>0.5</g><b>0.25</b></diffuse><specular><b>0.75</b></specular>"
        "<glossiness>0.4</glossiness><specularIntensity>2.5</specularIntensity><emission>1</emission>"
        "<alphaOverride>1</alphaOverride><hasAlpha>1</hasAlpha></material>"
        "<material><name>bare</name><hasAlpha>1</hasAlpha></material>"
        "</materialSets></model>");
    ASSERT_EQ(c->materials.size(), 2u);
    auto& stone = static_cast<Rkm2Material&>(*c->materials[0]);
    auto& bare = static_cast<Rkm2Material&>(*c->materials[1]);
    EXPECT_EQ(stone.name, "stone");
    EXPECT_EQ(stone.shader, "rock");
    EXPECT_EQ(stone.ambient, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(stone.diffuse, (std::array<float, 3>{1.0f, 0.5f, 0.25f}));
    EXPECT_EQ(stone.specular, (std::array<float, 3>{0.0f, 0.0f, 0.75f}));
    EXPECT_FLOAT_EQ(stone.glossiness, 0.4f);
    EXPECT_FLOAT_EQ(stone.specularIntensity, 2.5f);
    EXPECT_FLOAT_EQ(stone.emission, 1.0f);
    EXPECT_TRUE(stone.hasAlpha(0));
    EXPECT_EQ(bare.index, 1);
    EXPECT_EQ(bare.collection, c.get());
    EXPECT_EQ(bare.name, "bare");
    EXPECT_EQ(bare.shader, "");
    // Absent: 0, not the material's own 1, so no specular light unasked.
    EXPECT_EQ(bare.specularIntensity, 0.0f);
    // The file's alpha flag speaks only with its override.
    EXPECT_TRUE(bare.hasAlphaFlag);
    EXPECT_FALSE(bare.hasAlpha(0));
    for (KeldModelMaterialMap* m : bare.maps) EXPECT_EQ(m, KeldModelMaterialMap::sharedEmpty());
}

struct MapCase {
    const char* name;
    std::string maps;
    int slot;
    // Empty: the slot holds no map.
    const char* texture;
};

TEST_F(ModelSideFileTest, MapNamesChooseSlotsAndTheFirstOfASlotStays) {
    const MapCase cases[] = {
        {"specular colour gives way to a level after it",
         map("Specular Color", "a.png") + map("Specular Level", "b.png"), KeldModelMaterial::kSpecularMap, "b.png"},
        {"specular colour alone", map("Specular Color", "a.png"), KeldModelMaterial::kSpecularMap, "a.png"},
        {"two diffuse maps: the first", map("Diffuse Color", "a.png") + map("Diffuse Color", "b.png"),
         KeldModelMaterial::kDiffuseMap, "a.png"},
        {"bump", map("Bump", "c.png"), KeldModelMaterial::kBumpMap, "c.png"},
        {"reflection", map("Reflection", "c.png"), KeldModelMaterial::kReflectionMap, "c.png"},
        {"glossiness", map("Glossiness", "d.png"), KeldModelMaterial::kGlossinessMap, "d.png"},
        {"an unknown name", map("Self-Illumination", "a.png"), KeldModelMaterial::kDiffuseMap, ""},
    };
    for (const MapCase& row : cases) {
        auto c = readSide(withMaps(row.maps));
        const KeldModelMaterialMap& m = slot(*c, row.slot);
        if (*row.texture == '\0') {
            for (KeldModelMaterialMap* each : c->materials[0]->maps) {
                EXPECT_EQ(each, KeldModelMaterialMap::sharedEmpty()) << row.name;
            }
            continue;
        }
        EXPECT_TRUE(m.used && m.resident) << row.name;
        EXPECT_EQ(m.texture.name, row.texture) << row.name;
        // Only the map that stays holds a texture use.
        EXPECT_EQ(uses(row.texture), 1) << row.name;
        for (const char* other : {"a.png", "b.png", "c.png", "d.png"}) {
            if (std::strcmp(other, row.texture) != 0) {
                EXPECT_LE(uses(other), 0) << row.name << " " << other;
            }
        }
    }
}

TEST_F(ModelSideFileTest, MapKeysChannelsMethodAndMixMask) {
    auto c = readSide(withMaps(map("Normal", "n.png", "<channel>2</channel><method>3</method>") +
                               map("Diffuse Color", "wall.png",
                                   "<channel>1</channel><method>3</method><mixMaskChannel>4</mixMaskChannel>"
                                   "<mixMask>mask.png</mixMask>")));
    const KeldModelMaterialMap& normal = slot(*c, KeldModelMaterial::kNormalMap);
    const KeldModelMaterialMap& diffuse = slot(*c, KeldModelMaterial::kDiffuseMap);
    EXPECT_EQ(normal.channel, 2u);
    EXPECT_EQ(normal.method, 3);
    EXPECT_EQ(diffuse.channel, 1u);
    // The method is the normal map's alone.
    EXPECT_EQ(diffuse.method, KeldModelMaterialMap::kNoMethod);
    EXPECT_EQ(diffuse.mixMaskChannel, 4u);
    EXPECT_EQ(diffuse.mixMask.name, "mask.png");
    EXPECT_EQ(uses("mask.png"), 1);
}

TEST_F(ModelSideFileTest, WithoutResidentTexturesOnlyTheDiffuseMapLoads) {
    const std::string markup =
        "<model><textureSets><texture>n.png</texture><texture>n_snow.png</texture></textureSets>"
        "<textureSets><texture>wall.png</texture><texture>wall_snow.png</texture></textureSets>"
        "<materialSets><material>" +
        map("Diffuse Color", "wall.png") + map("Normal", "n.png") + "</material></materialSets></model>";
    auto c = readSide(markup, 0, [](Rkm2Collection& r) { r.texturesResident = false; });
    const KeldModelMaterialMap& normal = slot(*c, KeldModelMaterial::kNormalMap);
    EXPECT_TRUE(normal.used);
    EXPECT_FALSE(normal.resident);
    const TextureData* n = TextureData::find("n.png");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(normal.texture.texture, n);
    EXPECT_EQ(n->useCount, 0);
    EXPECT_FALSE(n->isReady());
    EXPECT_TRUE(normal.textureSets.empty());
    EXPECT_EQ(TextureData::find("n_snow.png"), nullptr);

    const KeldModelMaterialMap& diffuse = slot(*c, KeldModelMaterial::kDiffuseMap);
    EXPECT_TRUE(diffuse.resident);
    EXPECT_EQ(uses("wall.png"), 1);
    EXPECT_TRUE(TextureData::find("wall.png")->isReady());
    ASSERT_EQ(diffuse.textureSets.size(), 1u);
    EXPECT_EQ(uses("wall_snow.png"), 1);
}

TEST_F(ModelSideFileTest, ModelSettingsDropNormalMapsAndDeferTextures) {
    ModelSettings& settings = getModelSettings("settled.rkm2");
    settings.noNormalMap = true;
    settings.deferTextures = true;
    auto c = readSide(withMaps(map("Normal", "n.png") + map("Diffuse Color", "wall.png")), 0,
                      [](Rkm2Collection& r) { r.name = "settled.rkm2"; });
    settings.noNormalMap = false;
    settings.deferTextures = false;
    EXPECT_EQ(&slot(*c, KeldModelMaterial::kNormalMap), KeldModelMaterialMap::sharedEmpty());
    const KeldModelMaterialMap& diffuse = slot(*c, KeldModelMaterial::kDiffuseMap);
    EXPECT_TRUE(diffuse.retainLater);
    EXPECT_TRUE(diffuse.resident);
    // Registered, not retained until a texture set is drawn.
    EXPECT_EQ(uses("wall.png"), 0);
    EXPECT_EQ(TextureData::find("n.png"), nullptr);
}

TEST_F(ModelSideFileTest, MixesWithShortTilingListsTileTheRestAtZero) {
    auto c = readSide(withMaps(
        map("Diffuse Color", "wall.png",
            "<mixes>a.png</mixes><mixes>b.png</mixes><mixes>c.png</mixes>"
            "<mixTilingsX>2</mixTilingsX><mixTilingsY>3</mixTilingsY>") +
        map("Normal", "n.png",
            "<mixes>d.png</mixes><mixes>a.png</mixes><mixTilingsX>1</mixTilingsX><mixTilingsX>1.0005</mixTilingsX>"
            "<mixTilingsY>1</mixTilingsY><mixTilingsY>1</mixTilingsY>")));
    const KeldModelMaterialMap& diffuse = slot(*c, KeldModelMaterial::kDiffuseMap);
    // Mix 0 replaces the main texture, which gives its use back.
    EXPECT_EQ(diffuse.texture.name, "a.png");
    EXPECT_EQ(uses("wall.png"), 0);
    ASSERT_EQ(diffuse.mixes.size(), 2u);
    EXPECT_EQ(diffuse.mixes[0].name, "b.png");
    EXPECT_EQ(diffuse.mixes[1].name, "c.png");
    const std::vector<std::array<float, 2>> tilings = {{2, 3}, {0, 0}, {0, 0}};
    EXPECT_EQ(diffuse.mixTilings, tilings);
    EXPECT_TRUE(diffuse.hasTiling);

    const KeldModelMaterialMap& normal = slot(*c, KeldModelMaterial::kNormalMap);
    EXPECT_EQ(normal.texture.name, "d.png");
    ASSERT_EQ(normal.mixes.size(), 1u);
    EXPECT_FALSE(normal.hasTiling);
}

TEST_F(ModelSideFileTest, TextureSetsSwitchMainTexturesMixMasksAndMixLayers) {
    const std::string markup =
        "<model><textureSets><texture>wall.png</texture><texture>wall_snow.png</texture>"
        "<texture>wall_night.png</texture></textureSets>"
        "<textureSets><texture>nowhere.png</texture><texture>a.png</texture></textureSets>"
        "<textureSets><texture></texture><texture>b.png</texture></textureSets>"
        "<materialSets><material>" +
        map("Diffuse Color", "wall.png") + "</material><material>" +
        map("Diffuse Color", "n.png",
            "<mixMask>wall.png</mixMask><mixes>n.png</mixes><mixes>c.png</mixes><mixes>wall.png</mixes>") +
        "</material></materialSets></model>";
    auto c = readSide(markup);
    ASSERT_EQ(c->materials.size(), 2u);
    const KeldModelMaterialMap& plain = slot(*c, KeldModelMaterial::kDiffuseMap, 0);
    EXPECT_EQ(plain.textureForSet(0).name, "wall.png");
    EXPECT_EQ(plain.textureForSet(1).name, "wall_snow.png");
    EXPECT_EQ(plain.textureForSet(2).name, "wall_night.png");

    const KeldModelMaterialMap& mixed = slot(*c, KeldModelMaterial::kDiffuseMap, 1);
    EXPECT_EQ(mixed.textureForSet(1).name, "n.png");
    EXPECT_EQ(mixed.mixMaskForSet(1).name, "wall_snow.png");
    EXPECT_EQ(mixed.mixMaskForSet(2).name, "wall_night.png");
    EXPECT_EQ(mixed.mixForSet(0, 1).name, "c.png");
    EXPECT_EQ(mixed.mixForSet(1, 0).name, "wall.png");
    EXPECT_EQ(mixed.mixForSet(1, 1).name, "wall_snow.png");
    EXPECT_EQ(mixed.mixForSet(1, 2).name, "wall_night.png");
    // Every alternative holds its own use: main texture, mix mask, mix layer.
    EXPECT_EQ(uses("wall_snow.png"), 3);
    EXPECT_EQ(uses("wall_night.png"), 3);
    // A key no texture has changes nothing; nor does an empty key, which
    // would otherwise match the first map's missing mix mask.
    EXPECT_EQ(TextureData::find("nowhere.png"), nullptr);
    EXPECT_EQ(uses("a.png"), -1);
    EXPECT_EQ(uses("b.png"), -1);
    EXPECT_TRUE(plain.mixMaskSets.empty());
}

// Writes every range it is given into a journal.
struct JournalAnimationSet : ModelAnimationSet {
    void defineAnimation(std::string_view name, int32_t start, int32_t end) override {
        journal.push_back(std::string(name) + " " + std::to_string(start) + " " + std::to_string(end));
    }
    std::vector<std::string> journal;
};

JournalAnimationSet* journalSet = nullptr;

TEST_F(ModelSideFileTest, AnimationsInNameOrderEachWithItsReverse) {
    JournalAnimationSet set;
    journalSet = &set;
    const AnimationSetLookup previous = setAnimationSetLookup([](std::string_view model) -> ModelAnimationSet* {
        return model == "side" ? journalSet : nullptr;
    });
    auto c = readSide(
        "<model><animations><walk><start>10</start><end>40</end></walk><attack/>"
        "<walk><start>1</start><end>2</end></walk></animations></model>",
        0, [](Rkm2Collection& r) { r.bones.resize(1); });
    setAnimationSetLookup(previous);
    journalSet = nullptr;
    const std::vector<std::string> expected = {"attack 0 0", "attack_reverse 0 0", "walk 10 40", "walk_reverse 40 10"};
    EXPECT_EQ(set.journal, expected);
    EXPECT_EQ(c->animationRange("walk"), (40u << 16) | 10u);
    EXPECT_EQ(c->animationRange("walk_reverse"), (10u << 16) | 40u);
}

TEST_F(ModelSideFileTest, RenderObjectsNeedBothLightMapKeysAndAMesh) {
    auto c = readSide(
        "<model>"
        "<renderObjects><index>0</index><shader>lit</shader><lightmapChannel>1</lightmapChannel>"
        "<lightmapTexture>light.png</lightmapTexture></renderObjects>"
        "<renderObjects><index>1</index><shader>ignored</shader><lightmapTexture>light.png</lightmapTexture>"
        "</renderObjects>"
        "<renderObjects><index>2</index><shader>plain</shader><lightmapChannel>2</lightmapChannel>"
        "<lightmapTexture></lightmapTexture></renderObjects>"
        "<renderObjects><index>3</index><shader>past</shader><lightmapChannel>1</lightmapChannel>"
        "<lightmapTexture>a.png</lightmapTexture></renderObjects>"
        "<renderObjects><index>-1</index><shader>before</shader><lightmapChannel>1</lightmapChannel>"
        "<lightmapTexture>b.png</lightmapTexture></renderObjects>"
        "</model>",
        3);
    const KeldModel& lit = *c->meshes[0];
    EXPECT_EQ(lit.shaderName, "lit");
    EXPECT_EQ(lit.lightMapChannel, 1);
    EXPECT_EQ(lit.lightMapName, "light.png");
    ASSERT_EQ(lit.lightMap, TextureData::find("light.png"));
    EXPECT_EQ(lit.lightMap->useCount, 1);
    EXPECT_TRUE(lit.lightMap->isReady());

    const KeldModel& untouched = *c->meshes[1];
    EXPECT_EQ(untouched.shaderName, "");
    EXPECT_EQ(untouched.lightMapChannel, -1);

    const KeldModel& plain = *c->meshes[2];
    EXPECT_EQ(plain.shaderName, "plain");
    EXPECT_EQ(plain.lightMapChannel, 2);
    EXPECT_EQ(plain.lightMap, TextureData::emptyTexture());

    // Objects past the meshes name nothing and load nothing.
    EXPECT_EQ(TextureData::find("a.png"), nullptr);
    EXPECT_EQ(TextureData::find("b.png"), nullptr);
}

// --- A whole load ---------------------------------------------------------------


// One triangle "m" of material 0 with int16 positions and float coordinates
// on texture channels 0 and 1; one key, one frame.
const std::string kHeader = std::string("m", 2) + ints({0, 1, 3, 3, 2});
const std::string kPositionKind = ints({4, 2, 2, 3, 1});
const std::string kPositions = u16s({0, 0, 0, 1, 0, 0, 0, 1, 0});
const std::string kChannel0Kind = ints({0, 6, 4, 2, 1});
const std::string kChannel0 = floats({0, 0, 1, 0, 0, 1});
const std::string kChannel1Kind = ints({1, 6, 4, 2, 1});
const std::string kChannel1 = floats({0.5f, 0.5f, 0.75f, 0.5f, 0.5f, 0.75f});
const std::string kKeyTable = u16s({0});

std::string chunkedFile() {
    const std::vector<std::pair<std::string, std::string>> chunks = {
        {"data", floats({0, 1}) + ints({1, 1, 1, 1}) + kHeader + ints({3}) + kChannel1Kind + kPositionKind +
                     kChannel0Kind},
        {"anim", u16s({0, 0})},
        {"face", u16s({0, 1, 2})},
        {"chnd", kPositions + kKeyTable + kChannel0 + kKeyTable + kChannel1 + kKeyTable},
    };
    std::string out = std::string("rkm2", 5) + floats({1.03f}) + ints({int32_t(chunks.size())});
    for (const auto& [tag, bytes] : chunks) out += tag + ints({int32_t(bytes.size())});
    for (size_t i = chunks.size(); i < 10; ++i) out += "    " + ints({0});
    for (const auto& chunk : chunks) out += chunk.second;
    return out;
}

std::string legacyFile() {
    return std::string("rkm2", 5) + floats({1.0f, 0, 1}) + ints({1, 1}) + u16s({0, 0}) + ints({0, 1}) + kHeader +
           u16s({0, 1, 2}) + ints({3}) + kChannel1Kind + kChannel1 + kKeyTable + kPositionKind + kPositions +
           kKeyTable + kChannel0Kind + kChannel0 + kKeyTable + floats({0, 0, 0, 1, 0, 0, 0, 1, 1, 0});
}

const char* const kSideFile =
    "<model><materialSets><material><name>m</name><maps><name>Diffuse Color</name><texture>wall.png</texture>"
    "<channel>0</channel></maps></material></materialSets>"
    "<renderObjects><index>0</index><shader>lit</shader><lightmapChannel>1</lightmapChannel>"
    "<lightmapTexture>light.png</lightmapTexture></renderObjects>"
    "<animations><walk><start>0</start><end>20</end></walk><idle><start>21</start><end>40</end></idle></animations>"
    "</model>";

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct LoadCase {
    const char* name;
    std::string file;
};

TEST_F(ModelSideFileTest, LoadMapsChannelsThroughTheSideFilesMaterialsAndLightMaps) {
    const LoadCase cases[] = {{"chunked", chunkedFile()}, {"older", legacyFile()}};
    for (const LoadCase& row : cases) {
        useBundle({{"castle.rkm2", bytesOf(row.file)}, {"castle.xml", bytesOf(kSideFile)}});
        Rkm2Collection c;
        ASSERT_TRUE(c.load("castle.rkm2")) << row.name;
        ASSERT_EQ(c.meshes.size(), 1u) << row.name;
        const KeldModel& m = *c.meshes[0];
        ASSERT_EQ(c.materials.size(), 1u) << row.name;
        EXPECT_EQ(m.material, c.materials[0]) << row.name;
        EXPECT_EQ(m.lightMapName, "light.png") << row.name;
        const VertexAttributeArray& uv = m.attributes[KeldModel::kSlotUv];
        const VertexAttributeArray& lightUv = m.attributes[KeldModel::kSlotLightMapUv];
        ASSERT_NE(uv.data, nullptr) << row.name;
        ASSERT_NE(lightUv.data, nullptr) << row.name;
        EXPECT_EQ(std::memcmp(uv.data, kChannel0.data(), kChannel0.size()), 0) << row.name;
        EXPECT_EQ(std::memcmp(lightUv.data, kChannel1.data(), kChannel1.size()), 0) << row.name;
        EXPECT_EQ(c.animationRange("idle_reverse"), (21u << 16) | 40u) << row.name;
    }
}

TEST_F(ModelSideFileTest, NamedAnimationsReachTheModel) {
    useBundle({{"castle.rkm2", bytesOf(chunkedFile())}, {"castle.xml", bytesOf(kSideFile)}});
    ModelData* model = ModelData::acquire("castle.rkm2");
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->loaded);
    EXPECT_EQ(model->animationNames, (std::vector<std::string>{"idle", "walk"}));
    EXPECT_EQ(model->animationRanges, (std::vector<int32_t>{(40 << 16) | 21, (20 << 16) | 0}));
    EXPECT_EQ(model->collection->animationRange("walk_reverse"), 20u);
    model->releaseUse();
}

}  // namespace
}  // namespace keld::testing
