#include "tools/stand_in_models/StandInRigs.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/graphics/geometry/Geometry.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Model.h"
#include "tools/stand_in_models/AnimFileWriter.h"
#include "tools/stand_in_models/StandInAnimations.h"
#include "tools/stand_in_models/StandInBuild.h"

namespace keld::standin {

namespace build {

void boxGeometry(const std::array<float, 3>& center, const std::array<float, 3>& half, std::vector<Vertex>& vertices,
                 std::vector<uint16_t>& triangles) {
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            const uint16_t first = uint16_t(vertices.size());
            for (int corner = 0; corner < 4; ++corner) {
                const float a = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
                const float b = corner >= 2 ? 1.0f : -1.0f;
                Vertex vertex{};
                vertex.position[axis] = center[size_t(axis)] + sign * half[size_t(axis)];
                // Mirrored on the negative faces so every face winds outwards.
                vertex.position[u] = center[size_t(u)] + sign * a * half[size_t(u)];
                vertex.position[v] = center[size_t(v)] + b * half[size_t(v)];
                vertex.normal[axis] = int8_t(sign > 0 ? 127 : -127);
                vertex.uv[0] = a > 0 ? 1.0f : 0.0f;
                vertex.uv[1] = b > 0 ? 0.0f : 1.0f;
                vertices.push_back(vertex);
            }
            triangles.insert(triangles.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first,
                                               uint16_t(first + 2), uint16_t(first + 3)});
        }
    }
}

void addBox(Rkm2Collection& c, const std::string& name, const std::array<float, 3>& center,
            const std::array<float, 3>& half) {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> triangles;
    boxGeometry(center, half, vertices, triangles);
    build::fillMesh(c, build::addMesh(c, name), vertices, triangles);
}

void bindToBones(KeldModel& mesh, int32_t bone, const std::vector<uint8_t>& perVertex) {
    VertexAttributeArray& indices = mesh.attributes[KeldModel::kSlotBoneIndices];
    indices.init(KeldModel::kSlotBoneIndices, 1, 4, mesh.vertexCount, false);
    indices.allocate(mesh.vertexCount);
    VertexAttributeArray& weights = mesh.attributes[KeldModel::kSlotBoneWeights];
    weights.init(KeldModel::kSlotBoneWeights, 3, 4, mesh.vertexCount, true);
    weights.allocate(mesh.vertexCount);
    for (size_t v = 0; v < size_t(mesh.vertexCount); ++v) {
        const uint8_t b = v < perVertex.size() ? perVertex[v] : uint8_t(bone);
        const uint8_t four[4] = {b, b, b, b};
        const uint16_t weight[4] = {65535, 0, 0, 0};
        std::memcpy(indices.data + v * 4, four, 4);
        std::memcpy(weights.data + v * 8, weight, 8);
    }
    mesh.geometry->addAttributeArray(&indices);
    mesh.geometry->addAttributeArray(&weights);
}

std::string sideFile(const std::string& material, const std::string& texture, const std::string& ranges) {
    return build::text("model", build::text("materialSets", build::materialMarkup(material, texture)) +
                                    build::text("animations", ranges)) +
           "\n";
}

std::string rangeMarkup(const std::string& name, int start, int end) {
    return build::text(name, build::text("start", std::to_string(start)) + build::text("end", std::to_string(end)));
}

}  // namespace build

namespace {

using build::Vertex;
using build::addBox;
using build::bindToBones;
using build::boxGeometry;
using build::sideFile;

}  // namespace

std::unique_ptr<Rkm2Collection> frameFigure(bool medium) {
    auto c = std::make_unique<Rkm2Collection>();
    c->name = "figure.rkm2";
    c->version = 1.03f;
    c->positionScale = build::kPositionScale;
    c->positionScaleInverse = 1.0f / build::kPositionScale;
    c->setTimeline(2, 31);
    for (int f = 0; f < 31; ++f) c->timeline.keyOfFrame[size_t(f)] = f < 30 ? 0 : 1;
    c->timeline.frameOfKey = {0, 30};
    build::addMaterial(*c, "crate");
    addBox(*c, "armour_left", {-1.0f, 1.0f, 0.0f}, {0.25f, 0.5f, 0.25f});
    if (!medium) addBox(*c, "left_arm", {-1.5f, 1.0f, 0.0f}, {0.1f, 0.5f, 0.1f});
    addBox(*c, "crate", {0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f});
    build::setBounds(*c);
    build::addDummy(*c, "hand", {{{1, 0, 0, 0, 0, 0}}, {{1, 2, 0, 0, 90, 0}}});
    build::addDummy(*c, "head", {{{0, 3, 0, 0, 0, 0}}, {{0, 3, 0, 0, 0, 0}}});
    return c;
}

std::unique_ptr<Rkm2Collection> skinnedRig(const TubeShape& shape) {
    std::unique_ptr<Rkm2Collection> c = skinnedTube(shape);
    c->name = "rig.rkm2";
    addBox(*c, "blade", {0.0f, 1.5f, 0.3f}, {0.05f, 0.4f, 0.05f});
    bindToBones(*c->meshes.back(), 1);
    c->pointNames.push_back("grip");
    c->pointBones.push_back(0);
    c->pointPositions.push_back({{0.5f, 0, 0}});
    c->pointRotations.push_back({{0, 0, 0}});
    build::setBounds(*c);
    return c;
}

std::unique_ptr<Rkm2Collection> boneChain(int bones) {
    bones = std::clamp(bones, 1, 255);
    auto c = std::make_unique<Rkm2Collection>();
    c->name = "chain" + std::to_string(bones) + ".rkm2";
    c->version = 1.03f;
    c->positionScale = build::kPositionScale;
    c->positionScaleInverse = 1.0f / build::kPositionScale;
    c->setTimeline(1, 1);
    c->timeline.frameOfKey = {0};
    build::addMaterial(*c, "skin");
    c->bones.resize(size_t(bones));
    for (int b = 0; b < bones; ++b) {
        ModelBone& bone = c->bones[size_t(b)];
        bone.index = b;
        bone.name = "b" + std::to_string(b);
        if (b > 0) {
            bone.parentName = "b" + std::to_string(b - 1);
            bone.position[1] = 0.1f;
        }
    }
    // The body: one box per bone, each on its own bone.
    std::vector<Vertex> vertices;
    std::vector<uint16_t> triangles;
    std::vector<uint8_t> perVertex;
    for (int b = 0; b < bones; ++b) {
        boxGeometry({0.0f, 0.1f * float(b) + 0.05f, 0.0f}, {0.1f, 0.05f, 0.1f}, vertices, triangles);
        perVertex.resize(vertices.size(), uint8_t(b));
    }
    KeldModel& body = build::addMesh(*c, "body");
    build::fillMesh(*c, body, vertices, triangles);
    bindToBones(body, 0, perVertex);
    addBox(*c, "badge", {0.15f, 0.35f, 0.0f}, {0.02f, 0.02f, 0.02f});
    bindToBones(*c->meshes.back(), 3);
    addBox(*c, "tail", {0.0f, 0.1f * float(bones), 0.0f}, {0.02f, 0.02f, 0.02f});
    bindToBones(*c->meshes.back(), bones - 1);
    build::setBounds(*c);
    return c;
}

std::string figureSideFile(const std::string& texture) {
    const std::string sets = build::text("texture", texture);
    return build::text("model", build::text("materialSets", build::materialMarkup("crate", texture)) +
                                    build::text("textureSets", sets + sets + sets) +
                                    build::text("animations", build::rangeMarkup("walk", 10, 20) + build::rangeMarkup("back", 20, 10) +
                                                                  build::rangeMarkup("full", 0, 30))) +
           "\n";
}

std::vector<std::pair<std::string, std::string>> standInRigFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    const std::string rigSide =
        sideFile("skin", "tube.png", build::rangeMarkup("walk", 0, 20) + build::rangeMarkup("idle", 21, 40) + build::rangeMarkup("attack", 41, 60));
    const std::pair<std::unique_ptr<Rkm2Collection>, std::string> models[] = {
        {frameFigure(), figureSideFile("box.png")},
        {frameFigure(true), figureSideFile("box.png")},
        {skinnedRig(), rigSide},
        {skinnedRig({5, 6}), rigSide},
        {skinnedRig(), rigSide},
        {boneChain(70), sideFile("skin", "tube.png", "")},
    };
    const char* names[] = {"figure.rkm2", "mq_figure.rkm2", "rig.rkm2", "mq_rig.rkm2", "hit_rig.rkm2", "chain70.rkm2"};
    for (size_t i = 0; i < std::size(models); ++i) {
        std::string bytes = models[i].first->writeToBytes();
        if (bytes.empty()) return {};
        files.emplace_back(names[i], std::move(bytes));
        files.emplace_back(Rkm2Collection::sideFileName(names[i]), models[i].second);
    }
    files.emplace_back("rig.anim", writeAnimFile(tubeAnimation()));
    return files;
}

}  // namespace keld::standin
