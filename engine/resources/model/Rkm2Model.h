#pragma once
// The mesh of a model file: ray picking (through a per-triangle cache or
// straight over the CPU copies), picking-only meshes, memory estimates and
// the material states built from the material, the light map and the
// model's settings.
//
// The picking cache holds, per stored frame of the positions and per
// triangle, 12 floats in stored position space: the first corner, the two
// edges from it and their cross product (second x first edge).

#include <cstdint>
#include <vector>

#include "engine/resources/model/KeldModel.h"

namespace keld {

class Rkm2Model : public KeldModel {
public:
    static constexpr int kPickingRecordFloats = 12;
    // Drawable-flag bit: the mesh is skinned per vertex.
    static constexpr uint8_t kFlagSkinned = 0x08;

    using KeldModel::KeldModel;

    void buildPickingCache() override;
    // Builds the cache, then drops the vertex buffer and every attribute's
    // CPU data and GPU binding. Nothing happens when the cache exists.
    void convertToPickingMesh() override;
    // A ray in model units against the triangles at a frame: `triangle`
    // inside [0, triangle count) tests that one alone, anything else all.
    // The ray start is scaled by the axis factors, as is the bounding
    // sphere's centre. Returns the distance in stored position space, -1
    // for no hit; hitOut gets the point in model units ((0, 0, 0) for
    // none), triangleOut the triangle (-1 for none). Without hitOut a ray
    // that is not cached answers 1 at its first hit. Either output may be null.
    float raycast(float hitOut[3], int32_t* triangleOut, int32_t triangle, float frame, float startX, float startY,
                  float startZ, float dirX, float dirY, float dirZ, float scale, float axisX, float axisY,
                  float axisZ);
    // All triangles, scale 1, no axis factors.
    float raycast(const float start[3], const float direction[3], float frame, float hitOut[3]) override;
    int32_t gpuMemorySize() const override;
    int32_t cpuMemorySize() const override;
    void resetMaterialStates(bool buildAll) override;
    void buildMaterialState(int variant, int set, const ModelSettings& settings, bool retainTextures) override;

    std::vector<float> pickingCache;
    // Stored frames and triangles the cache was built for.
    int32_t pickingFrames = 0;
    int32_t pickingTriangles = 0;

private:
    int32_t triangleCount() const;
    // The stored position frame of a key, held to the frames there are.
    int32_t storedFrameOfKey(int32_t key, int32_t frames) const;
    void applyLightMap(MaterialState& state) const;
};

}  // namespace keld
