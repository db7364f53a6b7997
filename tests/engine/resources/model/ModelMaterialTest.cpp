// Model materials and their texture maps over the real texture registry:
// which records hold a use of which texture, as maps are filled, made
// resident or not, asked for a texture set and destroyed.
#include <memory>

#include "engine/resources/model/KeldModelMaterial.h"
#include "engine/resources/texture/TextureTestSupport.h"
#include "support/LogCapture.h"

namespace keld::testing {
namespace {

struct TestMaterial : KeldModelMaterial {
    using KeldModelMaterial::KeldModelMaterial;
    bool hasAlpha(int32_t set) const override { return set == 1; }
};

// A fake owner: the material only passes the pointer on.
KeldModelCollection* const kCollection = reinterpret_cast<KeldModelCollection*>(0x1000);

class ModelMaterialTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        std::map<std::string, Bytes> files;
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "mask", "mask2", "rock", "rock@da"}) {
            files[std::string(name) + ".png"] = pngFile(4, 4);
        }
        useBundle(files);
    }
    static TextureData* tex(const char* name) { return TextureData::getOrCreate(name); }
    static int uses(const char* name) { return tex(name)->useCount; }

    test::LogCapture quiet;  // the load lines of every retain
};

TEST_F(ModelMaterialTest, ANewMaterialHasSixSharedEmptyMaps) {
    KeldModelMaterialMap* empty = KeldModelMaterialMap::sharedEmpty();
    {
        TestMaterial material(kCollection, 3);
        EXPECT_EQ(material.index, 3);
        EXPECT_EQ(material.collection, kCollection);
        EXPECT_EQ(material.specularIntensity, 1.0f);
        for (KeldModelMaterialMap* map : material.maps) EXPECT_EQ(map, empty);
        EXPECT_TRUE(material.hasAlpha(1));
    }
    // Not deleted by the material, and nothing about it is in use.
    EXPECT_FALSE(empty->used);
    EXPECT_FALSE(empty->resident);
    EXPECT_EQ(empty->method, KeldModelMaterialMap::kNoMethod);
    EXPECT_EQ(empty->texture.texture, TextureData::emptyTexture());
    EXPECT_EQ(empty->mixMask.texture, TextureData::emptyTexture());
    EXPECT_FALSE(empty->texture.retained);
    empty->setResident(true);  // not used: stays as it is
    EXPECT_FALSE(empty->resident);
}

TEST_F(ModelMaterialTest, CreateMapFillsAnEmptyEntryOnce) {
    TestMaterial material(kCollection, 0);
    KeldModelMaterialMap* first = material.createMap(KeldModelMaterial::kNormalMap, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(material.maps[2], first);
    EXPECT_EQ(first->collection, kCollection);
    EXPECT_TRUE(first->used);
    EXPECT_FALSE(first->resident);
    EXPECT_EQ(first->texture.texture, nullptr);
    EXPECT_EQ(first->mixMask.texture, TextureData::emptyTexture());
    EXPECT_EQ(material.createMap(2, true), nullptr);
    EXPECT_EQ(material.maps[2], first);
    EXPECT_FALSE(first->resident);
    EXPECT_EQ(material.createMap(-1, true), nullptr);
    EXPECT_EQ(material.createMap(6, true), nullptr);
    for (int i : {0, 1, 3, 4, 5}) EXPECT_EQ(material.maps[size_t(i)], KeldModelMaterialMap::sharedEmpty());
}

TEST_F(ModelMaterialTest, SideFileMapNames) {
    const std::pair<const char*, int32_t> cases[] = {
        {"Diffuse Color", 0}, {"Bump", 1},       {"Normal", 2},     {"Specular Level", 3},
        {"Specular Color", 3}, {"Reflection", 4}, {"Glossiness", 5}, {"Opacity", -1},
    };
    for (const auto& [name, index] : cases) EXPECT_EQ(KeldModelMaterial::mapIndexOfName(name), index) << name;
}

TEST_F(ModelMaterialTest, AssigningRetainsOnlyOnAResidentMapThatDoesNotWait) {
    struct Case {
        const char* label;
        bool resident;
        bool retainLater;
        bool retained;
    };
    const Case cases[] = {
        {"resident", true, false, true},
        {"not resident", false, false, false},
        {"resident, retained later", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            KeldModelMaterialMap map(kCollection, c.resident);
            map.retainLater = c.retainLater;
            map.setTexture("a");
            EXPECT_EQ(map.texture.name, "a");
            EXPECT_EQ(map.texture.texture, tex("a"));
            EXPECT_EQ(map.texture.retained, c.retained);
            EXPECT_EQ(uses("a"), c.retained ? 1 : 0);
            EXPECT_EQ(tex("a")->isReady(), c.retained);
        }
        EXPECT_EQ(uses("a"), 0);
    }
}

TEST_F(ModelMaterialTest, AnEmptyNameGivesTheEmptyTextureAndNoUse) {
    KeldModelMaterialMap map(kCollection, true);
    map.setTexture("");
    map.addTextureSet("");
    map.addMix(1, "", 1, 1);
    EXPECT_EQ(map.texture.texture, TextureData::emptyTexture());
    EXPECT_FALSE(map.texture.retained);
    EXPECT_FALSE(map.textureSets[0].retained);
    EXPECT_FALSE(map.mixes[0].retained);
    EXPECT_EQ(TextureData::emptyTexture()->useCount, 0);
}

TEST_F(ModelMaterialTest, TheDaVariantIsNoted) {
    KeldModelMaterialMap map(kCollection, false);
    map.setTexture("rock.png");
    map.setMixMask("a.png");
    EXPECT_TRUE(map.texture.hasDaVariant);
    EXPECT_FALSE(map.mixMask.hasDaVariant);
    EXPECT_EQ(map.texture.texture, tex("rock"));
}

TEST_F(ModelMaterialTest, ReplacingATextureGivesUpTheOldUse) {
    KeldModelMaterialMap map(kCollection, true);
    map.setTexture("a");
    map.setTexture("b");
    EXPECT_EQ(uses("a"), 0);
    EXPECT_EQ(uses("b"), 1);
    EXPECT_EQ(map.texture.name, "b");
    map.setMixMask("mask");
    map.setMixMask("mask2");
    EXPECT_EQ(uses("mask"), 0);
    EXPECT_EQ(uses("mask2"), 1);
    map.setTexture("");
    EXPECT_EQ(uses("b"), 0);
    EXPECT_FALSE(map.texture.retained);
}

TEST_F(ModelMaterialTest, ResidencyRetainsAndReleasesEveryRecordOnce) {
    KeldModelMaterialMap map(kCollection, false);
    map.setTexture("a");
    map.addTextureSet("b");
    map.setMixMask("mask");
    map.addMixMaskSet("mask2");
    map.addMix(1, "c", 1, 1);
    map.addMixSet(0, "d");
    map.addMixSet(0, "a");  // the same texture in a second record: two uses
    const std::pair<const char*, int> held[] = {{"a", 2}, {"b", 1}, {"mask", 1}, {"mask2", 1}, {"c", 1}, {"d", 1}};
    for (const auto& [name, count] : held) EXPECT_EQ(uses(name), 0) << name;
    map.setResident(true);
    map.setResident(true);  // already resident: nothing more
    for (const auto& [name, count] : held) EXPECT_EQ(uses(name), count) << name;
    map.setResident(false);
    map.setResident(false);
    for (const auto& [name, count] : held) EXPECT_EQ(uses(name), 0) << name;
    EXPECT_FALSE(tex("a")->isReady());
}

TEST_F(ModelMaterialTest, ResidencyWithEmptyNamesRetainsNothing) {
    KeldModelMaterialMap map(kCollection, false);
    map.setTexture("");
    map.addTextureSet("");
    map.setResident(true);
    EXPECT_TRUE(map.resident);
    EXPECT_FALSE(map.texture.retained);
    EXPECT_FALSE(map.textureSets[0].retained);
    EXPECT_FALSE(map.mixMask.retained);
}

TEST_F(ModelMaterialTest, MixesAndTheirTilings) {
    struct Case {
        const char* label;
        float x, y;
        bool tiling;
    };
    const Case cases[] = {
        {"one", 1.0f, 1.0f, false},
        {"just above one", 1.0005f, 1.0f, false},
        {"just below one in y", 1.0f, 0.9995f, false},
        {"a hundredth off in x", 1.01f, 1.0f, true},
        {"a hundredth off in y", 1.0f, 0.99f, true},
        {"two", 2.0f, 2.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        KeldModelMaterialMap map(kCollection, true);
        map.setTexture("a");
        map.addMix(0, "b", c.x, c.y);  // replaces the main texture
        EXPECT_EQ(map.texture.name, "b");
        EXPECT_EQ(uses("a"), 0);
        EXPECT_EQ(uses("b"), 1);
        EXPECT_TRUE(map.mixes.empty());
        ASSERT_EQ(map.mixTilings.size(), 1u);
        EXPECT_EQ(map.mixTilings[0][0], c.x);
        EXPECT_EQ(map.mixTilings[0][1], c.y);
        EXPECT_EQ(map.hasTiling, c.tiling);
    }
}

TEST_F(ModelMaterialTest, MixesGoToTheirEntries) {
    KeldModelMaterialMap map(kCollection, true);
    map.addMix(0, "a", 1, 1);
    map.addMix(1, "b", 2, 1);
    map.addMix(2, "c", 1, 3);
    ASSERT_EQ(map.mixes.size(), 2u);
    EXPECT_EQ(map.mixes[0].name, "b");
    EXPECT_EQ(map.mixes[1].name, "c");
    ASSERT_EQ(map.mixTilings.size(), 3u);
    EXPECT_EQ(map.mixTilings[1][0], 2.0f);
    EXPECT_EQ(map.mixTilings[2][1], 3.0f);
    EXPECT_TRUE(map.hasTiling);

    // Out of order or repeated: no write past the list, no use held twice.
    KeldModelMaterialMap jumbled(kCollection, true);
    jumbled.addMix(3, "d", 1, 1);
    jumbled.addMix(3, "e", 1, 1);
    jumbled.addMix(-1, "f", 5, 5);
    ASSERT_EQ(jumbled.mixes.size(), 3u);
    EXPECT_EQ(jumbled.mixes[2].name, "e");
    EXPECT_EQ(jumbled.mixes[0].texture, nullptr);
    EXPECT_EQ(uses("d"), 0);
    EXPECT_EQ(uses("e"), 1);
    EXPECT_EQ(uses("f"), 0);
    EXPECT_FALSE(jumbled.hasTiling);
}

// main a; textureSets b, c; mixMask mask, mixMaskSets mask2; mixes d, e with
// alternatives d: f, g and e: h.
void fillSets(KeldModelMaterialMap& map) {
    map.setTexture("a");
    map.addTextureSet("b");
    map.addTextureSet("c");
    map.setMixMask("mask");
    map.addMixMaskSet("mask2");
    map.addMix(1, "d", 1, 1);
    map.addMix(2, "e", 1, 1);
    map.addMixSet(0, "f");
    map.addMixSet(0, "g");
    map.addMixSet(1, "h");
}

struct SetCase {
    const char* label;
    int32_t set;
    const char* main;
    const char* mask;
    const char* mix0;
    const char* mix1;
};
const SetCase kSetCases[] = {
    {"set 0: main records", 0, "a", "mask", "d", "e"},
    {"set 1: first alternatives", 1, "b", "mask2", "f", "h"},
    {"set 2: past the mask's and e's alternatives", 2, "c", "mask", "g", "e"},
    {"set 3: past every list", 3, "a", "mask", "d", "e"},
    {"negative set: main records", -1, "a", "mask", "d", "e"},
};

TEST_F(ModelMaterialTest, TextureForASet) {
    KeldModelMaterialMap map(kCollection, false);
    fillSets(map);
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(map.textureForSet(c.set).name, c.main);
        EXPECT_EQ(map.mixMaskForSet(c.set).name, c.mask);
        EXPECT_EQ(map.mixForSet(0, c.set).name, c.mix0);
        EXPECT_EQ(map.mixForSet(1, c.set).name, c.mix1);
    }
    EXPECT_EQ(map.mixForSet(2, 0).texture, TextureData::emptyTexture());  // past the mixes

    KeldModelMaterialMap one(kCollection, false);
    one.setTexture("a");
    one.addTextureSet("b");
    EXPECT_EQ(one.textureForSet(3).texture, tex("a"));
}

TEST_F(ModelMaterialTest, RetainingASetRetainsWhatTheSetDrawsWith) {
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(c.label);
        {
            KeldModelMaterialMap map(kCollection, true);
            map.retainLater = true;
            fillSets(map);
            for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "mask", "mask2"}) {
                ASSERT_EQ(uses(name), 0) << name;
            }
            map.retainTextureSet(c.set);
            map.retainTextureSet(c.set);  // once per record
            for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "mask", "mask2"}) {
                const bool drawn = std::string(name) == c.main || std::string(name) == c.mask ||
                                   std::string(name) == c.mix0 || std::string(name) == c.mix1;
                EXPECT_EQ(uses(name), drawn ? 1 : 0) << name;
            }
        }
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "mask", "mask2"}) {
            EXPECT_EQ(uses(name), 0) << name;
        }
    }
}

TEST_F(ModelMaterialTest, RetainingASetNeedsAUsedResidentMap) {
    KeldModelMaterialMap map(kCollection, false);
    map.retainLater = true;
    fillSets(map);
    map.retainTextureSet(0);
    EXPECT_EQ(uses("a"), 0);
    KeldModelMaterialMap::sharedEmpty()->retainTextureSet(0);
    EXPECT_EQ(TextureData::emptyTexture()->useCount, 0);
}

TEST_F(ModelMaterialTest, DestroyingAMaterialReleasesEachTextureOnce) {
    auto material = std::make_unique<TestMaterial>(kCollection, 0);
    KeldModelMaterialMap* diffuse = material->createMap(KeldModelMaterial::kDiffuseMap, true);
    fillSets(*diffuse);
    KeldModelMaterialMap* normal = material->createMap(KeldModelMaterial::kNormalMap, true);
    normal->setTexture("a");
    EXPECT_EQ(uses("a"), 2);
    EXPECT_EQ(uses("h"), 1);
    // Another holder keeps "b" loaded: the map gives back exactly its own use.
    tex("b")->retain();
    material.reset();
    for (const char* name : {"a", "c", "d", "e", "f", "g", "h", "mask", "mask2"}) EXPECT_EQ(uses(name), 0) << name;
    EXPECT_EQ(uses("b"), 1);
    EXPECT_TRUE(tex("b")->isReady());
    tex("b")->release();
}

}  // namespace
}  // namespace keld::testing
