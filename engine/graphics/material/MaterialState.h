#pragma once
// The per-drawable material record every draw passes through. One is embedded
// in every render record: the material settings (flag word, textures, lights,
// colour, tilings), the queue word that picks the drawable's render queue,
// the render-state word the driver applies, and the bound shader with its
// shader type and the program resolved from the state key. A plain record:
// no virtual operations, nothing on the heap; it refers to textures, queues,
// shaders and shader types owned elsewhere and never frees them.
//
// Every setter compares with the stored value first and does nothing when
// nothing changes; otherwise it stores the value, tells the bound shader type
// so the state key follows, and re-derives the queue and render-state bits
// the setting affects. The state is consistent after every setter, so
// drawing only reads it.

#include <cstdint>
#include <type_traits>

#include "engine/core/object/Reference.h"
#include "engine/graphics/shader/keys/ShaderStateKey.h"
#include "engine/graphics/material/MaterialFlags.h"

namespace keld {

class KdShader;
class KdShaderPipeline;
class KdTexture;
class RenderLight;
class RenderQueue;
class RenderRecordOwner;
class ShaderStateController;
class TextureSet;
struct MaterialState;
struct RenderRecord;
struct RenderStateRecord;

// A field of the batch key: read as the plain value anywhere, written only by
// MaterialState, whose writers forget the interned key when the value changes.
template <class T>
class BatchField {
public:
    BatchField() = default;
    BatchField(const BatchField&) = default;
    constexpr operator T() const { return value_; }

private:
    friend struct MaterialState;
    BatchField& operator=(const BatchField&) = default;
    T value_;
};

// An id array of the batch key: reads as the array did (a const pointer).
template <class T, int N>
class BatchIds {
public:
    BatchIds() = default;
    BatchIds(const BatchIds&) = default;
    constexpr operator const T*() const { return values_; }
    constexpr const T* begin() const { return values_; }
    constexpr const T* end() const { return values_ + N; }

private:
    friend struct MaterialState;
    BatchIds& operator=(const BatchIds&) = default;
    T values_[N];
};

struct MaterialState {
    static constexpr int kLightSlots = 8;
    static constexpr int kTextureSlots = 20;
    static constexpr int kTextureUnits = 16;
    static constexpr int kMixTilings = 10;
    // Secondary light ids above this are not drawn.
    static constexpr uint16_t kMaxDrawnLightId = 31998;
    // The specular intensity byte of 1.0.
    static constexpr uint8_t kSpecularIntensityOne = 10;
    // Word 0 of a lit key or pass key cache that holds nothing.
    static constexpr uint64_t kNoKey = ~uint64_t(0);

    // Texture slots the shader types read.
    static constexpr int kSlotDiffuse = 0;
    static constexpr int kSlotLightMap = 1;
    static constexpr int kSlotNormalMap = 2;
    static constexpr int kSlotSpecularMap = 3;
    static constexpr int kSlotFourth = 4;
    static constexpr int kSlotReflectionMap = 6;
    static constexpr int kSlotMixMask = 11;
    static constexpr int kSlotRenderer = 13;
    static constexpr int kSlotGlossMap = 14;
    static constexpr int kSlotPackedVertexData = 19;

    // --- Fields, in record order ------------------------------------------
    // The batch key's fields (BatchField, BatchIds) are read-only outside this
    // record: their writers here forget the interned key when a value changes.
    // Owner-defined; any non-zero value keeps the drawable out of batches.
    uint8_t drawableFlags;
    // Lights besides the main light, ascending ids, 0 = empty.
    BatchIds<uint16_t, kLightSlots> secondaryLights;
    // Per texture unit of the resolved program, the id of the texture bound there.
    BatchIds<uint16_t, kTextureUnits> unitTextureIds;
    BatchField<uint16_t> programId;
    // Id of the display object whose shape clips the drawable; 0 none.
    BatchField<uint16_t> stencilMaskId;
    // The main (pixel) light's id; 0 none.
    BatchField<uint8_t> mainLightId;
    // The shadow cascade field (0-7) the light assignment chose this frame;
    // applyLights puts it into the lit key under cascaded shadow maps.
    uint8_t shadowCascade;
    // Ten times the specular intensity.
    BatchField<uint8_t> specularIntensity;
    // Bits 0-3 line width in half units, 4 line mode, 5 world space, 6-7 blend mode.
    BatchField<uint8_t> drawBits;
    // The material scalar in percent (100 is 1.0): the draw's glossiness,
    // taken by the lit shader where no gloss map gives it.
    BatchField<uint16_t> brightnessPercent;
    BatchField<uint8_t> stencilInverted;
    BatchField<uint8_t> stencilDepthSorted;
    BatchField<int32_t> colorOverlayMode;
    uint8_t diffuseMixCount;
    uint8_t normalMapMixCount;
    // Red in the top byte; 0xFFFFFFFF opaque white.
    uint32_t color;
    float mixTilings[kMixTilings];
    // The 48-bit material flag word (kMat* bits).
    uint64_t flags;
    TextureSet* textureSet;
    // The bound set's registry id, kept so that a set of the same id is
    // recognised without reading the old set (which may be freed by then).
    uint16_t textureSetId;
    KdTexture* textures[kTextureSlots];
    // Built by the shader type from the flags, with the queue key in it.
    ShaderStateKey stateKey;
    // The state key adjusted to this frame's lights; word 0 kNoKey when none.
    ShaderStateKey litKey;
    uint16_t batchVertexLimit;
    // The batch key interned on first use after a change: its hash and an id
    // equal for equal keys within one table generation (generation 0: none).
    // Beside the vertex limit and the queue word, which the batch test also reads.
    mutable uint32_t batchKeyId;
    mutable uint32_t batchKeyGeneration;
    mutable uint64_t batchKeyHash;
    uint32_t queueWord;
    // A number no other state had that changes with every change a method
    // of this record makes (a field written directly leaves it as it was):
    // an owner that finds it as it left it, and the fields written directly
    // too, may queue the record again without preparing it.
    uint64_t revision;
    TypedReference<RenderQueue> renderQueue;
    ShaderStateController* shaderType;
    TypedReference<KdShader> shader;
    uint16_t shaderFamily;
    // While not 0, key changes leave the resolved program empty; the last end
    // of a deferred update resolves once.
    uint8_t deferredUpdate;
    // Width 0: no rectangle; width 0xFFFF: nothing visible.
    BatchField<int16_t> scissorX;
    BatchField<int16_t> scissorY;
    BatchField<uint16_t> scissorWidth;
    BatchField<uint16_t> scissorHeight;
    BatchField<uint64_t> renderState;
    TypedReference<KdShader> resolvedProgram;
    TypedReference<KdShader> passProgram;
    // The per-unit slot layout (16 signed bytes) the unit ids were filled for.
    uint64_t unitLayoutCache[2];
    ShaderStateKey queueKey;
    ShaderStateKey passKeyCache;
    // The light ids as they were when this frame's assignment began: its end
    // forgets the key only when they differ. Set while an assignment is open.
    uint64_t lightsBeforeAssignment[2];
    uint8_t mainLightBeforeAssignment;
    uint8_t assigningLights;

    // --- Life ---------------------------------------------------------------
    // Every field to its default, then the queue selected (none at layer
    // slot 0); the batch vertex limit ends at 0.
    void init();
    // Copies the other state's material settings, with `layerSlot` in its
    // queue word; the keys and programs start again. Without the
    // manual-shader bit the queue's shader is bound anew; with it the own
    // shader stays and no queue is selected.
    void copyFrom(const MaterialState& other, uint32_t layerSlot);
    // Drops the resolved program and rebuilds the state key.
    void resetShaderState();

    // --- Reading ------------------------------------------------------------
    bool has(uint64_t flag) const { return (flags & flag) != 0; }
    uint32_t layerSlot() const { return (queueWord & kQueueSlotMask) >> kQueueSlotShift; }
    bool hasLitKey() const { return litKey.word0 != kNoKey; }
    // The texture of a slot: the texture set's when one is bound, else the
    // slot's own; null for none or a slot outside 0-19.
    KdTexture* texture(int slot) const;
    // Present and not the default (placeholder) texture.
    static bool isUsable(const KdTexture* texture);
    RenderQueue* queue() const { return renderQueue.get(); }
    // Whether two states may share a sub-batch: equal program, mask, main
    // light, specular intensity, draw bits, brightness, stencil flags,
    // render-state word, scissor, overlay mode, light ids, unit texture ids,
    // and blended and discrete-alpha queue bits.
    bool batchCompatible(const MaterialState& other) const;
    // A hash of exactly those fields (equal for compatible states), kept
    // from the key's interning until a batch field changes.
    uint64_t batchHash() const;
    // batchCompatible by the interned keys: two ids and the queue bits.
    bool sameBatchKey(const MaterialState& other) const;

    // --- Queue word (each re-selects the queue when the word changes) -------
    // Sets `bits` when none of them is set yet; true when the word changed.
    bool addQueueFlags(uint32_t bits);
    // Clears `bits` when any of them is set; true when the word changed.
    bool removeQueueFlags(uint32_t bits);
    void setLayerSlot(uint32_t slot);
    void setOpaqueFirst(bool on);
    void setTop(bool on);
    void setBottom(bool on);
    // Queue bit 0x800 set while lighting is off.
    void syncUnlitQueueFlag();
    // The clipping mask by display-object id (0 none); a depth-sorted mask
    // sends the drawable to the depth-sorted masked queue.
    void setStencilMask(uint16_t maskId, bool inverted, bool depthSorted);

    // --- Material flags (each tells the shader type) ------------------------
    void setTextureEnabled(bool on);
    void setDiffuseMixes(uint8_t count, bool varyingTiling);
    // The drawable's colour, red in the top byte (0xFFFFFFFF opaque white).
    void setColor(uint32_t rgba);
    // The overlay is stored as `mode` while on, 0 while off.
    void setColorOverlay(bool on, int32_t mode);
    void setVertexColorsEnabled(bool on);
    void setVertexAlphaEnabled(bool on);
    void setLightMapEnabled(bool on);
    void setNormalMapEnabled(bool on);
    void setSpecularMapEnabled(bool on);
    void setGlossMapEnabled(bool on);
    void setReflectionMapEnabled(bool on);
    void setSpecularEnabled(bool on);
    void setLightingEnabled(bool on);
    void setFogEnabled(bool on);
    void setAlphaBlendingEnabled(bool on);
    void setDiffuseAlphaOnly(bool on);
    void setSkipTransform(bool on);
    void setReceivesShadows(bool on);
    void setCubeMapOffsetY(bool on);
    void setGlossAddEnabled(bool on);
    void setGlossMultiplyEnabled(bool on);
    void setUniformNormal(bool on);
    void setCustomState3(bool on);
    void setBonesEnabled(bool on);
    void setRenderingToCascadedShadowMap(bool on);
    void setPackedVertexTexturesEnabled(bool on);
    void setNormalMapMixes(uint8_t count);
    // Stores trunc(x * 10) held to 0-255 (10 is 1.0).
    void setSpecularIntensity(float x);

    // --- Render state -------------------------------------------------------
    // Depth test and writes forced on (a blended drawable still writes none).
    void setDepthEnabled(bool on);
    void setDepthWriteDisabled(bool on);
    // Culling requested: culls unless blended or alpha-tested.
    void setCullBackFaces(bool on);
    // An explicit side: culls back faces (true) or front faces, always.
    void setCullFaceOverride(bool back);
    // Back to the requested culling; the side given last stays the side.
    void clearCullFaceOverride();
    // The drawable's own scissor rectangle in pixels: width 0 none, width
    // 0xFFFF nothing visible.
    void setScissorRect(int16_t x, int16_t y, uint16_t width, uint16_t height);

    // The render-state word as given, for owners that adjust it after the
    // setters above (depth function, depth test, scissor bit).
    void setRenderState(uint64_t word);
    // The material scalar in percent (100 is 1.0).
    void setBrightnessPercent(uint16_t percent);

    // --- Draw bits ----------------------------------------------------------
    // trunc(2 * w) held to 1-15 (half units).
    void setLineWidth(float w);
    void setLineWidthEnabled(bool on);
    // The vertices are in world space: no model transform.
    void setWorldSpace(bool on);
    // 0 alpha, 1 additive, 2 reverse subtractive, 3 the driver's as it is.
    void setBlendMode(int mode);

    // --- Textures -----------------------------------------------------------
    // Slot 0-19; the shader type hears of slots 0-4, 6, 11, 13 and 14.
    void setTexture(int slot, KdTexture* texture);
    // A set of the same registry id as the bound one changes nothing.
    void setTextureSet(TextureSet* set);

    // --- Shaders --------------------------------------------------------------
    // Queue bit 0x1000, then the built-in shader with the table's type at
    // `typeIndex` and the current queue's key.
    void setManualShaderById(int builtinIndex, int typeIndex);
    void setManualShaderByName(const char* name, int typeIndex);
    // Back to the queue's shader.
    void clearManualShader();
    void setQueueKey(const ShaderStateKey& key);
    // Binds shader, shader type and queue key together; nothing when all
    // three are bound already.
    void bindShader(KdShader* newShader, ShaderStateController* type, const ShaderStateKey& newQueueKey);

    // --- What the shader types call -----------------------------------------
    // Stores a new state key; when it changed, drops the resolved program
    // and, unless an update is deferred, resolves it again.
    void updateStateKey(const ShaderStateKey& key);
    // Stores a new lit key and, when it changed, resolves at once.
    void updateLitKey(const ShaderStateKey& key);
    // The resolved program: the bound shader for a key with nothing but the
    // family, else its permutation of (lit or state key) | queue key.
    void resolveProgram();
    void deferProgramUpdate();
    // Ends one deferral; the outermost one resolves.
    void endDeferredProgramUpdate();
    // Light slot `position` becomes slot 0, the slots before it move up one.
    void moveLightToFront(int position);
    // Main light and every light slot to 0.
    void emptyLightSlots();
    // Flag bit 31: per-pixel lighting inputs needed.
    void recomputePixelInputs();
    // State key = the shader type's rebuild (nothing without one) | queue
    // key, resolved once at the end.
    void rebuildStateKey();

    // --- Queue selection ------------------------------------------------------
    // Re-selects the queue of the queue word and binds its shader; true only
    // when the queue's shader replaced a different one.
    bool updateRenderQueue();
    // Takes the queue's depth state without rebinding (batch queues).
    void setRenderQueue(RenderQueue* queue);
    // Follows a queue whose key, shader or type changed.
    void syncWithQueue();
    // The blended queue bit from the shader type, then culling and depth writes.
    void updateTransparency();
    // The discrete-alpha queue bit from texturing and the diffuse texture.
    void updateAlphaTest();

    // --- Lights, once per frame, in this order ------------------------------
    void beginLights();
    void setMainLight(const RenderLight* light);
    // While lighting is on: into the ascending list of eight.
    void addLight(uint16_t id);
    // A light assignment made elsewhere: the main light's id, and one slot
    // (0-7) of the secondary lights as given.
    void setMainLightId(uint8_t id);
    void setLightSlot(int slot, uint16_t id);
    // The cascade field (0-7) of this frame's shadow map.
    void setShadowCascade(int cascade);
    void endLights();

    // --- Drawing ------------------------------------------------------------
    // The pass program for the draw key and the unit texture ids of the
    // resolved program, both made ready.
    void prepareProgram();
    // True when prepareProgram would change nothing but its draw key, which
    // the revision and the flag word follow: the programs linked, their ids,
    // vertex limit and unit layout the ones taken, and every sampled slot's
    // texture id (slots are written directly too) the one at its unit.
    bool programStillPrepared() const;
    // What prepareProgram derives, for a state drawn without it: the program
    // id and the texture id at one unit (0-15).
    void setProgramId(uint16_t id);
    void setUnitTextureId(int unit, uint16_t id);
    // The render-state record and pipeline of the next draw; false when
    // nothing of the drawable is visible. Without an owner the resolved
    // program draws (or `program` when given).
    bool buildRenderState(RenderRecordOwner* owner, bool floatPositions, RenderStateRecord& state,
                          KdShaderPipeline*& pipeline, KdShader* program = nullptr);
    // Transform, keyframe and bones blocks, material values, textures,
    // per-object values and lights of the next draw.
    void applyDrawUniforms(RenderRecordOwner* owner, KdShader* program, KdShader* pass, RenderRecord* record);
    // The mask is a plain rectangle that leaves nothing of the drawable's
    // own scissor rectangle.
    bool isClippedAway() const;

private:
    // The key is interned again at its next use.
    void forgetBatchKey() {
        batchKeyGeneration = 0;
        touch();
    }
    // A new revision.
    void touch();
    // A batch field's new value; the key is forgotten when it differs.
    template <class T>
    void writeBatchField(BatchField<T>& field, std::type_identity_t<T> value) {
        if (field.value_ == value) return;
        field.value_ = value;
        forgetBatchKey();
    }
    // A light id; during a frame's assignment the key is compared at its end.
    void writeLightSlot(int slot, uint16_t id);
    void writeMainLight(uint8_t id);
    // The generation and id of the interned key, interned now when stale.
    uint64_t batchKeyToken() const;
    // (lit or state key) | queue key without its family.
    ShaderStateKey programKey() const;
    // Sets or clears a flag bit; true when it changed.
    bool changeFlag(uint64_t bit, bool on);
    // Sets or clears queue bits; re-selects the queue when the word changed.
    void changeQueueBits(uint32_t bits, bool on);
    void applyCulling();
    void applyQueueDepth();
    void applyQueueDepthWrite();
    uint16_t textureIdOfSlot(int slot) const;
};

}  // namespace keld
