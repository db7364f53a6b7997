#pragma once
// A display object of the 3D world that owns one editable triangle mesh:
// positions, normals, binormals, tangents and texture coordinates on the
// CPU, 16-bit indices, all drawn through the primary render record. Callers
// build a mesh vertex by vertex and triangle by triangle; Box, Sphere, Tube
// and Cylinder generate theirs. Bounds, bounding sphere, drawn texture
// coordinates, face normals and adjacency are derived lazily, each behind
// its own dirty flag.
//
// Indices are kept in a CPU list and copied into the index buffer when the
// record is submitted, so a mesh can be built before a renderer exists.
//
// Game-and-render thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"

namespace keld {

class GeometryBufferRing;
class KdIndexBuffer;
struct ShadowCasterRecord;

class Primitive : public DisplayObject {
public:
    // 16-bit indices name at most this many vertices (0xFFFF stays free: it
    // is the strip-restart index on some back ends).
    static constexpr int32_t kMaxVertices = 65535;
    // Mode bit of intersectRayWithMode: test the triangles, not the box.
    static constexpr uint32_t kRayTriangles = 1;

    Primitive();
    ~Primitive() override;
    Primitive(const Primitive&) = delete;
    Primitive& operator=(const Primitive&) = delete;

    // --- Mesh hooks (the generators fill them) ---------------------------------
    // Before every submission: cheap edits or a rebuild.
    virtual void updateMesh() {}
    // The full generation.
    virtual void buildMesh() {}

    // --- Mesh editing ----------------------------------------------------------
    virtual int32_t getTriangleCapacity() const { return triangleCapacity; }
    // Room for that many triangles and vertices; with reset the mesh is
    // emptied as well. Capacity is never given back.
    void reserve(int32_t triangles, int32_t vertices, bool reset);
    // Stored as a, c, b.
    virtual void addTriangle(int32_t a, int32_t b, int32_t c);
    // Nothing unless 0 <= i < triangle count.
    virtual void removeTriangle(int32_t i);
    // Two triangles stored as a, b, c and a, c, d.
    virtual void addQuad(int32_t a, int32_t b, int32_t c, int32_t d);
    // Removes triangles i and i + 1; nothing unless 0 <= i < triangle count - 1.
    virtual void removeQuad(int32_t i);
    // Optional parts may be null: normal +z, binormal and tangent zero,
    // texture coordinate (0, 0), colour {255, 255, 255, 1} (red, green, blue
    // 0-255, alpha 0-1). False, adding nothing, once kMaxVertices are held.
    virtual bool addVertex(float px, float py, float pz, const float* normal = nullptr,
                           const float* binormal = nullptr, const float* tangent = nullptr,
                           const float* uv = nullptr, const float* rgba = nullptr);
    // Indices are not touched.
    virtual void removeVertices(int32_t first, int32_t count);
    virtual void clear();
    // Bumps the change counters so the geometry is uploaded again.
    void markArraysChanged();
    virtual void invalidateUvs() { uvsDirty = 1; }
    // 1 and 2 pass to the material; anything else is 0 there.
    virtual void setBlendMode(int32_t mode);

    // --- Derived data -------------------------------------------------------------
    virtual void applyUvTransform();
    virtual void computeBounds();
    virtual void computeBoundingSphere();
    // Each only when its flag says so.
    virtual void updateAdjacency();
    virtual void updateFaceNormals();
    // Refreshes bounds and sphere when the bounds flag is set.
    void refreshBounds();

    // --- Reading ---------------------------------------------------------------------
    int32_t vertexCount() const { return positions.count; }
    const uint16_t* indexData() const { return indices.data(); }
    const float* positionData() const { return reinterpret_cast<const float*>(positions.data); }
    // The index buffer the record draws; null without a renderer.
    KdIndexBuffer* currentIndexBuffer();
    bool isDrawable() const { return (flags & kFlagDrawable) != 0; }
    // Every stored index names an existing vertex.
    bool indicesWithinVertices() const;

    // --- Ray queries -------------------------------------------------------------------
    // World ray; bit 0 of mode tests the triangles, otherwise the local box.
    // The distance to the hit, or -1.
    float intersectRayWithMode(const Vector3& start, const Vector3& direction, Vector3* hitOut, uint32_t mode,
                               bool recursive);

    // --- Display object overrides -----------------------------------------------------
    bool supportsMaterialMaps() const override { return true; }
    void setTexture(const std::string& name, float requestedW = 0.0f, float requestedH = 0.0f) override;
    void setTextureRegion(float x, float y, float regionWidth, float regionHeight) override;
    bool hitTestPoint(const InputEvent* event, bool recursive, float px, float py) override;
    float rayHitDistance(ScreenRay& ray, const InputEvent* event, bool recursive, bool firstHit, float px,
                         float py) override;
    // The box test (mode 0).
    float intersectRay(const Vector3& start, const Vector3& direction, Vector3* hitOut, bool recursive) override;
    void destroyRenderRecords() override;
    void drawDirect(const ShaderStateKey& target) override;
    void render() override;
    void submitRenderRecord(RenderRecord* record) override;
    bool isCulled() override;
    bool prepareRenderRecord(RenderRecord* record) override;
    void updateTextureDimensions() override;
    void onTextureReleased() override;
    void updateLighting() override;
    void onLayerChanged() override;

    // --- Shadows (PrimitiveShadows.cpp) ---------------------------------------------------
    // Receiving and casting for the renderer's shadow mode: the receiving
    // flag and shadow textures of the primary record, the volumetric caster
    // record, and the extra record a receiver (volumetric) or a caster
    // (shadow map) draws with.
    void updateShadowSettings() override;
    // The cascade (1-4) the world-space bounding sphere falls into, 0 for none.
    int getLightingBounds() override;
    // Extra records in use (the first ones of shadowRecords).
    int32_t shadowRecordCount() const;

    // --- Fields ---------------------------------------------------------------------------
    // 3 signed bytes per triangle; 3 neighbours per triangle (-1 none).
    std::vector<int8_t> faceNormals;
    std::vector<int32_t> adjacency;
    VertexAttributeArray positions;
    VertexAttributeArray normals;
    VertexAttributeArray binormals;
    VertexAttributeArray tangents;
    // Absent: nothing here turns the colour channel on.
    std::unique_ptr<VertexAttributeArray> colors;
    // Drawn coordinates, and the coordinates as given.
    VertexAttributeArray uvs;
    VertexAttributeArray sourceUvs;
    // Three per triangle, in stored order; the first triangleCount * 3 count.
    std::vector<uint16_t> indices;
    float boundsMin[3] = {1e9f, 1e9f, 1e9f};
    float boundsMax[3] = {-1e9f, -1e9f, -1e9f};
    int32_t triangleCount = 0;
    // The bounding sphere (centre of the box).
    float boundingRadius = 1.0f;
    float boundingCenter[3] = {0.0f, 0.0f, 0.0f};
    int32_t blendMode = -1;
    uint8_t uvsDirty = 0, boundsDirty = 0, adjacencyDirty = 1, faceNormalsDirty = 1;
    uint8_t colorsEnabled = 0, uvsEnabled = 1, normalsEnabled = 1;
    // While casting volumetric shadows: {positions array, this primitive}.
    std::unique_ptr<ShadowCasterRecord> shadowVolumeCaster;
    // Extra records drawing the primary record's geometry and indices, with
    // one ring of buffer slots (shadowBindings) made for the first of them.
    static constexpr int kShadowRecords = 4;
    RenderRecord* shadowRecords[kShadowRecords] = {};
    std::unique_ptr<GeometryBufferRing> shadowBindings;
    // The index list changed since it was last copied into the buffer.
    uint8_t indicesChanged = 0;
    int32_t triangleCapacity = 0;

protected:
    // Sets the drawable bit once there is a triangle and a vertex.
    void markDrawableWhenFilled();
    // After a generator rebuilt the mesh: bounds, sphere, and drawable only
    // when it has triangles.
    void finishGeneratedMesh();
    // The primary record's draw range over the index buffer.
    void updateDrawRange();

private:
    void growTriangles(int32_t wanted);
    void eraseTriangles(int32_t first, int32_t count);
    void releaseIndexBuffer();
    void resizeShadowRecords(int32_t wanted);
    // In shadow-map mode a casting primitive hands its shadow record to the
    // casters' queue each frame it draws.
    void submitShadowMapCaster();
    // In volumetric mode its caster record joins the frame's casters and its
    // receiver record lays down depth for the volumes.
    void submitShadowVolumeRecords();

    KdIndexBuffer* indexBuffer_ = nullptr;
    uint16_t indexBufferId_ = 0;
};

// The signed-byte form of a unit vector component: the low 8 bits of
// (int(255 c) - 1) >> 1, so 1 is 127, -1 is -128 and 0 is -1.
uint8_t encodeNormalByte(float component);

}  // namespace keld
