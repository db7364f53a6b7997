#pragma once
// The display object of the 3D world that shows a model resource. The
// resource (ModelData) is shared by name and holds every mesh; a Model holds
// only what it puts on top: one render record and vertex-buffer ring per mesh
// of the shown level of detail, settings per mesh name (visible, tint, shadow
// exclusions), the draw entries of the visible meshes with their cull
// volumes, the model-wide material switches, animation playback (skeletal
// through its bone controllers, or by frames through labels), the bone
// palette, attach points and attachments.
//
// Game-and-render thread only; the list of all models is not locked.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/IntrusiveList.h"
#include "engine/resources/model/ModelUser.h"
#include "engine/scene/AttachPointSource.h"
#include "engine/scene/model/AnimationQueue.h"

namespace keld {

class GeometryBufferRing;
class Camera;
class KeldModel;
class KeldModelCollection;
class KeldModelMaterial;
class LayerFrameStore;
class ModelData;
struct MaterialState;
struct RenderRecord;
struct ShadowCasterJob;

namespace animation {
class BoneController;
class BoneControllerCollection;
class SceneSkeletalController;
}  // namespace animation

// Settings of one mesh name. Other structures point into it, so an entry
// never moves (they live in a std::map).
struct MeshSettings {
    uint32_t color = 0xFFFFFF;  // 0xRRGGBB, used when hasColor
    uint8_t hasColor = 0;
    uint8_t visible = 1;
    uint8_t castsNoShadow = 0;
    uint8_t receivesNoShadow = 0;
};

// One visible mesh of the current collection with its cull volumes.
struct DrawEntry {
    // What drawing the entry reads first, then its cull volumes.
    RenderRecord* record = nullptr;
    MeshSettings* settings = nullptr;
    KeldModel* mesh = nullptr;
    uint8_t culled = 0;
    uint8_t boxTest = 0;
    float sphereCenter[3] = {0, 0, 0};
    float sphereRadius = 0.0f;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
    KeldModelMaterial* meshMaterial = nullptr;
    // The sphere's centre in world space, kept with what it was made from
    // (the world matrix's stamp and the local centre): a model that stays
    // put is culled and lit without taking its centre through the matrix.
    mutable float worldCentre[3] = {0, 0, 0};
    mutable float centreMadeFrom[3] = {0, 0, 0};
    mutable uint64_t centreStamp = 0;
    // The entry's slot among its layer's cull spheres, valid while the
    // store's slot generation is the one it was claimed in.
    mutable int32_t cullSlot = -1;
    mutable uint64_t cullSlotGeneration = 0;
};

// A frame animation waiting to play.
class Model : public DisplayObject, public ModelUser, public AttachPointSource {
public:
    // The shader's palette size; larger skeletons are not vertex-skinned.
    static constexpr int kMaxBones = RenderRecordOwner::kBoneMatrices;
    // Frame playback runs at this rate.
    static constexpr double kFramesPerSecond = 30.0;

    // Which flag setMeshSettingsFlag writes.
    enum class MeshFlag { Visible, CastsNoShadow, ReceivesNoShadow };

    Model();
    explicit Model(const std::string& name);
    ~Model() override;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // --- Every live model, in construction order -----------------------------
    ListLinks<Model> modelListLinks;
    using ModelList = IntrusiveList<Model, &Model::modelListLinks>;
    static ModelList allModels;

    // --- Attach points (bodies with the animation side) ----------------------
    // 16 floats, column-major; the identity for a name that is neither a
    // point nor a bone.
    virtual void getAttachPointMatrix(const std::string& name, float out[16]);
    virtual void applyAttachPointMatrix(Object3D* object, const float matrix[16], uint32_t flagBits);
    virtual void updateAttachments();

    // --- Shadows -----------------------------------------------------------------
    // Both submit steps read currentDrawEntry, which the caller sets first.
    // Hands the entry's job to the renderer's frame casters and its receiver
    // record to the receiver queue (volumetric mode).
    virtual void submitShadowVolumeCaster(RenderRecord* record);
    // The entry's shadow-map caster records into the caster queues.
    virtual void submitShadowMapCasters(RenderRecord* record);
    // Sets up a shadow, obscured or mask record on the mesh for a built-in shader.
    virtual void setupShadowRecord(RenderRecord* record, KeldModel* mesh, int32_t builtInShader);
    // The shadow cascade (1-4) the current draw entry falls into; 0 when none.
    int getLightingBounds() override;
    // Follows the renderer's shadow mode and the model's switches: off, shadow
    // map or volumetric.
    void updateShadowSettings() override;
    void setupShadowMapCasters(bool force);
    void setupShadowVolumes(bool force);
    // Grows with zero-filled jobs; shrinking unlinks and deletes the surplus.
    void resizeCasterJobs(int32_t count);
    // The casters of one draw entry, whatever its culled state: the job when
    // the jobs are built, else the shadow-map casters.
    void submitEntryShadowCasters(DrawEntry& entry);
    // The shadow step of a record's submission: nothing for blended
    // materials, outside a 3D layer, or without either switch.
    void submitRecordShadows(RenderRecord* record);
    // A model that stays in place hands its static jobs over once per
    // volumetric reset instead of every frame.
    void enablePreRenderCallback();
    void disablePreRenderCallback();
    void onPreRender();
    // The mesh's positions change from key to key.
    static bool isVertexAnimated(const KeldModel& mesh);
    // Unlinks and deletes every job.
    void deleteCasterJobs();
    // The records' set-up again after they were rebuilt (new collection).
    void rebuildShadows();
    // Asks for the volumetric reset while listening, so that the static
    // casters are handed over again.
    void requestCasterRefresh();
    // Texture slots 4 and 13 of a receiving material for the shadow mode.
    void applyShadowTextures(MaterialState& m) const;
    // Every render record's receiving state and shadow textures.
    void setRecordsReceiving(bool receiving);
    // The mesh's material template at the material frame.
    const MaterialState* shadowTemplateOf(KeldModel* mesh) const;
    // Logs once per mesh of the collection that it has no shadow data.
    void reportMissingShadowData(KeldModel* mesh);
    // Meshes reported by reportMissingShadowData.
    std::vector<KeldModel*> meshesWithoutShadowData;

    // --- Resource -------------------------------------------------------------
    virtual void loadModel(const std::string& name);
    virtual void unloadModel();
    // The resource's collection of levelOfDetail; null when none.
    virtual KeldModelCollection* getCollection() const;
    // Never creates an entry.
    virtual MeshSettings* findMeshSettings(const std::string& meshName);
    // The index-th name of meshSettings in name order (below 1 is the first);
    // empty past the end.
    virtual std::string getMeshSettingsName(int32_t index) const;

    // --- Mesh settings ----------------------------------------------------------
    virtual void setAllMeshesVisible(bool visible);
    virtual void setMeshesVisibleByPrefix(const std::string& prefix, bool visible);
    virtual void setMeshVisible(const std::string& meshName, bool visible);
    virtual void setMeshCastsNoShadow(const std::string& meshName, bool value);
    virtual void setMeshReceivesNoShadow(const std::string& meshName, bool value);
    // Creates the entry when missing; true when the value changed.
    virtual bool setMeshSettingsFlag(const std::string& meshName, MeshFlag field, uint8_t value);
    // Only for names seen already.
    virtual void setMeshColor(const std::string& meshName, uint32_t rgb);
    virtual void setMeshesColorByPrefix(const std::string& prefix, uint32_t rgb);
    // The level-0 collection has a mesh of exactly that name.
    virtual bool hasMesh(const std::string& meshName) const;
    virtual bool isMeshCulled(int32_t meshIndex) const;
    // Bit 0 of every record's first material flag byte, through descendant models too.
    virtual void setRecordFlagRecursive(bool value);
    // 0, 1 or 2; a missing level falls back to the next finer one.
    virtual void setLevelOfDetail(int32_t level);

    // --- Attach points and attachments (bodies with the animation side) ------
    virtual bool hasAttachPoint(const std::string& name);
    virtual std::array<float, 3> getAttachPointPosition(const std::string& name, bool inWorld);
    // The same point for followers (lights, effects); false when there is
    // no such point, so that the follower keeps to the model's origin.
    bool getAttachPointPosition(std::string_view name, bool inWorld, Vector3& out) override;
    virtual void getAttachPointTransform(const std::string& name, float positionOut[3], float rotationOut[3],
                                         bool inWorld);
    virtual std::vector<std::string> getAttachPointNames() const;
    virtual bool isAttachedAnywhere(Object3D* object) const;
    virtual bool isAttached(const std::string& name, Object3D* object) const;
    virtual void attach(const std::string& name, Object3D* object);
    virtual void detach(Object3D* object);
    virtual std::string getAttachPointOf(Object3D* object) const;
    virtual void destroyAttachments(const std::string& name);

    // --- Copies and material frames --------------------------------------------
    // A fresh load of name that takes this model's render options; with
    // copyFrame it starts at this frame and follows its parent.
    virtual Model* cloneAs(const std::string& name, bool copyFrame);
    virtual void setMaterialFrame(int32_t index);
    virtual int32_t getMaterialFrameCount() const;
    virtual int32_t getMaterialFrame() const { return materialFrame; }

    // --- Picking and bounds -------------------------------------------------------
    virtual float raycast(const float start[3], const float direction[3], float hitOut[3], bool anyHit,
                          KeldModel* meshFilter, int32_t testParameter, bool useLevel0);
    virtual bool hasPickCollection() const;
    virtual void setPickBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    virtual void clearPickBox() { pickBoxEnabled = 0; }
    // Over the visible meshes at the current frame, in model units; min > max
    // when none is visible.
    virtual void getBounds(float minOut[3], float maxOut[3]);

    // --- Animation (bodies with the animation side) ------------------------------
    // First frame in the low 16 bits, last in the high 16; 0 when unknown.
    virtual uint32_t getAnimationFrameRange(const std::string& name) const;
    virtual float getAnimationDuration(const std::string& name) const;
    virtual float getAnimationTimeRemaining() const;
    virtual std::string getAnimationNameAtFrame(float frame) const;
    virtual void playAnimation(const std::string& name, float startFraction);
    virtual void playAnimationLooping(const std::string& name, bool loop, float startFraction);
    virtual bool hasAnimationNamed(const std::string& name) const;
    virtual void queueAnimation(const std::string& name, bool loop, float startFraction, float speed);
    virtual void queueAnimationWithCurrentLoop(const std::string& name);
    virtual std::string getNextQueuedAnimation() const;
    virtual std::string getLastQueuedAnimation() const;
    virtual int32_t getQueuedAnimationCount() const;
    virtual void clearAnimationQueue();
    virtual void playNextQueuedAnimation();

    // --- Records ---------------------------------------------------------------
    virtual void buildRenderRecords();
    virtual void resetUnitScale();
    virtual void applyUnitScale();
    virtual const std::vector<DrawEntry>& getDrawEntries() const { return drawEntries; }
    virtual void renderThroughOwner();

    // --- DisplayObject overrides ---------------------------------------------------
    bool isModel() const override { return true; }
    void setTexture(const std::string& name, float requestedW = 0.0f, float requestedH = 0.0f) override {}
    void setTextureRegion(float x, float y, float regionWidth, float regionHeight) override {}
    bool hasAnimation() const override;
    void setStopAtEnd(bool on) override;
    float advanceFrames(bool playSounds, float dt) override;
    bool hasSkeletalAnimation() const override;
    void updateSkinning() override;
    // Oversized skeletons are reported once per collection name for the
    // whole run; this forgets which were (tests that check the report).
    static void forgetSkeletonReports();
    void onFrameChanged() override;
    DisplayObject* removeChild(DisplayObject* child) override;
    void removeAllChildren() override;
    void destroyAllChildren() override;
    void updateCumulative() override;
    void updateCumulativeRoot() override;
    void onLayerChanged() override;
    void updateLighting() override;
    void onMaterialRefresh() override;
    // Per draw entry: the level times the mesh material's specular intensity.
    void applySpecular(float level) override;
    void applyGloss(float multiplier, float addend) override;
    // The GPU side of the shadow records and of every ring goes too; the
    // records and rings stay.
    void destroyRenderRecords() override;
    void refreshGraphicsState() override;
    bool prepareRenderRecord(RenderRecord* record) override;

    // --- Record owner side: skinned drawing -------------------------------------------
    bool isSkinned() const override { return hasSkeletalAnimation(); }
    void updateBonePalette() override { updateSkinning(); }
    float* boneMatrices() override { return skinningMatrices.get(); }
    const float* instanceMatrix(int32_t index) const override;
    // The skeleton fits the shader's palette (or there is none).
    bool skinsOnShader() const;
    // False for a vertex-skinned mesh of a skeleton the shader cannot skin.
    bool drawsMesh(const KeldModel& mesh) const;
    // The followAncestorLevel-th ancestor model with a skeleton (the last one
    // when the chain ends first); null when none.
    animation::BoneControllerCollection* ancestorSkeleton() const;
    // The first controller of the innermost collection of the follow chain,
    // which skeletal playback goes through; null for frame playback.
    animation::BoneController* leafTrack() const;
    // The level-0 collection: points, dummies and the timeline; null when none.
    KeldModelCollection* referenceCollection() const;
    // The bone's model-space matrix for the leaf track's pose; false when
    // there is no such bone or no skeleton.
    bool boneWorld(int32_t bone, float out[16]) const;
    // The point's position (and rotation, when asked) in model space, with
    // the axis factors; false when there is no such point.
    bool attachPointLocal(const std::string& name, float position[3], float rotation[3]);
    // The placement of an object at a dummy's position and rotation.
    void placeAtPoint(Object3D* object, const std::array<float, 3>& position, const float rotation[3]);


    // --- Drawing, culling and picking ---------------------------------------------
    // Changes a material's state key before the record is drawn (subclasses
    // that vary the shader per model).
    using StateKeyHook = void (*)(ShaderStateKey& key, Model& model);
    // True when the entry lies outside the view (or misses the clip rectangle).
    bool cullTestEntry(const DrawEntry& entry) const;
    // Tells the layer that this visit culled the model whole from its slots.
    void noteCulledVisit();
    // Tells the layer's store what a visit that culled (drawn: drew) every
    // entry read, when the walk may skip (queue again) such a visit.
    void noteKeptVisit(bool drawn);
    // For the store: whether what its note cannot see still holds, and for a
    // visit that drew every entry, its queue steps (LayerFrameStore::Keep).
    static bool keepVisit(DisplayObject* object, bool drawn);
    // Whether the entry's record, prepared and submitted as it stands, would
    // come out as its layer's store packed it (the material's revision, flag
    // word, queue word and colour, its queue, the programs prepared, nothing
    // else of the visit's steps to do): then it is only added to its queue.
    bool packedRecordHolds(const DrawEntry& entry, LayerFrameStore& store, bool noLights);
    // Packs the entry's record as its preparation and submission just left
    // it, or nothing when queueing it again needs more than its queue's add.
    void packRecord(const DrawEntry& entry, LayerFrameStore& store, bool noLights);
    // The entry's sphere centre through the world matrix as it is now.
    const float* entryWorldCentre(const DrawEntry& entry) const;
    // The camera side of the entry's sphere (Camera::SphereSide's value):
    // the walk's answer for its layer slot while the slot holds this sphere,
    // else tested now (and the slot written for the next walk).
    uint8_t entrySphereSide(const DrawEntry& entry, const Camera& camera, float radius) const;
    bool renderVisit() override;
    void render() override;
    void submitRenderRecord(RenderRecord* record) override;
    // The blended records gathered in a 2D layer's "l2dTempAlpha" go to
    // "l2d" in their sorted order; the gathering queue is emptied.
    void flushTemporaryAlpha();
    void onObscuredChanged() override;
    // The shared set-up of an obscured or mask record on a mesh.
    void setupSilhouetteRecord(RenderRecord* record, KeldModel* mesh);
    void onMaskIdAssigned() override { onMaskIdAssigned(false); }
    void onMaskIdAssigned(bool force);
    void drawDirect(const ShaderStateKey& target) override;
    bool hitTestPoint(const InputEvent* event, bool recursive, float px, float py) override;
    float rayHitDistance(ScreenRay& ray, const InputEvent* event, bool recursive, bool firstHit, float px,
                         float py) override;
    float intersectRay(const Vector3& start, const Vector3& direction, Vector3* hitOut, bool recursive) override;
    // Without hitOut the test stops at the first hit (distance 1).
    float intersectRay(const Vector3& start, const Vector3& direction, Vector3* hitOut, bool useLevel0,
                       bool recursive);
    // The mesh's box for bounds key k, model units; false when it has none.
    static bool meshBoxAtKey(const KeldModel& mesh, int32_t key, float lo[3], float hi[3]);
    // The walk leaves drawing to the owner (the owner is not drawing now).
    bool heldForOwner() const { return drawOwner && !renderingThroughOwner; }

    // What a visit reads of every visible model, side by side: the entries,
    // the owner, the state hook and the material rows.
    std::vector<DrawEntry> drawEntries;
    DrawEntry* currentDrawEntry = nullptr;
    Reference drawOwner;
    uint8_t renderingThroughOwner = 0;
    // The state-key hook runs while subclassStateValue is not 0.
    int16_t subclassStateValue = 0;
    StateKeyHook subclassStateHook = nullptr;
    // Beside record i: its material row (0-7).
    std::vector<int32_t> materialRows;

    // --- Non-virtual steps -----------------------------------------------------------
    void setCollection(KeldModelCollection* newCollection);
    void finishLoad();
    void buildSettingsPointers();
    void rebuildDrawList();
    void applyMeshMaterial(RenderRecord* record, KeldModel* mesh, MaterialState& material);
    void setReflectionDisabled(bool on);
    void setSpecularDisabled(bool on);
    // Every model with an environment-reflecting material takes the
    // renderer's environment cube (or none) into texture slot 6.
    static void refreshEnvironmentReflections();
    // Installs refreshEnvironmentReflections as the renderer's hook.
    static void installEnvironmentReflectionHook();
    void placeAttachment(const std::string& name, Object3D* object);
    // Cull volumes of every draw entry for bounds key k.
    void updateCullVolumes(int32_t boundsKey);
    // Width, height and depth from getBounds, and a dimensions change queued.
    void sizeToBounds();
    // The scale-shape test of the own scale.
    static bool isNonUniformScale(float sx, float sy, float sz);
    // (0xRRGGBB << 8) | alpha: the mesh's own colour when it has one, else the model's.
    uint32_t tintWord(const MeshSettings* settings) const;
    // The material row (0-7) kept beside record i.
    int32_t materialRow(int32_t meshIndex) const;
    // The bounds key for a frame (-1 for skeletal models), 0 without a collection.
    int32_t boundsKeyForFrame(float frame) const;

    // --- ModelUser ------------------------------------------------------------------
    void onModelDataLoaded() override;
    void onModelDataUnloaded() override;

    // --- Fields -------------------------------------------------------------------------
    ModelData* modelData = nullptr;  // never null: the empty resource stands for none
    int32_t materialFrame = 0;
    int32_t requestedLevelOfDetail = 0;
    int32_t levelOfDetail = 0;
    std::map<std::string, MeshSettings, std::less<>> meshSettings;
    std::map<std::string, std::set<Object3D*>, std::less<>> attachmentsByPoint;
    std::map<Object3D*, std::string> attachPointByObject;
    std::string modelName;
    // The frame label being played (frame playback); empty for the whole range.
    std::string animationLabel;
    // Frames of the reference collection.
    int32_t animationFrameCount = 0;
    KeldModel* lastHitMesh = nullptr;
    int32_t lastHitTriangle = -1;
    AnimationQueue animationQueue;
    // The queued animation being started (its name's room reused).
    QueuedAnimation playingFromQueue_;
    animation::BoneControllerCollection* followedBoneController = nullptr;
    // The skeleton's controllers (skeletal collections only) and the view of
    // them that frame playback holds as boneController.
    std::unique_ptr<animation::BoneControllerCollection> boneControllers;
    std::unique_ptr<animation::SceneSkeletalController> skeletalView;
    std::vector<DrawEntry*> drawEntryByMesh;
    std::vector<MeshSettings*> settingsByMesh;
    std::vector<MeshSettings*> pickSettingsByMesh;
    std::vector<ShadowCasterJob*> casterJobs;              // owned
    std::vector<GeometryBufferRing*> meshRings;            // owned
    std::vector<GeometryBufferRing*> shadowGeometryRings;  // owned
    std::array<std::vector<RenderRecord*>, 4> shadowRecords;  // owned
    std::vector<RenderRecord*> obscuredRecords;               // owned
    std::vector<RenderRecord*> maskRecords;                   // owned
    KeldModelCollection* collection = nullptr;
    int32_t shadowMapCascadesBuilt = 0;
    uint8_t casterJobsBuilt = 0, receiverRecordsBuilt = 0;
    uint8_t usesEnvironmentReflection = 0;
    uint8_t preRenderListening = 0;
    uint8_t nonUniformScale = 0;
    uint8_t recordFlag = 0;
    uint8_t attachmentsPending = 0;
    uint8_t finishingLoad = 0;
    // The rendered frame the palette was computed in; -1 is never one.
    int32_t bonePaletteFrame = -1;
    uint8_t casterJobsSubmitted = 0;
    uint8_t pickBoxEnabled = 0;
    float pickBox[6] = {0, 0, 0, 0, 0, 0};
    float modelScale = 1.0f;
    uint8_t reflectionDisabled = 0, specularDisabled = 0;
    // Bones the palette holds: max(kMaxBones, the skeleton's bone count).
    int32_t paletteBones = 0;
    // Records, rings and draw entries rebuilt (count for tests).
    int32_t recordBuilds = 0, drawListBuilds = 0;
    // Palette computations (count for tests).
    int32_t paletteComputations = 0;

private:
    void commonInit();
    void resizeRecords(std::vector<RenderRecord*>& records, size_t count);
    void resizeRings(std::vector<GeometryBufferRing*>& rings, size_t count);
    void copyMeshMaterial(size_t meshIndex);
    void dropBoneControllers();
    MeshSettings& settingsFor(const std::string& meshName);
};

// cloneAs(name, true) on the model.
Model* cloneModelAs(const std::string& name, Model* model);

}  // namespace keld
