#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Model.h"
#include "tools/item_models/ItemModels.h"
#include "tools/stand_in_models/StandInBuild.h"

namespace keld::itemmodels {

const char* const kBodyTexture = "item_stand_in.png";
const char* const kGearTexture = "item_gear_tints.png";

// Named, not anonymous: the unity build puts the other item model files beside it.
namespace gearshape {

namespace build = standin::build;

// Tints in a grid of cells, each with a darker rim so a face shows its edges.
constexpr int kCell = 16;
constexpr int kCellsAcross = 8;
constexpr int kTints = kCellsAcross * kCellsAcross;
constexpr int kTextureSize = kCell * kCellsAcross;

// FNV-1a: the same name gives the same gear on every machine.
uint32_t nameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // Mixed once more, so names that differ in their last letter spread.
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

// A fraction in [0, 1) from eight bits of the hash.
float part(uint32_t h, int shift) { return float((h >> shift) & 0xffu) / 256.0f; }

std::array<uint8_t, 3> tint(int index) {
    // Hues a golden step apart, in three brightness rows, so neighbours in
    // the table do not share a look.
    const float hue = float(index) * 0.618034f - float(int(float(index) * 0.618034f));
    const float value = index % 3 == 0 ? 0.95f : index % 3 == 1 ? 0.75f : 0.55f;
    const float saturation = index % 2 == 0 ? 0.85f : 0.55f;
    const float h6 = hue * 6.0f;
    const int sector = int(h6) % 6;
    const float f = h6 - float(int(h6));
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    float r = value, g = t, b = p;
    switch (sector) {
        case 1: r = q, g = value, b = p; break;
        case 2: r = p, g = value, b = t; break;
        case 3: r = p, g = q, b = value; break;
        case 4: r = t, g = p, b = value; break;
        case 5: r = value, g = p, b = q; break;
        default: break;
    }
    return {uint8_t(r * 255.0f), uint8_t(g * 255.0f), uint8_t(b * 255.0f)};
}

// One box of the mesh's geometry, its uvs inside the tint's cell (short of
// the cell's edge, so filtering keeps to the cell).
void tintedBox(const std::array<float, 3>& centre, const std::array<float, 3>& half, int tintIndex,
               std::vector<build::Vertex>& vertices, std::vector<uint16_t>& triangles) {
    const size_t first = vertices.size();
    build::boxGeometry(centre, half, vertices, triangles);
    const float u0 = float((tintIndex % kCellsAcross) * kCell + 1) / float(kTextureSize);
    const float v0 = float((tintIndex / kCellsAcross) * kCell + 1) / float(kTextureSize);
    const float span = float(kCell - 2) / float(kTextureSize);
    for (size_t i = first; i < vertices.size(); ++i) {
        vertices[i].uv[0] = u0 + vertices[i].uv[0] * span;
        vertices[i].uv[1] = v0 + vertices[i].uv[1] * span;
    }
}

}  // namespace gearshape

namespace gearshape {

// The tint grid, each cell's tint moved on by `shift` (a texture set's copy).
std::string tintGrid(int shift) {
    std::vector<uint8_t> rgba(size_t(kTextureSize) * kTextureSize * 4);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            const int cx = x % kCell, cy = y % kCell;
            const bool rim = cx < 3 || cy < 3 || cx >= kCell - 3 || cy >= kCell - 3;
            const std::array<uint8_t, 3> c = tint(((y / kCell) * kCellsAcross + x / kCell + shift) % kTints);
            uint8_t* p = &rgba[(size_t(y) * kTextureSize + x) * 4];
            for (int i = 0; i < 3; ++i) p[i] = rim ? uint8_t(c[size_t(i)] / 3) : c[size_t(i)];
            p[3] = 255;
        }
    }
    return build::writePng(kTextureSize, kTextureSize, rgba);
}

// The bodies' checker with a frame, in the set's tint.
std::string bodyChecker(int set) {
    constexpr int kSize = 64;
    const std::array<uint8_t, 3> c = tint((set * 23) % kTints);
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kSize + x) * 4];
            const bool frame = x < 4 || y < 4 || x >= kSize - 4 || y >= kSize - 4;
            const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
            for (size_t i = 0; i < 3; ++i) {
                p[i] = frame ? uint8_t(c[i] / 4) : dark ? uint8_t(c[i] * 2 / 3) : c[i];
            }
            p[3] = 255;
        }
    }
    return build::writePng(kSize, kSize, rgba);
}

std::string variantName(const std::string& texture, int set) {
    const size_t dot = texture.rfind('.');
    return texture.substr(0, dot) + "_v" + std::to_string(set) + texture.substr(dot);
}

}  // namespace gearshape

std::string gearTextureFile() { return gearshape::tintGrid(0); }

std::string textureSetsMarkup(const std::string& texture, int count) {
    std::string sets;
    for (int i = 0; i < count; ++i) {
        const std::string name = i == 0 ? texture : gearshape::variantName(texture, std::min(i, kVariantTextures));
        sets += standin::build::text("texture", name);
    }
    return standin::build::text("textureSets", sets);
}

std::vector<std::pair<std::string, std::string>> variantTextureFiles() {
    using namespace gearshape;
    std::vector<std::pair<std::string, std::string>> files;
    for (int set = 1; set <= kVariantTextures; ++set) {
        files.emplace_back(variantName(kBodyTexture, set), bodyChecker(set));
        files.emplace_back(variantName(kGearTexture, set), tintGrid(set * 29));
    }
    return files;
}

void addGearShape(Rkm2Collection& collection, const ItemModel& model) {
    using namespace gearshape;
    const uint32_t fileHash = nameHash(model.file);
    const int tintIndex = int(fileHash % uint32_t(kTints));
    // Outline: a plain block, a block under a narrower cap, or a block with
    // a fin out to its side.
    const int outline = int((fileHash >> 6) % 3u);
    float offset = 0.0f;
    for (const std::string& mesh : model.meshes) {
        const uint32_t h = nameHash(model.file + "/" + mesh);
        // Half sizes from 0.25 to 0.75 a side: on the body's scale (a head
        // is 2 across), never lost and never swallowing the wearer.
        const float scale = 0.7f + 0.3f * part(fileHash, 8);
        const std::array<float, 3> half = {scale * (0.35f + 0.4f * part(h, 0)), scale * (0.35f + 0.4f * part(h, 8)),
                                           scale * (0.35f + 0.4f * part(h, 16))};
        std::vector<build::Vertex> vertices;
        std::vector<uint16_t> triangles;
        tintedBox({offset, half[1], 0.0f}, half, tintIndex, vertices, triangles);
        const int accent = (tintIndex + 1 + int((h >> 24) % uint32_t(kTints - 1))) % kTints;
        if (outline == 1) {
            const std::array<float, 3> cap = {half[0] * 0.5f, half[1] * 0.4f, half[2] * 0.5f};
            tintedBox({offset, 2.0f * half[1] + cap[1], 0.0f}, cap, accent, vertices, triangles);
        } else if (outline == 2) {
            const std::array<float, 3> fin = {half[0] * 0.4f, half[1] * 0.3f, half[2] * 0.8f};
            tintedBox({offset + half[0] + fin[0], half[1], 0.0f}, fin, accent, vertices, triangles);
        }
        build::fillMesh(collection, build::addMesh(collection, mesh), vertices, triangles);
        offset += 1.0f;
    }
    build::setBounds(collection);
    for (const std::string& point : model.points) {
        build::addDummy(collection, point, {{{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}});
    }
}

}  // namespace keld::itemmodels
