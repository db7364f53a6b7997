// The JSON form of a model: numbers, materials, objects, planes and the
// bounds the reader leaves, including documents that break its rules.
#include <cmath>

#include "Rkm2TestSupport.h"
#include "engine/resources/model/Rkm2Json.h"

namespace keld::testing {
namespace {

using Rkm2JsonTest = Rkm2Test;

std::string object(const std::string& body) { return R"({"objects": [{"name": "o", )" + body + "}]}"; }

TEST_F(Rkm2JsonTest, JsonNumbers) {
    struct Row {
        const char* name;
        const char* json;
        float want;
    } rows[] = {
        {"integer", "7", 7.0f},
        {"double", "2.5", 2.5f},
        {"string", "\"2.5\"", 2.5f},
        {"string with trailing text", "\"  -1.5e1cm\"", -15.0f},
        {"string with a plus", "\"+3\"", 3.0f},
        {"string without a number", "\"abc\"", 0.0f},
        {"array", "[1]", 0.0f},
        {"null", "null", 0.0f},
    };
    for (const Row& row : rows) {
        Data2 v;
        ASSERT_TRUE(v.parse(row.json)) << row.name;
        EXPECT_FLOAT_EQ(jsonNumber(v), row.want) << row.name;
    }
}

TEST_F(Rkm2JsonTest, StoredValues) {
    struct Row {
        double v;
        int8_t direction;
    } rows[] = {{-1.0, -128}, {1.0, 127}, {0.5, 63}, {0.0, 0}};
    for (const Row& row : rows) EXPECT_EQ(directionByte(row.v), row.direction) << row.v;
    EXPECT_EQ(quantisePosition(1.234f, 100.0f, 0.0f), 123);
    EXPECT_EQ(quantisePosition(-2.9f, 1.0f, 0.0f), -2);
    EXPECT_EQ(quantisePosition(40000.0f, 1.0f, 0.0f), int16_t(40000 - 65536)) << "the low 16 bits";
    EXPECT_EQ(quantisePosition(INFINITY, 1.0f, 0.0f), 0);
    Data2 v;
    ASSERT_TRUE(v.parse("70000"));
    EXPECT_EQ(jsonIndex(v), 4464);
    ASSERT_TRUE(v.parse("\"12x\""));
    EXPECT_EQ(jsonIndex(v), 12);
    ASSERT_TRUE(v.parse("5.9"));
    EXPECT_EQ(jsonIndex(v), 5);
}

TEST_F(Rkm2JsonTest, QuantisationOfPositions) {
    struct Row {
        const char* name;
        const char* top;
        float scale;
        int16_t x;
    } rows[] = {
        {"no scale or offset", "", 1.0f, 1},
        {"scale 100", R"("scale": 100,)", 100.0f, 123},
        {"scale as a string", R"("scale": "2.5",)", 2.5f, 3},
        {"offset as text without a number", R"("offset": "none",)", 1.0f, 1},
    };
    for (const Row& row : rows) {
        auto c = read(std::string("{") + row.top +
                      R"("objects": [{"channels": [{"name": "position", "data": [1.234, -2.9, 3]}]}]})");
        EXPECT_FLOAT_EQ(c->positionScale, row.scale) << row.name;
        EXPECT_FLOAT_EQ(c->positionScaleInverse, 1.0f / row.scale) << row.name;
        EXPECT_EQ(positions(mesh(*c, 0))[0], row.x) << row.name;
    }
    auto c = read(object(R"("channels": [{"name": "position", "data": [1.7, -2.9, 3]}])"));
    EXPECT_EQ(positions(mesh(*c, 0))[1], -2) << "truncated toward zero";
}

TEST_F(Rkm2JsonTest, FacesAndChannels) {
    auto c = read(object(R"("faces": [0, 1, 2, 2, 1, 0, 1],
        "channels": [{"name": "position", "data": [0, 0, 0, 1, 0, 0, 0, 1, 0, 9]},
                     {"name": "normal", "data": [-1, 1, 0.5]},
                     {"name": "uv0", "data": [0.25, 0.5, 1]},
                     {"name": "colour", "data": [1, 2, 3]}])"));
    Rkm2Model& m = mesh(*c, 0);
    EXPECT_EQ(m.vertexCount, 3) << "ten values make three vertices";
    EXPECT_EQ(m.drawRange->count, 6u) << "the seventh face value is ignored";
    EXPECT_EQ(m.drawRange->elementCount, 2u);
    EXPECT_EQ(m.indexBuffer->dataLength(), 12u);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(bytes(m, KeldModel::kSlotNormal)[v * 3], -128);
        EXPECT_EQ(bytes(m, KeldModel::kSlotNormal)[v * 3 + 1], 127);
        EXPECT_EQ(bytes(m, KeldModel::kSlotNormal)[v * 3 + 2], 63);
    }
    const auto* uv = reinterpret_cast<const float*>(m.attributes[KeldModel::kSlotUv].data);
    EXPECT_EQ(uv[2], 1.0f);
    EXPECT_EQ(uv[3], 0.0f) << "values past the data read as 0";
    EXPECT_EQ(uv[5], 0.0f);
    EXPECT_EQ(m.attributes[KeldModel::kSlotColor].semantic, VertexAttributeArray::kNoSemantic);
    for (int slot : {KeldModel::kSlotPosition, KeldModel::kSlotNormal, KeldModel::kSlotUv}) {
        const VertexAttributeArray& a = m.attributes[size_t(slot)];
        EXPECT_EQ(a.semantic, slot);
        EXPECT_EQ(a.format & kFormatNormalized, 0u);
        EXPECT_EQ(a.keyBlocks, std::vector<uint16_t>{0});
        EXPECT_EQ(a.ownerGeometry(), m.geometry);
    }
    EXPECT_EQ(c->keyCount(), 1);
    EXPECT_EQ(c->frameCount(), 1);
}

TEST_F(Rkm2JsonTest, DirectionChannels) {
    std::string constant = R"("channels": [{"name": "position", "data": [)";
    std::string each = constant;
    std::string values;
    for (int v = 0; v < 10; ++v) constant += std::string(v ? "," : "") + "0,0,0";
    each = constant + R"(]}, {"name": "tangent", "data": [)";
    constant += R"(]}, {"name": "tangent", "data": [0, 0, 1]}])";
    for (int v = 0; v < 10; ++v) values += std::string(v ? "," : "") + (v % 2 ? "1,0,0" : "0,-1,0");
    each += values + "]}]";
    auto c = read(object(constant));
    for (int v = 0; v < 10; ++v) {
        EXPECT_EQ(bytes(mesh(*c, 0), KeldModel::kSlotTangent)[v * 3 + 2], 127) << v;
        EXPECT_EQ(bytes(mesh(*c, 0), KeldModel::kSlotTangent)[v * 3], 0) << v;
    }
    c = read(object(each));
    for (int v = 0; v < 10; ++v) {
        EXPECT_EQ(bytes(mesh(*c, 0), KeldModel::kSlotTangent)[v * 3], v % 2 ? 127 : 0) << v;
        EXPECT_EQ(bytes(mesh(*c, 0), KeldModel::kSlotTangent)[v * 3 + 1], v % 2 ? 0 : -128) << v;
    }
}

TEST_F(Rkm2JsonTest, FaceIndicesKeepTheirLowBits) {
    std::string data;
    for (int v = 0; v < 4465; ++v) data += std::string(v ? "," : "") + "0,0,0";
    auto c = read(object(R"("faces": [70000, 0, "1"], "channels": [{"name": "position", "data": [)" + data + "]}]"));
    ASSERT_EQ(mesh(*c, 0).drawRange->count, 3u);
    EXPECT_EQ(indices(mesh(*c, 0))[0], 4464);
    EXPECT_EQ(indices(mesh(*c, 0))[2], 1);
}

TEST_F(Rkm2JsonTest, FacesPastTheVerticesLeaveNoGeometry) {
    auto c = read(R"({"objects": [
        {"name": "bad", "faces": [0, 1, 3], "channels": [{"name": "position", "data": [0,0,0, 1,0,0, 0,1,0]}]},
        {"name": "none", "faces": [0, 0, 0]},
        {"name": "good", "faces": [0, 1, 2], "channels": [{"name": "position", "data": [0,0,0, 1,0,0, 0,1,0]}]}]})");
    for (size_t i : {0u, 1u}) {
        Rkm2Model& m = mesh(*c, i);
        EXPECT_EQ(m.vertexCount, 0) << m.name;
        EXPECT_EQ(m.drawRange->count, 0u) << m.name;
        EXPECT_EQ(m.indexBuffer->data(), nullptr) << m.name;
        EXPECT_EQ(m.attributes[KeldModel::kSlotPosition].data, nullptr) << m.name;
    }
    bool logged = false;
    for (const std::string& line : quiet.lines()) logged = logged || line.find("face index 3") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(mesh(*c, 2).drawRange->count, 3u);
}

TEST_F(Rkm2JsonTest, EntriesOfTheWrongTypeAreSkipped) {
    auto c = read(R"({"materials": [3, {"name": 4}, {"name": "m", "maps": [7, {"type": "normal", "texture": "a.png"}]}],
        "objects": ["x", {"name": "o", "material": "m", "faces": 5,
            "channels": [1, {"name": 2, "data": [1]}, {"name": "uv0", "data": 3},
                         {"name": "position", "data": [1, 2, 3]}]}]})");
    ASSERT_EQ(c->materials.size(), 1u);
    ASSERT_EQ(c->meshes.size(), 1u);
    Rkm2Model& m = mesh(*c, 0);
    EXPECT_EQ(m.material, c->materials[0]);
    EXPECT_EQ(m.vertexCount, 1);
    EXPECT_EQ(m.drawRange->count, 0u);
    EXPECT_EQ(m.attributes[KeldModel::kSlotUv].data, nullptr);
    EXPECT_EQ(positions(m)[2], 3);
    EXPECT_TRUE(c->materials[0]->maps[KeldModelMaterial::kNormalMap]->used);
}

TEST_F(Rkm2JsonTest, Materials) {
    auto c = read(R"({"materials": [
        {"name": "m", "maps": [{"type": "normal", "texture": "a.png"}, {"type": "normal", "texture": "b.png"},
                               {"type": "diffuse", "texture": "c.png"}, {"type": "bump", "texture": "d.png"}]},
        {"name": "m"}],
        "objects": [{"name": "o", "material": "m"}, {"name": "p", "material": "nothing"}]})");
    ASSERT_EQ(c->materials.size(), 2u);
    auto& m = *static_cast<Rkm2Material*>(c->materials[0]);
    EXPECT_EQ(mesh(*c, 0).material, &m) << "objects take the first of two of one name";
    EXPECT_EQ(mesh(*c, 1).material, nullptr);
    EXPECT_EQ(m.index, 0);
    EXPECT_EQ(c->materials[1]->index, 1);
    EXPECT_EQ(m.ambient, (std::array<float, 3>{150, 150, 150}));
    EXPECT_EQ(m.diffuse, (std::array<float, 3>{150, 150, 150}));
    EXPECT_EQ(m.specular, (std::array<float, 3>{150, 150, 150}));
    EXPECT_FLOAT_EQ(m.glossiness, 0.2f);
    EXPECT_FLOAT_EQ(m.specularIntensity, 0.2f);
    EXPECT_EQ(m.emission, 0.0f);
    EXPECT_TRUE(m.alphaOverride);
    EXPECT_FALSE(m.hasAlphaFlag);
    EXPECT_FALSE(m.hasAlpha(0));
    const KeldModelMaterialMap* normal = m.maps[KeldModelMaterial::kNormalMap];
    EXPECT_EQ(normal->texture.name, "a.png") << "the first map of a type stays";
    EXPECT_EQ(normal->method, 0);
    const KeldModelMaterialMap* diffuse = m.maps[KeldModelMaterial::kDiffuseMap];
    for (const KeldModelMaterialMap* map : {normal, diffuse}) {
        EXPECT_TRUE(map->used);
        EXPECT_TRUE(map->resident);
        EXPECT_EQ(map->channel, 0u);
        EXPECT_TRUE(map->texture.retained) << "retained when assigned";
    }
    EXPECT_EQ(diffuse->method, KeldModelMaterialMap::kNoMethod);
    EXPECT_EQ(m.maps[KeldModelMaterial::kBumpMap], KeldModelMaterialMap::sharedEmpty());
}

TEST_F(Rkm2JsonTest, Plane) {
    auto c = read(object(R"("shape": {"type": "plane", "width": 2, "height": "3"}, "faces": [9, 9, 9])"));
    Rkm2Model& m = mesh(*c, 0);
    ASSERT_EQ(m.vertexCount, 4);
    const std::vector<int16_t> want = {0, 0, 0, 2, 0, 0, 2, 3, 0, 0, 3, 0};
    EXPECT_EQ(std::vector<int16_t>(positions(m), positions(m) + 12), want);
    EXPECT_EQ(std::vector<uint16_t>(indices(m), indices(m) + 6), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(m.drawRange->elementCount, 2u);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(bytes(m, KeldModel::kSlotNormal)[v * 3 + 2], -128);
        EXPECT_EQ(bytes(m, KeldModel::kSlotBinormal)[v * 3], 127);
        EXPECT_EQ(bytes(m, KeldModel::kSlotTangent)[v * 3 + 1], 127);
    }
    EXPECT_NE(m.attributes[KeldModel::kSlotNormal].format & kFormatNormalized, 0u);
    const auto* uv = reinterpret_cast<const float*>(m.attributes[KeldModel::kSlotUv].data);
    EXPECT_EQ(uv[4], 1.0f);
    EXPECT_EQ(uv[5], 1.0f);

    c = read(object(R"("shape": {"type": "plane", "width": 1, "height": 1, "transforms": ["tx", 5, "rz", 90, "qq", 3, "ty"]})"));
    const int16_t* p = positions(mesh(*c, 0));
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], -5);
    EXPECT_EQ(p[2], 0);
    c = read(object(R"("shape": {"type": "disc", "width": 1})"));
    EXPECT_EQ(mesh(*c, 0).vertexCount, 0);
    EXPECT_EQ(mesh(*c, 0).drawRange->count, 0u);
}

TEST_F(Rkm2JsonTest, ShapeTransform) {
    Data2 shape;
    ASSERT_TRUE(shape.parse(R"({"transform": [2, 0, 0, 0, 0, 3], "transforms": ["tz", 4, "rx", 90]})"));
    const std::array<float, 16> m = readShapeTransform(shape);
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_NEAR(m[5], 0.0f, 1e-5) << "rx turns the y column";
    EXPECT_NEAR(m[6], -3.0f, 1e-5);
    EXPECT_EQ(m[15], 1.0f) << "the rest keeps the identity";
    EXPECT_NEAR(m[13], 4.0f, 1e-5) << "the translation turns too";
    EXPECT_NEAR(m[14], 0.0f, 1e-5);
}

TEST_F(Rkm2JsonTest, BoundsOfTheReader) {
    auto c = read(R"({"scale": 2, "offset": 1, "objects": [
        {"name": "below", "channels": [{"name": "position", "data": [-3, -4, 0, -1, -8, 4]}]},
        {"name": "one", "channels": [{"name": "position", "data": [1, 1, 1]}]},
        {"name": "empty"}]})");
    const Rkm2Model& below = mesh(*c, 0);
    // Stored -5 -7 1 and -1 -15 9: back in model units.
    EXPECT_FLOAT_EQ(below.boundMins.data[1], -8.0f);
    EXPECT_FLOAT_EQ(below.boundMaxs.data[1], -4.0f) << "an axis wholly below zero stays below zero";
    EXPECT_FLOAT_EQ(below.boundSpheres.data[0], -2.0f);
    EXPECT_FLOAT_EQ(below.boundSpheres.data[3], std::sqrt(1.0f + 4.0f + 4.0f));
    EXPECT_EQ(below.keyBounds.owned, 0);
    EXPECT_EQ(below.keyBounds.data, c->keyBoundsRows.data());
    EXPECT_FLOAT_EQ(mesh(*c, 1).boundSpheres.data[3], 0.01f);
    EXPECT_FLOAT_EQ(mesh(*c, 1).boundMaxs.data[0], 1.1f) << "min = max: finishing widens it in the mesh";
    const Rkm2Model& empty = mesh(*c, 2);
    EXPECT_EQ(std::vector<float>(empty.boundSpheres.data, empty.boundSpheres.data + 4),
              (std::vector<float>{0, 0, 0, 0.01f}));
    // The empty mesh stays out of the key box.
    EXPECT_EQ(c->keyBoxes, (std::vector<float>{-3.0f, -8.0f, 0.0f, 1.1f, 1.1f, 4.0f}));
}

TEST_F(Rkm2JsonTest, LoadThroughTheBundle) {
    useBundle({{"crate.RKM2JSON", Bytes{'{', '}'}}});
    bundle.write("ok.rkm2json", R"({"objects": [{"name": "o", "shape": {"type": "plane", "width": 1, "height": 1}}]})");
    Rkm2Collection c;
    EXPECT_TRUE(c.load("ok.rkm2json"));
    EXPECT_TRUE(c.isJson);
    EXPECT_EQ(c.name, "ok.rkm2json");
    ASSERT_EQ(c.meshes.size(), 1u);
    EXPECT_EQ(c.keyBoxes.size(), 6u);
    EXPECT_TRUE(c.meshes[0]->isMaterialStateBuilt(7, 0)) << "materials retained: every state is built";
    Rkm2Collection missing;
    EXPECT_FALSE(missing.load("missing.rkm2json"));
    EXPECT_TRUE(missing.meshes.empty());
    Rkm2Collection capitals;
    EXPECT_TRUE(capitals.load("crate.RKM2JSON"));
}

}  // namespace
}  // namespace keld::testing
