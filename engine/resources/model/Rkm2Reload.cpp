// Parts of a loaded model read again from its file: vertex data dropped
// after upload, and the positions and indices shadow geometry is built
// from. Only the chunked form is read again, and only while the file still
// agrees with the loaded model (meshes, vertex and triangle counts, keys);
// a file that changed underneath is left alone.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/files/KeldReadFile.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/ModelSettings.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Cursor.h"

namespace keld {

namespace {

using rkm2::Chunk;
using rkm2::Cursor;
using rkm2::VertexBlock;

// The model's file read again, with its chunks and the vertex blocks of
// every mesh.
struct Reread {
    KeldReadFile file;
    std::vector<Chunk> chunks;
    std::vector<std::vector<VertexBlock>> blocks;

    const Chunk* find(const char* tag) const {
        for (const Chunk& chunk : chunks) {
            if (chunk.tag == tag) return &chunk;
        }
        return nullptr;
    }
};

bool sameMesh(Cursor& in, const KeldModel& mesh) {
    in.str();
    in.i32();
    const int32_t triangles = in.i32();
    const int32_t vertices = in.i32();
    const int32_t indexType = in.i32();
    in.i32();
    return in.ok() && vertices == mesh.vertexCount && uint32_t(triangles) == mesh.drawRange->elementCount &&
           indexType == int32_t(mesh.drawRange->indexFormat);
}

bool reread(const Rkm2Collection& c, Reread& out) {
    if (!(c.version * 100.0f >= 103.0f) || !out.file.open(c.name, 0) || !out.file.bytes) return false;
    const size_t size = size_t(std::max(out.file.length, 0));
    if (size < 9 || std::memcmp(out.file.bytes, "rkm2", 4) != 0) return false;
    if (!rkm2::readChunkDirectory(out.file.bytes, size, out.chunks)) return false;
    const Chunk* data = out.find("data");
    if (!data) return false;
    Cursor in(data->bytes, data->size);
    in.skip(12);
    const int32_t meshCount = in.i32();
    const int32_t keyCount = in.i32();
    in.i32();
    if (!in.ok() || size_t(meshCount) != c.meshes.size() || keyCount != c.keyCount()) return false;
    out.blocks.resize(c.meshes.size());
    for (size_t m = 0; m < c.meshes.size(); ++m) {
        const KeldModel& mesh = *c.meshes[m];
        if (!sameMesh(in, mesh) || !rkm2::readVertexBlocks(in, mesh, mesh.vertexCount, size, out.blocks[m])) {
            return false;
        }
    }
    return true;
}

// A key table of `keys` entries, each below `frames`.
bool readKeyTable(Cursor& in, size_t keys, int32_t frames, std::vector<uint16_t>& out) {
    out.resize(keys);
    for (uint16_t& block : out) {
        block = in.u16();
        if (block >= frames) return false;
    }
    return in.ok();
}

}  // namespace

void Rkm2Collection::reloadVertexData() {
    Reread file;
    if (!reread(*this, file)) return;
    const Chunk* vertices = file.find("chnd");
    if (!vertices) return;
    const ModelSettings& settings = getModelSettings(name);
    const size_t keys = size_t(keyCount());
    Cursor in(vertices->bytes, vertices->size);
    std::vector<uint16_t> table;
    for (size_t m = 0; m < meshes.size(); ++m) {
        KeldModel& mesh = *meshes[m];
        for (const VertexBlock& block : file.blocks[m]) {
            if (block.bytes + keys * 2 > in.left()) return;
            VertexAttributeArray* array = block.slot >= 0 ? &mesh.attributes[size_t(block.slot)] : nullptr;
            bool skip = !array || array->semantic != block.slot || array->data || array->isBound() ||
                        array->blockCount != block.frames;
            if (block.slot == KeldModel::kSlotNormal && settings.noNormalMap) skip = true;
            if (block.slot == KeldModel::kSlotTangent || block.slot == KeldModel::kSlotBinormal) {
                skip = skip || !texturesResident || settings.noNormalMap;
            }
            if (skip) {
                in.skip(block.bytes + keys * 2);
                continue;
            }
            const uint8_t* source = in.here();
            in.skip(block.bytes);
            if (!readKeyTable(in, keys, block.frames, table)) return;
            array->allocate(mesh.vertexCount);
            if (block.bytes) std::memcpy(array->data, source, block.bytes);
            array->keyBlocks = table;
            if (!mesh.geometry->hasAttributeArray(array)) mesh.geometry->addAttributeArray(array);
        }
    }
}

void Rkm2Collection::reloadGeometry() {
    if (std::all_of(meshes.begin(), meshes.end(), [](const KeldModel* mesh) { return mesh->shadowPositions; })) {
        return;
    }
    Reread file;
    if (!reread(*this, file)) return;
    const Chunk* faces = file.find("face");
    const Chunk* vertices = file.find("chnd");
    if (!faces || !vertices) return;

    // The indices as 16-bit values, whatever the file holds.
    std::vector<std::vector<uint16_t>> indices(meshes.size());
    Cursor in(faces->bytes, faces->size);
    for (size_t m = 0; m < meshes.size(); ++m) {
        const KeldModel& mesh = *meshes[m];
        const size_t count = size_t(mesh.drawRange->elementCount) * 3;
        const bool wide = mesh.drawRange->indexFormat == 3;
        if (count * (wide ? 2 : 1) > in.left()) return;
        indices[m].resize(count);
        for (uint16_t& index : indices[m]) index = wide ? in.u16() : in.u8();
    }

    const size_t keys = size_t(keyCount());
    std::vector<VertexAttributeArray> positions(meshes.size());
    in = Cursor(vertices->bytes, vertices->size);
    for (size_t m = 0; m < meshes.size(); ++m) {
        const KeldModel& mesh = *meshes[m];
        for (const VertexBlock& block : file.blocks[m]) {
            if (block.bytes + keys * 2 > in.left()) return;
            if (block.slot != KeldModel::kSlotPosition) {
                in.skip(block.bytes + keys * 2);
                continue;
            }
            VertexAttributeArray& array = positions[m];
            array.init(KeldModel::kSlotPosition, uint8_t(block.type), uint8_t(block.components), mesh.vertexCount,
                       block.normalized);
            array.setFrames(uint16_t(block.frames), &timeline);
            array.allocate(mesh.vertexCount);
            if (block.bytes) std::memcpy(array.data, in.here(), block.bytes);
            in.skip(block.bytes);
            if (!readKeyTable(in, keys, block.frames, array.keyBlocks)) return;
        }
    }
    for (size_t m = 0; m < meshes.size(); ++m) {
        KeldModel& mesh = *meshes[m];
        if (mesh.shadowPositions || !positions[m].data) continue;
        mesh.buildShadowGeometryFrom(positions[m], indices[m].data(), int32_t(indices[m].size() / 3));
    }
}

void Rkm2Collection::reloadShadowSource() {
    reloadGeometry();
    IGraphics* graphics = graphicsInstance();
    if (!graphics || graphics->shadowsMode != 1) return;
    // A mesh whose geometry could not be rebuilt is left without: asking it
    // to prepare would ask this collection again, without end.
    for (KeldModel* mesh : meshes) {
        if (mesh->canBuildShadowData(1)) mesh->prepareShadowData(1);
    }
}

}  // namespace keld
