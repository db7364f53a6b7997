#pragma once
// One loaded model in memory: its meshes, materials, skeleton, animation
// timeline, named animation ranges, dummies and bone-attached points. The
// model-file classes implement the loading, writing and attachment queries;
// the collection itself carries what belongs to the whole model: skinning
// matrices from a pose of bone controllers, the reaction to the renderer's
// shadow and lighting settings, and the upload of all meshes.
//
// Game-and-render thread only, except computeSkinMatrices, which uses
// scratch of the calling thread.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/resources/model/BoneControllers.h"
#include "engine/resources/model/ModelBone.h"

namespace keld {

class Data;
class Event;
class KeldModel;
class KeldModelMaterial;
class ReadStream;

class KeldModelCollection : public EventDispatcher {
public:
    // Deformed bones of one skin influence are 8-bit.
    static constexpr int kMaxSkinBones = 256;

    // Listens for the renderer's shadow settings (when a renderer runs).
    KeldModelCollection();
    // Meshes first, then materials; then the listener goes.
    ~KeldModelCollection() override;

    // --- Done by the model file -----------------------------------------
    // Re-reads vertex data of attributes that hold neither CPU data nor a
    // GPU buffer.
    virtual void reloadVertexData() = 0;
    // Re-reads what volumetric shadows need and prepares every mesh's shadow data.
    virtual void reloadShadowSource() = 0;
    // Re-reads positions and indices of meshes without shadow positions and
    // builds their shadow geometry.
    virtual void reloadGeometry() = 0;
    void setKeepShadowData(bool keep) { keepShadowData = keep; }
    virtual bool load(std::string_view path) = 0;
    virtual bool loadLegacy(ReadStream& stream) = 0;
    virtual bool write(std::string_view path) = 0;
    virtual Data* sideFileData() = 0;
    // Rescales mesh bounds, dummy positions and keys from dummyScale to scale.
    virtual void rescale(float scale) = 0;
    virtual bool hasAttachment(std::string_view name) = 0;
    virtual std::array<float, 3> dummyPosition(std::string_view name, float frame) = 0;
    virtual std::array<float, 3> dummyTransform(std::string_view name, float rotationOut[3], float frame) = 0;
    virtual std::array<float, 3> pointPosition(std::string_view name) = 0;
    virtual void pointTransform(std::string_view name, float positionOut[3], float rotationOut[3]) = 0;
    // At least 1.
    virtual int32_t textureSetCount() const = 0;
    virtual void boundsAtFrame(float minOut[3], float maxOut[3], float frame, float scale) = 0;
    // Picking-only meshes (the model file's collection converts each mesh).
    virtual void convertToPickingMeshes() {}

    // Uploads every mesh; allUploaded tells whether all ended on the GPU.
    void uploadAll(bool keepCpuCopy);
    void buildPickingCaches();

    // --- Timeline, ranges, bones ------------------------------------------
    // Both tables sized (zero-filled); lastFrame = frameCount - 1.
    void setTimeline(int32_t keyCount, int32_t frameCount);
    int32_t frameCount() const { return timeline.frameCount; }
    int32_t keyCount() const { return timeline.keyCount; }
    // The key in force at a fractional frame, held to [0, lastFrame]; 0
    // without frames.
    uint16_t frameKeyAt(float frame) const;
    // The first bone of that name; -1 when none.
    int32_t findBone(std::string_view name) const;
    KeldModelMaterial* findMaterial(std::string_view name) const;
    // Stores (end << 16) | (start & 0xffff) under the name; with bones, also
    // into the animation set of the file's base name when there is one.
    void addAnimationRange(std::string_view name, int32_t startFrame, int32_t endFrame);
    // 0 for a name that is not there.
    uint32_t animationRange(std::string_view name) const;
    // Whether the bone or an ancestor has that name.
    static bool boneIsInBranch(const ModelBone& bone, std::string_view name, const std::vector<ModelBone>& bones);

    // One 4 x 4 matrix (16 floats) per bone in `matrices`, taking quantised
    // bind-pose positions to quantised posed positions. Bones that no
    // controller reaches keep what the buffer held.
    void computeSkinMatrices(const BoneControllerTree& controllers, float* matrices) const;
    // The model-space matrix of one bone (16 floats) for the controller's
    // pose, its root moved by rootOffset.
    void boneWorldMatrix(const BoneController& controller, int32_t bone, float* out, const float rootOffset[3]) const {
        computeBoneWorld(controller, bone, out, rootOffset);
    }

    // --- Graphics settings --------------------------------------------------
    // The renderer's shadow mode changed (0 off, 1 volumetric, 2 geometry).
    void onShadowSettingsChanged();
    // Lighting switched off: normal maps not resident, tangent frames off the GPU.
    void suspendGraphics();
    // Lighting switched on: detail maps resident, states and meshes refreshed.
    void resumeGraphics();

    // --- Fields ----------------------------------------------------------
    std::string name;
    float version = 0.0f;
    // Quantisation of 16-bit positions: stored = model x positionScale + positionOffset.
    float positionOffset = 0.0f;
    float positionScale = 1.0f;
    float positionScaleInverse = 1.0f;
    bool loadGeometry = true;
    bool loadBounds = true;
    bool loadDummies = true;
    bool loadMaterials = true;
    // Detail textures are held resident (follows the renderer's lighting).
    bool texturesResident = true;
    bool cullBackFaces = false;
    std::vector<ModelBone> bones;
    std::map<std::string, uint32_t, std::less<>> animationRanges;
    std::vector<KeldModelMaterial*> materials;  // owned
    std::vector<KeldModel*> meshes;             // owned
    std::vector<std::vector<std::array<float, 3>>> dummyPositions;
    std::vector<std::string> dummyNames;
    // Per dummy, keyCount keys of 6 floats (position, rotation); the reader owns them.
    std::vector<const float*> dummyKeys;
    std::vector<std::string> pointNames;
    std::vector<int32_t> pointBones;
    std::vector<std::array<float, 3>> pointPositions;
    std::vector<std::array<float, 3>> pointRotations;
    // Per bone, its slot in the bone controllers' pose.
    std::vector<uint32_t> boneControllerIndex;
    float dummyScale = 1.0f;
    bool allUploaded = false;
    bool keepShadowData = false;
    uint32_t lastFrame = 0;
    // Frame count, key count, key of every frame, frame of every key: every
    // animated attribute samples through it.
    VertexAnimationTiming timeline;

private:
    void computeBoneWorld(const BoneController& controller, int32_t bone, float* out, const float rootOffset[3]) const;
    void onShadowEvent(Event* event);
    void reuploadMeshesWithoutBuffer();
};

}  // namespace keld
