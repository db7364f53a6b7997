#pragma once
// Small concrete collections, meshes and materials for the model tests, and
// a fixture on the recording back end over a temporary bundle.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/recording/RecordingBuffers.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/KeldModelMaterial.h"
#include "engine/resources/model/ModelSettings.h"
#include "engine/resources/texture/TextureTestSupport.h"
#include "support/GraphicsDoubles.h"
#include "support/LogCapture.h"

namespace keld::testing {

struct TestModelMaterial : KeldModelMaterial {
    using KeldModelMaterial::KeldModelMaterial;
    bool hasAlpha(int32_t) const override { return false; }
};

struct TestMesh : KeldModel {
    using KeldModel::KeldModel;
    int pickingCaches = 0;
    int builds = 0;
    void buildPickingCache() override { ++pickingCaches; }
    float raycast(const float*, const float*, float, float*) override { return -1.0f; }
    int32_t gpuMemorySize() const override { return 0; }
    int32_t cpuMemorySize() const override { return 0; }
    void resetMaterialStates(bool) override { resizeMaterialStates(collection->textureSetCount()); }
    // The normal map as the model file's builder sets it.
    void buildMaterialState(int variant, int set, const ModelSettings&, bool) override {
        ++builds;
        MaterialState& state = materialStates[size_t(variant)][size_t(set)];
        if (material) {
            const KeldModelMaterialMap* normal = material->maps[KeldModelMaterial::kNormalMap];
            state.setNormalMapEnabled(normal->used && normal->resident);
        }
        markMaterialStateBuilt(variant, set);
    }

    // An attribute with `frames` stored frames of count elements, filled by `fill(frame, vertex, element)`.
    template <class T>
    VertexAttributeArray& setAttribute(int slot, uint8_t type, uint8_t components, int frames,
                                       const std::function<void(int, int, T*)>& fill) {
        VertexAttributeArray& a = attributes[size_t(slot)];
        a.init(uint8_t(slot), type, components, vertexCount, false);
        a.setFrames(uint16_t(frames), &collection->timeline);
        a.allocate(vertexCount);
        for (int f = 0; f < frames; ++f) {
            for (int v = 0; v < vertexCount; ++v) {
                fill(f, v, reinterpret_cast<T*>(a.data + (size_t(f) * vertexCount + v) * a.elementSize));
            }
        }
        geometry->addAttributeArray(&a);
        return a;
    }
    void setTriangles(const std::vector<uint16_t>& indices) {
        void* data = indexBuffer->allocateData(uint32_t(indices.size() * 2), false);
        std::memcpy(data, indices.data(), indices.size() * 2);
        drawRange->initTriangles(indexBuffer, 0, uint32_t(indices.size() / 3));
    }
};

struct TestCollection : KeldModelCollection {
    int sets = 1;
    int vertexReloads = 0;
    int shadowReloads = 0;
    int geometryReloads = 0;
    std::function<void()> onReloadVertexData;

    void reloadVertexData() override {
        ++vertexReloads;
        if (onReloadVertexData) onReloadVertexData();
    }
    void reloadShadowSource() override { ++shadowReloads; }
    void reloadGeometry() override { ++geometryReloads; }
    bool load(std::string_view) override { return false; }
    bool loadLegacy(ReadStream&) override { return false; }
    bool write(std::string_view) override { return false; }
    Data* sideFileData() override { return nullptr; }
    void rescale(float) override {}
    bool hasAttachment(std::string_view) override { return false; }
    std::array<float, 3> dummyPosition(std::string_view, float) override { return {}; }
    std::array<float, 3> dummyTransform(std::string_view, float*, float) override { return {}; }
    std::array<float, 3> pointPosition(std::string_view) override { return {}; }
    void pointTransform(std::string_view, float*, float*) override {}
    int32_t textureSetCount() const override { return sets; }
    void boundsAtFrame(float*, float*, float, float) override {}

    TestMesh& addMesh(int32_t vertices) {
        auto* mesh = new TestMesh(this, int32_t(meshes.size()));
        mesh->vertexCount = vertices;
        meshes.push_back(mesh);
        return *mesh;
    }
    void addBones(int count) {
        const int first = int(bones.size());
        for (int i = first; i < first + count; ++i) {
            ModelBone bone;
            bone.index = i;
            bone.parent = i - 1;
            bone.name = "bone" + std::to_string(i);
            bones.push_back(bone);
        }
    }
};

// The recording back end over a temporary bundle, as the texture tests run.
class ModelTest : public TextureTest {
protected:
    void TearDown() override {
        setDisplayObjectWalker(nullptr);
        TextureTest::TearDown();
    }
    static KdBuffer_Rec& recorded(KdBuffer* buffer) { return *static_cast<KdBuffer_Rec*>(buffer); }
    test::LogCapture quiet;
};

}  // namespace keld::testing
