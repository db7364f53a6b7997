// The chunked model file: its layout as written, what reads back, and the
// files the reader must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Rkm2TestSupport.h"
#include "engine/files/File.h"
#include <filesystem>

namespace keld::testing {
namespace {

using Chunks = std::vector<std::pair<std::string, std::string>>;

int32_t intAt(const std::string& s, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
void setInt(std::string& s, size_t at, int32_t v) { std::memcpy(&s[at], &v, 4); }
std::string text(const std::string& s) { return s + std::string(1, '\0'); }

// The chunks of a chunked file, in directory order.
Chunks splitChunks(const std::string& file) {
    Chunks out;
    const int32_t count = intAt(file, 9);
    size_t at = 13 + size_t(std::max(count, 10)) * 8;
    for (int32_t i = 0; i < count; ++i) {
        const size_t entry = 13 + size_t(i) * 8;
        const int32_t size = intAt(file, entry + 4);
        out.emplace_back(file.substr(entry, 4), file.substr(at, size_t(size)));
        at += size_t(size);
    }
    return out;
}

std::string joinChunks(const Chunks& chunks) {
    std::string out = std::string("rkm2", 4) + std::string(1, '\0') + floats({1.03f});
    out += ints({int32_t(chunks.size())});
    for (const auto& [tag, bytes] : chunks) out += tag + ints({int32_t(bytes.size())});
    for (size_t i = chunks.size(); i < 10; ++i) out += "    " + ints({0});
    for (const auto& chunk : chunks) out += chunk.second;
    return out;
}

std::string& chunk(Chunks& chunks, const std::string& tag) {
    for (auto& c : chunks) {
        if (c.first == tag) return c.second;
    }
    ADD_FAILURE() << tag;
    return chunks.front().second;
}

// A bone chunk: bones {name, parent}, one skinned mesh of `vertices` with
// each vertex's influences {bone, weight}, and one point on the last bone.
std::string boneChunk(const std::vector<std::pair<std::string, std::string>>& boneNames,
                      const std::vector<std::vector<std::pair<uint8_t, uint16_t>>>& vertices) {
    std::string out = ints({int32_t(boneNames.size())});
    for (const auto& [name, parent] : boneNames) out += text(name) + text(parent) + floats({1, 2, 3, 0, 90, 0});
    out += ints({1, int32_t(vertices.size())});
    for (const auto& influences : vertices) {
        out.push_back(char(influences.size()));
        for (const auto& [bone, weight] : influences) out += std::string(1, char(bone)) + u16s({weight});
    }
    out += ints({1}) + text("tip") + text(boneNames.empty() ? "" : boneNames.back().first) +
           floats({4, 5, 6, 10, 20, 30});
    return out;
}

// An older single-block file: one mesh of 4 vertices, 2 triangles and
// int16 positions, keys at frames 0 and 2 of 3, and (from 1.01) dummy "d"
// with positions (1, 2, 3), (3, 2, 1) and rotations (0, 170, 0), (0, -170, 10).
std::string legacyFile(float version) {
    const float hundredths = version * 100.0f;
    std::string out = std::string("rkm2", 4) + std::string(1, '\0') + floats({version, 0.5f, 100.0f});
    out += ints({2, 3}) + u16s({0, 0, 1, 0, 2}) + ints({0, 1});
    out += text("m") + ints({0, 2, 4, 3, 2}) + u16s({0, 1, 2, 0, 2, 3});
    out += ints({1}) + ints({4, 2, 2, 3, 1});
    out += std::string(24, '\1') + u16s({0, 0});
    out += floats({0.5f, 0.5f, 0, 1, 0, 0, 0, 1, 1, 0});
    if (hundredths >= 101.0f) {
        out += ints({1}) + text("d");
        if (hundredths >= 102.0f) {
            out += floats({1, 2, 3, 0, 170, 0, 3, 2, 1, 0, -170, 10});
        } else {
            out += floats({1, 2, 3, 3, 2, 1});
        }
    }
    return out;
}

class Rkm2FileTest : public Rkm2Test {
protected:
    // A material with a used, resident diffuse map on texture channel 0.
    static void addDiffuseMaterial(Rkm2Collection& c) {
        auto* material = new Rkm2Material(&c, int32_t(c.materials.size()));
        c.materials.push_back(material);
        KeldModelMaterialMap* map = material->createMap(KeldModelMaterial::kDiffuseMap, true);
        map->channel = 0;
        map->used = true;
    }

    // One static mesh "m" of 4 vertices and 2 triangles (int16 positions,
    // float uv on channel 0), keys at frames 0 and 2 of 3, one bounds
    // record, one dummy "d"; with `skinned` two bones, weights and a point.
    static std::unique_ptr<Rkm2Collection> buildModel(bool skinned) {
        auto c = std::make_unique<Rkm2Collection>();
        c->name = "built.rkm2";
        c->positionOffset = 0.5f;
        c->positionScale = 100.0f;
        c->setTimeline(2, 3);
        c->timeline.keyOfFrame = {0, 0, 1};
        c->timeline.frameOfKey = {0, 2};
        addDiffuseMaterial(*c);
        auto* mesh = new Rkm2Model(c.get(), 0);
        c->meshes.push_back(mesh);
        mesh->name = "m";
        mesh->material = c->materials[0];
        mesh->vertexCount = 4;
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(mesh->indexBuffer->allocateData(12, false), quad, 12);
        mesh->drawRange->initTriangles(mesh->indexBuffer, 0, 2);
        auto fill = [&](int slot, uint8_t type, uint8_t components, const void* bytes) {
            VertexAttributeArray& a = mesh->attributes[size_t(slot)];
            a.init(uint8_t(slot), type, components, 4, false);
            a.setFrames(1, &c->timeline);
            a.allocate(4);
            std::memcpy(a.data, bytes, a.blockBytes());
            a.keyBlocks.assign(2, 0);
            mesh->geometry->addAttributeArray(&a);
        };
        const int16_t positions[12] = {0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, -7};
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 0.25f};
        fill(KeldModel::kSlotPosition, 2, 3, positions);
        fill(KeldModel::kSlotUv, 6, 2, uv);
        c->boundsRecords = {0.5f, 0.5f, 0, 1, 0, 0, 0, 1, 1, 0};
        c->keyBoundsRows = {0, 0};
        mesh->setBoundsCount(1);
        mesh->setKeyBounds(c->keyBoundsRows.data());
        mesh->setBoundSpheres(c->boundsRecords.data());
        mesh->setBoundMins(c->boundsRecords.data() + 4);
        mesh->setBoundMaxs(c->boundsRecords.data() + 7);
        c->dummyNames = {"d"};
        c->dummyKeyStore = {{1, 2, 3, 0, 170, 0, 3, 2, 1, 0, -170, 10}};
        c->dummyKeys = {c->dummyKeyStore[0].data()};
        c->dummyPositions = {{{1, 2, 3}, {3, 2, 1}}};
        if (skinned) {
            c->bones.resize(2);
            c->bones[0].name = "root";
            c->bones[1].name = "arm";
            c->bones[1].parentName = "root";
            c->bones[1].position[0] = 2.0f;
            c->bones[1].rotation[2] = 45.0f;
            const uint8_t bones[16] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1};
            const uint16_t weights[16] = {65535, 0, 0, 0, 30000, 35535, 0, 0, 40000, 25535, 0, 0, 65535, 0, 0, 0};
            VertexAttributeArray& i = mesh->attributes[KeldModel::kSlotBoneIndices];
            i.init(KeldModel::kSlotBoneIndices, 1, 4, 4, false);
            i.allocate(4);
            std::memcpy(i.data, bones, 16);
            VertexAttributeArray& w = mesh->attributes[KeldModel::kSlotBoneWeights];
            w.init(KeldModel::kSlotBoneWeights, 3, 4, 4, true);
            w.allocate(4);
            std::memcpy(w.data, weights, 32);
            c->pointNames = {"tip"};
            c->pointBones = {1};
            c->pointPositions = {{{4, 5, 6}}};
            c->pointRotations = {{{10, 20, 30}}};
        }
        return c;
    }

    // A collection reading the bytes with the diffuse material the side file would give.
    static std::unique_ptr<Rkm2Collection> readBytes(const std::string& file, bool* ok,
                                                     const std::function<void(Rkm2Collection&)>& before = {}) {
        auto c = std::make_unique<Rkm2Collection>();
        c->name = "read.rkm2";
        addDiffuseMaterial(*c);
        if (before) before(*c);
        *ok = c->loadFromBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        return c;
    }

    static bool reads(const std::string& file) {
        bool ok = false;
        readBytes(file, &ok);
        return ok;
    }

    static std::string writtenBox(bool skinned = false) { return buildModel(skinned)->writeToBytes(); }
};

TEST_F(Rkm2FileTest, LayoutOfTheWrittenFile) {
    const std::string file = writtenBox();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.substr(0, 4), "rkm2");
    EXPECT_EQ(file[4], '\0');
    EXPECT_EQ(file.substr(5, 4), std::string("\x0a\xd7\x83\x3f", 4));
    EXPECT_EQ(intAt(file, 9), 7);
    EXPECT_EQ(file.substr(13 + 7 * 8, 4), "    ");
    Chunks chunks = splitChunks(file);
    ASSERT_EQ(chunks.size(), 7u);
    // The chunks begin right after the ten fixed entries.
    EXPECT_EQ(file.substr(93, 4), floats({0.5f}));
    EXPECT_EQ(chunk(chunks, "dums").size(), 4u + 2 + 2 * 24);
    EXPECT_EQ(chunk(chunks, "face").size(), 12u);
    EXPECT_EQ(chunk(chunks, "chnd").size(), 4u * 6 + 2 * 2 + 4 * 8 + 2 * 2);
    EXPECT_EQ(chunk(chunks, "bone"), ints({0, 0}));
    const std::string& data = chunk(chunks, "data");
    EXPECT_EQ(data.substr(46, 4), ints({2}));
    EXPECT_EQ(data.substr(50, 40), ints({4, 2, 2, 3, 1}) + ints({0, 6, 4, 2, 1}));

    auto noDummies = buildModel(false);
    noDummies->dummyNames.clear();
    noDummies->dummyKeys.clear();
    Chunks bare = splitChunks(noDummies->writeToBytes());
    EXPECT_EQ(chunk(bare, "dums"), ints({0}));
}

TEST_F(Rkm2FileTest, WrittenModelReadsBack) {
    bool ok = false;
    auto c = readBytes(writtenBox(true), &ok);
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(c->positionScale, 100.0f);
    EXPECT_FLOAT_EQ(c->positionScaleInverse, 0.01f);
    EXPECT_EQ(c->timeline.keyOfFrame, (std::vector<uint16_t>{0, 0, 1}));
    EXPECT_EQ(c->timeline.frameOfKey, (std::vector<uint16_t>{0, 2}));
    ASSERT_EQ(c->meshes.size(), 1u);
    KeldModel& m = *c->meshes[0];
    EXPECT_EQ(m.name, "m");
    EXPECT_EQ(m.material, c->materials[0]);
    EXPECT_EQ(m.drawRange->elementCount, 2u);
    EXPECT_EQ(std::vector<uint16_t>(indices(m), indices(m) + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(positions(m)[11], -7);
    ASSERT_NE(m.attributes[KeldModel::kSlotUv].data, nullptr);
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(m.attributes[KeldModel::kSlotUv].data)[7], 0.25f);
    EXPECT_EQ(m.boundsCount, 1);
    EXPECT_FLOAT_EQ(m.boundMaxs.data[1], 1.0f);
    ASSERT_EQ(c->dummyNames, std::vector<std::string>{"d"});
    EXPECT_FLOAT_EQ(c->dummyKeys[0][10], -170.0f);
    ASSERT_EQ(c->bones.size(), 2u);
    EXPECT_EQ(c->bones[1].parent, 0);
    EXPECT_FLOAT_EQ(c->bones[1].rotation[2], 45.0f);
    const uint16_t* w = reinterpret_cast<const uint16_t*>(m.attributes[KeldModel::kSlotBoneWeights].data);
    const uint8_t* b = m.attributes[KeldModel::kSlotBoneIndices].data;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(w + 4, w + 8), (std::vector<uint16_t>{30000, 35535, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(b + 4, b + 8), (std::vector<uint8_t>{0, 1, 1, 1}));
    EXPECT_EQ(c->pointNames, std::vector<std::string>{"tip"});
    EXPECT_EQ(c->pointBones, std::vector<int32_t>{1});
    EXPECT_FLOAT_EQ(c->pointRotations[0][2], 30.0f);
    EXPECT_EQ(c->bones[0].skinUseCount, 3);
}

TEST_F(Rkm2FileTest, ChunksReadInAnyLayoutTheDirectoryAllows) {
    Chunks chunks = splitChunks(writtenBox());
    // Two further (blank) entries: the directory grows past its ten.
    Chunks twelve = chunks;
    for (int i = 0; i < 5; ++i) twelve.emplace_back("    ", "");
    std::string file = joinChunks(twelve);
    EXPECT_EQ(file.substr(109, 4), floats({0.5f}));
    EXPECT_TRUE(reads(file));

    Chunks unknown = chunks;
    unknown.insert(unknown.begin() + 2, {"xtra", "seven b"});
    bool ok = false;
    auto c = readBytes(joinChunks(unknown), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(c->dummyNames.size(), 1u);

    // A chunked file's fifth byte is not looked at.
    file = writtenBox();
    file[4] = 'x';
    EXPECT_TRUE(reads(file));

    c = readBytes(joinChunks({}), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(c->meshes.empty());
}

TEST_F(Rkm2FileTest, WithoutGeometryMeshesKeepNamesMaterialsAndRanges) {
    bool ok = false;
    auto c = readBytes(writtenBox(), &ok, [](Rkm2Collection& r) { r.loadGeometry = false; });
    ASSERT_TRUE(ok);
    KeldModel& m = *c->meshes[0];
    EXPECT_EQ(m.name, "m");
    EXPECT_EQ(m.material, c->materials[0]);
    EXPECT_EQ(m.drawRange->elementCount, 2u);
    for (const VertexAttributeArray& a : m.attributes) EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(m.indexBuffer->data(), nullptr);
}

struct SkinCase {
    const char* name;
    std::vector<std::vector<std::pair<uint8_t, uint16_t>>> vertices;
    std::vector<uint16_t> weights0;
    int32_t binding;
};

TEST_F(Rkm2FileTest, SkinInfluences) {
    const std::vector<std::pair<std::string, std::string>> bones = {
        {"Bip01", ""}, {"Bip01 Spine", "Bip01"}, {"b2", "Spine"}, {"b3", "b2"}};
    const SkinCase cases[] = {
        {"six influences keep four filling 65535",
         {{{0, 10000}, {1, 10000}, {2, 10000}, {3, 10000}, {0, 5000}, {1, 5000}}, {{3, 1}}, {{3, 1}}, {{3, 1}}},
         {16386, 16383, 16383, 16383},
         -1},
        {"zero weights stay as read",
         {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 5}}, {{3, 1}}, {{3, 1}}, {{3, 1}}},
         {0, 0, 0, 0},
         -1},
        {"one bone throughout binds the mesh",
         {{{3, 65535}}, {{3, 65535}}, {{3, 65535}}, {{3, 1}, {2, 1}}},
         {65535, 0, 0, 0},
         3},
        {"another single bone unbinds it", {{{3, 65535}}, {{2, 65535}}, {{3, 65535}}, {{3, 65535}}}, {65535, 0, 0, 0}, -1},
    };
    for (const SkinCase& row : cases) {
        Chunks chunks = splitChunks(writtenBox());
        chunk(chunks, "bone") = boneChunk(bones, row.vertices);
        bool ok = false;
        auto c = readBytes(joinChunks(chunks), &ok);
        ASSERT_TRUE(ok) << row.name;
        const KeldModel& m = *c->meshes[0];
        const uint16_t* w = reinterpret_cast<const uint16_t*>(m.attributes[KeldModel::kSlotBoneWeights].data);
        EXPECT_EQ(std::vector<uint16_t>(w, w + 4), row.weights0) << row.name;
        EXPECT_EQ(m.boneBinding, row.binding) << row.name;
        EXPECT_EQ(c->bones[0].name, "Root") << row.name;
        EXPECT_EQ(c->bones[1].name, "Spine") << row.name;
        EXPECT_EQ(c->bones[1].parent, 0) << row.name;
        EXPECT_EQ(c->pointBones, std::vector<int32_t>{3}) << row.name;
    }
}

TEST_F(Rkm2FileTest, SecondDummyOfANameReplacesTheFirst) {
    Chunks chunks = splitChunks(writtenBox());
    chunk(chunks, "dums") = ints({2}) + text("d") + text("d") + floats({1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0}) +
                            floats({5, 5, 5, 0, 0, 0, 6, 6, 6, 0, 0, 0});
    bool ok = false;
    auto c = readBytes(joinChunks(chunks), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(c->dummyNames.size(), 1u);
    EXPECT_FLOAT_EQ(c->dummyPosition("d", 0)[0], 5.0f);
    EXPECT_FLOAT_EQ(c->dummyKeys[0][6], 6.0f);
}

// Each row spoils the written skinned box in one way; every one fails its load.
struct BadFile {
    const char* name;
    std::function<void(Chunks&)> spoil;
};

TEST_F(Rkm2FileTest, FilesThatDisagreeWithThemselvesFail) {
    const std::vector<std::pair<std::string, std::string>> twoBones = {{"a", ""}, {"b", "a"}};
    const std::vector<std::vector<std::pair<uint8_t, uint16_t>>> fourVertices(4, {{0, 65535}});
    const BadFile rows[] = {
        {"negative mesh count", [](Chunks& c) { setInt(chunk(c, "data"), 12, -1); }},
        {"mesh count past the chunk", [](Chunks& c) { setInt(chunk(c, "data"), 12, 1000000); }},
        {"negative key count", [](Chunks& c) { setInt(chunk(c, "data"), 16, -2); }},
        {"negative triangle count", [](Chunks& c) { setInt(chunk(c, "data"), 30, -1); }},
        {"index type 6", [](Chunks& c) { setInt(chunk(c, "data"), 38, 6); }},
        {"component size unfit", [](Chunks& c) { setInt(chunk(c, "data"), 50 + 8, 4); }},
        {"component count 0", [](Chunks& c) { setInt(chunk(c, "data"), 50 + 12, 0); }},
        {"component count 32", [](Chunks& c) { setInt(chunk(c, "data"), 50 + 12, 32); }},
        {"slot filled twice", [](Chunks& c) { setInt(chunk(c, "data"), 70, 4); }},
        {"frame key at key count", [](Chunks& c) { chunk(c, "anim").replace(4, 2, u16s({2})); }},
        {"key bounds at bounds count", [](Chunks& c) { chunk(c, "bnds").replace(6, 2, u16s({1})); }},
        {"index at vertex count", [](Chunks& c) { chunk(c, "face").replace(10, 2, u16s({4})); }},
        {"key table at stored frames",
         [](Chunks& c) {
             std::string& v = chunk(c, "chnd");
             v.replace(v.size() - 2, 2, u16s({1}));
         }},
        {"dummy names one byte long", [](Chunks& c) { chunk(c, "dums").insert(6, "x"); }},
        {"dummy count past the chunk", [](Chunks& c) { setInt(chunk(c, "dums"), 0, 3); }},
        {"chunk longer than its content", [](Chunks& c) { chunk(c, "anim") += "zz"; }},
        {"vertex data cut short", [](Chunks& c) { chunk(c, "chnd").resize(10); }},
        {"anim before data", [](Chunks& c) { std::swap(c[0], c[1]); }},
        {"257 bones", [](Chunks& c) { chunk(c, "bone") = ints({257}) + std::string(257 * 26, 'a'); }},
        {"influence bone at bone count",
         [&](Chunks& c) {
             auto vertices = fourVertices;
             vertices[2] = {{2, 65535}};
             chunk(c, "bone") = boneChunk(twoBones, vertices);
         }},
        {"more skinned meshes than meshes",
         [&](Chunks& c) {
             std::string& b = chunk(c, "bone") = boneChunk(twoBones, fourVertices);
             setInt(b, 4 + 2 * 28 + 1, 2);
         }},
        {"skin vertices other than the mesh's",
         [&](Chunks& c) { chunk(c, "bone") = boneChunk(twoBones, {{{0, 1}}, {{0, 1}}, {{0, 1}}}); }},
    };
    ASSERT_TRUE(reads(writtenBox()));
    for (const BadFile& row : rows) {
        Chunks chunks = splitChunks(writtenBox());
        row.spoil(chunks);
        EXPECT_FALSE(reads(joinChunks(chunks))) << row.name;
    }
    std::string file = writtenBox();
    setInt(file, 9, -1);
    EXPECT_FALSE(reads(file)) << "negative directory count";
    setInt(file, 9, 0x7fffffff);
    EXPECT_FALSE(reads(file)) << "directory past the file";
    file = writtenBox();
    for (size_t cut = 0; cut < file.size(); cut += 7) {
        EXPECT_FALSE(reads(file.substr(0, cut))) << "cut at " << cut;
    }
    const std::string older = legacyFile(1.02f);
    const size_t keyTable = older.find(std::string(24, '\1')) + 24;
    const size_t frameKeys = 25;
    const std::pair<const char*, std::function<void(std::string&)>> olderRows[] = {
        {"older: key table at stored frames", [&](std::string& f) { f.replace(keyTable + 2, 2, u16s({1})); }},
        {"older: frame key at key count", [&](std::string& f) { f.replace(frameKeys + 4, 2, u16s({2})); }},
        {"older: index at vertex count", [&](std::string& f) { f.replace(keyTable - 24 - 24 - 2, 2, u16s({4})); }},
        {"older: negative mesh count", [&](std::string& f) { setInt(f, frameKeys + 14, -1); }},
    };
    ASSERT_TRUE(reads(older));
    for (const auto& [name, spoil] : olderRows) {
        std::string f = older;
        spoil(f);
        EXPECT_FALSE(reads(f)) << name;
    }
    file = legacyFile(1.02f);
    for (size_t cut = 0; cut < file.size(); cut += 5) {
        EXPECT_FALSE(reads(file.substr(0, cut))) << "older file cut at " << cut;
    }
}

TEST_F(Rkm2FileTest, OlderFilesReadAndRewriteAsChunked) {
    struct Row {
        float version;
        size_t dummies;
        float rotation;
    };
    for (const Row& row : {Row{1.0f, 0, 0}, Row{1.01f, 1, 0}, Row{1.02f, 1, -170}}) {
        bool ok = false;
        auto c = readBytes(legacyFile(row.version), &ok);
        ASSERT_TRUE(ok) << row.version;
        ASSERT_EQ(c->meshes.size(), 1u);
        const KeldModel& m = *c->meshes[0];
        EXPECT_EQ(positions(m)[11], 0x0101) << row.version;
        EXPECT_EQ(indices(m)[5], 3) << row.version;
        EXPECT_EQ(m.boundsCount, 1) << row.version;
        EXPECT_FLOAT_EQ(m.boundMaxs.data[1], 1.0f) << row.version;
        EXPECT_EQ(c->timeline.frameOfKey, (std::vector<uint16_t>{0, 2}));
        ASSERT_EQ(c->dummyNames.size(), row.dummies) << row.version;
        if (!row.dummies) continue;
        EXPECT_FLOAT_EQ(c->dummyPosition("d", 2)[0], 3.0f) << row.version;

        bool again = false;
        auto rewritten = readBytes(c->writeToBytes(), &again);
        ASSERT_TRUE(again) << row.version;
        EXPECT_FLOAT_EQ(rewritten->version, 1.03f);
        float rotation[3] = {};
        EXPECT_FLOAT_EQ(rewritten->dummyTransform("d", rotation, 2)[2], 1.0f) << row.version;
        EXPECT_FLOAT_EQ(rotation[1], row.rotation) << row.version;
    }
    std::string file = legacyFile(1.02f);
    file[4] = 'x';
    EXPECT_FALSE(reads(file));

    // Two dummies of 12-byte keys, stepped over or read.
    file = legacyFile(1.01f) + text("e") + floats({7, 7, 7, 8, 8, 8});
    setInt(file, file.size() - 2 * 26 - 4, 2);
    bool ok = false;
    auto c = readBytes(file, &ok, [](Rkm2Collection& r) { r.loadDummies = false; });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(c->dummyNames.empty());
    c = readBytes(file, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(c->dummyNames, (std::vector<std::string>{"d", "e"}));
    EXPECT_FLOAT_EQ(c->dummyKeys[1][6], 8.0f);
    EXPECT_FLOAT_EQ(c->dummyKeys[1][9], 0.0f);
}

TEST_F(Rkm2FileTest, MaterialIndexOutsideTheMaterialsLeavesNone) {
    Chunks chunks = splitChunks(writtenBox());
    setInt(chunk(chunks, "data"), 26, 5);
    bool ok = false;
    auto c = readBytes(joinChunks(chunks), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(c->meshes[0]->material, nullptr);
    // The coordinates of the missing material are stepped over.
    EXPECT_EQ(c->meshes[0]->attributes[KeldModel::kSlotUv].data, nullptr);
    EXPECT_NE(c->meshes[0]->attributes[KeldModel::kSlotPosition].data, nullptr);
}

TEST_F(Rkm2FileTest, DummyQueriesAndRescale) {
    bool ok = false;
    auto c = readBytes(writtenBox(), &ok);
    ASSERT_TRUE(ok);
    float rotation[3] = {9, 9, 9};
    std::array<float, 3> p = c->dummyTransform("d", rotation, 1.0f);
    EXPECT_FLOAT_EQ(p[0], 2.0f);
    EXPECT_FLOAT_EQ(rotation[1], 180.0f);
    EXPECT_FLOAT_EQ(rotation[2], 5.0f);
    EXPECT_FLOAT_EQ(c->dummyPosition("d", 0.5f)[2], 2.5f);
    // The last key stands alone.
    EXPECT_FLOAT_EQ(c->dummyPosition("d", 2.0f)[0], 3.0f);
    float untouched[3] = {7, 7, 7};
    EXPECT_EQ(c->dummyTransform("none", untouched, 1.0f), (std::array<float, 3>{0, 0, 0}));
    EXPECT_FLOAT_EQ(untouched[0], 7.0f);

    c->rescale(2.0f);
    c->rescale(2.0f);
    EXPECT_FLOAT_EQ(c->dummyPosition("d", 0)[0], 2.0f);
    EXPECT_EQ(c->dummyTransform("d", rotation, 0), (std::array<float, 3>{2, 4, 6}));
    EXPECT_EQ(c->dummyTransform("d", rotation, 2), (std::array<float, 3>{6, 4, 2}));
    EXPECT_FLOAT_EQ(c->meshes[0]->boundMaxs.data[0], 2.0f);
    c->rescale(1.0f);
    EXPECT_FLOAT_EQ(c->dummyTransform("d", rotation, 0)[2], 3.0f);
    EXPECT_FLOAT_EQ(c->dummyPosition("d", 2.0f)[0], 3.0f);
    EXPECT_FLOAT_EQ(c->meshes[0]->boundMaxs.data[0], 1.0f);
    EXPECT_FLOAT_EQ(rotation[1], 170.0f);
}

TEST_F(Rkm2FileTest, SideFileReplacesTheFinalExtensionOnly) {
    EXPECT_EQ(Rkm2Collection::sideFileName("castle.RKM2"), "castle.xml");
    EXPECT_EQ(Rkm2Collection::sideFileName("rkm2models/x.rkm2"), "rkm2models/x.xml");
    EXPECT_EQ(Rkm2Collection::sideFileName("a.b/castle"), "a.b/castle.xml");
}

TEST_F(Rkm2FileTest, LoadFromTheBundleNeedsTheSideFileForMaterials) {
    const std::string file = writtenBox();
    useBundle({{"castle.rkm2", Bytes(file.begin(), file.end())},
               {"keep.RKM2", Bytes(file.begin(), file.end())},
               {"keep.xml", Bytes{'<', 'a', '/', '>'}}});
    Rkm2Collection withMaterials;
    EXPECT_FALSE(withMaterials.load("castle.rkm2"));
    Rkm2Collection without;
    without.loadMaterials = false;
    EXPECT_TRUE(without.load("castle.rkm2"));
    EXPECT_EQ(without.meshes.size(), 1u);
    Rkm2Collection capitals;
    EXPECT_TRUE(capitals.load("keep.RKM2"));
    Rkm2Collection missing;
    missing.loadMaterials = false;
    EXPECT_FALSE(missing.load("gone.rkm2"));
}

TEST_F(Rkm2FileTest, WriteReplacesTheFileOrReportsFailure) {
    const test::TempFolder& dir = bundle;
    const std::string path = dir.path("out.rkm2");
    auto c = buildModel(false);
    ASSERT_TRUE(c->write(path));
    EXPECT_EQ(test::readBytes(path), c->writeToBytes());

    // A slot drawn from the GPU alone cannot be written: nothing is.
    c->meshes[0]->attributes[KeldModel::kSlotUv].freeData();
    c->meshes[0]->attributes[KeldModel::kSlotUv].bufferIndex = 1;
    EXPECT_FALSE(c->write(dir.path("gpu.rkm2")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("gpu.rkm2")));
    c->meshes[0]->attributes[KeldModel::kSlotUv].bufferIndex = 0;
    EXPECT_FALSE(buildModel(false)->write(dir.path("missing/folder/out.rkm2")));
}

}  // namespace
}  // namespace keld::testing
