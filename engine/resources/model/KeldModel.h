#pragma once
// One mesh of a model collection: up to 20 vertex attribute arrays (each may
// hold several stored frames), a 16-bit triangle list, a material, a light
// map and bounds per stored frame, and what is derived from them for
// drawing: one GPU vertex buffer, the material states of every variant and
// texture set, a vertex animation texture, and the shadow data (welded
// shadow geometry, triangle adjacency and face normals per stored frame).
// The model-file mesh supplies picking, memory sizes and the building of
// material states.
//
// Game-and-render thread only; GPU objects are made under the graphics lock
// and released through the renderer's deferred release.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/MaterialState.h"

namespace keld {

class Geometry;
class KdBuffer;
class KdIndexBuffer;
class KdTexture;
class KeldModelCollection;
class KeldModelMaterial;
class TextureData;
struct DrawRange;
struct ModelSettings;

// A bounds array with its ownership word: how it is freed, and whether the
// mesh owns it at all.
template <class T>
struct MeshBoundsArray {
    static constexpr uint16_t kDelete = 1;
    static constexpr uint16_t kArrayDelete = 2;
    static constexpr uint16_t kFree = 3;
    T* data = nullptr;
    uint16_t kind = 0;
    uint16_t owned = 0;
    // Frees an owned array by its kind, then takes the new one.
    void reset(T* array = nullptr, uint16_t newKind = 0, bool own = false);
    ~MeshBoundsArray() { reset(); }
};

template <class T>
void MeshBoundsArray<T>::reset(T* array, uint16_t newKind, bool own) {
    if (data && owned && data != array) {
        if (kind == kDelete) {
            delete data;
        } else if (kind == kArrayDelete) {
            delete[] data;
        } else if (kind == kFree) {
            std::free(data);
        }
    }
    data = array;
    kind = newKind;
    owned = own ? 1 : 0;
}

// Which rows of the animation texture a frame draws from.
struct AnimationSample {
    uint16_t rowA = 0;
    uint16_t rowB = 0;
    float blend = 0.0f;
};

class KeldModel {
public:
    static constexpr int kAttributeSlots = 20;
    static constexpr int kVariants = 8;
    // Attribute slots the engine fills.
    static constexpr int kSlotPosition = 0;
    static constexpr int kSlotNormal = 1;
    static constexpr int kSlotTangent = 2;
    static constexpr int kSlotBinormal = 3;
    static constexpr int kSlotColor = 4;
    static constexpr int kSlotUv = 5;
    static constexpr int kSlotLightMapUv = 6;
    static constexpr int kSlotMixMaskUv = 11;
    static constexpr int kSlotBoneWeights = 15;
    static constexpr int kSlotBoneIndices = 16;
    // Below this many vertices (x 20 bytes) a mesh is cheaper drawn from the CPU.
    static constexpr int32_t kCpuDrawBudget = 10836;
    // Rows of the animation texture are 4096 texels of 8 bytes.
    static constexpr int32_t kAnimationTextureWidth = 4096;
    static constexpr int32_t kAnimationRowBytes = kAnimationTextureWidth * 8;
    static constexpr uint8_t kAnimationTextureFormat = 13;
    // Drawable-flag bit: the geometry is on the GPU without a CPU copy.
    static constexpr uint8_t kFlagGpuOnly = 0x04;

    KeldModel(KeldModelCollection* collection, int32_t index);
    virtual ~KeldModel();
    KeldModel(const KeldModel&) = delete;
    KeldModel& operator=(const KeldModel&) = delete;

    // --- Shadow data -------------------------------------------------------
    // Mode 1 (volumetric) also needs edges and face normals.
    virtual bool isShadowDataReady(int mode) const;
    virtual bool canBuildShadowData(int mode) const;
    virtual void prepareShadowData(int mode);
    virtual void buildShadowGeometry();
    virtual bool hasCpuGeometry() const;
    virtual void ensureShadowGeometry();
    // Frees the shadow geometry, its index buffer, edges and face normals.
    void freeShadowData();

    // --- Done by the model-file mesh -----------------------------------------
    virtual void buildPickingCache() = 0;
    virtual void convertToPickingMesh() {}
    // The distance to the nearest hit of a ray at a frame; negative for none.
    virtual float raycast(const float start[3], const float direction[3], float frame, float hitOut[3]) = 0;
    virtual int32_t gpuMemorySize() const = 0;
    virtual int32_t cpuMemorySize() const = 0;
    // Sizes the states to kVariants x textureSetCount (resizeMaterialStates)
    // and clears the built bits.
    virtual void resetMaterialStates(bool buildAll) = 0;
    // Fills the state of that variant and set and marks it built.
    virtual void buildMaterialState(int variant, int set, const ModelSettings& settings, bool retainTextures) = 0;

    // Welds stored frame 0 of the positions and keeps the triangles that
    // are neither degenerate nor of (near) zero area.
    void buildShadowGeometryFrom(const uint16_t* indices, int32_t triangleCount);
    // The same from positions held elsewhere (re-read from the file).
    void buildShadowGeometryFrom(const VertexAttributeArray& positions, const uint16_t* indices,
                                 int32_t triangleCount);
    void buildSilhouetteData();
    // Moves the stored frames of positions, normals and tangents into a
    // texture the vertex stage samples. False (frames stay on the CPU)
    // without vertex textures, with nothing animated, or when the texture
    // would be taller than the driver allows.
    bool buildAnimationTexture();

    // --- Drawing -------------------------------------------------------------
    // The state of a variant (0-7) and texture set, built on first ask; a
    // set the mesh has no states for (a game-set material frame) takes set
    // 0. Null before resetMaterialStates.
    MaterialState* materialState(int set, int variant);
    bool isMaterialStateBuilt(int variant, int set) const;
    void upload(bool keepCpuCopy);
    AnimationSample animationSample(float frame) const;
    // Takes the collection's timeline; `animated` when an attribute has
    // stored frames to blend.
    void attachTimeline(const VertexAnimationTiming* timeline);
    // The light map of a UV channel; the previous one is given back.
    void setLightMap(int32_t channel, std::string_view name);

    // --- Bounds ---------------------------------------------------------------
    void setBoundsCount(int32_t n) { boundsCount = n; }
    void allocateKeyBounds();
    void setKeyBounds(uint16_t* array) { keyBounds.reset(array, 0, false); }
    void allocateBounds();
    void setBoundSpheres(float* array) { boundSpheres.reset(array, 0, false); }
    void setBoundMins(float* array) { boundMins.reset(array, 0, false); }
    void setBoundMaxs(float* array) { boundMaxs.reset(array, 0, false); }
    void scaleBounds(float factor);
    std::array<float, 4> boundSphereAtKey(int32_t key, float scale) const;
    // The frame is held to [0, last frame].
    std::array<float, 4> boundSphereAtFrame(float frame, float scale) const;

    // --- Fields ----------------------------------------------------------------
    KeldModelCollection* collection;
    std::string name;
    std::string shaderName;
    int32_t vertexCount = 0;
    KdBuffer* vertexBuffer = nullptr;
    std::array<VertexAttributeArray, kAttributeSlots> attributes;
    KdIndexBuffer* indexBuffer = nullptr;
    DrawRange* drawRange = nullptr;
    Geometry* geometry = nullptr;
    // Per shadow triangle, the neighbour across each edge (-1 none).
    std::vector<int32_t> shadowEdges;
    // Per stored frame and shadow triangle, the unit face normal as 3 bytes.
    std::vector<int8_t> shadowFaceNormals;
    // Edges and face normals were built (they may be empty).
    bool hasSilhouetteData = false;
    DrawRange* shadowDrawRange = nullptr;
    Geometry* shadowGeometry = nullptr;
    KdIndexBuffer* shadowIndexBuffer = nullptr;
    VertexAttributeArray* shadowPositions = nullptr;
    int32_t shadowVertexCount = 0;
    int32_t shadowTriangleCount = 0;
    // -1 when skinned per vertex; else the one bone that moves the mesh.
    int32_t boneBinding = -1;
    std::vector<MaterialState> shadowStates;
    std::array<std::vector<MaterialState>, kVariants> materialStates;
    std::array<std::vector<bool>, kVariants> materialStateBuilt;
    KdTexture* animationTexture = nullptr;
    int32_t animationRowCount = 0;
    std::vector<uint16_t> keyRow;
    int32_t index;
    KeldModelMaterial* material = nullptr;
    bool uploaded = false;
    bool keepCpuCopy = false;
    int32_t timelineLastFrame = 0;
    const VertexAnimationTiming* timeline = nullptr;
    bool animated = false;
    int32_t boundsCount = 0;
    MeshBoundsArray<uint16_t> keyBounds;
    MeshBoundsArray<float> boundSpheres;  // 4 per record
    MeshBoundsArray<float> boundMins;     // 3 per record
    MeshBoundsArray<float> boundMaxs;     // 3 per record
    std::string lightMapName;
    TextureData* lightMap = nullptr;
    int32_t lightMapChannel = -1;

protected:
    const VertexAnimationTiming& timing() const;
    // kVariants x sets states, reset, none built.
    void resizeMaterialStates(int sets);
    void markMaterialStateBuilt(int variant, int set);
    // The animation-texture flag and slot of a state.
    void applyAnimationTexture(MaterialState& state) const;
};

}  // namespace keld
