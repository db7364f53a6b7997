#include "tools/stand_in_models/StandInModels.h"

#include "tools/stand_in_models/StandInBuild.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/files/PngCodec.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/resources/model/KeldModelMaterial.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Material.h"
#include "engine/resources/model/Rkm2Model.h"

namespace keld::standin {

namespace build {

Rkm2Model& addMesh(Rkm2Collection& c, const std::string& name) {
    auto* mesh = new Rkm2Model(&c, int32_t(c.meshes.size()));
    c.meshes.push_back(mesh);
    mesh->name = name;
    return *mesh;
}

std::unique_ptr<Rkm2Collection> newCollection(const std::string& name, float positionScale) {
    auto c = std::make_unique<Rkm2Collection>();
    c->name = name;
    c->version = 1.03f;
    c->positionScale = positionScale;
    c->positionScaleInverse = 1.0f / positionScale;
    return c;
}

void addMaterial(Rkm2Collection& c, const std::string& name) {
    auto* material = new Rkm2Material(&c, int32_t(c.materials.size()));
    material->name = name;
    c.materials.push_back(material);
    KeldModelMaterialMap* map = material->createMap(KeldModelMaterial::kDiffuseMap, true);
    map->channel = 0;
    map->used = true;
}

VertexAttributeArray& addAttribute(Rkm2Collection& c, KeldModel& mesh, int slot, uint8_t type, uint8_t components,
                                   bool normalized) {
    VertexAttributeArray& a = mesh.attributes[size_t(slot)];
    a.init(uint8_t(slot), type, components, mesh.vertexCount, normalized);
    a.setFrames(1, &c.timeline);
    a.allocate(mesh.vertexCount);
    a.keyBlocks.assign(size_t(c.keyCount()), 0);
    mesh.geometry->addAttributeArray(&a);
    return a;
}

// Fills the mesh's vertices and 16-bit triangles.
void fillMesh(Rkm2Collection& c, KeldModel& mesh, const std::vector<Vertex>& vertices,
              const std::vector<uint16_t>& triangles) {
    mesh.vertexCount = int32_t(vertices.size());
    mesh.material = c.materials.empty() ? nullptr : c.materials[0];
    auto* positions =
        reinterpret_cast<int16_t*>(addAttribute(c, mesh, KeldModel::kSlotPosition, 2, 3, false).data);
    auto* normals = reinterpret_cast<int8_t*>(addAttribute(c, mesh, KeldModel::kSlotNormal, 0, 3, true).data);
    auto* uv = reinterpret_cast<float*>(addAttribute(c, mesh, KeldModel::kSlotUv, 6, 2, false).data);
    for (size_t v = 0; v < vertices.size(); ++v) {
        for (size_t k = 0; k < 3; ++k) {
            positions[v * 3 + k] = int16_t(std::lround(vertices[v].position[k] * c.positionScale + c.positionOffset));
            normals[v * 3 + k] = vertices[v].normal[k];
        }
        uv[v * 2] = vertices[v].uv[0];
        uv[v * 2 + 1] = vertices[v].uv[1];
    }
    void* indices = mesh.indexBuffer->allocateData(uint32_t(triangles.size() * 2), false);
    if (indices && !triangles.empty()) std::memcpy(indices, triangles.data(), triangles.size() * 2);
    mesh.drawRange->initTriangles(mesh.indexBuffer, 0, uint32_t(triangles.size() / 3));
}

// One bounds record per mesh (sphere, then box), every key on it.
void setBounds(Rkm2Collection& c) {
    const size_t meshes = c.meshes.size();
    const size_t keys = size_t(c.keyCount());
    c.keyBoundsRows.assign(meshes * keys, 0);
    c.boundsRecords.assign(meshes * 10, 0.0f);
    for (size_t m = 0; m < meshes; ++m) {
        KeldModel& mesh = *c.meshes[m];
        float lo[3] = {1e9f, 1e9f, 1e9f};
        float hi[3] = {-1e9f, -1e9f, -1e9f};
        const auto* p = reinterpret_cast<const int16_t*>(mesh.attributes[KeldModel::kSlotPosition].data);
        for (int32_t v = 0; v < mesh.vertexCount; ++v) {
            for (size_t k = 0; k < 3; ++k) {
                const float x = (float(p[size_t(v) * 3 + k]) - c.positionOffset) / c.positionScale;
                lo[k] = std::min(lo[k], x);
                hi[k] = std::max(hi[k], x);
            }
        }
        float* record = c.boundsRecords.data() + m * 10;
        float radius = 0.0f;
        for (size_t k = 0; k < 3; ++k) {
            record[k] = (lo[k] + hi[k]) * 0.5f;
            radius += (hi[k] - lo[k]) * (hi[k] - lo[k]) * 0.25f;
            record[4 + k] = lo[k];
            record[7 + k] = hi[k];
        }
        record[3] = std::sqrt(radius);
        mesh.setBoundsCount(1);
        mesh.setKeyBounds(keys ? c.keyBoundsRows.data() + m * keys : nullptr);
    }
    // The records are in place now: point the meshes at their parts.
    for (size_t m = 0; m < meshes; ++m) {
        KeldModel& mesh = *c.meshes[m];
        float* record = c.boundsRecords.data() + m * 10;
        mesh.setBoundSpheres(record);
        mesh.setBoundMins(record + 4);
        mesh.setBoundMaxs(record + 7);
    }
}

void addDummy(Rkm2Collection& c, const std::string& name, const std::vector<std::array<float, 6>>& keys) {
    std::vector<float> store;
    std::vector<std::array<float, 3>> positions;
    for (const auto& key : keys) {
        store.insert(store.end(), key.begin(), key.end());
        positions.push_back({key[0], key[1], key[2]});
    }
    c.dummyNames.push_back(name);
    c.dummyKeyStore.push_back(std::move(store));
    c.dummyPositions.push_back(std::move(positions));
    c.dummyKeys.clear();
    for (std::vector<float>& s : c.dummyKeyStore) c.dummyKeys.push_back(s.data());
}

std::string text(const std::string& key, const std::string& value) { return "<" + key + ">" + value + "</" + key + ">"; }

std::string materialMarkup(const std::string& name, const std::string& texture) {
    return text("material", text("name", name) + text("ambient", text("r", "0.4") + text("g", "0.4") + text("b", "0.4")) +
                                text("diffuse", text("r", "1") + text("g", "1") + text("b", "1")) +
                                text("specular", text("r", "0") + text("g", "0") + text("b", "0")) +
                                text("glossiness", "1") + text("specularIntensity", "0") + text("emission", "0") +
                                text("maps", text("name", "Diffuse Color") + text("texture", texture) +
                                                 text("channel", "0")));
}

std::string writePng(int width, int height, const std::vector<uint8_t>& rgba) {
    const std::vector<uint8_t> png = encodePng(rgba.data(), width, height, true);
    return std::string(png.begin(), png.end());
}

}  // namespace build

using namespace build;

int32_t boxVertexCount(const BoxShape& shape) {
    const int32_t s = std::max(shape.segments, 1);
    return 6 * (s + 1) * (s + 1);
}

std::unique_ptr<Rkm2Collection> texturedBox(const BoxShape& shape) {
    auto c = std::make_unique<Rkm2Collection>();
    c->name = "box.rkm2";
    c->version = 1.03f;
    c->positionScale = kPositionScale;
    c->positionScaleInverse = 1.0f / kPositionScale;
    c->setTimeline(2, 31);
    for (int f = 0; f < 31; ++f) c->timeline.keyOfFrame[size_t(f)] = f < 30 ? 0 : 1;
    c->timeline.frameOfKey = {0, 30};
    addMaterial(*c, "crate");

    // Per face: its normal axis and sign, and the two axes its grid runs along.
    struct Face {
        int axis;
        float sign;
        int u;
        int v;
    };
    const Face faces[6] = {{0, 1, 1, 2}, {0, -1, 1, 2}, {1, 1, 2, 0}, {1, -1, 2, 0}, {2, 1, 0, 1}, {2, -1, 0, 1}};
    const int s = std::max(shape.segments, 1);
    const int meshCount = std::clamp(shape.meshes, 1, 6);
    for (int m = 0; m < meshCount; ++m) {
        std::vector<Vertex> vertices;
        std::vector<uint16_t> triangles;
        for (int f = m * 6 / meshCount; f < (m + 1) * 6 / meshCount; ++f) {
            const Face& face = faces[f];
            const uint16_t first = uint16_t(vertices.size());
            for (int j = 0; j <= s; ++j) {
                for (int i = 0; i <= s; ++i) {
                    Vertex vertex{};
                    vertex.position[face.axis] = face.sign;
                    // Mirrored on the negative faces so every face winds outwards.
                    const float a = -1.0f + 2.0f * float(i) / float(s);
                    vertex.position[face.u] = face.sign > 0 ? a : -a;
                    vertex.position[face.v] = -1.0f + 2.0f * float(j) / float(s);
                    vertex.normal[face.axis] = int8_t(face.sign > 0 ? 127 : -127);
                    vertex.uv[0] = float(i) / float(s);
                    vertex.uv[1] = 1.0f - float(j) / float(s);
                    vertices.push_back(vertex);
                }
            }
            for (int j = 0; j < s; ++j) {
                for (int i = 0; i < s; ++i) {
                    const uint16_t a = uint16_t(first + j * (s + 1) + i);
                    const uint16_t b = uint16_t(a + 1);
                    const uint16_t d = uint16_t(a + s + 1);
                    const uint16_t e = uint16_t(d + 1);
                    // Counter-clockwise seen from outside: u x v is the normal
                    // on the positive faces, the mirrored u flips it back.
                    triangles.insert(triangles.end(), {a, b, e, a, e, d});
                }
            }
        }
        fillMesh(*c, addMesh(*c, meshCount == 1 ? "box" : "box" + std::to_string(m)), vertices, triangles);
    }
    setBounds(*c);
    addDummy(*c, "lid", {{{0, 1, 0, 0, 0, 0}}, {{0, 1, 0, 0, 90, 0}}});
    return c;
}

std::unique_ptr<Rkm2Collection> skinnedTube(const TubeShape& shape) {
    auto c = std::make_unique<Rkm2Collection>();
    c->name = "tube.rkm2";
    c->version = 1.03f;
    c->positionScale = kPositionScale;
    c->positionScaleInverse = 1.0f / kPositionScale;
    c->setTimeline(4, 61);
    for (int f = 0; f < 61; ++f) c->timeline.keyOfFrame[size_t(f)] = uint16_t(std::min(f / 20, 3));
    c->timeline.frameOfKey = {0, 20, 40, 60};
    addMaterial(*c, "skin");

    const int rings = std::max(shape.rings, 2);
    const int sides = std::max(shape.sides, 3);
    std::vector<Vertex> vertices;
    std::vector<uint16_t> triangles;
    std::vector<uint16_t> weights;
    const float pi = 3.14159265f;
    // The seam repeats its first column so the texture wraps once.
    for (int r = 0; r < rings; ++r) {
        const float y = 2.0f * float(r) / float(rings - 1);
        for (int k = 0; k <= sides; ++k) {
            const float angle = 2.0f * pi * float(k) / float(sides);
            Vertex vertex{};
            vertex.position[0] = 0.25f * std::cos(angle);
            vertex.position[1] = y;
            vertex.position[2] = -0.25f * std::sin(angle);
            vertex.normal[0] = int8_t(std::lround(127.0f * std::cos(angle)));
            vertex.normal[2] = int8_t(std::lround(-127.0f * std::sin(angle)));
            vertex.uv[0] = float(k) / float(sides);
            vertex.uv[1] = 1.0f - y / 2.0f;
            vertices.push_back(vertex);
            // "tip" takes over between y 0.5 and 1.5.
            const float t = std::clamp(y - 0.5f, 0.0f, 1.0f);
            const uint16_t tip = uint16_t(std::lround(t * 65535.0f));
            weights.push_back(uint16_t(65535 - tip));
            weights.push_back(tip);
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int k = 0; k < sides; ++k) {
            const uint16_t a = uint16_t(r * (sides + 1) + k);
            const uint16_t b = uint16_t(a + 1);
            const uint16_t d = uint16_t(a + sides + 1);
            const uint16_t e = uint16_t(d + 1);
            triangles.insert(triangles.end(), {a, b, e, a, e, d});
        }
    }
    KeldModel& mesh = addMesh(*c, "tube");
    fillMesh(*c, mesh, vertices, triangles);

    c->bones.resize(2);
    c->bones[0].index = 0;
    c->bones[0].name = "base";
    c->bones[1].index = 1;
    c->bones[1].name = "tip";
    c->bones[1].parentName = "base";
    c->bones[1].position[1] = 1.0f;
    VertexAttributeArray& indices = mesh.attributes[KeldModel::kSlotBoneIndices];
    indices.init(KeldModel::kSlotBoneIndices, 1, 4, mesh.vertexCount, false);
    indices.allocate(mesh.vertexCount);
    VertexAttributeArray& w = mesh.attributes[KeldModel::kSlotBoneWeights];
    w.init(KeldModel::kSlotBoneWeights, 3, 4, mesh.vertexCount, true);
    w.allocate(mesh.vertexCount);
    for (size_t v = 0; v < vertices.size(); ++v) {
        // Influences of weight 0 are not written; the base comes first.
        const uint16_t base = weights[v * 2];
        const uint16_t tip = weights[v * 2 + 1];
        const uint8_t bones[4] = {uint8_t(base ? 0 : 1), 1, 1, 1};
        const uint16_t four[4] = {base ? base : tip, uint16_t(base ? tip : 0), 0, 0};
        std::memcpy(indices.data + v * 4, bones, 4);
        std::memcpy(w.data + v * 8, four, 8);
    }
    mesh.geometry->addAttributeArray(&indices);
    mesh.geometry->addAttributeArray(&w);
    c->pointNames = {"muzzle"};
    c->pointBones = {1};
    c->pointPositions = {{{0, 1.0f, 0}}};
    c->pointRotations = {{{0, 0, 0}}};
    setBounds(*c);
    return c;
}

std::string boxSideFile(const std::string& texture) {
    return text("model", text("materialSets", materialMarkup("crate", texture)) +
                             text("properties", text("cullBackFaces", "1"))) +
           "\n";
}

std::string tubeSideFile(const std::string& texture) {
    auto range = [](const char* name, int start, int end) {
        return text(name, text("start", std::to_string(start)) + text("end", std::to_string(end)));
    };
    return text("model", text("materialSets", materialMarkup("skin", texture)) +
                             text("animations", range("walk", 0, 20) + range("idle", 21, 40) +
                                                    range("attack", 41, 60))) +
           "\n";
}

std::vector<uint8_t> boxTexture() {
    constexpr int kSize = 64;
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kSize + x) * 4];
            const bool frame = x < 4 || y < 4 || x >= kSize - 4 || y >= kSize - 4;
            const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
            // A dark frame, an orange and brown checker inside.
            p[0] = frame ? 60 : dark ? 150 : 230;
            p[1] = frame ? 35 : dark ? 80 : 140;
            p[2] = frame ? 20 : dark ? 30 : 40;
            p[3] = 255;
        }
    }
    const std::string png = writePng(kSize, kSize, rgba);
    return std::vector<uint8_t>(png.begin(), png.end());
}

std::vector<uint8_t> tubeTexture() {
    constexpr int kSize = 64;
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kSize + x) * 4];
            // Blue and white bands down the tube, one green stripe along it.
            const bool band = (y / 8) % 2 == 0;
            const bool stripe = x < 6;
            p[0] = stripe ? 40 : band ? 50 : 235;
            p[1] = stripe ? 200 : band ? 90 : 235;
            p[2] = stripe ? 60 : band ? 200 : 235;
            p[3] = 255;
        }
    }
    const std::string png = writePng(kSize, kSize, rgba);
    return std::vector<uint8_t>(png.begin(), png.end());
}

std::vector<std::pair<std::string, std::string>> standInFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    const std::pair<const char*, std::unique_ptr<Rkm2Collection>> models[] = {
        {"box.rkm2", texturedBox()},
        {"mq_box.rkm2", texturedBox({1, 2})},
        {"hit_box.rkm2", texturedBox()},
        {"tube.rkm2", skinnedTube()},
        {"tube@lq.rkm2", skinnedTube({5, 6})},
    };
    for (const auto& [name, model] : models) {
        std::string bytes = model->writeToBytes();
        if (bytes.empty()) return {};
        const std::string base(name);
        const bool tube = base.find("tube") != std::string::npos;
        files.emplace_back(base, std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(base), tube ? tubeSideFile("tube.png") : boxSideFile("box.png"));
    }
    const std::vector<uint8_t> box = boxTexture();
    const std::vector<uint8_t> tube = tubeTexture();
    files.emplace_back("box.png", std::string(box.begin(), box.end()));
    files.emplace_back("tube.png", std::string(tube.begin(), tube.end()));
    return files;
}

}  // namespace keld::standin
