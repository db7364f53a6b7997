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

#include "engine/core/object/Reference.h"
#include "engine/graphics/ShaderStateKey.h"
#include "engine/graphics/material/MaterialFlags.h"

namespace keld {

class KdShader;
class KdTexture;
class RenderQueue;
class ShaderStateController;
class TextureSet;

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
    // Owner-defined; any non-zero value keeps the drawable out of batches.
    uint8_t drawableFlags;
    // Lights besides the main light, ascending ids, 0 = empty.
    uint16_t secondaryLights[kLightSlots];
    // Per texture unit of the resolved program, the id of the texture bound there.
    uint16_t unitTextureIds[kTextureUnits];
    uint16_t programId;
    // Id of the display object whose shape clips the drawable; 0 none.
    uint16_t stencilMaskId;
    // The main (pixel) light's id; 0 none.
    uint8_t mainLightId;
    // The shadow cascade field (0-7) the light assignment chose this frame;
    // applyLights puts it into the lit key under cascaded shadow maps.
    uint8_t shadowCascade;
    // Ten times the specular intensity.
    uint8_t specularIntensity;
    // Bits 0-3 line width in half units, 4 line mode, 5 world space, 6-7 blend mode.
    uint8_t drawBits;
    uint16_t brightnessPercent;
    uint8_t stencilInverted;
    uint8_t stencilDepthSorted;
    int32_t colorOverlayMode;
    uint8_t diffuseMixCount;
    uint8_t normalMapMixCount;
    // Red in the top byte; 0xFFFFFFFF opaque white.
    uint32_t color;
    float mixTilings[kMixTilings];
    // The 48-bit material flag word (kMat* bits).
    uint64_t flags;
    TextureSet* textureSet;
    KdTexture* textures[kTextureSlots];
    // Built by the shader type from the flags, with the queue key in it.
    ShaderStateKey stateKey;
    // The state key adjusted to this frame's lights; word 0 kNoKey when none.
    ShaderStateKey litKey;
    uint16_t batchVertexLimit;
    uint32_t queueWord;
    TypedReference<RenderQueue> renderQueue;
    ShaderStateController* shaderType;
    TypedReference<KdShader> shader;
    uint16_t shaderFamily;
    // While not 0, key changes leave the resolved program empty; the last end
    // of a deferred update resolves once.
    uint8_t deferredUpdate;
    // Width 0: no rectangle; width 0xFFFF: nothing visible.
    int16_t scissorX;
    int16_t scissorY;
    uint16_t scissorWidth;
    uint16_t scissorHeight;
    uint64_t renderState;
    TypedReference<KdShader> resolvedProgram;
    TypedReference<KdShader> passProgram;
    // The per-unit slot layout (16 signed bytes) the unit ids were filled for.
    uint64_t unitLayoutCache[2];
    ShaderStateKey queueKey;
    ShaderStateKey passKeyCache;

    // --- Life ---------------------------------------------------------------
    // Every field to its default; the batch vertex limit ends at 0.
    void init();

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

    // --- Shader binding -----------------------------------------------------
    // Binds shader, shader type and queue key together; nothing when all
    // three are bound already.
    void bindShader(KdShader* newShader, ShaderStateController* type, const ShaderStateKey& newQueueKey);
    // Flag bit 31: per-pixel lighting inputs needed.
    void recomputePixelInputs();
    // State key = the shader type's rebuild (nothing without one) | queue
    // key, resolved once at the end.
    void rebuildStateKey();

private:
    // (lit or state key) | queue key without its family.
    ShaderStateKey programKey() const;
};

}  // namespace keld
