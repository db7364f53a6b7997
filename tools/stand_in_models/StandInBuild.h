#pragma once
// The steps every stand-in model is built from: meshes, materials, vertex
// data, bounds, dummies and side-file markup.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace keld {
class KeldModel;
class Rkm2Collection;
class Rkm2Model;
class VertexAttributeArray;
}  // namespace keld

namespace keld::standin::build {

// Stored positions are model units x this.
constexpr float kPositionScale = 8192.0f;

struct Vertex {
    float position[3];
    int8_t normal[3];
    float uv[2];
};

// An empty collection of the file's name storing positions as model units x
// `positionScale`; its timeline and materials are the caller's.
std::unique_ptr<Rkm2Collection> newCollection(const std::string& name, float positionScale);
Rkm2Model& addMesh(Rkm2Collection& c, const std::string& name);
// A material whose "Diffuse Color" map reads uv channel 0.
void addMaterial(Rkm2Collection& c, const std::string& name);
VertexAttributeArray& addAttribute(Rkm2Collection& c, KeldModel& mesh, int slot, uint8_t type, uint8_t components,
                                   bool normalized);
// The mesh's vertices (int16 positions, int8 normals, float uv) and 16-bit triangles.
void fillMesh(Rkm2Collection& c, KeldModel& mesh, const std::vector<Vertex>& vertices,
              const std::vector<uint16_t>& triangles);
// One bounds record per mesh, every key on it; call once the meshes are final.
void setBounds(Rkm2Collection& c);
// A dummy with one (position, rotation in degrees) per key.
void addDummy(Rkm2Collection& c, const std::string& name, const std::vector<std::array<float, 6>>& keys);
std::string text(const std::string& key, const std::string& value);
std::string materialMarkup(const std::string& name, const std::string& texture);
std::string writePng(int width, int height, const std::vector<uint8_t>& rgba);

// An axis-aligned box about `center`, four vertices per face, appended.
void boxGeometry(const std::array<float, 3>& center, const std::array<float, 3>& half, std::vector<Vertex>& vertices,
                 std::vector<uint16_t>& triangles);
// A mesh of one such box.
void addBox(Rkm2Collection& c, const std::string& name, const std::array<float, 3>& center,
            const std::array<float, 3>& half);
// Every vertex of the mesh on one bone with full weight, or, with
// `perVertex`, vertex v on bone perVertex[v].
void bindToBones(KeldModel& mesh, int32_t bone, const std::vector<uint8_t>& perVertex = {});
// A side file: one material with its diffuse texture, and named frame ranges
// (rangeMarkup entries) under "animations".
std::string sideFile(const std::string& material, const std::string& texture, const std::string& ranges);
std::string rangeMarkup(const std::string& name, int start, int end);

}  // namespace keld::standin::build
