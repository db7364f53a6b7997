#pragma once
// The map's stand-in bird ("bird.rkm2"): a low-poly body along +z (its beak
// forward, its back up +y) and two flat wings, each skinned to its own bone
// ("wing_l", "wing_r", children of "body" at the shoulders). Its skeletal
// animation ("bird.anim", 21 frames, the default range) flaps both wings
// 35 degrees up and down about the body's long axis. A wingspan of about 48
// model units, so that at the map's scale of 0.15 to 0.3 a bird is a few
// units wide. A dark grey texture ("bird.png").

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Model.h"
#include "tools/stand_in_models/AnimFileWriter.h"
#include "tools/stand_in_models/StandInBuild.h"

namespace keld::standin {

namespace bird {

constexpr int kFlapFrames = 21;
constexpr float kFlapDegrees = 35.0f;
constexpr float kShoulderX = 4.0f;
constexpr float kWingLength = 20.0f;
// Positions up to 128 model units fit the stored int16.
constexpr float kPositionScale = 256.0f;

inline build::Vertex vertex(float x, float y, float z, int8_t nx, int8_t ny, int8_t nz, float u, float v) {
    build::Vertex out{};
    out.position[0] = x, out.position[1] = y, out.position[2] = z;
    out.normal[0] = nx, out.normal[1] = ny, out.normal[2] = nz;
    out.uv[0] = u, out.uv[1] = v;
    return out;
}

// A wing on the side `sign` (+1 left, -1 right): a swept quad, both faces.
inline void wingGeometry(float sign, std::vector<build::Vertex>& vertices, std::vector<uint16_t>& triangles) {
    const float root = kShoulderX * sign, tip = (kShoulderX + kWingLength) * sign;
    const std::array<std::array<float, 3>, 4> corners = {{
        {root, 0.0f, 6.0f}, {tip, 0.0f, -2.0f}, {tip, 0.0f, -8.0f}, {root, 0.0f, -5.0f}}};
    for (int face = 0; face < 2; ++face) {
        const uint16_t first = uint16_t(vertices.size());
        const int8_t ny = face == 0 ? 127 : -127;
        for (const auto& c : corners) vertices.push_back(vertex(c[0], c[1], c[2], 0, ny, 0, 0.5f, 0.5f));
        // Each face winds towards its normal, whichever side the wing is on.
        const bool flip = (face == 1) != (sign < 0.0f);
        if (flip) {
            triangles.insert(triangles.end(), {first, uint16_t(first + 2), uint16_t(first + 1), first,
                                               uint16_t(first + 3), uint16_t(first + 2)});
        } else {
            triangles.insert(triangles.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first,
                                               uint16_t(first + 2), uint16_t(first + 3)});
        }
    }
}

}  // namespace bird

inline std::unique_ptr<Rkm2Collection> standInBird() {
    auto c = build::newCollection("bird.rkm2", bird::kPositionScale);
    c->setTimeline(1, 1);
    c->timeline.frameOfKey = {0};
    build::addMaterial(*c, "feathers");
    // The body: a long box with a smaller head box in front.
    std::vector<build::Vertex> bodyVertices;
    std::vector<uint16_t> bodyTriangles;
    build::boxGeometry({0.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 10.0f}, bodyVertices, bodyTriangles);
    build::boxGeometry({0.0f, 1.0f, 12.0f}, {2.0f, 2.0f, 2.5f}, bodyVertices, bodyTriangles);
    KeldModel& body = build::addMesh(*c, "body");
    build::fillMesh(*c, body, bodyVertices, bodyTriangles);
    const char* wingNames[] = {"wing_l", "wing_r"};
    for (int side = 0; side < 2; ++side) {
        std::vector<build::Vertex> vertices;
        std::vector<uint16_t> triangles;
        bird::wingGeometry(side == 0 ? 1.0f : -1.0f, vertices, triangles);
        KeldModel& wing = build::addMesh(*c, wingNames[side]);
        build::fillMesh(*c, wing, vertices, triangles);
    }
    c->bones.resize(3);
    c->bones[0].index = 0;
    c->bones[0].name = "body";
    for (int side = 0; side < 2; ++side) {
        ModelBone& bone = c->bones[size_t(side + 1)];
        bone.index = side + 1;
        bone.name = wingNames[side];
        bone.parentName = "body";
        bone.position[0] = side == 0 ? bird::kShoulderX : -bird::kShoulderX;
    }
    build::bindToBones(*c->meshes[0], 0);
    build::bindToBones(*c->meshes[1], 1);
    build::bindToBones(*c->meshes[2], 2);
    build::setBounds(*c);
    return c;
}

// One flap: up, down and up again, the wings mirrored.
inline AnimFile standInBirdFlap() {
    AnimFile file;
    file.bones = {{"body", "body"}, {"wing_l", "wing_l"}, {"wing_r", "wing_r"}};
    const float pi = 3.14159265f;
    for (int f = 0; f < bird::kFlapFrames; ++f) {
        const float angle =
            bird::kFlapDegrees * std::cos(2.0f * pi * float(f) / float(bird::kFlapFrames - 1));
        file.angles.push_back({Angles{0, 0, 0}, Angles{0, 0, angle}, Angles{0, 0, -angle}});
        file.rootOffsets.push_back({0, 0, 0});
    }
    return file;
}

// bird.rkm2, its side file (also the animation's: it names no ranges, so
// the whole flap is the default animation), bird.anim and bird.png; empty
// when the model cannot be written.
inline std::vector<std::pair<std::string, std::string>> standInBirdFiles() {
    std::string model = standInBird()->writeToBytes();
    if (model.empty()) return {};
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("bird.rkm2", std::move(model));
    files.emplace_back(Rkm2Collection::sideFileName("bird.rkm2"),
                       build::sideFile("feathers", "bird.png", ""));
    files.emplace_back("bird.anim", writeAnimFile(standInBirdFlap()));
    // Dark grey, a little lighter towards the middle row.
    constexpr int kSide = 8;
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4, 255);
    for (int y = 0; y < kSide; ++y) {
        const uint8_t shade = uint8_t(y == kSide / 2 ? 96 : 56);
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kSide + size_t(x)) * 4];
            p[0] = shade, p[1] = shade, p[2] = uint8_t(shade + 8);
        }
    }
    files.emplace_back("bird.png", build::writePng(kSide, kSide, rgba));
    return files;
}

}  // namespace keld::standin
